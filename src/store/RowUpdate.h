#pragma once

#include "store/Schema.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace store {

class Connection;

// Changing and deleting one row as a user saw it. Another program may have changed the row
// since it was read, deleted it, or (in a store whose keys are reused) put another row under
// its key. A change therefore lands only on the row that was shown (its key and the columns
// that name it, as shown), writes only the columns the user changed, and only while each of
// them still holds the value that was shown; otherwise nothing is written and the caller
// learns why. Every window that edits rows goes through here.

// One column of a row: the value the user saw and the value to store in its place.
struct ColumnChange
{
    QString column;
    QVariant shown;
    QVariant value;
};

// The row as it was shown: its key and the values of the columns that name it (the table's
// unique key: for a class its configuration and class number).
struct ShownRow
{
    qint64 key = -1;
    QList<QPair<QString, QVariant>> identity;
};

// A changed column that no longer holds what was shown, and what it holds now.
struct ColumnConflict
{
    QString column;
    QVariant stored;
};

struct RowResult
{
    enum Outcome
    {
        Stored,   // written (or nothing to write)
        Gone,     // the row shown is no longer in the store
        Conflict, // another program changed a column that the user changed too
        Failed    // the store refused (a constraint, a lock, ...): error says why
    };
    Outcome outcome = Failed;
    QList<ColumnConflict> conflicts; // for Conflict, in the order of the changes
    QString error;                   // for Failed
};

// The columns that name a row of the table: its first unique key. Empty when it has none.
QStringList identityColumns(const schema::Table& table);

// Writes the changed columns of the shown row, each only while it still holds its shown value.
RowResult updateRow(const Connection& connection, const schema::Table& table, const ShownRow& row,
                    const QList<ColumnChange>& changes);

// Deletes the shown row, only while it is still the row that was shown.
RowResult deleteRow(const Connection& connection, const schema::Table& table, const ShownRow& row);

} // namespace store
