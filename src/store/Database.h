#pragma once

#include "base/FileWriter.h"
#include "store/Backend.h"
#include "store/Schema.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>

namespace store {

// One connection to a store: a file, or a schema on a PostgreSQL server (store::server).
// Every connection gets its own name, so each data control, the shared handles and the
// command line each have their own, as the store's shared access expects. The Qt handle is
// removed when the object goes. What the two kinds of store do their own way, the
// connection's backend answers.
class Connection
{
public:
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens an existing store: WAL journal, a busy timeout, foreign keys on. The file is
    // checked read-only first (store::inspect); a store of an older version is upgraded.
    // Fails with a message naming the file and the reason, and changes nothing, when it is
    // not a store this program can work on.
    // A location that is a server URI (store::server::isServer) opens the store's schema
    // there instead, making it when it is missing.
    // inspected: the version store::inspect has just found the file to be, which spares
    // looking again; 0 to look.
    static std::unique_ptr<Connection> open(const QString& path, schema::Store store,
                                            QString* error, int inspected = 0);

    // The Qt handle. A connection found lost is made again here while no transaction of
    // this object is open, so the command after a lost connection works; inside a
    // transaction it is not, and what follows fails instead of landing outside it.
    QSqlDatabase db() const { return m_backend->connected(); }
    // The file, or the server's URI.
    QString path() const { return m_path; }
    QString name() const { return m_name; }
    schema::Store store() const { return m_store; }
    // What the store does its own way: its statements, its bulk writer, its collation, its
    // notices, how it is named in messages.
    store::Backend& backend() const { return *m_backend; }
    // "the store FILE" or "the store SCHEMA on URI", for messages.
    QString shown() const { return m_backend->shown(); }

    // Empty while the connection to the store stands (always, for a file); otherwise why it
    // does not: lost, and when making it again failed, why that failed.
    QString lostConnection() const { return m_backend->lostConnection(); }

    // A statement on the store's own handle (store::Statement), and the bulk writer of a
    // table's rows, after db() has made a lost connection again.
    std::unique_ptr<store::Statement>
    statement(const QString& sql,
              store::Statement::Read read = store::Statement::Read::Whole) const;
    std::unique_ptr<store::RowWriter> rowWriter(const QString& table,
                                                const QStringList& columns) const;

    // When open() upgraded the store: what it did and the name of the copy it kept of the
    // store as it was (another name than backupPath()'s when that was taken). Empty otherwise.
    QString upgradeNote() const { return m_upgradeNote; }

private:
    friend class WriteTransaction;
    friend class ReadSnapshot;
    Connection() = default;
    QString m_name;
    QString m_path;
    schema::Store m_store = schema::Store::Config;
    std::unique_ptr<store::Backend> m_backend;
    QString m_upgradeNote;
};

// Holds one read transaction for a scope, so that several reads see the store as it was
// at the first of them, whatever other programs commit meanwhile. Inside a transaction
// already begun it does nothing.
class ReadSnapshot
{
public:
    explicit ReadSnapshot(Connection& connection);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    Connection& m_connection;
    bool m_open = false;
};

// Holds one write transaction for a scope: all its statements land or none. begin() takes
// the write lock at once (BEGIN IMMEDIATE), so what is read after it cannot be changed by
// another program before the commit. Every way out of the scope but commit(), an early
// return or an exception, rolls the transaction back.
class WriteTransaction
{
public:
    explicit WriteTransaction(Connection& connection);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    bool begin(QString* error);
    // Lands everything, or rolls it all back and says why.
    bool commit(QString* error);
    bool isOpen() const { return m_open; }

private:
    Connection& m_connection;
    bool m_open = false;
};

// How long a connection waits for another program's lock before it reports it.
int busyTimeoutMs();

// Creates a missing store file from the schema, at the newest version, with its default
// rows. The file appears whole or not at all. An existing file is left alone (true, nothing
// done).
bool createIfMissing(const QString& path, schema::Store store, QString* error);

// Checks an existing file read-only, writing nothing and leaving no journal beside it: that
// it is a store of this kind (its tables and their columns) and of a version this program
// knows, which *version receives. Otherwise false, with a message that names the file and
// the reason.
bool inspect(const QString& path, schema::Store store, int* version, QString* error);

// A store file opened on SQLite alone, without Qt's driver, closed when it goes: for a
// command that only reads a store of the current version. It reads what other programs have
// committed.
class FileReader
{
public:
    FileReader();
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Opens the file after the checks of inspect(), with the same messages, and sets
    // *version; the file is never created or changed. A file no other program has open is
    // opened once for the checks and the reading.
    bool open(const QString& path, schema::Store store, int* version, QString* error);
    // False when the file was read as nobody's and another program has opened or written it
    // since: what was read may be torn, and is read again the way a connection reads.
    bool stillAlone() const;
    void close();
    // A statement on the open file.
    std::unique_ptr<Statement> statement(const QString& sql) const;

private:
    std::unique_ptr<class SqliteFile> m_file;
    // Set when the file is read immutable: its path and what it looked like then.
    QString m_alonePath;
    qint64 m_aloneSize = -1;
    QDateTime m_aloneModified;
};

// The name of the copy an upgrade keeps of a store of the given version, beside it; when
// that is taken, the copy takes the next free name (the file writer's Copy).
QString backupPath(const QString& path, int version);

// A store's file and its journal files (-wal, -shm, -journal), which no file the program
// writes may replace; what: how a message names the store.
base::ProtectedFiles storeFiles(const QString& path, const QString& what);

// Text of the last error of a query or a connection, for messages.
QString describe(const class QSqlError& e);

} // namespace store
