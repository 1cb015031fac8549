/*
 * Builds the balance widget from a setup: name, protected files and model first, then the optional
 * callbacks.
 */
#include "gui/editor/ChartPaneMaker.h"
#include "gui/editor/BalanceCharts.h"

namespace gui {

namespace charts {

QWidget* makePane(const PaneSetup& setup, QWidget* parent)
{
    // setup.ui is dereferenced, so it must not be null.
    auto* balance = new BalanceCharts(*setup.ui, parent);
    balance->setObjectName(QStringLiteral("balance"));
    balance->setProtectedFiles(setup.protectedFiles);
    balance->setModel(setup.model);
    // An empty std::function throws when called, so it is never connected.
    if (setup.classClicked)
        QObject::connect(balance, &BalanceCharts::classClicked, balance, setup.classClicked);
    if (setup.chartSaved)
        QObject::connect(balance, &BalanceCharts::chartSaved, balance, setup.chartSaved);
    return balance;
}

} // namespace charts

} // namespace gui
