/*
 * Implements a Qt SQL driver on libpq, so that QSqlQuery and QSqlDatabase work on a PostgreSQL
 * connection. PgDriver owns the connection, from open() to close(), and makes a PgResult for each
 * query, which borrows that connection and owns the libpq result it reads from. A statement passes
 * through serverSql(), then PgResult::run(), and its values come back through data(). A
 * forward-only query keeps the connection occupied until its rows are read or drain() drops them.
 * Notifications arrive either with a statement's answer or through the socket notifier, and
 * deliverNotifications() passes both on.
 */
#include "store/PgDriver.h"

#include "store/PgSupport.h"
#include "store/ServerStore.h"

#include <QMetaType>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

#include <utility>

// libpq declares these structs without their contents; the macros let a QVariant carry the
// pointers, as both handle() methods need.
Q_DECLARE_OPAQUE_POINTER(PGconn*)
Q_DECLARE_METATYPE(PGconn*)
Q_DECLARE_OPAQUE_POINTER(PGresult*)
Q_DECLARE_METATYPE(PGresult*)

namespace store {

using store::pq;

namespace {

// The Qt type a column's values are given in. Types not listed, such as dates, come as the
// server's text. A numeric is a string under HighPrecision, which keeps its digits, and a double
// otherwise.
QMetaType metaTypeOf(Oid oid, QSql::NumericalPrecisionPolicy precision)
{
    switch (oid) {
    case pg::kBool:
        return QMetaType::fromType<bool>();
    case pg::kInt2:
    case pg::kInt4:
        return QMetaType::fromType<int>();
    case pg::kInt8:
    case pg::kOid:
        return QMetaType::fromType<qlonglong>();
    case pg::kNumeric:
        if (precision == QSql::HighPrecision)
            return QMetaType::fromType<QString>();
        return QMetaType::fromType<double>();
    case pg::kFloat4:
    case pg::kFloat8:
        return QMetaType::fromType<double>();
    case pg::kBytea:
        return QMetaType::fromType<QByteArray>();
    default:
        return QMetaType::fromType<QString>();
    }
}

// A bound value in the server's text form, as the statements of the store layer send theirs.
QByteArray serverText(const QVariant& value)
{
    // The type the QVariant holds decides the form, not the column's type. A type without a case
    // of its own goes as its string conversion in UTF-8.
    switch (value.metaType().id()) {
    case QMetaType::Bool: // "1" and "0" read as a number and as a truth value alike
        return value.toBool() ? "1" : "0";
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toString().toLatin1();
    case QMetaType::Double:
    // So 0.1 goes as 0.10000000000000001.
    case QMetaType::Float:
        // Every digit, so the server reads back the same double; it reads "inf" and "nan".
        return QByteArray::number(value.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        // The hex form of bytea: the bytes 01 and FF become \x01ff.
        return "\\x" + value.toByteArray().toHex();
    default:
        return value.toString().toUtf8();
    }
}

// A statement's rows: the whole result, or for a forward-only query one row at a time as the
// server sends them, as Qt's own driver reads them.
class PgResult final : public QSqlResult
{
public:
    explicit PgResult(const PgDriver* driver) : QSqlResult(driver) {}
    // Drains as well as frees, so a query dropped halfway does not leave the connection with
    // unread rows.
    ~PgResult() override { clear(); }

    QVariant handle() const override { return QVariant::fromValue(m_result); }

protected:
    // The way of QSqlQuery::exec(sql), without bound values.
    bool reset(const QString& sql) override
    {
        int count = 0;
        m_sql = pgDriver()->serverSql(sql, &count);
        // Without values it goes as a simple query, which may hold several statements.
        return run({}, true);
    }
    // Only translates and keeps the text. The server sees the statement at exec(), so an error in
    // it shows up there and not here.
    bool prepare(const QString& sql) override
    {
        clear();
        setActive(false);
        setAt(QSql::BeforeFirstRow);
        int count = 0;
        m_sql = pgDriver()->serverSql(sql, &count);
        return true;
    }
    bool exec() override
    {
        const QVariantList values = boundValues();
        // params points into these byte arrays, so they have to live until run() returns.
        std::vector<QByteArray> texts;
        texts.reserve(std::size_t(values.size()));
        for (const QVariant& v : values)
            texts.push_back(v.isNull() ? QByteArray() : serverText(v));
        std::vector<const char*> params;
        // A null pointer is SQL NULL to libpq; an empty string has a pointer of its own and stays
        // an empty string.
        for (qsizetype k = 0; k < values.size(); ++k)
            params.push_back(values[k].isNull() ? nullptr : texts[std::size_t(k)].constData());
        return run(params);
    }

    QVariant data(int column) override
    {
        if (!m_result || column < 0 || column >= pq().PQnfields(m_result))
            return {};
        const int row = currentRow();
        const QMetaType type =
            metaTypeOf(pq().PQftype(m_result, column), numericalPrecisionPolicy());
        // A null still carries the column's type, so the caller can tell a null number from a null
        // text.
        if (pq().PQgetisnull(m_result, row, column))
            return QVariant(type);
        const char* bytes = pq().PQgetvalue(m_result, row, column);
        const int size = pq().PQgetlength(m_result, row, column);
        switch (type.id()) {
        case QMetaType::Bool:
            // The server writes a bool as t or f.
            return bytes[0] == 't';
        case QMetaType::Int:
            // fromRawData wraps libpq's bytes without a copy, which holds because they are parsed
            // before m_result can change.
            return QByteArray::fromRawData(bytes, size).toInt();
        case QMetaType::LongLong:
            return QByteArray::fromRawData(bytes, size).toLongLong();
        case QMetaType::Double: {
            const QByteArray text(bytes, size);
            if (numericalPrecisionPolicy() == QSql::LowPrecisionInt32)
                return text.toInt();
            if (numericalPrecisionPolicy() == QSql::LowPrecisionInt64)
                return text.toLongLong();
            return text.toDouble();
        }
        case QMetaType::QByteArray: {
            size_t length = 0;
            // The decoded bytes are libpq's allocation: they are copied into the QByteArray and
            // then given back with PQfreemem.
            unsigned char* raw =
                pq().PQunescapeBytea(reinterpret_cast<const unsigned char*>(bytes), &length);
            const QByteArray blob(reinterpret_cast<const char*>(raw), qsizetype(length));
            pq().PQfreemem(raw);
            return blob;
        }
        default:
            return QString::fromUtf8(bytes, size);
        }
    }
    bool isNull(int column) override
    {
        return !m_result || pq().PQgetisnull(m_result, currentRow(), column);
    }

    bool fetch(int row) override
    {
        if (!isActive() || !isSelect())
            return false;
        // Only the current row is held in this mode, so at row 4 a request for 4 or 5 can succeed
        // and any other fails.
        if (m_single) {
            if (row == at())
                return true;
            return row == (at() < 0 ? 0 : at() + 1) && fetchNext();
        }
        if (row < 0 || row >= m_rows)
            return false;
        setAt(row);
        return true;
    }
    bool fetchFirst() override
    {
        // The first row can be reached once, before anything was fetched; it is gone when the next
        // one arrives.
        if (m_single)
            return at() == QSql::BeforeFirstRow && fetchNext();
        return fetch(0);
    }
    bool fetchLast() override
    {
        if (m_single) {
            while (fetchNext()) {
            }
            return false;
        }
        return fetch(m_rows - 1);
    }
    bool fetchNext() override
    {
        if (!m_single)
            return fetch(at() < 0 ? 0 : at() + 1);
        // The check of at() keeps a finished query from asking the connection again.
        if (!isActive() || at() == QSql::AfterLastRow)
            return false;
        if (m_pending) {
            // The first row came with the answer to the statement.
            m_pending = false;
            setAt(0);
            return true;
        }
        // In single-row mode each row is a result of its own, and a result without rows,
        // PGRES_TUPLES_OK, closes the set. No result at all is taken as the end too.
        PGresult* next = pg::getResult(pgDriver()->connection());
        const ExecStatusType status = next ? pq().PQresultStatus(next) : PGRES_TUPLES_OK;
        if (status == PGRES_SINGLE_TUPLE) {
            // The previous row is freed only now, when its successor is there. At the end of the
            // rows m_result is kept, so record() still knows the columns.
            pq().PQclear(m_result);
            m_result = next;
            setAt(at() + 1);
            return true;
        }
        // The server can fail after it has sent rows; the caller sees fetchNext() return false and
        // finds the reason in lastError().
        if (status != PGRES_TUPLES_OK)
            setLastError(QSqlError(
                QStringLiteral("The rows cannot be read"),
                pg::messageOf(next, pgDriver()->connection()), QSqlError::StatementError,
                pg::trimmedUtf8(next ? pq().PQresultErrorField(next, PG_DIAG_SQLSTATE) : nullptr)));
        pq().PQclear(next);
        drain();
        setAt(QSql::AfterLastRow);
        return false;
    }

    // -1 is Qt's answer for a size not known, as the rows are still coming.
    int size() override { return m_single ? -1 : m_rows; }
    int numRowsAffected() override { return m_changes; }
    QSqlRecord record() const override
    {
        QSqlRecord r;
        if (!m_result)
            return r;
        for (int c = 0; c < pq().PQnfields(m_result); ++c)
            r.append(QSqlField(QString::fromUtf8(pq().PQfname(m_result, c)),
                               metaTypeOf(pq().PQftype(m_result, c), numericalPrecisionPolicy())));
        return r;
    }
    void detachFromResultSet() override
    {
        // Qt calls this from QSqlQuery::finish(). Reading the rest frees the connection while the
        // query object lives on.
        if (m_single)
            drain();
    }

private:
    const PgDriver* pgDriver() const { return static_cast<const PgDriver*>(driver()); }
    // A single-row result holds just one row, at index 0, whatever the query's own position is.
    int currentRow() const { return m_single ? 0 : at(); }

    // Reads the rest of a forward-only query, so the connection takes the next statement.
    void drain()
    {
        // Without this check a query that already has its whole result would read away the answers
        // of another statement on the same connection.
        if (!m_single)
            return;
        m_single = false;
        m_pending = false;
        PGconn* conn = pgDriver()->connection();
        if (!conn)
            return;
        while (PGresult* r = pg::getResult(conn))
            pq().PQclear(r);
    }
    void clear()
    {
        // Comes before the result is freed and needs m_single as the last run left it. PQclear
        // accepts null, so a query that never ran passes through here too.
        drain();
        pq().PQclear(m_result);
        m_result = nullptr;
        m_rows = 0;
        m_changes = 0;
    }

    // Sends m_sql and takes its first result. It ends in one of three ways: the first of several
    // single rows, a complete result, or an error with the query left inactive.
    bool run(const std::vector<const char*>& params, bool simple = false)
    {
        clear();
        setActive(false);
        setAt(QSql::BeforeFirstRow);
        PGconn* conn = pgDriver()->connection();
        QString busy;
        if (!conn || pg::connectionBusy(conn, &busy)) {
            setLastError(QSqlError(QStringLiteral("The statement cannot be run"),
                                   conn ? busy : server::lostConnection(QString()),
                                   QSqlError::ConnectionError));
            return false;
        }
        PGresult* result = nullptr;
        bool sent = false;
        // The forward-only way sends without waiting for the whole result, so a large read does
        // not gather in memory.
        if (isForwardOnly()) {
            sent = simple ? pg::sendQuery(conn, m_sql.constData())
                          : pg::sendQueryParams(conn, m_sql.constData(), int(params.size()),
                                                params.data());
            if (sent) {
                // libpq accepts the mode only between sending the statement and asking for its
                // first result.
                m_single = pq().PQsetSingleRowMode(conn) == 1;
                result = pg::getResult(conn);
            }
        } else if (simple) {
            result = pg::exec(conn, m_sql.constData());
            sent = result != nullptr;
        } else {
            result = pg::execParams(conn, m_sql.constData(), int(params.size()), params.data());
            sent = result != nullptr;
        }
        const ExecStatusType status = result ? pq().PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status == PGRES_SINGLE_TUPLE) {
            m_result = result;
            // The row is in hand before the caller has asked for it; fetchNext() hands it out
            // without reading another.
            m_pending = true;
            setSelect(true);
            setActive(true);
            return true;
        }
        if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
            m_result = result;
            // A forward-only query that has no rows, or is no SELECT, ends up here with m_single
            // still set. Draining it turns the mode off, and the row count below then applies.
            drain();
            m_rows = pq().PQntuples(result);
            // PQcmdTuples gives the count as text, empty for a statement that has none, which
            // toInt() turns into 0.
            m_changes = QByteArray(pq().PQcmdTuples(result)).toInt();
            // Judged by the columns and not by the verb: an INSERT with RETURNING can be fetched
            // from like a SELECT.
            setSelect(pq().PQnfields(result) > 0);
            setActive(true);
            // Notifications may have come in with the answer. The cast is needed because a
            // QSqlResult knows its driver only as const.
            const_cast<PgDriver*>(pgDriver())->deliverNotifications();
            return true;
        }
        const QString code =
            pg::trimmedUtf8(result ? pq().PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr);
        setLastError(
            QSqlError(QStringLiteral("The statement cannot be run"), pg::messageOf(result, conn),
                      sent ? QSqlError::StatementError : QSqlError::ConnectionError, code));
        pq().PQclear(result);
        drain();
        return false;
    }

