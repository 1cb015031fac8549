#include "store/PgCopyIn.h"
#include "store/PgSupport.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>

namespace store {

using store::pq;

namespace {

// The bytes a copy gathers before it hands them to the connection.
constexpr std::size_t kCopyChunk = 256 * 1024;

} // namespace

PgCopyIn::PgCopyIn(const QSqlDatabase& db, const QString& table, const QStringList& columns)
    : m_db(db)
{
    m_conn = pg::handle(db, &m_error);
    if (!m_conn || pg::connectionBusy(m_conn, &m_error))
        return;
    int none = 0;
    const QByteArray sql = pg::numberedParameters(
        QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(QStringLiteral(", "))),
        &none, pg::qualifierOf(db));
    PGresult* result = pg::exec(m_conn, sql.constData());
    m_open = pq().PQresultStatus(result) == PGRES_COPY_IN;
    if (!m_open)
        m_error = pg::messageOf(result, m_conn);
    pq().PQclear(result);
    m_buffer.reserve(kCopyChunk + 4096);
}

PgCopyIn::~PgCopyIn()
{
    if (!m_open || !m_db.isOpen())
        return;
    pq().PQputCopyEnd(m_conn, "the copy was abandoned");
    pg::noteSent(m_conn);
    drain();
}

void PgCopyIn::drain()
{
    while (PGresult* result = pg::getResult(m_conn))
        pq().PQclear(result);
    m_open = false;
}

void PgCopyIn::separate()
{
    if (!m_first)
        m_buffer.push_back('\t');
    m_first = false;
}

void PgCopyIn::addNull()
{
    separate();
    m_buffer.append("\\N", 2);
}

void PgCopyIn::addInt(qint64 value)
{
    separate();
    char digits[24];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
    m_buffer.append(digits, std::size_t(r.ptr - digits));
}

void PgCopyIn::addText(const QString& text)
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

bool PgCopyIn::send()
{
    if (m_buffer.empty())
        return true;
    if (pq().PQputCopyData(m_conn, m_buffer.data(), int(m_buffer.size())) != 1) {
        m_error = pg::messageOf(nullptr, m_conn);
        return false;
    }
    m_buffer.clear();
    return true;
}

bool PgCopyIn::endRow()
{
    m_buffer.push_back('\n');
    m_first = true;
    return m_buffer.size() < kCopyChunk || send();
}

bool PgCopyIn::addTextRow(QByteArrayView row)
{
    separate();
    m_buffer.append(row.data(), std::size_t(row.size()));
    return endRow();
}

bool PgCopyIn::finish()
{
    if (!m_open) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("no copy is under way");
        return false;
    }
    const bool sent = send();
    if (pq().PQputCopyEnd(m_conn, sent ? nullptr : "the rows could not be sent") != 1) {
        m_error = pg::messageOf(nullptr, m_conn);
        drain();
        return false;
    }
    pg::noteSent(m_conn);
    PGresult* result = pg::getResult(m_conn);
    const bool ok = sent && pq().PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!ok && sent) {
        m_error = pg::messageOf(result, m_conn);
        // "COPY classdef, line 3, column class_num: ..." names the row, counted from 1.
        static const QRegularExpression line(QStringLiteral("COPY [^,\\n]+, \\S+ (\\d+)"));
        const auto m = line.match(
            pg::trimmedUtf8(result ? pq().PQresultErrorField(result, PG_DIAG_CONTEXT) : nullptr));
        if (m.hasMatch())
            m_failedRow = m.captured(1).toLongLong() - 1;
    }
    pq().PQclear(result);
    drain();
    return ok;
}

} // namespace store
