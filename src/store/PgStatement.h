#pragma once

#include "store/SqliteHandle.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

// Statements and bulk copies run with libpq on the server connection under Qt's PostgreSQL
// driver. They run on the driver's own connection, so they take part in its transaction.
namespace store {

// The libpq connection of an open connection; null, with *error saying why, when the
// connection is not open on Qt's PostgreSQL driver.
pg_conn* pgHandle(const QSqlDatabase& db, QString* error);

// The statement's text for the server: each `?` outside quotes, quoted names, dollar quotes
// and comments becomes $1, $2, ... in order; *count receives their number.
QByteArray numberedParameters(const QString& sql, int* count);

// One statement run with PQexecParams, text parameters and text results. A whole read keeps
// the result of each run; a streamed read declares a cursor and fetches a batch at a time; a
// copied read runs the statement as COPY (...) TO STDOUT, its parameters written into it as
// literals, and takes the rows as the server sends them, holding the connection meanwhile.
class PgStatement
{
public:
    using Step = SqliteStatement::Step;
    using Type = SqliteStatement::Type;
    enum class Read
    {
        Whole,
        Cursor,
        Copy
    };

    PgStatement(const QSqlDatabase& db, pg_conn* conn, const QString& sql, Read read);
    ~PgStatement();
    PgStatement(const PgStatement&) = delete;
    PgStatement& operator=(const PgStatement&) = delete;

    bool isValid() const { return m_conn != nullptr; }

    void bindNull(int index);
    void bindInt(int index, int value);
    void bindText(int index, const QString& text);
    void bindValue(int index, const QVariant& value);

    Step step();

    Type type(int column) const;
    QVariant value(int column) const;
    qint64 int64(int column) const;
    QString text(int column) const;
    QByteArrayView utf8(int column) const;
    bool isNull(int column) const;

    const QString& error() const { return m_error; }
    qint64 changes() const { return m_changes; }

private:
    pg_conn* current() const; // the handle the driver has now
    bool attached() const;    // still the handle of the last run
    bool bindable(int index);
    void bindBytes(int index, QByteArray bytes);
    bool take(pg_result* result); // a run's or a batch's rows; false on failure
    bool fetch();                 // the next batch of a streamed read
    void closeCursor();
    bool startCopy(); // describes the statement and starts its copy; false on failure
    Step copyRow();   // the next row of a copy
    bool splitRow(const char* line, int size); // the copy's row into m_fields
    void finishCopy();                         // reads the rest of a copy under way, and its end
    void end();                                // ready to run again

    // A column of the current row, wherever it lies.
    bool nullAt(int column) const;
    const char* bytesAt(int column) const;
    int sizeAt(int column) const;

    QSqlDatabase m_db;         // the driver, whose handle changes when it connects again
    pg_conn* m_conn = nullptr; // the handle of the last run
    QString m_text;            // the statement as given, for a copy's literals
    QByteArray m_sql;
    Read m_read = Read::Whole;
    std::vector<QByteArray> m_values; // the text of each parameter
    std::vector<bool> m_nulls;        // parameters without a value
    QString m_bindError;              // the first failed bind since the last run

    pg_result* m_result = nullptr;
    std::vector<Type> m_types; // by column of the result
    int m_row = -1, m_rows = 0;
    qint64 m_changes = 0; // the rows the last run changed
    bool m_running = false;
    QByteArray m_cursor; // the open cursor of a streamed read
    bool m_more = false; // a full batch came: the cursor may hold more

    // A copy's current row: the line the connection handed over, and each value's place in
    // it, or in m_decoded when the value had escapes.
    struct Field
    {
        const char* bytes = nullptr; // null for a null value
        int size = 0;
    };
    bool m_copying = false; // a copy is under way on m_conn
    char* m_line = nullptr;
    std::vector<Field> m_fields;
    std::string m_decoded;
    QString m_error;
};

// Rows sent with COPY ... FROM STDIN in the server's text format, within the connection's
// open transaction. Nothing else may run on the connection until finish(). A copy that goes
// without finish() is cancelled: the server then fails the transaction, which the caller
// rolls back.
class CopyIn
{
public:
    // The table and the column names come from the schema.
    CopyIn(const QSqlDatabase& db, const QString& table, const QStringList& columns);
    ~CopyIn();
    CopyIn(const CopyIn&) = delete;
    CopyIn& operator=(const CopyIn&) = delete;

    // False when the copy could not start; error() says why.
    bool isValid() const { return m_open; }

    // The values of one row, in the order of the columns, then endRow().
    void addNull();
    void addInt(qint64 value);
    void addText(const QString& text);
    // False when the rows cannot be sent; error() says why.
    bool endRow();

    // Ends the copy. False when the server refused it, with its message in error() and the
    // row it refused (counted from 0) in failedRow(), -1 when it names none.
    bool finish();
    qint64 failedRow() const { return m_failedRow; }
    const QString& error() const { return m_error; }

private:
    void separate();
    bool send();
    void drain(); // reads the copy's results to the end

    QSqlDatabase m_db;
    pg_conn* m_conn = nullptr;
    bool m_open = false;
    bool m_first = true;  // no value of the current row yet
    std::string m_buffer; // the rows not yet handed to the connection
    qint64 m_failedRow = -1;
    QString m_error;
};

} // namespace store