    QByteArray m_sql;
    PGresult* m_result = nullptr;
    int m_rows = 0;
    int m_changes = 0;
    bool m_single = false;  // a forward-only query: its rows still come from the server
    bool m_pending = false; // its first row is in m_result, not yet fetched
};

} // namespace

PgDriver::PgDriver() = default;

QString PgDriver::driverName()
{
    return QStringLiteral("KIVOPG");
}

void PgDriver::registerDriver()
{
    // The static's initializer runs once, even with several threads calling, so the driver is
    // registered a single time. Qt takes ownership of the creator.
    static const bool once = [] {
        QSqlDatabase::registerSqlDriver(driverName(), new QSqlDriverCreator<PgDriver>);
        return true;
    }();
    Q_UNUSED(once);
}

PgDriver::~PgDriver()
{
    close();
}

bool PgDriver::hasFeature(DriverFeature feature) const
{
    // Named placeholders are not claimed, so Qt rewrites :name to a question mark before prepare()
    // sees the statement. The last insert id and batches are not offered either.
    switch (feature) {
    case Transactions:
    case QuerySize:
    case BLOB:
    case Unicode:
    case PreparedQueries:
    case PositionalPlaceholders:
    case LowPrecisionNumbers:
    case EventNotifications:
    case FinishQuery:
        return true;
    default:
        return false;
    }
}

