#include "store/Migrations.h"

#include "store/Database.h"
#include "store/NameKey.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>

namespace store {

namespace {

// A step writes what its version looked like, not what the schema says today: the schema
// moves on with later steps, and a step must bring every store of the version before it to
// exactly its own version.

bool exec(QSqlDatabase& db, const QString& sql, QString* error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    *error = describe(q.lastError());
    return false;
}

bool tableSql(QSqlDatabase& db, const QString& table, QString* sql, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select sql from sqlite_master where type = 'table' and name = ?"));
    q.addBindValue(table);
    if (!q.exec()) {
        *error = describe(q.lastError());
        return false;
    }
    if (!q.next()) {
        *error = QStringLiteral("the table \"%1\" is missing").arg(table);
        return false;
    }
    *sql = q.value(0).toString();
    return true;
}

using CopyRows = std::function<bool(const QString& from, QString* error)>;

// Builds the table anew from createSql and moves its rows over: SQLite changes neither a
// table's key nor its constraints in place. The old table is renamed out of the way first,
// so the new one is created under its own name with exactly the statement given.
bool rebuild(QSqlDatabase& db, const QString& table, const QString& createSql, const CopyRows& copy,
             QString* error)
{
    QStringList indexes;
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select sql from sqlite_master where type = 'index' and "
                                 "tbl_name = ? and sql is not null"));
        q.addBindValue(table);
        if (!q.exec()) {
            *error = describe(q.lastError());
            return false;
        }
        while (q.next())
            indexes << q.value(0).toString();
    }
    const QString old = table + QStringLiteral("_before_upgrade");
    if (!exec(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(table, old), error) ||
        !exec(db, createSql, error) || !copy(old, error) ||
        !exec(db, QStringLiteral("DROP TABLE %1").arg(old), error))
        return false;
    for (const QString& index : indexes)
        if (!exec(db, index, error))
            return false;
    return true;
}

bool copyAll(QSqlDatabase& db, const QString& table, const QString& from, QString* error)
{
    return exec(db, QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(table, from), error);
}

// Version 2: every table's key is AUTOINCREMENT, so an id is never given to a second row.
// The rows keep their ids; new ones start after the highest.
bool autoincrementKeys(QSqlDatabase& db, schema::Store which, QString* error)
{
    const QStringList tables =
        which == schema::Store::Config
            ? QStringList{QStringLiteral("package"), QStringLiteral("classdef")}
            : QStringList{QStringLiteral("weapon"), QStringLiteral("grenade"),
                          QStringLiteral("item"), QStringLiteral("special")};
    const QString before = QStringLiteral("(\n  id INTEGER PRIMARY KEY,\n");
    const QString after = QStringLiteral("(\n  id INTEGER PRIMARY KEY AUTOINCREMENT,\n");
    for (const QString& table : tables) {
        QString sql;
        if (!tableSql(db, table, &sql, error))
            return false;
        if (!sql.contains(before)) {
            *error = QStringLiteral("the table \"%1\" does not begin with the key of version 1")
                         .arg(table);
            return false;
        }
        sql.replace(before, after);
        const CopyRows copy = [&](const QString& from, QString* why) {
            return copyAll(db, table, from, why);
        };
        if (!rebuild(db, table, sql, copy, error))
            return false;
    }
    return true;
}

// Version 3: package_key beside every configuration name, unique. Names that fold alike
// could be stored side by side before (SQLite's NOCASE folds A-Z only, so "Émile" and
// "émile" both went in); every row is kept, and the later of two such names gets a key
// made unique by its id, so each is still found by its exact name.
bool nameKeys(QSqlDatabase& db, schema::Store which, QString* error)
{
    if (which != schema::Store::Config)
        return true;
    const QString create =
        QStringLiteral("CREATE TABLE package (\n"
                       "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                       "  package_name TEXT COLLATE NOCASE NOT NULL CONSTRAINT package_name CHECK "
                       "(package_name IS NULL OR typeof(package_name) = 'text'),\n"
                       "  package_key TEXT NOT NULL CONSTRAINT package_key CHECK "
                       "(package_key IS NULL OR typeof(package_key) = 'text'),\n"
                       "  UNIQUE (package_name),\n"
                       "  UNIQUE (package_key)\n"
                       ")");
    const CopyRows copy = [&](const QString& from, QString* why) {
        QSqlQuery rows(db);
        rows.setForwardOnly(true);
        if (!rows.exec(QStringLiteral("SELECT id, package_name FROM %1 ORDER BY id").arg(from))) {
            *why = describe(rows.lastError());
            return false;
        }
        QSqlQuery insert(db);
        insert.prepare(
            QStringLiteral("INSERT INTO package (id, package_name, package_key) VALUES (?, ?, ?)"));
        QSet<QString> taken;
        while (rows.next()) {
            const qint64 id = rows.value(0).toLongLong();
            const QString name = rows.value(1).toString();
            QString key = nameKey(name);
            while (taken.contains(key))
                key += QChar(0x0001) + QString::number(id);
            taken.insert(key);
            insert.addBindValue(id);
            insert.addBindValue(name);
            insert.addBindValue(key);
            if (!insert.exec()) {
                *why = describe(insert.lastError());
                return false;
            }
        }
        return true;
    };
    return rebuild(db, QStringLiteral("package"), create, copy, error);
}

// Version 4: the names beside their keys in an index of their own, which the list reads
// in key order without a lookup in the table for every name.
bool listIndex(QSqlDatabase& db, schema::Store which, QString* error)
{
    if (which != schema::Store::Config)
        return true;
    return exec(db,
                QStringLiteral("CREATE INDEX package_list ON package (package_key, package_name)"),
                error);
}

} // namespace

const QList<Migration>& migrations()
{
    static const QList<Migration> all = {
        {2, QStringLiteral("row ids that are never given again"), {}, autoincrementKeys},
        {3,
         QStringLiteral("configuration names unique without regard to case"),
         {QStringLiteral("package.package_key")},
         nameKeys},
        {4, QStringLiteral("the list read from an index"), {}, listIndex},
    };
    return all;
}

int currentVersion()
{
    return migrations().isEmpty() ? 1 : migrations().last().version;
}

QStringList columnsAt(const schema::Table& table, int version)
{
    QStringList columns = table.columnNames();
    for (const Migration& m : migrations()) {
        if (m.version <= version)
            continue;
        for (const QString& added : m.addedColumns) {
            const qsizetype dot = added.indexOf(QLatin1Char('.'));
            if (added.left(dot) == table.name)
                columns.removeAll(added.mid(dot + 1));
        }
    }
    return columns;
}

} // namespace store
