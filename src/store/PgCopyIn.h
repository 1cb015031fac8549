#pragma once

#include "store/Statement.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <string>

struct pg_conn;

namespace store {

// Rows sent with COPY ... FROM STDIN in the server's text format, within the connection's
// open transaction. The server reports a refused row only at finish(), by its place. A copy
// that goes without finish() is cancelled: the server then fails the transaction, which the
// caller rolls back.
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

    bool finish() override;
    qint64 failedRow() const override { return m_failedRow; }
    const QString& error() const override { return m_error; }

private:
    void separate();
    bool send();
    void drain(); // reads the copy's results to the end

    QSqlDatabase m_db;
    pg_conn* m_conn = nullptr;
    bool m_open = false;
    bool m_first = true;  // no value of the current row yet
    std::string m_buffer; // the rows not yet handed to the connection
    qint64 m_failedRow = -1;
    QString m_error;
};

} // namespace store