QByteArray PgDriver::serverSql(const QString& sql, int* count) const
{
    return pg::numberedParameters(sql, count, m_qualifier);
}

bool PgDriver::open(const QString&, const QString&, const QString&, const QString&, int,
                    const QString& options)
{
    // A driver opened twice gives up its first connection here.
    close();
    QString why;
    // The library is loaded at run time, so this has to succeed before the first call through
    // pq().
    if (!libpq::load(&why)) {
        setLastError(
            QSqlError(QStringLiteral("Unable to connect"), why, QSqlError::ConnectionError));
        setOpenError(true);
        return false;
    }
    // The keywords come joined by ';', which no value holds (connectionOptions refuses it).
    QString conninfo = options;
    conninfo.replace(QLatin1Char(';'), QLatin1Char(' '));
    m_conn = pq().PQconnectdb(conninfo.toUtf8().constData());
    if (pq().PQstatus(m_conn) != CONNECTION_OK) {
        setLastError(QSqlError(QStringLiteral("Unable to connect"),
                               pg::trimmedUtf8(pq().PQerrorMessage(m_conn)),
                               QSqlError::ConnectionError));
        // libpq wants PQfinish after a failed connect as well, and the message has to be read
        // before it.
        pq().PQfinish(m_conn);
        m_conn = nullptr;
        setOpenError(true);
        return false;
    }
    // The connect timeout, which connectionOptions always gives, bounds each wait for an
    // answer as well.
    static const QRegularExpression timeout(QStringLiteral("(?:^|;)connect_timeout='(\\d+)'"));
    // Matched in options, where the semicolons still stand, and not in conninfo. With
    // connect_timeout='10' the wait is 10000 milliseconds.
    pg::opened(m_conn, timeout.match(options).captured(1).toInt() * 1000);
    // data() and record() decode the server's bytes as UTF-8, and serverText() sends text in it.
    pq().PQsetClientEncoding(m_conn, "UTF8");
    setOpen(true);
    setOpenError(false);
    return true;
}

