#include "store/Migrations.h"

#include "store/Database.h"
#include "store/Journal.h"
#include "store/NameKey.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <QCoreApplication>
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
        *error = QCoreApplication::translate("store::Migrations", "the table \"%1\" is missing")
                     .arg(table);
        return false;
    }
    *sql = q.value(0).toString();
    return true;
}

// A name as SQL reads it whatever it holds: a column the user added may be called anything.
QString identifier(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

bool statements(QSqlDatabase& db, const QString& sql, const QString& value, QStringList* out,
                QString* error)
{
    QSqlQuery q(db);
    q.prepare(sql);
    q.addBindValue(value);
    if (!q.exec()) {
        *error = describe(q.lastError());
        return false;
    }
    while (q.next())
        out->append(q.value(0).toString());
    return true;
}

// The table's columns that take a value, in table order: generated ones are computed.
bool storedColumns(QSqlDatabase& db, const QString& table, QStringList* columns, QString* error)
{
    return statements(db,
                      QStringLiteral("select name from pragma_table_xinfo(?) where hidden = 0 "
                                     "order by cid"),
                      table, columns, error);
}

using CopyRows = std::function<bool(const QString& from, QString* error)>;

// Builds the table anew from createSql and moves its rows over: SQLite changes neither a
// table's key nor its constraints in place. The old table is renamed out of the way first,
// so the new one is created under its own name with exactly the statement given. Its indexes
// and triggers, the user's own too, are made again once the rows are in: the old table takes
// its triggers with it when it goes, and a trigger must not fire for rows that only move.
bool rebuild(QSqlDatabase& db, const QString& table, const QString& createSql, const CopyRows& copy,
             QString* error)
{
    QStringList indexes, triggers;
    const QString of = QStringLiteral("select sql from sqlite_master where type = '%1' and "
                                      "lower(tbl_name) = lower(?) and sql is not null order by "
                                      "rowid");
    if (!statements(db, of.arg(QStringLiteral("index")), table, &indexes, error) ||
        !statements(db, of.arg(QStringLiteral("trigger")), table, &triggers, error))
        return false;
    const QString old = table + QStringLiteral("_before_upgrade");
    if (!exec(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(table, old), error) ||
        !exec(db, createSql, error) || !copy(old, error) ||
        !exec(db, QStringLiteral("DROP TABLE %1").arg(old), error))
        return false;
    for (const QString& statement : indexes + triggers)
        if (!exec(db, statement, error))
            return false;
    return true;
}

// Every row with every column: the new table has the old one's columns, in its order.
bool copyAll(QSqlDatabase& db, const QString& table, const QString& from, QString* error)
{
    QStringList columns;
    if (!storedColumns(db, from, &columns, error))
        return false;
    for (QString& c : columns)
        c = identifier(c);
    const QString list = columns.join(QStringLiteral(", "));
    return exec(db, QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(table, list, from),
                error);
}

const QString kKeyOfVersion1 = QStringLiteral("(\n  id INTEGER PRIMARY KEY,\n");
const QString kKeyOfVersion2 = QStringLiteral("(\n  id INTEGER PRIMARY KEY AUTOINCREMENT,\n");

// The name column and the key of package as versions 1 and 2 made them; version 3 puts the
// name's key beside them. Columns the user added stand after the last column, before the keys.
const QString kNameColumn =
    QStringLiteral("package_name TEXT COLLATE NOCASE NOT NULL CONSTRAINT package_name CHECK "
                   "(package_name IS NULL OR typeof(package_name) = 'text')");
const QString kNameKeyColumn =
    QStringLiteral(",\n  package_key TEXT NOT NULL CONSTRAINT package_key CHECK "
                   "(package_key IS NULL OR typeof(package_key) = 'text')");
const QString kNameUnique = QStringLiteral("UNIQUE (package_name)");
const QString kNameKeyUnique = QStringLiteral(",\n  UNIQUE (package_key)");

QStringList tablesOf(schema::Store which)
{
    QStringList out;
    for (const schema::Table* t : schema::tables(which))
        out.append(t->name);
    return out;
}

QString keysLacking(const StoreText& text, schema::Store which)
{
    for (const QString& table : tablesOf(which))
        if (!text.tables.value(table).contains(kKeyOfVersion2))
            return QCoreApplication::translate("store::Migrations",
                                               "the key of the table \"%1\" is not AUTOINCREMENT")
                .arg(table);
    return {};
}

QString keysUnfit(const StoreText& text, schema::Store which)
{
    for (const QString& table : tablesOf(which))
        if (!text.tables.value(table).contains(kKeyOfVersion1))
            return QCoreApplication::translate(
                       "store::Migrations",
                       "the table \"%1\" does not begin with the key of version 1")
                .arg(table);
    return {};
}

QString nameKeysLacking(const StoreText& text, schema::Store)
{
    if (text.columns.value(QStringLiteral("package")).contains(QLatin1String("package_key")))
        return {};
    return QCoreApplication::translate("store::Migrations",
                                       "the table \"package\" has no column \"package_key\"");
}

QString nameKeysUnfit(const StoreText& text, schema::Store)
{
    const QString sql = text.tables.value(QStringLiteral("package"));
    if (!sql.contains(kNameColumn) || !sql.contains(kNameUnique))
        return QCoreApplication::translate(
            "store::Migrations", "the table \"package\" lacks the name column and key that "
                                 "versions 1 and 2 made");
    return {};
}

QString listIndexLacking(const StoreText& text, schema::Store)
{
    if (text.indexes.contains(QStringLiteral("package_list")))
        return {};
    return QCoreApplication::translate("store::Migrations",
                                       "the index \"package_list\" is missing");
}

QString listIndexUnfit(const StoreText& text, schema::Store)
{
    if (text.names.contains(QStringLiteral("package_list")))
        return QCoreApplication::translate(
            "store::Migrations", "the name \"package_list\", which version 4 gives an index, is "
                                 "taken");
    return {};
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
    for (const QString& table : tables) {
        QString sql;
        if (!tableSql(db, table, &sql, error))
            return false;
        // The table's own statement, with the columns the user added.
        if (!sql.contains(kKeyOfVersion1)) {
            *error = QCoreApplication::translate(
                         "store::Migrations",
                         "the table \"%1\" does not begin with the key of version 1")
                         .arg(table);
            return false;
        }
        sql.replace(kKeyOfVersion1, kKeyOfVersion2);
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
// made unique by its id, so each is still found by its exact name. The table keeps the
// columns the user added, after the key, with their values.
bool nameKeys(QSqlDatabase& db, schema::Store which, QString* error)
{
    if (which != schema::Store::Config)
        return true;
    QString create;
    if (!tableSql(db, QStringLiteral("package"), &create, error))
        return false;
    const qsizetype name = create.indexOf(kNameColumn);
    const qsizetype unique = create.indexOf(kNameUnique);
    if (name < 0 || unique < name) {
        *error = QCoreApplication::translate(
            "store::Migrations", "the table \"package\" lacks the name column and key that "
                                 "versions 1 and 2 made");
        return false;
    }
    create.insert(unique + kNameUnique.size(), kNameKeyUnique);
    create.insert(name + kNameColumn.size(), kNameKeyColumn);
    const CopyRows copy = [&](const QString& from, QString* why) {
        // The keys are made here, and the rows then move whole, every value as stored.
        if (!exec(db,
                  QStringLiteral("CREATE TEMP TABLE package_keys (id INTEGER PRIMARY KEY, "
                                 "package_key TEXT NOT NULL)"),
                  why))
            return false;
        QSqlQuery rows(db);
        rows.setForwardOnly(true);
        if (!rows.exec(QStringLiteral("SELECT id, package_name FROM %1 ORDER BY id").arg(from))) {
            *why = describe(rows.lastError());
            return false;
        }
        QSqlQuery insert(db);
        insert.prepare(
            QStringLiteral("INSERT INTO temp.package_keys (id, package_key) VALUES (?, ?)"));
        QSet<QString> taken;
        while (rows.next()) {
            const qint64 id = rows.value(0).toLongLong();
            QString key = nameKey(rows.value(1).toString());
            while (taken.contains(key))
                key += QChar(0x0001) + QString::number(id);
            taken.insert(key);
            insert.addBindValue(id);
            insert.addBindValue(key);
            if (!insert.exec()) {
                *why = describe(insert.lastError());
                return false;
            }
        }
        rows.finish();
        insert.finish();
        QStringList columns;
        if (!storedColumns(db, from, &columns, why))
            return false;
        QStringList into{QStringLiteral("package_key")}, values{QStringLiteral("k.package_key")};
        for (const QString& c : columns) {
            into << identifier(c);
            values << QStringLiteral("o.") + identifier(c);
        }
        return exec(db,
                    QStringLiteral("INSERT INTO package (%1) SELECT %2 FROM %3 o JOIN "
                                   "temp.package_keys k ON k.id = o.id")
                        .arg(into.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")),
                             from),
                    why) &&
               exec(db, QStringLiteral("DROP TABLE temp.package_keys"), why);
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

QString journalLacking(const StoreText& text, schema::Store which)
{
    for (const QString& name : journal::names(which))
        if (!text.names.contains(name))
            return QCoreApplication::translate("store::Migrations",
                                               "the journal's \"%1\" is missing")
                .arg(name);
    return {};
}

QString journalUnfit(const StoreText& text, schema::Store which)
{
    for (const QString& name : journal::names(which))
        if (text.names.contains(name))
            return QCoreApplication::translate(
                       "store::Migrations",
                       "the name \"%1\", which version 5 gives the journal, is taken")
                .arg(name);
    return {};
}

// Version 5: the change journal, empty: what happened before it is not known.
bool journalTables(QSqlDatabase& db, schema::Store which, QString* error)
{
    for (const QString& statement : journal::createStatements(which, schema::Dialect::Sqlite))
        if (!exec(db, statement, error))
            return false;
    return true;
}

// Version 6: the tables of the sync bases, as that version made them.
const QStringList kSyncBaseTables = {QStringLiteral("sync_base"),
                                     QStringLiteral("sync_base_class")};

QString syncBasesLacking(const StoreText& text, schema::Store)
{
    for (const QString& t : kSyncBaseTables)
        if (!text.tables.contains(t))
            return QCoreApplication::translate("store::Migrations", "the table \"%1\" is missing")
                .arg(t);
    return {};
}

QString syncBasesUnfit(const StoreText& text, schema::Store)
{
    for (const QString& t : kSyncBaseTables)
        if (text.names.contains(t))
            return QCoreApplication::translate(
                       "store::Migrations",
                       "the name \"%1\", which version 6 gives a table, is taken")
                .arg(t);
    return {};
}

bool syncBases(QSqlDatabase& db, schema::Store which, QString* error)
{
    if (which != schema::Store::Config)
        return true;
    const QStringList statements = {
        QStringLiteral("CREATE TABLE sync_base (\n"
                       "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                       "  server TEXT NOT NULL,\n"
                       "  local_id INTEGER NOT NULL,\n"
                       "  server_id INTEGER NOT NULL,\n"
                       "  package_name TEXT NOT NULL,\n"
                       "  UNIQUE (server, local_id),\n"
                       "  UNIQUE (server, server_id)\n"
                       ")"),
        QStringLiteral("CREATE TABLE sync_base_class (\n"
                       "  base_id INTEGER NOT NULL REFERENCES sync_base (id) ON DELETE "
                       "CASCADE,\n"
                       "  class_num INTEGER NOT NULL,\n"
                       "  fields TEXT NOT NULL,\n"
                       "  PRIMARY KEY (base_id, class_num)\n"
                       ") WITHOUT ROWID")};
    for (const QString& sql : statements)
        if (!exec(db, sql, error))
            return false;
    return true;
}

// Version 7: a base's classes kept compact (schema::syncBaseKeptStatements).
QString keptBasesLacking(const StoreText& text, schema::Store)
{
    if (!text.tables.contains(QStringLiteral("sync_base_kept")))
        return QStringLiteral("the table \"sync_base_kept\" is missing");
    return {};
}

QString keptBasesUnfit(const StoreText& text, schema::Store)
{
    for (const QString& name :
         {QStringLiteral("sync_base_kept"), QStringLiteral("sync_base_local")})
        if (text.names.contains(name))
            return QStringLiteral("the name \"%1\", which version 7 gives to the bases' kept "
                                  "classes, is taken")
                .arg(name);
    return {};
}

bool keptBases(QSqlDatabase& db, schema::Store which, QString* error)
{
    if (which != schema::Store::Config)
        return true;
    // The bases already written hold every class's fields, which stay as they are.
    for (const QString& sql : schema::syncBaseKeptStatements())
        if (!exec(db, sql, error))
            return false;
    QSqlQuery any(db);
    if (!any.exec(QStringLiteral("SELECT 1 FROM sync_base LIMIT 1"))) {
        *error = describe(any.lastError());
        return false;
    }
    return !any.next() || exec(db, schema::syncBaseReplaceTrigger(), error);
}

} // namespace

QString Migration::shownWhat() const
{
    return QCoreApplication::translate("store::Migrations", what.toUtf8().constData());
}

const QList<Migration>& migrations()
{
    static const QList<Migration> all = {
        {2,
         QStringLiteral(
             QT_TRANSLATE_NOOP("store::Migrations", "row ids that are never given again")),
         {},
         std::nullopt,
         keysLacking,
         keysUnfit,
         autoincrementKeys},
        {3,
         QStringLiteral(QT_TRANSLATE_NOOP("store::Migrations",
                                          "configuration names unique without regard to case")),
         {QStringLiteral("package.package_key")},
         schema::Store::Config,
         nameKeysLacking,
         nameKeysUnfit,
         nameKeys},
        {4,
         QStringLiteral(QT_TRANSLATE_NOOP("store::Migrations", "the list read from an index")),
         {},
         schema::Store::Config,
         listIndexLacking,
         listIndexUnfit,
         listIndex},
        {5,
         QStringLiteral(QT_TRANSLATE_NOOP("store::Migrations", "the change journal")),
         {},
         std::nullopt,
         journalLacking,
         journalUnfit,
         journalTables},
        // Configurations configured before it have no base: their first push or pull finds
        // a name the other side holds and is refused, as before.
        {6,
         QStringLiteral(QT_TRANSLATE_NOOP("store::Migrations",
                                          "the base of each configuration pulled from a server")),
         {},
         schema::Store::Config,
         syncBasesLacking,
         syncBasesUnfit,
         syncBases,
         true},
        {7,
         QStringLiteral("the bases' classes kept only once changed"),
         {},
         schema::Store::Config,
         keptBasesLacking,
         keptBasesUnfit,
         keptBases,
         true},
    };
    return all;
}

int currentVersion()
{
    return migrations().isEmpty() ? 1 : migrations().last().version;
}

int serverVersion()
{
    int version = 1;
    for (const Migration& m : migrations())
        if (!m.filesOnly)
            version = m.version;
    return version;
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

QString versionMismatch(const StoreText& text, schema::Store store, int version)
{
    for (const Migration& m : migrations()) {
        if (m.only && *m.only != store)
            continue;
        const QString lacking = m.lacks(text, store);
        if (m.version <= version) {
            if (!lacking.isEmpty())
                return QCoreApplication::translate(
                           "store::Migrations",
                           "it records version %1, but %2, which version %3 has")
                    .arg(version)
                    .arg(lacking)
                    .arg(m.version);
            continue;
        }
        if (lacking.isEmpty())
            return QCoreApplication::translate(
                       "store::Migrations",
                       "it records version %1, but it holds what version %2 adds (%3)")
                .arg(version)
                .arg(m.version)
                .arg(m.shownWhat());
        const QString unfit = m.unfit(text, store);
        if (!unfit.isEmpty())
            return QCoreApplication::translate("store::Migrations", "it records version %1, but %2")
                .arg(version)
                .arg(unfit);
    }
    return {};
}

} // namespace store
