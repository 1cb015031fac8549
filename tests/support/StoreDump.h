#pragma once

#include "store/Database.h"
#include "store/Schema.h"

#include <QString>
#include <QStringList>

// Rows of a store as text, the same on a file and on the server, for comparing what a
// program left with what a test expects or saw before.
namespace storedump {

// An SQL expression for a column's value as SQLite's quote() writes it: NULL, a number as it
// is, a text in single quotes with each quote inside doubled. On the server the column's
// kind comes from the schema's description of the table; "id" and every other column it
// does not describe are numbers.
inline QString quoted(const Connection& c, const QString& table, const QString& column)
{
    if (!c.isServer())
        return QStringLiteral("quote(%1)").arg(column);
    const schema::Table* t = schema::findTable(table);
    const schema::Column* col = t ? t->column(column) : nullptr;
    // (A name compared without regard to case has a collation replace() does not take.)
    if (col && col->kind == schema::Kind::Text)
        return QStringLiteral(
                   "coalesce('''' || replace(%1 collate \"C\", '''', '''''') || '''', 'NULL')")
            .arg(column);
    return QStringLiteral("coalesce(%1::text, 'NULL')").arg(column);
}

// The quoted values of these columns joined by `separator`, as one SQL expression.
inline QString joined(const Connection& c, const QString& table, const QStringList& columns,
                      const QString& separator = QStringLiteral("|"))
{
    QStringList parts;
    for (const QString& column : columns)
        parts << quoted(c, table, column);
    return parts.join(QStringLiteral(" || '%1' || ").arg(separator));
}

} // namespace storedump
