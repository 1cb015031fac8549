#pragma once

#include "store/Libpq.h"
#include "store/Schema.h"
#include "store/Statement.h"

#include <QByteArray>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace store {

// What the server's statements, reads and copies share: the connection under Qt's driver,
// the parameters' marks, the server's types and its messages.
namespace pg {

// The type identifiers of the server's built-in types (pg_type.oid), fixed since long ago.
enum : Oid
{
    kBool = 16,
    kBytea = 17,
    kName = 19,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kBpchar = 1042,
    kVarchar = 1043,
    kNumeric = 1700,
};

// The libpq connection of an open connection; null, with *error saying why, when the
// connection is not open on Qt's PostgreSQL driver.
PGconn* handle(const QSqlDatabase& db, QString* error);

// Makes room on the connection for a statement: the rest of a forward-only query of Qt's
// driver is let go. True, with *error saying why, when a copy under way holds it.
bool connectionBusy(PGconn* conn, QString* error);

// The tables of a store, named with their schema in a statement: a connection pooler keeps
// no search path from one transaction to the next. The names are in lower case; a column of
// the store is never named as one of its tables (tst_statement checks it).
struct Qualifier
{
    QByteArray schema; // empty: names stay as they are
    QSet<QByteArray> tables;
};
// The qualifier of a store's schema on the server.
Qualifier qualifierOf(schema::Store store);
// The qualifier of the connection: its store's on the program's own driver, none on another.
const Qualifier& qualifierOf(const QSqlDatabase& db);

// The statement's text with each `?` outside quotes, quoted names, dollar quotes and comments
// replaced by put(out, n), n counting from 1; *count receives their number. Each name of one
// of the qualifier's tables there, not quoted and without a '.' on either side, gets the
// schema.
using PutParameter = std::function<void(QByteArray& out, int n)>;
QByteArray rewriteParameters(const QString& sql, const PutParameter& put, int* count,
                             const Qualifier& qualifier = {});
// The same with $1, $2, ... for the server's own parameters.
QByteArray numberedParameters(const QString& sql, int* count, const Qualifier& qualifier = {});

// Every wait for the server's answer goes through these. Each time a connection sent something
// and then waits, that is one round trip, counted for the process (roundTrips(); the answers to
// statements sent together come in one). With boundAnswers(true), as the windows run, a wait
// that goes a connection's connect timeout without a byte from the server gives the connection
// up (its socket is shut, so it reads as lost): a server that stops answering, or a link that
// stops carrying, holds no window longer than that, also where TCP itself sees nothing wrong.
quint64 roundTrips();
quint64 connectionsMade(); // connections made to a server
void boundAnswers(bool on);
// The driver tells of each connection it makes and ends, with the connection's connect timeout.
void opened(const PGconn* conn, int timeoutMs);
void closing(const PGconn* conn);
// Something was sent on the connection outside the calls below (the end of a copy in).
void noteSent(const PGconn* conn);
// libpq's calls of the same names, waiting within the bound; *Params without types or formats.
bool sendQuery(PGconn* conn, const char* sql);
bool sendQueryParams(PGconn* conn, const char* sql, int count, const char* const* values);
PGresult* exec(PGconn* conn, const char* sql);
PGresult* execParams(PGconn* conn, const char* sql, int count, const char* const* values);
PGresult* getResult(PGconn* conn);
int getCopyData(PGconn* conn, char** line); // as PQgetCopyData waiting for a row
// With the windows' bound, waits until a whole answer is in; false when the bound passed (the
// connection is then lost). Without it, PQgetResult waits itself.
bool awaitResult(PGconn* conn);

// Statements sent at once in libpq's pipeline mode and answered at once: one round trip. A
// statement after one that failed does not run (its answer says so). False, with *error, when
// the connection failed under them; answers then holds what came.
struct Pipelined
{
    QByteArray sql;                                // with $1, $2, ...
    std::vector<std::optional<QByteArray>> values; // no value for a null
};
struct PipelineAnswer
{
    bool ok = false;
    QString error;
    QString first; // the first value of the first row, as text
    qint64 changes = 0;
};
bool runPipeline(PGconn* conn, const std::vector<Pipelined>& steps,
                 std::vector<PipelineAnswer>* answers, QString* error);
// A bound value in the server's text form.
QByteArray serverText(const QVariant& value);

// How a value of the server's type reads: as a whole number, a real number, bytes or text.
Statement::Type typeOf(Oid oid);

// The server's primary message, and its detail when it gives one; the connection's own
// message when there is no result to tell (a lost connection, no memory). A refusal by one
// of the store's constraints is told in the words the windows read (server::constraintText).
QString messageOf(const PGresult* result, PGconn* conn);

// A field of a result as text, without the spaces around it.
QString trimmedUtf8(const char* text);

} // namespace pg

} // namespace store
