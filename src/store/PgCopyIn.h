#pragma once

#include "store/Statement.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct pg_conn;

namespace store {

// Rows sent with COPY ... FROM STDIN in the server's text format, within the connection's
// open transaction. The rows go to the connection from a thread of their own, a few chunks
// behind the caller, so that the caller makes the next rows while the server takes the last
// ones; nothing else uses the connection until close() has joined that thread. The server reports a
// refused row only at finish(), by its place. A copy that goes without finish() is cancelled: the
// server then fails the transaction, which the caller rolls back.
class PgCopyIn final : public RowWriter
{
public:
    // The table and the column names come from the schema.
    PgCopyIn(const QSqlDatabase& db, const QString& table, const QStringList& columns);
    ~PgCopyIn() override;

    bool isValid() const override { return m_open; }

    void addNull() override;
    void addInt(qint64 value) override;
    void addText(const QString& text) override;
    bool endRow() override;
    // The row is the copy's own text form: it goes in as it is.
    bool addTextRow(QByteArrayView row) override;

    bool close() override;
    bool finish() override;
    qint64 failedRow() const override { return m_failedRow; }
    const QString& error() const override { return m_error; }

private:
    void separate();
    bool send();
    void drain();   // reads the copy's results to the end
    void sendAll(); // the sending thread
    bool joinSender();

    QSqlDatabase m_db;
    pg_conn* m_conn = nullptr;
    bool m_open = false;
    bool m_closed = false; // the end was sent; the result is still to be read
    bool m_sent = true;    // every row reached the connection
    bool m_first = true;   // no value of the current row yet
    std::string m_buffer;  // the rows not yet handed to the sending thread
    qint64 m_failedRow = -1;
    QString m_error;

    std::thread m_sender;
    std::mutex m_mutex; // guards what follows, shared with the sending thread
    std::condition_variable m_changed;
    std::deque<std::string> m_queue;  // chunks for the connection, oldest first
    std::vector<std::string> m_spare; // chunks sent, kept for their room
    bool m_ending = false;            // no more chunks will come
    bool m_sendFailed = false;
    QString m_sendError;
};

} // namespace store
