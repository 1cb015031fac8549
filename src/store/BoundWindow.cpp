/*
 * Lets the dialog be rejected unless its data control refuses to close.
 */
#include "store/BoundWindow.h"
#include "store/DataControl.h"

void BoundWindow::reject()
{
    if (!m_control || m_control->canClose())
        QDialog::reject();
}
