#include "store/PgStatement.h"
#include "store/Libpq.h"
#include "store/ServerStore.h"

#include <QRegularExpression>
#include <QSqlDriver>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>

using store::pq;

namespace {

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

// The rows a streamed read fetches at a time: few round trips, little memory.
constexpr int kBatchRows = 2000;
// The bytes a copy gathers before it hands them to the connection.
constexpr std::size_t kCopyChunk = 256 * 1024;

using Type = store::PgStatement::Type;

Type typeOf(Oid oid)
{
    switch (oid) {
    case kBool:
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return Type::Integer;
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return Type::Real;
    case kBytea:
        return Type::Blob;
    default: // text, varchar, name, bpchar and whatever else the server prints
        return Type::Text;
    }
}

QString trimmedUtf8(const char* text)
{
    return QString::fromUtf8(text ? text : "").trimmed();
}

// The server's primary message, and its detail when it gives one; the connection's own
// message when there is no result to tell (a lost connection, no memory).
QString messageOf(const PGresult* result, PGconn* conn)
{
    const char* primary =
        result ? pq().PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (!primary) {
        QString m = result ? trimmedUtf8(pq().PQresultErrorMessage(result)) : QString();
        if (m.isEmpty())
            m = trimmedUtf8(pq().PQerrorMessage(conn));
        // libpq's words for a lost connection span lines meant for a terminal.
        return m.isEmpty() ? QStringLiteral("the server gave no reason")
                           : store::server::plainConnectionError(m);
    }
    const QString refused = store::server::constraintText(
        trimmedUtf8(pq().PQresultErrorField(result, PG_DIAG_SQLSTATE)),
        trimmedUtf8(pq().PQresultErrorField(result, PG_DIAG_CONSTRAINT_NAME)),
        trimmedUtf8(pq().PQresultErrorField(result, PG_DIAG_TABLE_NAME)),
        trimmedUtf8(pq().PQresultErrorField(result, PG_DIAG_COLUMN_NAME)));
    if (!refused.isEmpty())
        return refused;
    QString m = trimmedUtf8(primary);
    QString detail = trimmedUtf8(pq().PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL));
    if (detail.endsWith(QLatin1Char('.')))
        detail.chop(1);
    if (!detail.isEmpty())
        m += QStringLiteral(": ") + detail;
    return m;
}

// Makes room on the connection for a statement. A forward-only query of Qt's driver reads
// its rows one at a time and holds the connection until it has read them all: its rest is
// let go, as Qt's driver itself does before its next query. A copy under way cannot be.
bool connectionBusy(PGconn* conn, QString* error)
{
    if (pq().PQtransactionStatus(conn) != PQTRANS_ACTIVE)
        return false;
    while (PGresult* result = pq().PQgetResult(conn)) {
        const ExecStatusType status = pq().PQresultStatus(result);
        pq().PQclear(result);
        if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH) {
            *error = QStringLiteral("a copy is under way on the connection");
            return true;
        }
    }
    return false;
}

bool isSevenBit(const char* text, qsizetype size)
{
    return std::all_of(text, text + size, [](char c) { return c >= 0; });
}

qint64 wholeNumber(const char* text, qsizetype size)
{
    // The server prints a whole number as digits with an optional sign. The digits add up
    // unsigned: the lowest number's digits are one more than the highest.
    quint64 n = 0;
    qsizetype i = 0;
    const bool negative = size > 0 && text[0] == '-';
    if (negative)
        ++i;
    for (; i < size; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + quint64(c - '0');
    }
    return qint64(negative ? 0 - n : n);
}

