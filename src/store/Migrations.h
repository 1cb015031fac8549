#pragma once

#include "store/Schema.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class QSqlDatabase;

namespace store {

// The versions of the stores. A store records its version in PRAGMA user_version; the
// stores of the first version carry 0 there and count as version 1. Each step brings a
// store of the version before it to its own version. Adding a version is adding a step at
// the end of the list; a new store is created at the newest version directly.

// What a read-only look finds in a store file, names in lower case: the statement that made
// each table, the columns of the store's tables, and the names that tables, indexes and views
// take.
struct StoreText
{
    QHash<QString, QString> tables;      // table -> CREATE TABLE statement
    QHash<QString, QStringList> columns; // table -> its columns
    QSet<QString> indexes;
    QSet<QString> names; // of tables, indexes and views
};

struct Migration
{
    int version;  // the version a store has once the step has run
    QString what; // what the step changes, in English
    // The same in the messages' language.
    QString shownWhat() const;
    QStringList addedColumns; // "table.column" that the step adds, to check older stores by
    // The kind of store the step changes; none: both.
    std::optional<schema::Store> only;
    // Read-only: what of the step's work the store lacks (empty when it has all of it), and
    // why the step cannot run on the store (empty when it can).
    QString (*lacks)(const StoreText& text, schema::Store store);
    QString (*unfit)(const StoreText& text, schema::Store store);
    // Runs inside the upgrade's transaction, with foreign keys off and renames that leave
    // the references of other tables alone (legacy_alter_table); the store is one of
    // `store`'s kind. A step that has nothing to change in that kind of store does nothing.
    bool (*run)(QSqlDatabase& db, schema::Store store, QString* error);
    // A step that changes the files alone: a server store is not of another version for the
    // want of it.
    bool filesOnly = false;
};

// The steps in order, from version 2 on.
const QList<Migration>& migrations();

// The version this program creates and works on.
int currentVersion();

// The version of a server store: the last step that changes the server's stores too.
int serverVersion();

// The columns (besides the key "id") a store of the given version has in the table: the
// schema's, without those that later steps add.
QStringList columnsAt(const schema::Table& table, int version);

// Why the store's tables are not those of the version it records, or empty when they are: it
// has the work of every step up to that version, and none of a later one, each of which finds
// what it changes. A store that an upgrade would take from the wrong step is refused by this
// before anything writes to it.
QString versionMismatch(const StoreText& text, schema::Store store, int version);

} // namespace store
