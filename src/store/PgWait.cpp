#include "store/PgSupport.h"

#include <QHash>
#include <QMutex>
#include <QVariant>

#include <atomic>

#include <poll.h>
#include <sys/socket.h>

namespace store {

using store::pq;

namespace pg {
namespace {

std::atomic<quint64> g_roundTrips{0};
std::atomic<quint64> g_connections{0};
std::atomic<bool> g_bounded{false};

// Per connection: whether something was sent since the last wait, and how long an answer may
// take (the connection's connect timeout).
struct Wait
{
    bool sent = false;
    int timeoutMs = 0;
};
QMutex g_lock;
QHash<const PGconn*, Wait> g_waits;

Wait waitOf(const PGconn* conn)
{
    const QMutexLocker hold(&g_lock);
    return g_waits.value(conn);
}

// Counts a round trip when the connection sent something since it last waited: the answers
// to a flight of statements sent together come in one.
void countWait(const PGconn* conn)
{
    const QMutexLocker hold(&g_lock);
    Wait& w = g_waits[conn];
    if (w.sent)
        g_roundTrips.fetch_add(1, std::memory_order_relaxed);
    w.sent = false;
}

// How long an answer may take on the connection; 0 when libpq waits itself, without a bound.
int boundOf(const PGconn* conn)
{
    return g_bounded.load() && pq().PQsocket(conn) >= 0 ? waitOf(conn).timeoutMs : 0;
}

// Waits until the socket has something to read or the bound (boundOf, not 0) passes without
// a byte. False when it passed: the socket is shut, so libpq finds the connection closed and
// every caller reports a lost connection, as for a server that went away.
bool awaitInput(PGconn* conn, int timeout)
{
    const int socket = pq().PQsocket(conn);
    pollfd p{socket, POLLIN, 0};
    int ready = 0;
    do
        ready = ::poll(&p, 1, timeout);
    while (ready < 0 && errno == EINTR);
    if (ready > 0)
        return true;
    ::shutdown(socket, SHUT_RDWR);
    return false;
}

} // namespace

quint64 roundTrips()
{
    return g_roundTrips.load(std::memory_order_relaxed);
}

quint64 connectionsMade()
{
    return g_connections.load(std::memory_order_relaxed);
}

void boundAnswers(bool on)
{
    g_bounded.store(on);
}

void opened(const PGconn* conn, int timeoutMs)
{
    g_connections.fetch_add(1, std::memory_order_relaxed);
    const QMutexLocker hold(&g_lock);
    g_waits.insert(conn, Wait{false, timeoutMs});
}

void closing(const PGconn* conn)
{
    const QMutexLocker hold(&g_lock);
    g_waits.remove(conn);
}

void noteSent(const PGconn* conn)
{
    const QMutexLocker hold(&g_lock);
    g_waits[conn].sent = true;
}

bool awaitResult(PGconn* conn)
{
    if (!pq().PQisBusy(conn))
        return true;
    countWait(conn);
    // Without a bound PQgetResult waits itself: PQconsumeInput returns at once when nothing
    // has come, so a loop of it would spin on the socket while the server works.
    const int timeout = boundOf(conn);
    if (timeout <= 0)
        return true;
    while (pq().PQisBusy(conn)) {
        if (!awaitInput(conn, timeout))
            return false;
        if (!pq().PQconsumeInput(conn))
            return false;
    }
    return true;
}

PGresult* getResult(PGconn* conn)
{
    // After a wait cut short libpq reads the closed socket and answers with its error.
    awaitResult(conn);
    return pq().PQgetResult(conn);
}

int getCopyData(PGconn* conn, char** line)
{
    for (;;) {
        const int size = pq().PQgetCopyData(conn, line, 1);
        if (size != 0)
            return size;
        countWait(conn);
        // Without a bound libpq waits for the row itself, as for a result.
        const int timeout = boundOf(conn);
        if (timeout <= 0 || !awaitInput(conn, timeout) || !pq().PQconsumeInput(conn))
            return pq().PQgetCopyData(conn, line, 0);
    }
}

bool sendQuery(PGconn* conn, const char* sql)
{
    const bool ok = pq().PQsendQuery(conn, sql) == 1;
    if (ok)
        noteSent(conn);
    return ok;
}

bool sendQueryParams(PGconn* conn, const char* sql, int count, const char* const* values)
{
    const bool ok =
        pq().PQsendQueryParams(conn, sql, count, nullptr, values, nullptr, nullptr, 0) == 1;
    if (ok)
        noteSent(conn);
    return ok;
}

namespace {

// What PQexec gives: the last result, or the first that failed or began a copy.
PGresult* lastResult(PGconn* conn)
{
    PGresult* last = nullptr;
    while (PGresult* r = getResult(conn)) {
        const ExecStatusType status = pq().PQresultStatus(r);
        pq().PQclear(last);
        last = r;
        if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH)
            return last;
        if (status == PGRES_FATAL_ERROR) {
            while (PGresult* rest = getResult(conn))
                pq().PQclear(rest);
            return last;
        }
    }
    return last;
}

} // namespace

PGresult* exec(PGconn* conn, const char* sql)
{
    // Unbounded, libpq's own call, which also reads what the server said before the statement
    // went (a connection it ended meanwhile): one round trip.
    if (!g_bounded.load()) {
        g_roundTrips.fetch_add(1, std::memory_order_relaxed);
        return pq().PQexec(conn, sql);
    }
    if (!sendQuery(conn, sql))
        return nullptr;
    return lastResult(conn);
}

PGresult* execParams(PGconn* conn, const char* sql, int count, const char* const* values)
{
    if (!g_bounded.load()) {
        g_roundTrips.fetch_add(1, std::memory_order_relaxed);
        return pq().PQexecParams(conn, sql, count, nullptr, values, nullptr, nullptr, 0);
    }
    if (!sendQueryParams(conn, sql, count, values))
        return nullptr;
    return lastResult(conn);
}

QByteArray serverText(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool: // "1" and "0" read as a number and as a truth value alike
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
        return QByteArray::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // Every digit, so the server reads back the same double; it reads "inf" and "nan".
        return QByteArray::number(value.toDouble(), 'g', 17);
    default:
        return value.toString().toUtf8();
    }
}

