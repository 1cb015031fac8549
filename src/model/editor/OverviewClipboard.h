#pragma once

#include "model/editor/OverviewModel.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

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

// Paste: tab-separated text whose first line names the columns (by caption or store name,
// in any order), and either one line for each target row, in order, or one line for all of
// them. The guard that Copy puts on a cell is taken off first. A cell that reads as the table shows
// it already is left as it is. Every cell is converted before anything is stored; false with a
// message naming the pasted row, the column and the value when one is refused.
bool pasteCells(const OverviewModel& model, const QString& text, const QList<int>& targetRows,
                QList<OverviewModel::CellValue>* cells, QString* error);

} // namespace overview
