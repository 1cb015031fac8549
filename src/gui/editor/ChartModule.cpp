// The charts module, kivo-charts.so: the balance charts and Qt Charts behind them, loaded by
// the program when the overview's Balance tab is first opened (ChartPane.h).

#include "gui/editor/ChartPaneMaker.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT QWidget* kivoMakeBalancePane(const gui::charts::PaneSetup& setup,
                                                      QWidget* parent)
{
    return gui::charts::makePane(setup, parent);
}