bool runPipeline(PGconn* conn, const std::vector<Pipelined>& steps,
                 std::vector<PipelineAnswer>* answers, QString* error)
{
    answers->clear();
    if (pq().PQenterPipelineMode(conn) != 1) {
        *error = messageOf(nullptr, conn);
        return false;
    }
    bool sentAll = true;
    for (const Pipelined& step : steps) {
        std::vector<const char*> values;
        for (const auto& v : step.values)
            values.push_back(v ? v->constData() : nullptr);
        sentAll = sentAll &&
                  sendQueryParams(conn, step.sql.constData(), int(values.size()), values.data());
    }
    if (!sentAll || pq().PQpipelineSync(conn) != 1) {
        *error = messageOf(nullptr, conn);
        pq().PQexitPipelineMode(conn);
        return false;
    }
    bool ok = true;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        PipelineAnswer a;
        PGresult* r = getResult(conn);
        if (!r) {
            *error = messageOf(nullptr, conn);
            return false;
        }
        const ExecStatusType status = pq().PQresultStatus(r);
        a.ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        if (status == PGRES_PIPELINE_ABORTED)
            a.error = QStringLiteral("a statement before it failed");
        else if (!a.ok)
            a.error = messageOf(r, conn);
        if (a.ok && pq().PQntuples(r) > 0 && pq().PQnfields(r) > 0 && !pq().PQgetisnull(r, 0, 0))
            a.first = QString::fromUtf8(pq().PQgetvalue(r, 0, 0));
        a.changes = QByteArray(pq().PQcmdTuples(r)).toLongLong();
        pq().PQclear(r);
        // Each statement's answer ends with no result.
        while (PGresult* rest = getResult(conn))
            pq().PQclear(rest);
        answers->push_back(a);
    }
    // The sync's own answer, after which the connection leaves pipeline mode.
    if (PGresult* synced = getResult(conn)) {
        ok = pq().PQresultStatus(synced) == PGRES_PIPELINE_SYNC;
        pq().PQclear(synced);
    } else {
        ok = false;
    }
    if (!ok || pq().PQexitPipelineMode(conn) != 1) {
        *error = messageOf(nullptr, conn);
        return false;
    }
    return true;
}

} // namespace pg

} // namespace store
