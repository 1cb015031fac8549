#include "gui/app/QtDialogs.h"
#include "gui/app/ProgressDialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>

namespace gui {

namespace {

// Longer runs without a blank (a Mod ID, a name, a path) wrap inside themselves.
constexpr int kLongRun = 40;
constexpr QChar kBreakOpportunity(0x200B); // zero width space: invisible, a place to wrap

// A message or prompt carries names, file names and the Mod ID as the user or a file gave
// them, so it is shown as plain text. A word processor would wrap a run too long for one
// line anywhere; a label wraps at blanks only, so such a run would push the dialog (and
// its buttons) past the screen's edge. Each long run gets an invisible break opportunity
// after every character, which changes nothing that is seen.
QString wrappable(const QString& text)
{
    QString out;
    out.reserve(text.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !text.at(i).isSpace())
            continue;
        const QStringView run = QStringView(text).mid(runStart, i - runStart);
        if (run.size() > kLongRun) {
            for (qsizetype k = 0; k < run.size(); ++k) {
                out += run.at(k);
                // Never between the two halves of a character outside the basic plane.
                if (k + 1 < run.size() && !run.at(k).isHighSurrogate())
                    out += kBreakOpportunity;
            }
        } else {
            out += run;
        }
        if (i < text.size())
            out += text.at(i);
        runStart = i + 1;
    }
    return out;
}

// The label shows exactly the characters it was given, wrapped to the dialog's width.
void showPlain(QLabel* label)
{
    if (!label)
        return;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
}

// Keeps a dialog within the screen it comes up on, so OK and Cancel stay reachable.
void fitToScreen(QDialog* dialog, QWidget* parent)
{
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    dialog->setMaximumSize(screen->availableGeometry().size());
}

// A line of a class file can be megabytes long, and a message box lays out all it is
// given before it appears: the window would hang. What is shown is cut short, and says so.
constexpr qsizetype kShownChars = 4000;
QString shown(const QString& text)
{
    if (text.size() <= kShownChars)
        return text;
    return text.left(kShownChars) + QCoreApplication::translate("gui::QtDialogs",
                                                                "... (%n more characters)", nullptr,
                                                                int(text.size() - kShownChars));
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
    QWidget* over = parent();
    QMessageBox box(QMessageBox::NoIcon, title.isEmpty() ? programTitle() : title, QString(),
                    QMessageBox::Ok, over);
    box.setTextFormat(Qt::PlainText);
    box.setText(wrappable(shown(text)));
    fitToScreen(&box, over);
    box.exec();
    while (m_busy < busy)
        setBusy(true);
}

bool QtDialogs::askYesNo(const QString& text, const QString& title)
{
    QWidget* over = parent();
    QMessageBox box(QMessageBox::Critical, title.isEmpty() ? programTitle() : title, QString(),
                    QMessageBox::Yes | QMessageBox::No, over);
    box.setTextFormat(Qt::PlainText);
    box.setText(wrappable(shown(text)));
    box.setDefaultButton(QMessageBox::No);
    fitToScreen(&box, over);
    return box.exec() == QMessageBox::Yes;
}

bool QtDialogs::askDiscard(const QString& text, const QString& title)
{
    QWidget* over = parent();
    QMessageBox box(QMessageBox::Warning, title.isEmpty() ? programTitle() : title, QString(),
                    QMessageBox::Discard | QMessageBox::Cancel, over);
    box.setTextFormat(Qt::PlainText);
    box.setText(wrappable(shown(text)));
    box.setDefaultButton(QMessageBox::Cancel);
    fitToScreen(&box, over);
    return box.exec() == QMessageBox::Discard;
}

QString QtDialogs::inputBox(const QString& prompt, const QString& title,
                            const QString& defaultAnswer)
{
    QWidget* over = parent();
    QInputDialog box(over);
    box.setWindowTitle(title.isEmpty() ? programTitle() : title);
    box.setInputMode(QInputDialog::TextInput);
    // The prompt's label is the buddy of the answer field, so an ampersand in it would be
    // taken for an access key and vanish ("R&D" shown as "RD"): it is doubled.
    QString label = wrappable(shown(prompt));
    label.replace(QLatin1Char('&'), QLatin1String("&&"));
    box.setLabelText(label);
    // The dialog makes its label with the first prompt; it is the dialog's only label.
    showPlain(box.findChild<QLabel*>());
    box.setTextValue(defaultAnswer);
    fitToScreen(&box, over);
    if (box.exec() != QDialog::Accepted)
        return QString();
    return box.textValue();
}

QString QtDialogs::openFileName(const QString& filter)
{
    return QFileDialog::getOpenFileName(parent(), QString(), QString(), filter);
}

QString QtDialogs::saveFileName(const QString& filter, QString* chosenFilter)
{
    // No overwrite question and no default extension: the typed name is used as it is, and
    // the caller decides whether the chosen filter's suffix goes on it.
    return QFileDialog::getSaveFileName(parent(), QString(), QString(), filter, chosenFilter,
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

std::unique_ptr<base::Progress> QtDialogs::startProgress(const QString& label)
{
    return std::make_unique<ProgressDialog>(label, parent());
}

} // namespace gui
