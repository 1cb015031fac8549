#include "store/PgStatement.h"
#include "store/PgSupport.h"

#include <QCoreApplication>
#include <cstring>

namespace store {

using store::pq;

namespace {

// The value of one character escape of the copy's text format, after its backslash; *used
// receives the characters it took. A backslash before any other character stands for that
// character.
char unescaped(const char* p, qsizetype left, qsizetype* used)
{
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    *used = 1;
    switch (p[0]) {
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    case 'x':
        if (left > 1 && hex(p[1]) >= 0) {
            int v = hex(p[1]);
            *used = 2;
            if (left > 2 && hex(p[2]) >= 0) {
                v = v * 16 + hex(p[2]);
                *used = 3;
            }
            return char(v);
        }
        return 'x';
    default:
        if (octal(p[0])) {
            int v = p[0] - '0';
            while (*used < 3 && *used < left && octal(p[*used]))
                v = v * 8 + (p[(*used)++] - '0');
            return char(v & 0xff);
        }
        return p[0];
    }
}

} // namespace

PgCopyStatement::PgCopyStatement(const QSqlDatabase& db, pg_conn* conn, const QString& sql)
    : PgStatement(db, conn, sql)
{
}

PgCopyStatement::~PgCopyStatement()
{
    end();
}

void PgCopyStatement::end()
{
    finishCopy();
    pq().PQfreemem(m_line);
    m_line = nullptr;
    m_fields.clear();
    PgStatement::end();
}

bool PgCopyStatement::start(const std::vector<const char*>&)
{
    // COPY takes no parameters: each is written into the statement as a literal, quoted by
    // the library for the connection's encoding and settings.
    QString failed;
    int count = 0;
    const QByteArray select = pg::rewriteParameters(
        m_text,
        [&](QByteArray& out, int n) {
            const std::size_t k = std::size_t(n - 1);
            if (k >= m_values.size() || m_nulls[k]) {
                out += "NULL";
                return;
            }
            char* literal = pq().PQescapeLiteral(m_conn, m_values[k].constData(),
                                                 std::size_t(m_values[k].size()));
            if (!literal) {
                if (failed.isEmpty())
                    failed = pg::messageOf(nullptr, m_conn);
                return;
            }
            out += literal;
            pq().PQfreemem(literal);
        },
        &count, pg::qualifierOf(m_db));
    if (!failed.isEmpty()) {
        m_error = failed;
        return false;
    }
    // The columns' types, from the same statement without its rows: in one round trip, and
    // leaving no statement on a server connection that a pooler may give another client.
    const QByteArray none = "SELECT * FROM (" + select + ") AS q LIMIT 0";
    PGresult* described = pg::exec(m_conn, none.constData());
    if (pq().PQresultStatus(described) != PGRES_TUPLES_OK) {
        m_error = pg::messageOf(described, m_conn);
        pq().PQclear(described);
        return false;
    }
    describe(described);
    pq().PQclear(described);
    m_fields.assign(m_types.size(), Cell());

    const QByteArray copy = "COPY (" + select + ") TO STDOUT";
    PGresult* started = pg::exec(m_conn, copy.constData());
    const bool copying = pq().PQresultStatus(started) == PGRES_COPY_OUT;
    if (!copying)
        m_error = pg::messageOf(started, m_conn);
    pq().PQclear(started);
    if (!copying) {
        end();
        return false;
    }
    m_copying = true;
    return true;
}

PgStatement::Step PgCopyStatement::next()
{
    pq().PQfreemem(m_line);
    m_line = nullptr;
    if (!attached()) {
        // The connection went with the copy: there is nothing left to read on it.
        m_copying = false;
        m_error = QCoreApplication::translate(
            "store::pg", "the connection to the server was lost during the read");
        end();
        return Step::Error;
    }
    // The server sends the rows without waiting for the client; a row not read yet waits
    // in the connection's buffers.
    char* line = nullptr;
    const int size = pg::getCopyData(m_conn, &line);
    if (size > 0) {
        m_line = line;
        if (splitRow(line, size))
            return Step::Row;
        m_error = QCoreApplication::translate(
            "store::pg", "the server sent a row of a form the read does not know");
        end();
        return Step::Error;
    }
    // The copy's end, or the server's message of why it failed.
    bool ok = false;
    if (size == -1) {
        PGresult* result = pg::getResult(m_conn);
        ok = pq().PQresultStatus(result) == PGRES_COMMAND_OK;
        if (!ok)
            m_error = pg::messageOf(result, m_conn);
        pq().PQclear(result);
    } else {
        m_error = pg::messageOf(nullptr, m_conn);
    }
    while (PGresult* rest = pg::getResult(m_conn))
        pq().PQclear(rest);
    m_copying = false;
    end();
    return ok ? Step::Done : Step::Error;
}

bool PgCopyStatement::splitRow(const char* line, int size)
{
    // A row is its values in the text format, each ended by a tab but the last, which the
    // line's end ends: \N for null, a backslash before an escaped character.
    const char* p = line;
    const char* const end = line + (size > 0 && line[size - 1] == '\n' ? size - 1 : size);
    m_decoded.clear();
    m_decoded.reserve(std::size_t(size)); // never longer: the values' places stay put
    const std::size_t columns = m_fields.size();
    std::size_t c = 0;
    for (;;) {
        const char* tab = static_cast<const char*>(std::memchr(p, '\t', std::size_t(end - p)));
        if (!tab)
            tab = end;
        if (c >= columns)
            return false;
        Cell& f = m_fields[c++];
        const qsizetype length = tab - p;
        if (length == 2 && p[0] == '\\' && p[1] == 'N') {
            f = Cell();
        } else if (!std::memchr(p, '\\', std::size_t(length))) {
            f = Cell{p, int(length)};
        } else {
            const std::size_t at = m_decoded.size();
            for (qsizetype i = 0; i < length; ++i) {
                if (p[i] != '\\' || i + 1 == length) {
                    m_decoded.push_back(p[i]);
                    continue;
                }
                qsizetype used = 0;
                m_decoded.push_back(unescaped(p + i + 1, length - i - 1, &used));
                i += used;
            }
            f = Cell{m_decoded.data() + at, int(m_decoded.size() - at)};
        }
        if (tab == end)
            break;
        p = tab + 1;
    }
    return c == columns;
}

void PgCopyStatement::finishCopy()
{
    if (!m_copying)
        return;
    m_copying = false;
    // A read left before its end: the rest of the rows is read and dropped, so the
    // connection and its transaction are as they were before the read.
    if (!attached())
        return;
    char* line = nullptr;
    while (pg::getCopyData(m_conn, &line) > 0) {
        pq().PQfreemem(line);
        line = nullptr;
    }
    while (PGresult* rest = pg::getResult(m_conn))
        pq().PQclear(rest);
}

} // namespace store