void PgDriver::close()
{
    // The notifier watches the connection's socket, so it has to go before PQfinish closes that
    // socket.
    m_notifier.reset();
    m_channels.clear();
    if (m_conn) {
        pg::closing(m_conn);
        pq().PQfinish(m_conn);
    }
    m_conn = nullptr;
    setOpen(false);
    setOpenError(false);
}

QSqlResult* PgDriver::createResult() const
{
    return new PgResult(this);
}

// For statements that return no rows: a result with rows counts as a failure here.
bool PgDriver::run(const char* sql)
{
    if (!m_conn)
        return false;
    QString busy;
    if (pg::connectionBusy(m_conn, &busy))
        return false;
    PGresult* r = pg::exec(m_conn, sql);
    const bool ok = pq().PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok)
        setLastError(QSqlError(QStringLiteral("The statement cannot be run"),
                               pg::messageOf(r, m_conn), QSqlError::TransactionError));
    pq().PQclear(r);
    return ok;
}

bool PgDriver::beginTransaction()
{
    return run("BEGIN");
}

bool PgDriver::commitTransaction()
{
    return run("COMMIT");
}

bool PgDriver::rollbackTransaction()
{
    return run("ROLLBACK");
}

QVariant PgDriver::handle() const
{
    // The pointer stays the driver's own and is valid until close().
    return QVariant::fromValue(m_conn);
}

