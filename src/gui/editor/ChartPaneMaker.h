#pragma once

#include "gui/editor/ChartPane.h"

namespace gui {

namespace charts {

// The Balance tab's pane: a BalanceCharts on setup's model, its signals handed to setup's
// callbacks. Linked into the charts module, and into the programs that draw charts themselves.
QWidget* makePane(const PaneSetup& setup, QWidget* parent);

} // namespace charts

} // namespace gui