// The statement's text with each `?` outside quotes, quoted names, dollar quotes and comments
// replaced by put(out, n), n counting from 1; *count receives their number.
template <typename Put> QByteArray rewriteParameters(const QString& sql, Put put, int* count)
{
    const QByteArray in = sql.toUtf8();
    QByteArray out;
    out.reserve(in.size() + 16);
    int n = 0;
    const qsizetype size = in.size();
    const auto wordChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || (c & 0x80) || c == '$';
    };
    qsizetype i = 0;
    while (i < size) {
        const char c = in[i];
        const bool afterWord = i > 0 && wordChar(in[i - 1]);
        if (c == '?') {
            put(out, ++n);
            ++i;
        } else if (c == '\'' || c == '"') {
            // A literal or a quoted name; a doubled quote stands for itself. E'...' takes
            // backslash escapes.
            const bool escapes = c == '\'' && i > 0 && (in[i - 1] == 'e' || in[i - 1] == 'E') &&
                                 !(i > 1 && wordChar(in[i - 2]));
            qsizetype j = i + 1;
            while (j < size) {
                if (escapes && in[j] == '\\' && j + 1 < size) {
                    j += 2;
                } else if (in[j] == c) {
                    if (j + 1 < size && in[j + 1] == c)
                        j += 2;
                    else
                        break;
                } else {
                    ++j;
                }
            }
            j = std::min(j + 1, size);
            out.append(in.constData() + i, j - i);
            i = j;
        } else if (c == '-' && i + 1 < size && in[i + 1] == '-') {
            qsizetype j = in.indexOf('\n', i);
            j = j < 0 ? size : j;
            out.append(in.constData() + i, j - i);
            i = j;
        } else if (c == '/' && i + 1 < size && in[i + 1] == '*') {
            qsizetype j = i + 2;
            int depth = 1;
            while (j < size && depth > 0) {
                if (in[j] == '/' && j + 1 < size && in[j + 1] == '*') {
                    ++depth;
                    j += 2;
                } else if (in[j] == '*' && j + 1 < size && in[j + 1] == '/') {
                    --depth;
                    j += 2;
                } else {
                    ++j;
                }
            }
            out.append(in.constData() + i, j - i);
            i = j;
        } else if (c == '$' && !afterWord) {
            // $tag$ ... $tag$, the tag possibly empty; $1 and the like are no quote.
            qsizetype j = i + 1;
            while (j < size && wordChar(in[j]) && in[j] != '$' &&
                   !(j == i + 1 && in[j] >= '0' && in[j] <= '9'))
                ++j;
            if (j < size && in[j] == '$') {
                const QByteArray tag = in.mid(i, j - i + 1);
                const qsizetype close = in.indexOf(tag, j + 1);
                const qsizetype end = close < 0 ? size : close + tag.size();
                out.append(in.constData() + i, end - i);
                i = end;
            } else {
                out += c;
                ++i;
            }
        } else {
            out += c;
            ++i;
        }
    }
    *count = n;
    return out;
}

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

