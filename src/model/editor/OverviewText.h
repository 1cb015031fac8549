#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace model {

// The table as text for spreadsheets: tab-separated lines for the clipboard, and CSV files.
namespace overview {

// Tab-separated text as spreadsheets put it on the clipboard: a cell that holds a tab, a line
// break or a double quote goes between double quotes, its quotes doubled; lines end in "\n".
QString tabText(const QList<QStringList>& rows);

// Reads such text back: lines ending in "\n", "\r\n" or "\r", quoted cells as above (a quote
// inside an unquoted cell is kept as it is). A last empty line is no row. False with the line
// when a quoted cell never ends.
bool parseTabText(const QString& text, QList<QStringList>* rows, QString* error);

// A text cell as a spreadsheet takes it as text: one it would run as a formula (it begins with
// "=", "+", "-", "@", a tab or a carriage return) gets the leading "'" that keeps a cell text,
// and so does one that begins with "'"s before such a character, so that a name that really
// begins with "'" comes back whole. Numbers are never guarded: -5 stays a number.
QString guardedCell(const QString& text);
// The text of a cell, without the guard guardedCell() adds: a "'" before one of those
// characters (or before further "'"s and one of them) goes; any other "'" stays.
QString unguardedCell(const QString& cell);

// RFC 4180 CSV in UTF-8: cells separated by commas, a cell that holds a comma, a double quote,
// CR or LF between double quotes with its quotes doubled, every line ended by CR LF.
QByteArray csvBytes(const QList<QStringList>& rows);

} // namespace overview

} // namespace model
