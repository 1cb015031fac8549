#include "gui/app/ProgressDialog.h"
#include "gui/app/Dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressDialog>

namespace gui {

ProgressDialog::ProgressDialog(const QString& label, QWidget* parent, int delayMs)
    : m_label(label), m_parent(parent), m_delayMs(delayMs)
{
    m_clock.start();
}

ProgressDialog::~ProgressDialog()
{
    delete m_dialog;
}

bool ProgressDialog::advance(qint64 done, qint64 total)
{
    if (m_cancelled)
        return false;
    const qint64 elapsed = m_clock.elapsed();
    if (!m_dialog && elapsed >= m_delayMs && done < total) {
        m_dialog = new QProgressDialog(m_label,
                                       QCoreApplication::translate("gui::ProgressDialog", "Cancel"),
                                       0, 1000, m_parent);
        m_dialog->setObjectName(QStringLiteral("progress"));
        // The label names a configuration as the user typed it: shown as it stands.
        auto* label = new QLabel(m_label, m_dialog);
        label->setTextFormat(Qt::PlainText);
        m_dialog->setLabel(label);
        m_dialog->setWindowTitle(Dialogs::programTitle());
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setAutoClose(false);
        m_dialog->setAutoReset(false);
        m_dialog->setMinimumDuration(0);
        // The pointer over the dialog says it can be used, while the rest stays busy.
        m_dialog->setCursor(Qt::ArrowCursor);
        m_dialog->show();
    }
    // Let the dialog paint and take a click now and then, not on every row.
    if (m_dialog && (m_lastEvents < 0 || elapsed - m_lastEvents >= 50)) {
        m_lastEvents = elapsed;
        m_dialog->setValue(total > 0 ? int(qBound(qint64(0), done * 1000 / total, qint64(1000)))
                                     : 0);
        QApplication::processEvents();
        if (m_dialog->wasCanceled())
            m_cancelled = true;
    }
    return !m_cancelled;
}

} // namespace gui
