/*
 * Puts a data control between the user and QDialog's closing: cancel drops typing first, reject
 * needs canClose, and without a control QDialog acts alone.
 */
#include "gui/app/BoundWindow.h"
#include "gui/app/DataControl.h"

#include <QKeyEvent>

namespace gui {

void BoundWindow::reject()
{
    if (!m_control || m_control->canClose())
        QDialog::reject();
}

void BoundWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Cancel) && m_control && m_control->hasTyping()) {
        m_control->dropTyping();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace gui
