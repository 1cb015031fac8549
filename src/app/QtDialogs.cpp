#include "app/QtDialogs.h"
#include "app/ProgressDialog.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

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
    QMessageBox box(QMessageBox::NoIcon, title.isEmpty() ? programTitle() : title, text,
                    QMessageBox::Ok, parent());
    box.exec();
    while (m_busy < busy)
        setBusy(true);
}

bool QtDialogs::askYesNo(const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::Critical, title.isEmpty() ? programTitle() : title, text,
                    QMessageBox::Yes | QMessageBox::No, parent());
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString QtDialogs::inputBox(const QString& prompt, const QString& title,
                            const QString& defaultAnswer)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(parent(), title.isEmpty() ? programTitle() : title,
                                                 prompt, QLineEdit::Normal, defaultAnswer, &ok);
    return ok ? answer : QString();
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