namespace store {

pg_conn* pgHandle(const QSqlDatabase& db, QString* error)
{
    Q_ASSERT(error);
    if (!db.isOpen()) {
        *error = QStringLiteral("the store is not open");
        return nullptr;
    }
    if (!libpq::load(error))
        return nullptr;
    // Qt's PostgreSQL driver hands out its libpq connection as a QVariant holding the
    // pointer, named by the typedef or by the struct behind it, as Qt's version has it.
    const QVariant v =
        db.driverName() == QLatin1String("QPSQL") ? db.driver()->handle() : QVariant();
    const bool pgconn = v.isValid() && (qstrcmp(v.typeName(), "PGconn*") == 0 ||
                                        qstrcmp(v.typeName(), "pg_conn*") == 0);
    PGconn* conn = pgconn ? *static_cast<PGconn* const*>(v.constData()) : nullptr;
    if (!conn)
        *error = QStringLiteral("the store is open on the driver %1, not on Qt's PostgreSQL driver")
                     .arg(db.driverName());
    return conn;
}

QByteArray numberedParameters(const QString& sql, int* count)
{
    return rewriteParameters(
        sql,
        [](QByteArray& out, int n) {
            out += '$';
            out += QByteArray::number(n);
        },
        count);
}

PgStatement::PgStatement(const QSqlDatabase& db, pg_conn* conn, const QString& sql, Read read)
    : m_db(db), m_conn(conn), m_read(read)
{
    if (read == Read::Copy)
        m_text = sql;
    int count = 0;
    m_sql = numberedParameters(sql, &count);
    m_values.resize(std::size_t(count));
    m_nulls.assign(std::size_t(count), true);
}

PgStatement::~PgStatement()
{
    end();
}

void PgStatement::end()
{
    finishCopy();
    pq().PQfreemem(m_line);
    m_line = nullptr;
    m_fields.clear();
    pq().PQclear(m_result);
    m_result = nullptr;
    m_types.clear();
    m_row = -1;
    m_rows = 0;
    m_running = false;
    m_more = false;
    closeCursor();
}

void PgStatement::closeCursor()
{
    if (m_cursor.isEmpty())
        return;
    // In a failed transaction the cursor goes with the rollback; a closed connection, or
    // one made anew since, took it along.
    if (attached() && (pq().PQtransactionStatus(m_conn) == PQTRANS_INTRANS ||
                       pq().PQtransactionStatus(m_conn) == PQTRANS_IDLE))
        pq().PQclear(pq().PQexec(m_conn, QByteArray("CLOSE " + m_cursor).constData()));
    m_cursor.clear();
}

bool PgStatement::bindable(int index)
{
    if (index >= 1 && index <= int(m_values.size()))
        return true;
    if (m_bindError.isEmpty())
        m_bindError = QStringLiteral("there is no parameter %1: the statement has %2")
                          .arg(index)
                          .arg(m_values.size());
    return false;
}

void PgStatement::bindBytes(int index, QByteArray bytes)
{
    if (!bindable(index))
        return;
    m_values[std::size_t(index - 1)] = std::move(bytes);
    m_nulls[std::size_t(index - 1)] = false;
}

void PgStatement::bindNull(int index)
{
    if (bindable(index))
        m_nulls[std::size_t(index - 1)] = true;
}

void PgStatement::bindInt(int index, int value)
{
    bindBytes(index, QByteArray::number(value));
}

void PgStatement::bindText(int index, const QString& text)
{
    bindBytes(index, text.toUtf8());
}

void PgStatement::bindValue(int index, const QVariant& value)
{
    if (value.isNull()) {
        bindNull(index);
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool: // "1" and "0" read as a number and as a truth value alike
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
        bindBytes(index, QByteArray::number(value.toLongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        // Every digit, so the server reads back the same double; it reads "inf" and "nan".
        bindBytes(index, QByteArray::number(value.toDouble(), 'g', 17));
        return;
    default:
        bindText(index, value.toString());
    }
}

bool PgStatement::take(pg_result* result)
{
    const ExecStatusType status = pq().PQresultStatus(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        m_error = messageOf(result, m_conn);
        pq().PQclear(result);
        return false;
    }
    pq().PQclear(m_result);
    m_result = result;
    if (status == PGRES_COMMAND_OK)
        m_changes = QByteArray(pq().PQcmdTuples(result)).toLongLong();
    m_rows = pq().PQntuples(result);
    m_row = -1;
    const int columns = pq().PQnfields(result);
    m_types.resize(std::size_t(columns));
    for (int c = 0; c < columns; ++c)
        m_types[std::size_t(c)] = typeOf(pq().PQftype(result, c));
    return true;
}

pg_conn* PgStatement::current() const
{
    QString ignored;
    return m_db.isOpen() ? pgHandle(m_db, &ignored) : nullptr;
}

bool PgStatement::attached() const
{
    return m_conn && current() == m_conn;
}

bool PgStatement::fetch()
{
    if (!attached()) {
        m_error = QStringLiteral("the connection to the server was lost during the read");
        return false;
    }
    if (connectionBusy(m_conn, &m_error))
        return false;
    const QByteArray sql = "FETCH " + QByteArray::number(kBatchRows) + " FROM " + m_cursor;
    if (!take(pq().PQexec(m_conn, sql.constData())))
        return false;
    m_more = m_rows == kBatchRows;
    return true;
}

PgStatement::Step PgStatement::step()
{
    if (!m_bindError.isEmpty()) {
        m_error = m_bindError;
        m_bindError.clear();
        end();
        return Step::Error;
    }
    if (!m_running) {
        // A connection lost and made anew since the last run has another handle.
        m_conn = current();
        if (!m_conn) {
            m_error = QStringLiteral("the store is not open");
            return Step::Error;
        }
        if (connectionBusy(m_conn, &m_error))
            return Step::Error;
        const int count = int(m_values.size());
        std::vector<const char*> values(m_values.size(), nullptr);
        for (int k = 0; k < count; ++k)
            values[std::size_t(k)] =
                m_nulls[std::size_t(k)] ? nullptr : m_values[std::size_t(k)].constData();
        if (m_read == Read::Copy) {
            if (!startCopy())
                return Step::Error;
            m_running = true;
        } else if (m_read == Read::Cursor) {
            // Declared outside a transaction, the cursor must outlive the statement's own.
            static std::atomic<quint64> next{0};
            const QByteArray name = "kivo_rows_" + QByteArray::number(++next);
            const bool hold = pq().PQtransactionStatus(m_conn) == PQTRANS_IDLE;
            const QByteArray sql = "DECLARE " + name + " NO SCROLL CURSOR " +
                                   (hold ? "WITH HOLD " : "") + "FOR " + m_sql;
            PGresult* declared = pq().PQexecParams(m_conn, sql.constData(), count, nullptr,
                                                   values.data(), nullptr, nullptr, 0);
            if (pq().PQresultStatus(declared) != PGRES_COMMAND_OK) {
                m_error = messageOf(declared, m_conn);
                pq().PQclear(declared);
                return Step::Error;
            }
            pq().PQclear(declared);
            m_cursor = name;
            m_running = true;
            if (!fetch()) {
                end();
                return Step::Error;
            }
        } else {
            if (!take(pq().PQexecParams(m_conn, m_sql.constData(), count, nullptr, values.data(),
                                        nullptr, nullptr, 0)))
                return Step::Error;
            m_running = true;
        }
    }
    if (m_read == Read::Copy)
        return copyRow();
    ++m_row;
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

bool PgStatement::startCopy()
{
    // COPY takes no parameters: each is written into the statement as a literal, quoted by
    // the library for the connection's encoding and settings.
    QString failed;
    int count = 0;
    const QByteArray select = rewriteParameters(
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
                    failed = messageOf(nullptr, m_conn);
                return;
            }
            out += literal;
            pq().PQfreemem(literal);
        },
        &count);
    if (!failed.isEmpty()) {
        m_error = failed;
        return false;
    }
    // The columns' types, from the server's description of the same statement.
    PGresult* prepared = pq().PQprepare(m_conn, "", select.constData(), 0, nullptr);
    const bool parsed = pq().PQresultStatus(prepared) == PGRES_COMMAND_OK;
    if (!parsed)
        m_error = messageOf(prepared, m_conn);
    pq().PQclear(prepared);
    if (!parsed)
        return false;
    PGresult* described = pq().PQdescribePrepared(m_conn, "");
    if (pq().PQresultStatus(described) != PGRES_COMMAND_OK) {
        m_error = messageOf(described, m_conn);
        pq().PQclear(described);
        return false;
    }
    pq().PQclear(m_result);
    m_result = described;
    const int columns = pq().PQnfields(described);
    m_types.resize(std::size_t(columns));
    for (int c = 0; c < columns; ++c)
        m_types[std::size_t(c)] = typeOf(pq().PQftype(described, c));
    m_fields.assign(std::size_t(columns), Field());

    const QByteArray copy = "COPY (" + select + ") TO STDOUT";
    PGresult* started = pq().PQexec(m_conn, copy.constData());
    const bool copying = pq().PQresultStatus(started) == PGRES_COPY_OUT;
    if (!copying)
        m_error = messageOf(started, m_conn);
    pq().PQclear(started);
    if (!copying) {
        end();
        return false;
    }
    m_copying = true;
    return true;
}

PgStatement::Step PgStatement::copyRow()
{
    pq().PQfreemem(m_line);
    m_line = nullptr;
    if (!attached()) {
        // The connection went with the copy: there is nothing left to read on it.
        m_copying = false;
        m_error = QStringLiteral("the connection to the server was lost during the read");
        end();
        return Step::Error;
    }
    // The server sends the rows without waiting for the client; a row not read yet waits
    // in the connection's buffers.
    char* line = nullptr;
    const int size = pq().PQgetCopyData(m_conn, &line, 0);
    if (size > 0) {
        m_line = line;
        if (splitRow(line, size))
            return Step::Row;
        m_error = QStringLiteral("the server sent a row of a form the read does not know");
        end();
        return Step::Error;
    }
    // The copy's end, or the server's message of why it failed.
    bool ok = false;
    if (size == -1) {
        PGresult* result = pq().PQgetResult(m_conn);
        ok = pq().PQresultStatus(result) == PGRES_COMMAND_OK;
        if (!ok)
            m_error = messageOf(result, m_conn);
        pq().PQclear(result);
    } else {
        m_error = messageOf(nullptr, m_conn);
    }
    while (PGresult* rest = pq().PQgetResult(m_conn))
        pq().PQclear(rest);
    m_copying = false;
    end();
    return ok ? Step::Done : Step::Error;
}

bool PgStatement::splitRow(const char* line, int size)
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
        Field& f = m_fields[c++];
        const qsizetype length = tab - p;
        if (length == 2 && p[0] == '\\' && p[1] == 'N') {
            f = Field();
        } else if (!std::memchr(p, '\\', std::size_t(length))) {
            f = Field{p, int(length)};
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
            f = Field{m_decoded.data() + at, int(m_decoded.size() - at)};
        }
        if (tab == end)
            break;
        p = tab + 1;
    }
    return c == columns;
}

