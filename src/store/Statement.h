#pragma once

#include "store/PgStatement.h"
#include "store/SqliteHandle.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>

class Connection;
class QSqlDatabase;

namespace store {

// A statement run straight on the client library under a connection, for the jobs that
// move many rows: Qt's binding and fetching layer (a QVariant and a UTF-16 copy of every
// value) costs more than the store's own work there. It runs on the connection's own
// handle, so it takes part in the connection's open transaction. The backend follows the
// connection's driver: SQLite's C API under QSQLITE, libpq under QPSQL. The SQL text is the
// same for both, with `?` for each parameter.
class Statement
{
public:
    enum class Read
    {
        // Each run's rows are read whole: other statements may run on the connection while
        // this one stands on a row.
        Whole,
        // The rows come a batch at a time, for a read of a whole configuration. Other
        // statements may still run on the connection between its steps.
        Streamed,
        // The rows come as the store sends them, the next ones on their way while the
        // current one is used: the read owns the connection from its first step until it
        // ends (Done or Error, or the statement goes), and nothing else may run on the
        // connection meanwhile. On a server it is a COPY of the statement's rows.
        Alone
    };
    using Step = SqliteStatement::Step;
    using Type = SqliteStatement::Type;

    Statement(const QSqlDatabase& db, const QString& sql, Read read = Read::Whole);
    Statement(const Connection& connection, const QString& sql, Read read = Read::Whole);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // False when the statement cannot run: the connection is not open on a driver this
    // class knows, or the store refused the statement; error() says why.
    bool isValid() const { return m_sqlite ? m_sqlite->isValid() : m_pg ? m_pg->isValid() : false; }
    bool onServer() const { return m_pg != nullptr; }

    // Parameters count from 1. A value stays bound until it is bound again.
    void bindNull(int index)
    {
        if (m_sqlite)
            m_sqlite->bindNull(index);
        else if (m_pg)
            m_pg->bindNull(index);
    }
    void bindInt(int index, int value)
    {
        if (m_sqlite)
            m_sqlite->bindInt(index, value);
        else if (m_pg)
            m_pg->bindInt(index, value);
    }
    void bindText(int index, const QString& text)
    {
        if (m_sqlite)
            m_sqlite->bindText(index, text);
        else if (m_pg)
            m_pg->bindText(index, text);
    }
    // A value as Qt's driver binds it: null, a whole number, a real number or text.
    void bindValue(int index, const QVariant& value)
    {
        if (m_sqlite)
            m_sqlite->bindValue(index, value);
        else if (m_pg)
            m_pg->bindValue(index, value);
    }

    // After Done or Error the statement is ready to run again.
    Step step() { return m_sqlite ? m_sqlite->step() : m_pg ? m_pg->step() : Step::Error; }

    // The type of a column's value in the current row.
    Type type(int column) const { return m_sqlite ? m_sqlite->type(column) : m_pg->type(column); }
    // A column of the current row as Qt's SQLite driver gives it: a qint64, a double, a
    // QString, a QByteArray, or a null QString.
    QVariant value(int column) const
    {
        return m_sqlite ? m_sqlite->value(column) : m_pg->value(column);
    }
    // The same column read without a QVariant: as a whole number (0 for null), and as text
    // (a null QString for null).
    qint64 int64(int column) const
    {
        return m_sqlite ? m_sqlite->int64(column) : m_pg->int64(column);
    }
    QString text(int column) const
    {
        return m_sqlite ? m_sqlite->text(column) : m_pg->text(column);
    }
    // A text column's UTF-8 bytes, valid until the next step.
    QByteArrayView utf8(int column) const
    {
        return m_sqlite ? m_sqlite->utf8(column) : m_pg->utf8(column);
    }
    bool isNull(int column) const
    {
        return m_sqlite ? m_sqlite->isNull(column) : m_pg->isNull(column);
    }

    // The rows the last run that changed rows changed, once it is Done.
    qint64 changes() const { return m_sqlite ? m_sqlite->changes() : m_pg ? m_pg->changes() : 0; }

    // The store's message for the last failure.
    const QString& error() const
    {
        return m_sqlite ? m_sqlite->error() : m_pg ? m_pg->error() : m_error;
    }

private:
    std::unique_ptr<SqliteStatement> m_sqlite;
    std::unique_ptr<PgStatement> m_pg;
    QString m_error; // why neither backend could take the statement
};

} // namespace store
