#pragma once

#include "store/Schema.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>

// One connection to a store file. Every connection gets its own name, so each data
// control, the shared handles and the command line each have their own, as the store's
// shared access expects. The Qt handle is removed when the object goes.
class Connection
{
public:
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens an existing store: WAL journal, a busy timeout, foreign keys on.
    // Fails with a message naming the file and the reason when it is not a store.
    static std::unique_ptr<Connection> open(const QString& path, schema::Store store,
                                            QString* error);

    QSqlDatabase db() const;
    QString path() const { return m_path; }
    QString name() const { return m_name; }

    // Runs statements in one transaction; all land or none.
    bool transaction(QString* error);
    bool commit(QString* error);
    void rollback();

private:
    Connection() = default;
    QString m_name;
    QString m_path;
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

namespace store {

// How long a connection waits for another program's lock before it reports it.
int busyTimeoutMs();

// Creates a missing store file from the schema, with its default rows. The file appears
// whole or not at all. An existing file is left alone (true, nothing done).
bool createIfMissing(const QString& path, schema::Store store, QString* error);

// Text of the last error of a query or a connection, for messages.
QString describe(const class QSqlError& e);

} // namespace store