void PgStatement::finishCopy()
{
    if (!m_copying)
        return;
    m_copying = false;
    // A read left before its end: the rest of the rows is read and dropped, so the
    // connection and its transaction are as they were before the read.
    if (!attached())
        return;
    char* line = nullptr;
    while (pq().PQgetCopyData(m_conn, &line, 0) > 0) {
        pq().PQfreemem(line);
        line = nullptr;
    }
    while (PGresult* rest = pq().PQgetResult(m_conn))
        pq().PQclear(rest);
}

bool PgStatement::nullAt(int column) const
{
    if (m_read == Read::Copy)
        return m_fields[std::size_t(column)].bytes == nullptr;
    return pq().PQgetisnull(m_result, m_row, column) != 0;
}

const char* PgStatement::bytesAt(int column) const
{
    if (m_read == Read::Copy)
        return m_fields[std::size_t(column)].bytes;
    return pq().PQgetvalue(m_result, m_row, column);
}

int PgStatement::sizeAt(int column) const
{
    if (m_read == Read::Copy)
        return m_fields[std::size_t(column)].size;
    return pq().PQgetlength(m_result, m_row, column);
}

bool PgStatement::isNull(int column) const
{
    return nullAt(column);
}

PgStatement::Type PgStatement::type(int column) const
{
    if (column < 0 || column >= int(m_types.size()) || isNull(column))
        return Type::Null;
    return m_types[std::size_t(column)];
}

