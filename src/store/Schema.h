#pragma once

#include "base/DataDir.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace store {

// The one description of both stores: tables, columns, kinds, keys and default rows.
// Creating a store, converting values for the windows and enforcing kinds on write all
// read it from here.
namespace schema {

// Kinds of value a column holds.
enum class Kind
{
    Text,
    Int16,
    Int32,
    Flag,
    Number
};

struct Column
{
    QString name;
    Kind kind;
    QString defaultValue; // SQL literal of the column's default, empty for none
    bool notNull = false;
};

struct Table
{
    QString name;
    QList<Column> columns;   // without the integer key "id" that every table has
    QStringList constraints; // table constraints (keys) in SQL
    QStringList indexes;     // CREATE INDEX statements

    const Column* column(const QString& name) const; // matched without regard to case
    QStringList columnNames() const;
};

enum class Store
{
    Config,
    Reference
};

inline const QString& kConfigStoreFile = base::datadir::kConfigStoreFile;
inline const QString& kReferenceStoreFile = base::datadir::kReferenceStoreFile;

const Table& package();
const Table& classdef();
const Table& weapon();
const Table& grenade();
const Table& item();
const Table& special();

QList<const Table*> tables(Store store);
// A table of either store by name, matched without regard to case ("Item" is "item").
const Table* findTable(const QString& name);

// The SQL a store is written in: the files' SQLite, or a PostgreSQL server's.
enum class Dialect
{
    Sqlite,
    Postgres
};

// Statements that create an empty store, and those that add its default rows (the same on
// both dialects).
// The files' configuration store also gets the tables of the sync bases (syncBaseStatements).
QStringList createStatements(Store store, Dialect dialect = Dialect::Sqlite);
// The tables in which a configuration store of the files keeps what it last pulled from or
// pushed to each server: the base of the next push and pull. Only files have them.
QStringList syncBaseStatements();
// What keeps a base's classes compact: a class of a base whose fields are the empty text is the
// local class of that number as it stands, and these triggers keep the class's values in
// sync_base_kept before anything (this program or any other) first changes or deletes it.
QStringList syncBaseKeptStatements();
// The trigger that keeps a base's class an insert replaces; made with a store's first base.
QString syncBaseReplaceTrigger();
// The sync fields of a class (all of classdef's but package_name and class_num), in table
// order: sync_base_kept holds these.
QStringList syncFieldColumns();
QStringList defaultRowStatements(Store store);

// The 59 columns of classdef that a class consists of, in table order.
QStringList classColumns();

} // namespace schema

} // namespace store
