#pragma once

#include "store/Schema.h"

#include <QList>
#include <QString>
#include <QStringList>

class QSqlDatabase;

// The versions of the stores. A store records its version in PRAGMA user_version; the
// stores of the first version carry 0 there and count as version 1. Each step brings a
// store of the version before it to its own version. Adding a version is adding a step at
// the end of the list; a new store is created at the newest version directly.
namespace store {

struct Migration
{
    int version;              // the version a store has once the step has run
    QString what;             // what the step changes, for messages
    QStringList addedColumns; // "table.column" that the step adds, to check older stores by
    // Runs inside the upgrade's transaction, with foreign keys off and renames that leave
    // the references of other tables alone (legacy_alter_table); the store is one of
    // `store`'s kind. A step that has nothing to change in that kind of store does nothing.
    bool (*run)(QSqlDatabase& db, schema::Store store, QString* error);
};

// The steps in order, from version 2 on.
const QList<Migration>& migrations();

// The version this program creates and works on.
int currentVersion();

// The columns (besides the key "id") a store of the given version has in the table: the
// schema's, without those that later steps add.
QStringList columnsAt(const schema::Table& table, int version);

} // namespace store
