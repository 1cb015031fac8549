#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The table as text for spreadsheets: tab-separated lines for the clipboard, and CSV files.
namespace overview {

// Tab-separated text as spreadsheets put it on the clipboard: a cell that holds a tab, a line
// break or a double quote goes between double quotes, its quotes doubled; lines end in "\n".
QString tabText(const QList<QStringList>& rows);

// Reads such text back: lines ending in "\n", "\r\n" or "\r", quoted cells as above (a quote
// inside an unquoted cell is kept as it is). A last empty line is no row. False with the line
// when a quoted cell never ends.
bool parseTabText(const QString& text, QList<QStringList>* rows, QString* error);

// RFC 4180 CSV in UTF-8: cells separated by commas, a cell that holds a comma, a double quote,
// CR or LF between double quotes with its quotes doubled, every line ended by CR LF.
QByteArray csvBytes(const QList<QStringList>& rows);

} // namespace overview