QByteArrayView PgStatement::utf8(int column) const
{
    if (isNull(column))
        return {};
    return QByteArrayView(bytesAt(column), sizeAt(column));
}

qint64 PgStatement::int64(int column) const
{
    const Type t = type(column);
    if (t == Type::Null)
        return 0;
    const QByteArrayView bytes(bytesAt(column), sizeAt(column));
    switch (t) {
    case Type::Null:
        return 0;
    case Type::Integer:
        if (pq().PQftype(m_result, column) == kBool)
            return bytes == "t" ? 1 : 0;
        return wholeNumber(bytes.data(), bytes.size());
    case Type::Real:
        return qint64(bytes.toByteArray().toDouble());
    default: {
        bool ok = false;
        const QByteArray text = bytes.toByteArray().trimmed();
        const qint64 n = text.toLongLong(&ok);
        return ok ? n : qint64(text.toDouble());
    }
    }
}

QString PgStatement::text(int column) const
{
    if (isNull(column))
        return {};
    if (pq().PQftype(m_result, column) == kBool)
        return QString::number(int64(column));
    if (m_types[std::size_t(column)] == Type::Blob)
        return QString::fromUtf8(value(column).toByteArray());
    const char* bytes = bytesAt(column);
    const int size = sizeAt(column);
    return isSevenBit(bytes, size) ? QString::fromLatin1(bytes, size)
                                   : QString::fromUtf8(bytes, size);
}

QVariant PgStatement::value(int column) const
{
    switch (type(column)) {
    case Type::Null:
        return QVariant(QMetaType::fromType<QString>());
    case Type::Integer:
        return int64(column);
    case Type::Real:
        return utf8(column).toByteArray().toDouble();
    case Type::Blob: {
        // The server's escaped form, ended by a zero as the library wants it.
        const QByteArray escaped(bytesAt(column), sizeAt(column));
        size_t size = 0;
        unsigned char* bytes = pq().PQunescapeBytea(
            reinterpret_cast<const unsigned char*>(escaped.constData()), &size);
        const QByteArray blob(reinterpret_cast<const char*>(bytes), qsizetype(size));
        pq().PQfreemem(bytes);
        return blob;
    }
    default:
        return text(column);
    }
}