QString PgDriver::escapeIdentifier(const QString& identifier, IdentifierType) const
{
    if (isIdentifierEscaped(identifier, TableName))
        return identifier;
    QString quoted = identifier;
    // A quote within a name is doubled: a"b becomes "a""b". A name that already stands in quotes
    // is returned above unchanged.
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool PgDriver::subscribeToNotification(const QString& name)
{
    if (!m_conn)
        return false;
    // Listening again is no error: the server listens once.
    const QByteArray sql = "LISTEN " + escapeIdentifier(name, TableName).toUtf8();
    if (!run(sql.constData()))
        return false;
    // Noted only after the server has accepted the LISTEN, and once per name, so a single
    // unsubscribe removes it.
    if (!m_channels.contains(name))
        m_channels << name;
    // One notifier serves every channel, made with the first and dropped with the last.
    if (!m_notifier) {
        m_notifier =
            std::make_unique<QSocketNotifier>(pq().PQsocket(m_conn), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
            // While a statement is running, its own reading takes in what arrives on the socket,
            // so the input is left to it.
            if (m_conn && pq().PQtransactionStatus(m_conn) != PQTRANS_ACTIVE)
                pq().PQconsumeInput(m_conn);
            deliverNotifications();
        });
    }
    return true;
}

bool PgDriver::unsubscribeFromNotification(const QString& name)
{
    if (!m_conn || !m_channels.contains(name))
        return false;
    const QByteArray sql = "UNLISTEN " + escapeIdentifier(name, TableName).toUtf8();
    if (!run(sql.constData()))
        return false;
    // Waits for the UNLISTEN to succeed; after a failure the channel stays in the list and its
    // notifications are still delivered.
    m_channels.removeAll(name);
    if (m_channels.isEmpty())
        m_notifier.reset();
    return true;
}

void PgDriver::deliverNotifications()
{
    if (!m_conn || m_channels.isEmpty())
        return;
    // Each connection has a server process of its own, so an equal process id means this
    // connection sent the notification itself.
    const int self = pq().PQbackendPID(m_conn);
    while (PGnotify* n = pq().PQnotifies(m_conn)) {
        const QString name = QString::fromUtf8(n->relname);
        const QString payload = QString::fromUtf8(n->extra);
        const NotificationSource source = n->be_pid == self ? SelfSource : OtherSource;
        // The strings were copied out above, since name and payload live in the same allocation as
        // n.
        pq().PQfreemem(n);
        // A notification of a channel given up in the meantime may still be waiting in libpq; it
        // is dropped.
        if (!m_channels.contains(name))
            continue;
        // After the statement that brought it has answered: a window's reaction may run
        // statements of its own.
        QMetaObject::invokeMethod(
            this, [this, name, source, payload] { emit notification(name, source, payload); },
            Qt::QueuedConnection);
    }
}

} // namespace store
