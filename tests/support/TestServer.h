#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// The PostgreSQL server a test runs its stores on. tests/support/on_server.sh starts a test
// program with KIVO_SERVER (the URI of a database made for that run) and KIVO_TEST_DATABASE
// (the database's name); without them the test runs on the files of its data directory.
namespace testserver {

// KIVO_SERVER, or empty for a run on the files.
QString uri();
inline bool active()
{
    return !uri().isEmpty();
}

// Drops a KIVO_SERVER that did not come from on_server.sh (one of the caller's shell), so a
// test never empties the stores of a real server. Called before the tests run.
void dropStrayServer();

// Opens a QPSQL connection named `name` to the libpq connection URI `uri` (host, port,
// database and user from the URI, its other parameters as connection options; a password
// only through libpq's own means). A closed connection, with *error saying why, when the URI
// is not one or the server cannot be reached; the caller removes the connection.
QSqlDatabase open(const QString& name, const QString& uri, QString* error);

// Empties the stores on the server: drops the schemas kivo_dat and kivo_ref with everything
// in them, as a fresh data directory has no store files. Refuses a database other than the
// run's own (KIVO_TEST_DATABASE). True and nothing done on a run on the files.
bool reset(QString* error);

} // namespace testserver

// A plain connection to the test server with its search_path set to one schema, without any
// of the program's checks: to shape the rows a program is then given, and to read what it
// left (the server's counterpart of RawStore). The schema need not exist yet.
class RawServer
{
public:
    explicit RawServer(const QString& schema = QString());
    ~RawServer();
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    bool isOpen() const;
    QSqlDatabase db() const;

    // One statement with its values bound in order; false, with the statement and the
    // server's message as a warning, when it fails.
    bool exec(const QString& sql, const QVariantList& params = {});
    // Statements separated by ";" at a line's end; lines starting with "--" are comments.
    bool script(const QString& text);
    // The first column of the first row; invalid when there is none or the statement fails.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // The first column of every row; {"<failed>"} when the statement fails.
    QStringList column(const QString& sql, const QVariantList& params = {});

    // A name as a quoted SQL identifier.
    static QString quoted(const QString& identifier);

private:
    QString m_name;
};
