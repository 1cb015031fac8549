#pragma once

#include "store/Database.h"
#include "store/Schema.h"
#include "store/ServerStore.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>
#include <cmath>

// Rows of a store as text, the same on a file and on the server, for comparing what a
// program left with what a test expects or saw before: as SQL expressions, or read through
// Qt with each value written as SQLite's quote() writes it, so a null, an empty text, a
// number and digits stored as text all differ.
namespace storedump {

// An SQL expression for a column's value as SQLite's quote() writes it: NULL, a number as it
// is, a text in single quotes with each quote inside doubled. On the server the column's
// kind comes from the schema's description of the table; "id" and every other column it
// does not describe are numbers.
inline QString quoted(const store::Connection& c, const QString& table, const QString& column)
{
    if (!store::server::isServer(c.path()))
        return QStringLiteral("quote(%1)").arg(column);
    const store::schema::Table* t = store::schema::findTable(table);
    const store::schema::Column* col = t ? t->column(column) : nullptr;
    // (A name compared without regard to case has a collation replace() does not take.)
    if (col && col->kind == store::schema::Kind::Text)
        return QStringLiteral(
                   "coalesce('''' || replace(%1 collate \"C\", '''', '''''') || '''', 'NULL')")
            .arg(column);
    return QStringLiteral("coalesce(%1::text, 'NULL')").arg(column);
}

// The quoted values of these columns joined by `separator`, as one SQL expression.
inline QString joined(const store::Connection& c, const QString& table, const QStringList& columns,
                      const QString& separator = QStringLiteral("|"))
{
    QStringList parts;
    for (const QString& column : columns)
        parts << quoted(c, table, column);
    return parts.join(QStringLiteral(" || '%1' || ").arg(separator));
}

inline bool onServer(const QSqlDatabase& db)
{
    return db.driverName() == QLatin1String("QPSQL") || db.driverName() == QLatin1String("KIVOPG");
}

// NULL, a whole number as it is, a text in single quotes with its quotes doubled. A real
// number as SQLite writes one ("2.5", "125.0"); on the server a whole one of a real column
// reads as the whole number a file's NUMERIC column turns it into.
inline QString quoted(const QVariant& v, bool server)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return v.toString();
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (server && std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e18)
            return QString::number(qint64(d));
        QString s = QString::number(d, 'g', 15);
        if (std::isfinite(d) && !s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')))
            s += QStringLiteral(".0");
        return s;
    }
    case QMetaType::QByteArray:
        return QStringLiteral("X'%1'").arg(QString::fromLatin1(v.toByteArray().toHex().toUpper()));
    default:
        break;
    }
    QString s = v.toString();
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// Every row of a query's result, its columns quoted and joined by "|". A statement that
// fails fails the test, and its rows read {"<failed>"}.
inline QStringList rows(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {})
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = params.isEmpty() ? q.exec(sql) : q.prepare(sql);
    if (ok && !params.isEmpty()) {
        for (const QVariant& p : params)
            q.addBindValue(p);
        ok = q.exec();
    }
    if (!ok) {
        QTest::qFail(qPrintable(QStringLiteral("%1: %2").arg(sql, q.lastError().text())), __FILE__,
                     __LINE__);
        return {QStringLiteral("<failed>")};
    }
    const bool server = onServer(db);
    QStringList out;
    // Qt builds the record anew at each call, a field for every column: once, not per value.
    const int columns = q.record().count();
    while (q.next()) {
        QStringList row;
        for (int k = 0; k < columns; ++k)
            row << quoted(q.value(k), server);
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

// One row of a table by its key, every column of the schema but the key; "<none>" when
// there is no such row.
inline QString row(const QSqlDatabase& db, const store::schema::Table& t, qint64 key)
{
    const QStringList found = rows(
        db,
        QStringLiteral("select %1 from %2 where id = ?").arg(t.columnNames().join(", "), t.name),
        {key});
    return found.isEmpty() ? QStringLiteral("<none>") : found.first();
}

// Every row of every table of a store in key order, "table|id|column|...": to see that a
// refused command changed nothing.
inline QStringList store(const QSqlDatabase& db, store::schema::Store which)
{
    QStringList out;
    for (const store::schema::Table* t : store::schema::tables(which))
        for (const QString& r :
             rows(db, QStringLiteral("select id, %1 from %2 order by id")
                          .arg(t->columnNames().join(QStringLiteral(", ")), t->name)))
            out << t->name + QLatin1Char('|') + r;
    return out;
}

// An insert that gives the row's key itself, as into a store that reuses keys: the server
// takes a given key only when told to.
inline QString insertWithKey(const QSqlDatabase& db, QString sql)
{
    if (onServer(db))
        sql.replace(QRegularExpression(QStringLiteral("\\)\\s+values\\s*\\("),
                                       QRegularExpression::CaseInsensitiveOption),
                    QStringLiteral(") overriding system value values ("));
    return sql;
}

} // namespace storedump
