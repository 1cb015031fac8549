#pragma once

#include "base/Progress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QString>

class QWidget;

namespace gui {

// Progress of a long command in the window: nothing for a short run, a progress dialog
// with Cancel once the command has run longer than the delay. The hourglass stays on
// meanwhile; the dialog keeps the window responsive enough to press Cancel.
class ProgressDialog : public base::Progress
{
public:
    ProgressDialog(const QString& label, QWidget* parent, int delayMs = 500);
    ~ProgressDialog() override;

    bool advance(qint64 done, qint64 total) override;
    QProgressDialog* dialog() const { return m_dialog; }

private:
    QString m_label;
    QPointer<QWidget> m_parent;
    int m_delayMs;
    QElapsedTimer m_clock;
    qint64 m_lastEvents = -1;
    QPointer<QProgressDialog> m_dialog;
    bool m_cancelled = false;
};

} // namespace gui
