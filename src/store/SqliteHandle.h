#pragma once

#include "store/Statement.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

namespace store {

// Statements run on the SQLite handle under a connection, for the jobs that move a whole
// configuration row by row: there Qt's binding and fetching layer (a QVariant and a UTF-16
// copy for every value) costs more than the store's own work. They run on the same handle,
// so they take part in the connection's transaction and keep its settings.

// The SQLite handle of an open connection; null, with *error saying why, when the
// connection is not open on Qt's SQLite driver.
sqlite3* sqliteHandle(const QSqlDatabase& db, QString* error);

// A store file opened on the C API alone, closed when it goes: for a command that only
// reads a store of the current version and needs no Qt driver (FileReader).
class SqliteFile
{
public:
    SqliteFile() = default;
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    // sqlite3_open_v2 of name (a path or, with SQLITE_OPEN_URI, a URI) with flags, and the
    // busy timeout. False, with SQLite's reason, when the file cannot be opened; the handle
    // is then kept for its error code until close().
    bool open(const QByteArray& name, int flags, QString* error);
    void close();
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

// One statement prepared on a handle for repeated use, finalized when it goes. SQLite's
// steps read a row at a time, whatever the read. The type of a value is the one the store
// holds; text is bound and read as UTF-8.
class SqliteStatement final : public Statement
{
public:
    SqliteStatement(sqlite3* db, const QString& sql);
    ~SqliteStatement() override;

    bool isValid() const override { return m_stmt != nullptr; }

    void bindNull(int index) override;
    void bindInt(int index, int value) override;
    void bindInt64(int index, qint64 value);
    void bindText(int index, const QString& text) override;
    void bindUtf8(int index, QByteArrayView utf8) override;
    void bindValue(int index, const QVariant& value) override;

    Step step() override;

    Type type(int column) const override;
    QVariant value(int column) const override;
    qint64 int64(int column) const override;
    QString text(int column) const override;
    QByteArrayView utf8(int column) const override;
    bool isNull(int column) const override;

    qint64 changes() const override;
    const QString& error() const override { return m_error; }

private:
    void bound(int rc);

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    std::vector<QByteArray> m_text; // the bytes of each text parameter bound
    int m_bindFailure = 0;          // the first failed bind since the last step, as SQLite's code
    QString m_error;
};

// Rows written by one prepared insert, run at each row's end: a refused row is refused at
// once, and finish() has nothing left to do.
class SqliteRowWriter final : public RowWriter
{
public:
    SqliteRowWriter(sqlite3* db, const QString& table, const QStringList& columns);

    bool isValid() const override { return m_insert.isValid(); }

    void addNull() override { m_insert.bindNull(++m_param); }
    void addInt(qint64 value) override { m_insert.bindInt64(++m_param, value); }
    void addText(const QString& text) override { m_insert.bindText(++m_param, text); }
    bool endRow() override;
    // Each value of the copy's text form bound straight from its bytes: a number column's
    // digits as the number, a text as its UTF-8, without a QString between.
    bool addTextRow(QByteArrayView row) override;

    bool finish() override { return m_failedRow < 0; }
    qint64 failedRow() const override { return m_failedRow; }
    const QString& error() const override { return m_insert.error(); }

private:
    SqliteStatement m_insert;
    std::vector<bool> m_text; // per column: its values are text (they stay text, digits or not)
    int m_param = 0;          // the last parameter bound of the current row
    qint64 m_rows = 0;        // the rows ended so far
    qint64 m_failedRow = -1;
};

} // namespace store
