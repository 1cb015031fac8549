#include "gui/app/BoundWindow.h"
#include "gui/app/DataControl.h"

void BoundWindow::reject()
{
    if (!m_control || m_control->canClose())
        QDialog::reject();
}