CopyIn::CopyIn(const QSqlDatabase& db, const QString& table, const QStringList& columns) : m_db(db)
{
    m_conn = pgHandle(db, &m_error);
    if (!m_conn || connectionBusy(m_conn, &m_error))
        return;
    const QByteArray sql = QStringLiteral("COPY %1 (%2) FROM STDIN")
                               .arg(table, columns.join(QStringLiteral(", ")))
                               .toUtf8();
    PGresult* result = pq().PQexec(m_conn, sql.constData());
    m_open = pq().PQresultStatus(result) == PGRES_COPY_IN;
    if (!m_open)
        m_error = messageOf(result, m_conn);
    pq().PQclear(result);
    m_buffer.reserve(kCopyChunk + 4096);
}

CopyIn::~CopyIn()
{
    if (!m_open || !m_db.isOpen())
        return;
    pq().PQputCopyEnd(m_conn, "the copy was abandoned");
    drain();
}

void CopyIn::drain()
{
    while (PGresult* result = pq().PQgetResult(m_conn))
        pq().PQclear(result);
    m_open = false;
}

void CopyIn::separate()
{
    if (!m_first)
        m_buffer.push_back('\t');
    m_first = false;
}

void CopyIn::addNull()
{
    separate();
    m_buffer.append("\\N", 2);
}

void CopyIn::addInt(qint64 value)
{
    separate();
    char digits[24];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
    m_buffer.append(digits, std::size_t(r.ptr - digits));
}

void CopyIn::addText(const QString& text)
{
    separate();
    // Seven-bit text that holds none of the characters the text format escapes, nearly every
    // value, goes in as it is, without a conversion in between.
    const char16_t* chars = reinterpret_cast<const char16_t*>(text.utf16());
    const std::size_t size = std::size_t(text.size());
    const bool plain = std::none_of(chars, chars + size, [](char16_t c) {
        return c >= 0x80 || c == u'\\' || c == u'\t' || c == u'\n' || c == u'\r';
    });
    if (plain) {
        const std::size_t at = m_buffer.size();
        m_buffer.resize(at + size);
        std::transform(chars, chars + size, m_buffer.begin() + std::ptrdiff_t(at),
                       [](char16_t c) { return char(c); });
        return;
    }
    // The text format's escapes: a backslash, and the characters that end a value or a row.
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            m_buffer.append("\\\\", 2);
            break;
        case '\t':
            m_buffer.append("\\t", 2);
            break;
        case '\n':
            m_buffer.append("\\n", 2);
            break;
        case '\r':
            m_buffer.append("\\r", 2);
            break;
        default:
            m_buffer.push_back(c);
        }
    }
}

bool CopyIn::send()
{
    if (m_buffer.empty())
        return true;
    if (pq().PQputCopyData(m_conn, m_buffer.data(), int(m_buffer.size())) != 1) {
        m_error = messageOf(nullptr, m_conn);
        return false;
    }
    m_buffer.clear();
    return true;
}

bool CopyIn::endRow()
{
    m_buffer.push_back('\n');
    m_first = true;
    return m_buffer.size() < kCopyChunk || send();
}

bool CopyIn::finish()
{
    if (!m_open) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("no copy is under way");
        return false;
    }
    const bool sent = send();
    if (pq().PQputCopyEnd(m_conn, sent ? nullptr : "the rows could not be sent") != 1) {
        m_error = messageOf(nullptr, m_conn);
        drain();
        return false;
    }
    PGresult* result = pq().PQgetResult(m_conn);
    const bool ok = sent && pq().PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!ok && sent) {
        m_error = messageOf(result, m_conn);
        // "COPY classdef, line 3, column class_num: ..." names the row, counted from 1.
        static const QRegularExpression line(QStringLiteral("COPY [^,\\n]+, \\S+ (\\d+)"));
        const auto m = line.match(
            trimmedUtf8(result ? pq().PQresultErrorField(result, PG_DIAG_CONTEXT) : nullptr));
        if (m.hasMatch())
            m_failedRow = m.captured(1).toLongLong() - 1;
    }
    pq().PQclear(result);
    drain();
    return ok;
}

} // namespace store
