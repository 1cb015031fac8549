#include "app/QtDialogs.h"
#include "app/ProgressDialog.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>

namespace {
// Names, Mod IDs and lines of class files reach these texts: they are shown as they
// stand, never read as markup.
void showPlain(QWidget* dialog)
{
    for (QLabel* label : dialog->findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
}

// A line of a class file can be megabytes long, and a message box lays out all it is
// given before it appears: the window would hang. What is shown is cut short, and says so.
constexpr qsizetype kShownChars = 1000;
QString shown(const QString& text)
{
    if (text.size() <= kShownChars)
        return text;
    return text.left(kShownChars) +
           QStringLiteral("... (%1 more characters)").arg(text.size() - kShownChars);
}
} // namespace

QWidget* QtDialogs::parent() const
{
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    if (QWidget* w = QApplication::activeWindow())
        return w;
    return m_parent;
}

void QtDialogs::message(const QString& text, const QString& title)
{
    // A message must be seen with the normal pointer even inside a long command.
    const int busy = m_busy;
    while (m_busy > 0)
        setBusy(false);
    QMessageBox box(QMessageBox::NoIcon, title.isEmpty() ? programTitle() : title, shown(text),
                    QMessageBox::Ok, parent());
    box.setTextFormat(Qt::PlainText);
    box.exec();
    while (m_busy < busy)
        setBusy(true);
}

bool QtDialogs::askYesNo(const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::Critical, title.isEmpty() ? programTitle() : title, shown(text),
                    QMessageBox::Yes | QMessageBox::No, parent());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString QtDialogs::inputBox(const QString& prompt, const QString& title,
                            const QString& defaultAnswer)
{
    QInputDialog box(parent());
    box.setWindowTitle(title.isEmpty() ? programTitle() : title);
    box.setLabelText(shown(prompt));
    box.setTextValue(defaultAnswer);
    showPlain(&box);
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

QString QtDialogs::openFileName(const QString& filter)
{
    return QFileDialog::getOpenFileName(parent(), QString(), QString(), filter);
}

QString QtDialogs::saveFileName(const QString& filter)
{
    // No overwrite question and no default extension: the typed name is used as it is.
    return QFileDialog::getSaveFileName(parent(), QString(), QString(), filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

void QtDialogs::showModal(QWidget* window)
{
    // Every child window is a QDialog: exec() shows it modally and returns when it closes.
    if (auto* dlg = qobject_cast<QDialog*>(window))
        dlg->exec();
}

void QtDialogs::setBusy(bool busy)
{
    if (busy) {
        if (m_busy++ == 0)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_busy > 0) {
        if (--m_busy == 0)
            QApplication::restoreOverrideCursor();
    }
}

std::unique_ptr<Progress> QtDialogs::startProgress(const QString& label)
{
    return std::make_unique<ProgressDialog>(label, parent());
}
