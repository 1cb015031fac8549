#pragma once

#include "base/FileWriter.h"

#include <QString>
#include <QStringList>

#include <functional>

class QAbstractItemModel;
class QWidget;

namespace gui {

class Dialogs;

// The overview's Balance tab. The balance charts need Qt Charts and Qt SVG (and with them
// OpenGL), which take longer to load than the main window takes to show; they live in a
// module of their own that the program loads when the tab is first opened, so that a run
// which never opens it never loads them.
namespace charts {

// What the pane is made with.
struct PaneSetup
{
    Dialogs* ui = nullptr;
    QAbstractItemModel* model = nullptr; // the table to draw (its roles: ChartData.h); not owned
    base::ProtectedFiles protectedFiles; // what Save Chart... never replaces
    std::function<void(int row)> classClicked;           // a bar or mark clicked: its model row
    std::function<void(const QString& path)> chartSaved; // Save Chart... wrote this file
};

// Makes the pane (a BalanceCharts named "balance") as a child of parent.
using PaneMaker = QWidget* (*)(const PaneSetup& setup, QWidget* parent);

// A program that links the charts itself (kivo-chart, a test) hands their maker here, and
// no module is loaded.
void setPaneMaker(PaneMaker maker);

// The maker set, or else the module's, loaded at the first call; null, with *error, when the
// module cannot be found or loaded.
PaneMaker paneMaker(QString* error);

// The module's file name, and the folders it is looked for in, in order: the program's own
// (a build tree, a portable folder), the installed program's libexec folder, then Qt's
// library paths.
QString moduleFileName();
QStringList moduleFolders();

} // namespace charts

} // namespace gui
