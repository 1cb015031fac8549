/*
 * Runs a statement through libpq and walks its rows, either from one whole result or, for a
 * streamed read inside a transaction, in batches from a server-side cursor. The start fills the
 * first result, next() moves through it and fetches another batch when it runs out, and cells are
 * read from the current result. The end of the rows or a failed fetch releases result and cursor
 * together.
 */
#include "store/PgStatement.h"
#include "store/PgSupport.h"

#include <QCoreApplication>
#include <atomic>

namespace store {

using store::pq;

namespace {

// The rows a streamed read fetches at a time: few round trips, little memory.
constexpr int kBatchRows = 2000;

} // namespace

PgResultStatement::PgResultStatement(const QSqlDatabase& db, pg_conn* conn, const QString& sql,
                                     bool streamed)
    : PgStatement(db, conn, sql), m_streamed(streamed)
{
}

PgResultStatement::~PgResultStatement()
{
    // The base destructor frees nothing, so result and cursor must go here.
    end();
}

void PgResultStatement::end()
{
    pq().PQclear(m_result);
    m_result = nullptr;
    m_row = -1;
    m_rows = 0;
    m_more = false;
    closeCursor();
    PgStatement::end();
}

void PgResultStatement::closeCursor()
{
    if (m_cursor.isEmpty())
        return;
    // In a failed transaction the cursor goes with the rollback; a closed connection, or
    // one made anew since, took it along.
    if (attached() && (pq().PQtransactionStatus(m_conn) == PQTRANS_INTRANS ||
                       pq().PQtransactionStatus(m_conn) == PQTRANS_IDLE))
        pq().PQclear(pg::exec(m_conn, QByteArray("CLOSE " + m_cursor).constData()));
    m_cursor.clear();
}

// Takes ownership of the result in either outcome: a failed one is cleared once its message is
// read, a good one replaces the rows held so far.
bool PgResultStatement::take(pg_result* result)
{
    const ExecStatusType status = pq().PQresultStatus(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        m_error = pg::messageOf(result, m_conn);
        pq().PQclear(result);
        return false;
    }
    pq().PQclear(m_result);
    m_result = result;
    if (status == PGRES_COMMAND_OK)
        m_changes = QByteArray(pq().PQcmdTuples(result)).toLongLong();
    m_rows = pq().PQntuples(result);
    // Before the first row, since next() steps forward before it looks.
    m_row = -1;
    describe(result);
    return true;
}

bool PgResultStatement::fetch()
{
    if (!attached()) {
        m_error = QCoreApplication::translate(
            "store::pg", "the connection to the server was lost during the read");
        return false;
    }
    // Between two batches another query may have used the same connection.
    if (pg::connectionBusy(m_conn, &m_error))
        return false;
    const QByteArray sql = "FETCH " + QByteArray::number(kBatchRows) + " FROM " + m_cursor;
    if (!take(pg::exec(m_conn, sql.constData())))
        return false;
    // A full batch may have more behind it. 4500 rows come as 2000, 2000 and 500; exactly 4000
    // take a third, empty fetch to find the end.
    m_more = m_rows == kBatchRows;
    return true;
}

bool PgResultStatement::start(const std::vector<const char*>& values)
{
    const int count = int(values.size());
    // A cursor lives in a transaction, or for the connection's life with HOLD, which a connection
    // pooler does not keep: outside a transaction the rows come whole.
    if (!m_streamed || pq().PQtransactionStatus(m_conn) == PQTRANS_IDLE)
        return take(pg::execParams(m_conn, m_sql.constData(), count, values.data()));
    static std::atomic<quint64> next{0};
    const QByteArray name = "kivo_rows_" + QByteArray::number(++next);
    // The values go with the DECLARE, so the later FETCH statements carry none.
    const QByteArray sql = "DECLARE " + name + " NO SCROLL CURSOR FOR " + m_sql;
    PGresult* declared = pg::execParams(m_conn, sql.constData(), count, values.data());
    if (pq().PQresultStatus(declared) != PGRES_COMMAND_OK) {
        m_error = pg::messageOf(declared, m_conn);
        pq().PQclear(declared);
        return false;
    }
    pq().PQclear(declared);
    m_cursor = name;
    if (!fetch()) {
        end();
        return false;
    }
    return true;
}

PgStatement::Step PgResultStatement::next()
{
    ++m_row;
    // A loop, because a fetch can bring no rows; m_more is then false and the second pass ends the
    // read.
    while (m_row >= m_rows) {
        if (!m_more) {
            end();
            return Step::Done;
        }
        if (!fetch()) {
            end();
            return Step::Error;
        }
        m_row = 0;
    }
    return Step::Row;
}

PgStatement::Cell PgResultStatement::cell(int column) const
{
    if (pq().PQgetisnull(m_result, m_row, column))
        return {};
    return {pq().PQgetvalue(m_result, m_row, column), pq().PQgetlength(m_result, m_row, column)};
}

} // namespace store
