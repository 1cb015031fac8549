#pragma once

#include "model/editor/OverviewModel.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace model {

// The overview's rows as a spreadsheet takes them, and back.
namespace overview {

// A header line of the columns' captions, then a line per row: the cells as the table shows
// them, the columns in the order given. Every cell but a number's is guarded (guardedCell):
// a spreadsheet takes it as text, never as a formula.
QList<QStringList> tableCells(const OverviewModel& model, const QList<int>& rows,
                              const QList<int>& columns);

// Copy: tab-separated text. Export: RFC 4180 CSV in UTF-8.
QString copyText(const OverviewModel& model, const QList<int>& rows, const QList<int>& columns);
QByteArray csvFile(const OverviewModel& model, const QList<int>& rows, const QList<int>& columns);

// Where a paste goes, as the table shows the classes: model rows and columns.
struct PasteTarget
{
    QList<int> selectedRows; // the selected classes, in the shown order
    QList<int> shownRows;    // every class the table shows, in its order
    QList<int> shownColumns; // the columns, in the shown order
    int currentRow = -1;     // the current cell
    int currentColumn = -1;
};

// Paste: tab-separated text. Text whose first line names columns (by caption or store name, in
// any order), as Copy writes it, goes to the selected classes: either one line for each of
// them, in order, or one line for all of them. Any other text is a block of values, pasted as
// a spreadsheet does: from the current cell to the right and down, over the columns and
// classes as the table shows them; a block of one line onto several selected classes fills
// each of them. The guard that Copy puts on a cell is taken off first. A cell that reads as
// the table shows it already is left as it is. Every cell is converted before anything is
// stored; false with a message naming the pasted row, the column and the value when one is
// refused.
bool pasteCells(const OverviewModel& model, const QString& text, const PasteTarget& target,
                QList<OverviewModel::CellValue>* cells, QString* error);

} // namespace overview

} // namespace model
