/*
 * Turns typed values into lines of COPY text and feeds them to the server with the help of a
 * second thread. The add calls fill m_buffer, endRow() ends the line, and once a chunk is full
 * send() moves it into m_queue, from which sendAll() passes it to libpq. close() hands over the
 * remainder, joins the thread and ends the copy; finish() calls close() and then reads the
 * server's verdict. m_mutex guards the queue, the spare buffers and the send failure, while
 * m_buffer belongs to the calling thread alone.
 */
#include "store/PgCopyIn.h"
#include "store/PgSupport.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>

namespace store {

using store::pq;

namespace {

// The bytes a copy gathers before it hands them to the sending thread, and how many such
// chunks may wait for the connection: the memory a copy holds is bounded by their product.
constexpr std::size_t kCopyChunk = 256 * 1024;
// Four waiting chunks of 256 KiB come to about 1 MiB, besides the chunk being filled and the one
// being sent.
constexpr std::size_t kQueuedChunks = 4;

} // namespace

PgCopyIn::PgCopyIn(const QSqlDatabase& db, const QString& table, const QStringList& columns)
    : m_db(db)
{
    m_conn = pg::handle(db, &m_error);
    // On either failure m_open stays false, which isValid() reports and close() refuses.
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
    // endRow() looks at the size only once a row is complete, so the 4096 bytes beyond a chunk
    // leave room for the row that crosses the limit.
    m_buffer.reserve(kCopyChunk + 4096);
}

PgCopyIn::~PgCopyIn()
{
    // The thread uses this object's members and the connection, so it has to end before either is
    // touched; destroying a std::thread that is still joinable would also terminate the program.
    joinSender();
    if (!m_open || !m_db.isOpen())
        return;
    if (!m_closed) {
        // A message in place of null makes the server fail the COPY instead of keeping the rows
        // sent so far.
        pq().PQputCopyEnd(m_conn, "the copy was abandoned");
        pg::noteSent(m_conn);
    }
    drain();
}

void PgCopyIn::sendAll()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_queue.empty() || m_ending; });
        // An empty queue after the wait means m_ending is set. Chunks still queued when the end is
        // announced are taken first.
        if (m_queue.empty())
            return;
        std::string chunk = std::move(m_queue.front());
        m_queue.pop_front();
        const bool skip = m_sendFailed; // after a failure the rest is dropped
        // PQputCopyData may block on the network; without the lock the caller can go on queueing
        // chunks meanwhile.
        lock.unlock();
        bool sent = true;
        QString why;
        if (!skip && pq().PQputCopyData(m_conn, chunk.data(), int(chunk.size())) != 1) {
            sent = false;
            why = pg::messageOf(nullptr, m_conn);
        }
        // clear() keeps the string's capacity, which send() reuses when it takes the chunk from
        // m_spare.
        chunk.clear();
        lock.lock();
        if (!sent) {
            m_sendFailed = true;
            m_sendError = why;
        }
        m_spare.push_back(std::move(chunk));
        m_changed.notify_all();
    }
}

// Waits until every chunk went to the connection (or was dropped after a failure); true when
// all of them went.
bool PgCopyIn::joinSender()
{
    // No chunk was ever queued, or an earlier call has joined the thread already.
    if (!m_sender.joinable())
        return !m_sendFailed;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
    }
    m_changed.notify_all();
    m_sender.join();
    // After the join no other thread is left, so the shared members are read without the lock.
    if (m_sendFailed)
        m_error = m_sendError;
    return !m_sendFailed;
}

void PgCopyIn::drain()
{
    // libpq accepts the next command only after a null result has marked the end of this one.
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
    // The longest value, -9223372036854775808, takes 20 characters, and to_chars writes no
    // terminator.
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
    std::unique_lock<std::mutex> lock(m_mutex);
    // Holds the caller back while the queue is full. A failed send ends the wait too, so the
    // caller learns of it here.
    m_changed.wait(lock, [this] { return m_queue.size() < kQueuedChunks || m_sendFailed; });
    if (m_sendFailed) {
        m_error = m_sendError;
        return false;
    }
    m_queue.push_back(std::move(m_buffer));
    if (!m_spare.empty()) {
        m_buffer = std::move(m_spare.back());
        m_spare.pop_back();
    } else {
        m_buffer = std::string();
    }
    lock.unlock();
    m_changed.notify_all();
    // Started with the first chunk, so a copy without rows never makes a thread.
    if (!m_sender.joinable())
        m_sender = std::thread([this] { sendAll(); });
    m_buffer.clear();
    m_buffer.reserve(kCopyChunk + 4096);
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
    // Adds nothing at the start of a row, where m_first is true.
    separate();
    m_buffer.append(row.data(), std::size_t(row.size()));
    return endRow();
}

bool PgCopyIn::close()
{
    if (!m_open) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("no copy is under way");
        return false;
    }
    if (m_closed)
        return true;
    m_sent = send();
    // joinSender() stands first so that it runs even when send() has failed.
    m_sent = joinSender() && m_sent;
    if (pq().PQputCopyEnd(m_conn, m_sent ? nullptr : "the rows could not be sent") != 1) {
        m_error = pg::messageOf(nullptr, m_conn);
        drain();
        return false;
    }
    pg::noteSent(m_conn);
    m_closed = true;
    return true;
}

bool PgCopyIn::finish()
{
    if (!close())
        return false;
    PGresult* result = pg::getResult(m_conn);
    // When rows were lost on the way, m_error keeps the sending thread's reason and the server's
    // answer does not replace it.
    const bool ok = m_sent && pq().PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!ok && m_sent) {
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
