#pragma once

#include "store/Statement.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace store {

// Statements run with libpq on the server connection under Qt's PostgreSQL driver. They run
// on the driver's own connection, so they take part in its transaction. Parameters go as
// text and values come as text, in the server's own forms.

// What every read of the server shares: the parameters, the connection (whose handle
// changes when Qt's driver connects again), and the columns' values read from the server's
// text. Each kind of read runs and steps in its own way.
class PgStatement : public Statement
{
public:
    ~PgStatement() override;

    bool isValid() const override { return m_conn != nullptr; }

    void bindNull(int index) override;
    void bindInt(int index, int value) override;
    void bindText(int index, const QString& text) override;
    void bindValue(int index, const QVariant& value) override;

    Step step() override;

    Type type(int column) const override;
    QVariant value(int column) const override;
    qint64 int64(int column) const override;
    QString text(int column) const override;
    QByteArrayView utf8(int column) const override;
    bool isNull(int column) const override;

    qint64 changes() const override { return m_changes; }
    const QString& error() const override { return m_error; }

protected:
    PgStatement(const QSqlDatabase& db, pg_conn* conn, const QString& sql);

    // A value of the current row: its bytes in the server's text form, null for null.
    struct Cell
    {
        const char* bytes = nullptr;
        int size = 0;
    };
    virtual Cell cell(int column) const = 0;
    // Runs the statement with the bound values (null for a null) on m_conn; false, with
    // m_error, when it cannot.
    virtual bool start(const std::vector<const char*>& values) = 0;
    // The next row of the run under way.
    virtual Step next() = 0;
    // Ends the run: the statement is ready to run again. Each kind frees what it holds and
    // calls this.
    virtual void end();

    pg_conn* current() const; // the handle the driver has now
    bool attached() const;    // still the handle of the last run
    // The columns of a result, or of the description of a statement.
    void describe(const pg_result* result);

    QSqlDatabase m_db;                // the driver, whose handle changes when it connects again
    pg_conn* m_conn = nullptr;        // the handle of the last run
    QString m_text;                   // the statement as given
    QByteArray m_sql;                 // with the server's marks of its parameters
    std::vector<QByteArray> m_values; // the text of each parameter
    std::vector<bool> m_nulls;        // parameters without a value
    std::vector<Type> m_types;        // by column of the run
    std::vector<unsigned> m_oids;     // the server's type of each column
    qint64 m_changes = 0;             // the rows the last run changed
    bool m_running = false;
    QString m_error;

private:
    bool bindable(int index);
    void bindBytes(int index, QByteArray bytes);

    QString m_bindError; // the first failed bind since the last run
};

// A whole read keeps the result of each run; a streamed read declares a cursor and fetches a
// batch at a time (PgResultRead.cpp).
class PgResultStatement final : public PgStatement
{
public:
    PgResultStatement(const QSqlDatabase& db, pg_conn* conn, const QString& sql, bool streamed);
    ~PgResultStatement() override;

protected:
    Cell cell(int column) const override;
    bool start(const std::vector<const char*>& values) override;
    Step next() override;
    void end() override;

private:
    bool take(pg_result* result); // a run's or a batch's rows; false on failure
    bool fetch();                 // the next batch of a streamed read
    void closeCursor();

    bool m_streamed = false;
    pg_result* m_result = nullptr;
    int m_row = -1, m_rows = 0;
    QByteArray m_cursor; // the open cursor of a streamed read
    bool m_more = false; // a full batch came: the cursor may hold more
};

// A read alone runs the statement as COPY (...) TO STDOUT, its parameters written into it as
// literals, and takes the rows as the server sends them, holding the connection meanwhile
// (PgCopyOut.cpp).
class PgCopyStatement final : public PgStatement
{
public:
    PgCopyStatement(const QSqlDatabase& db, pg_conn* conn, const QString& sql);
    ~PgCopyStatement() override;

protected:
    Cell cell(int column) const override
    {
        return column >= 0 && std::size_t(column) < m_fields.size() ? m_fields[std::size_t(column)]
                                                                    : Cell();
    }
    bool start(const std::vector<const char*>& values) override;
    Step next() override;
    void end() override;

private:
    bool splitRow(const char* line, int size); // the copy's row into m_fields
    void finishCopy();                         // reads the rest of a copy under way, and its end

    bool m_copying = false; // a copy is under way on m_conn
    char* m_line = nullptr; // the line the connection handed over
    // Each value's place in m_line, or in m_decoded when the value had escapes.
    std::vector<Cell> m_fields;
    std::string m_decoded;
};

} // namespace store
