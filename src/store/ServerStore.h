#pragma once

#include "store/Schema.h"

#include <QString>

class QSqlDatabase;

namespace store {

// The stores on a PostgreSQL server: both live in one database, each in a schema of its own
// (kivo_dat, kivo_ref), made on the first connection when missing. A server is named by a
// libpq connection URI; the password comes from libpq's own means (PGPASSWORD, ~/.pgpass),
// never from the URI, so it is never in a message, a setting or a process list.
namespace server {

// True for a location that names a server (postgresql:// or postgres://), false for a file.
bool isServer(const QString& location);

// Checks a URI before anything connects with it: libpq must read it, and it must carry no
// password. Otherwise false, saying why.
bool checkUri(const QString& uri, QString* error);

// The schema of a store on the server.
QString schemaName(schema::Store store);

// "the store kivo_dat on postgresql://...", for messages.
QString shownStore(const QString& uri, schema::Store store);

// Where the URI leads, for the user to see which store a window works on: "db.example.org,
// database kivo" (the host, its port when one is given, the database), never more of the
// URI. A URI that cannot be read gives the reason instead.
QString shownServer(const QString& uri);

// The channel on which the server tells every connection that the configurations changed.
QString changeChannel();

// Opens db (a QPSQL connection named by the caller) on the URI, makes the store's schema
// when it is missing, checks that it is a store of a version this program knows and points
// the connection at it. False, with the reason, otherwise; a schema that is not a store is
// never changed. *commandIds (when given) receives whether the store's journal keeps the id of
// each change's command.
bool open(QSqlDatabase& db, const QString& uri, schema::Store store, QString* error,
          bool* commandIds = nullptr);

// Checks both stores' schemas on the server read-only, making nothing: each one there must
// be a store of a version this program knows, so that a start that would fail on one makes
// neither. A missing schema is fine. Otherwise false, with "The store ... cannot be opened:"
// and the reason.
bool inspect(const QString& uri, QString* error);

// Brings both stores on the server to the version this program works on, each in one
// transaction, as their owner: only the role that owns a store's schema may change its
// tables. The authors who may add rows to a store may then add journal rows too, never change
// or delete them. *done receives a line for each store. A store of a newer version, or one that
// is not a store, is refused and left as it is; a missing one is made.
bool upgrade(const QString& uri, QStringList* done, QString* error);

// After a lost connection: connects again. The schema is not checked again.
bool reopen(QSqlDatabase& db, QString* error);

// True when the connection to the server is gone (the server closed it, or it was never
// made); a new statement then needs reopen().
bool isBroken(const QSqlDatabase& db);

// libpq's words for a failed connection span several lines ("server closed the connection
// unexpectedly\n\tThis probably means ..."). This gives them as one sentence: for a
// connection that was lost, lostConnection(); for one that could not be made, its first
// line. Any other text comes back as it is.
QString plainConnectionError(const QString& text);

// "the connection to the server URI was lost ...", the URI left out when empty.
QString lostConnection(const QString& uri);
bool isLostConnection(const QString& text); // a text lostConnection() gave

// True while a transaction is open on the connection; the second, when a statement of it
// failed, so that the server keeps nothing of it.
bool inTransaction(const QSqlDatabase& db);
bool inFailedTransaction(const QSqlDatabase& db);

// A refusal by one of the store's constraints (SQLSTATE class 23) in the words SQLite uses
// for it, which the windows read to name the field: "UNIQUE constraint failed: classdef.
// package_name, classdef.class_num", "NOT NULL constraint failed: classdef.class_num",
// "CHECK constraint failed: max_health", "FOREIGN KEY constraint failed"; and a lock waited
// for past the busy timeout (55P03) as "database is locked". Empty when the error is not one
// of these or names no constraint of the schema.
QString constraintText(const QString& sqlstate, const QString& constraint, const QString& table,
                       const QString& column);
// The same for an error as Qt's driver gives it (its text and its SQLSTATE), which carries
// the names only inside its message.
QString constraintText(const QString& sqlstate, const QString& message);

// The statements that begin a write transaction and take the store's write lock in it:
// writers take turns on it, as on a file, so what a command read after it cannot change
// before its commit. The lock is waited for as long as a file's busy timeout.
QString beginWriteStatements(schema::Store store);
// The same, a statement each, for statements sent together (Backend::runTogether).
QStringList writeLockStatements(schema::Store store);

// True when the URI says it reaches the server through a connection pooler in transaction
// pooling (pool_mode=transaction, see ServerUri.h): nothing lasts longer than a transaction
// there, and the server's notices of changes, which need a connection of the program's own, are not
// listened for.
bool throughPooler(const QString& uri);

// A wait for the server's answer that goes a connection's connect timeout (10 s unless the URI
// says otherwise) without a byte gives the connection up, which then reads as lost: for the
// windows, which a server that stops answering must not hold. Off by default, since a
// command-line job may wait longer on a statement of the server's that takes its time.
void boundAnswers(bool on);

// What the program has asked of the servers so far: each flight of messages sent and waited
// for counts as one round trip; connections made count apart.
quint64 roundTrips();
quint64 connectionsMade();

} // namespace server

} // namespace store
