#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace store {
class Connection;
}
namespace base {
class Progress;
}

namespace model {

// The commands that change the list of configurations. The main window and kivo-cli
// both call these; each lands whole or not at all.
namespace config {

// Names in list order: ascending without regard to case or accents (the order of their
// keys, store::nameKey), each exactly as stored.
bool configNames(store::Connection& dat, QStringList* names, QString* error);

// The names of the configuration store in a data directory, in list order, one a line, as
// UTF-8. The store is checked read-only first (store::inspect). One of the current version
// is only read, on the SQLite C API; a missing store (the reference store too) is created
// and an older one upgraded, as Stores::openStores does, before the names are read; *notes,
// when given, receives what the upgrade did (Stores::UpgradeNotes).
bool configNameLines(const QString& dataDir, QByteArray* lines, QString* error,
                     QStringList* notes = nullptr);
// The same lines from an open store (a server's).
bool configNameLines(store::Connection& dat, QByteArray* lines, QString* error);
// The statement both read the names with.
QString listStatement();

// The configuration a name stands for, as stored: the one spelled exactly so, otherwise the
// one whose name differs only in the case of its letters; none when there is none.
bool storedName(store::Connection& dat, const QString& name, std::optional<QString>* stored,
                QString* error);

// True when a configuration of that name exists (compared without regard to case).
bool exists(store::Connection& dat, const QString& name, bool* found, QString* error);

// The message for a name already in use.
QString nameInUse(const QString& name);
// The message for a name that no configuration has.
QString noSuchConfig(const QString& name);

// Adds the package row of a configuration, its key beside its name, within the caller's
// transaction; *error receives the store's reason when it refuses. Every configuration
// enters the store here; the name has passed checkName.
bool addConfigRow(store::Connection& dat, const QString& name, QString* error);

// Adds an empty configuration; the name is stored exactly as typed.
bool newConfig(store::Connection& dat, const QString& name, QString* error);

// Removes the configuration and all its classes in one transaction; a name that no
// configuration has is refused.
bool deleteConfig(store::Connection& dat, const QString& name, QString* error);

// Gives a configuration a new name, its classes too, in one transaction. A name in use by
// another configuration (compared without regard to case) is refused; one that changes only
// the case of the configuration's own name is not. The name the configuration has already
// changes nothing.
bool renameConfig(store::Connection& dat, const QString& name, const QString& newName,
                  QString* error);

// Copies a configuration with all its classes under a new name, every column as stored.
bool copyConfig(store::Connection& dat, const QString& source, const QString& target,
                base::Progress* progress, QString* error);

} // namespace config

} // namespace model
