#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <vector>

class Connection;
class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

// Statements run on the SQLite handle under a connection, for the jobs that move a whole
// configuration row by row: there Qt's binding and fetching layer (a QVariant and a UTF-16
// copy for every value) costs more than the store's own work. They run on the same handle,
// so they take part in the connection's transaction and keep its settings.
namespace store {

// The SQLite handle of an open connection; null, with *error saying why, when the
// connection is not open on Qt's SQLite driver.
sqlite3* sqliteHandle(const Connection& connection, QString* error);
sqlite3* sqliteHandle(const QSqlDatabase& db, QString* error);

// A store file opened on the C API alone, closed when it goes: for a command that only
// reads a store of the current version (store::inspect says so) and needs no Qt driver. It
// opens as a connection does (an existing file, read and write, the busy timeout), so a
// store in WAL mode is read with what other programs have committed.
class SqliteFile
{
public:
    SqliteFile() = default;
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    // False, with the store's reason, when the file cannot be opened; it is never created.
    bool open(const QString& path, QString* error);
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

// One statement prepared on a handle for repeated use, finalized when it goes.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3* db, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // False when the statement could not be prepared; error() says why.
    bool isValid() const { return m_stmt != nullptr; }

    // Parameters count from 1. A value stays bound until it is bound again.
    void bindNull(int index);
    void bindInt(int index, int value);
    void bindText(int index, const QString& text); // stored as UTF-8
    // A value as Qt's driver binds it: null, a whole number, a real number or text.
    void bindValue(int index, const QVariant& value);

    enum class Step
    {
        Row,  // a row is ready for value()
        Done, // the statement has run to its end
        Error // error() says why
    };
    // After Done or Error the statement is ready to run again.
    Step step();

    enum class Type
    {
        Null,
        Integer,
        Real,
        Text,
        Blob
    };
    // The type of a column's value in the current row, as the store holds it.
    Type type(int column) const;

    // A column of the current row as Qt's SQLite driver gives it: a qint64, a double, a
    // QString, a QByteArray, or a null QString.
    QVariant value(int column) const;
    // The same column read without a QVariant, for loops over many rows: as a whole number
    // (0 for null), and as text (a null QString for null).
    qint64 int64(int column) const;
    QString text(int column) const;
    // A text column's UTF-8 bytes as the store holds them, valid until the next step.
    QByteArrayView utf8(int column) const;
    bool isNull(int column) const;

    // The store's message for the last failure.
    const QString& error() const { return m_error; }

    // The rows the last run that changed rows changed (after Done).
    qint64 changes() const;

private:
    void bound(int rc);

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    std::vector<QByteArray> m_text; // the bytes of each text parameter bound
    int m_bindFailure = 0;          // the first failed bind since the last step, as SQLite's code
    QString m_error;
};

} // namespace store
