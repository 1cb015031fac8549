#include "store/PgSupport.h"
#include "store/ServerStore.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QVariant>

namespace store {

using store::pq;

namespace pg {

PGconn* handle(const QSqlDatabase& db, QString* error)
{
    Q_ASSERT(error);
    if (!db.isOpen()) {
        *error = QCoreApplication::translate("store::pg", "the store is not open");
        return nullptr;
    }
    if (!libpq::load(error))
        return nullptr;
    // The program's driver and Qt's PostgreSQL driver hand out their libpq connection as a
    // QVariant holding the pointer, named by the typedef or by the struct behind it.
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    const bool pgconn = v.isValid() && (qstrcmp(v.typeName(), "PGconn*") == 0 ||
                                        qstrcmp(v.typeName(), "pg_conn*") == 0);
    PGconn* conn = pgconn ? *static_cast<PGconn* const*>(v.constData()) : nullptr;
    if (!conn)
        *error = QCoreApplication::translate(
                     "store::pg", "the store is open on the driver %1, not on a PostgreSQL driver")
                     .arg(db.driverName());
    return conn;
}

bool connectionBusy(PGconn* conn, QString* error)
{
    // A forward-only query of Qt's driver reads its rows one at a time and holds the
    // connection until it has read them all: its rest is let go, as Qt's driver itself does
    // before its next query. A copy under way cannot be.
    if (pq().PQtransactionStatus(conn) != PQTRANS_ACTIVE)
        return false;
    while (PGresult* result = pg::getResult(conn)) {
        const ExecStatusType status = pq().PQresultStatus(result);
        pq().PQclear(result);
        if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH) {
            *error =
                QCoreApplication::translate("store::pg", "a copy is under way on the connection");
            return true;
        }
    }
    return false;
}

Statement::Type typeOf(Oid oid)
{
    using Type = Statement::Type;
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

QString messageOf(const PGresult* result, PGconn* conn)
{
    const char* primary =
        result ? pq().PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    if (!primary) {
        QString m = result ? trimmedUtf8(pq().PQresultErrorMessage(result)) : QString();
        if (m.isEmpty())
            m = trimmedUtf8(pq().PQerrorMessage(conn));
        // libpq's words for a lost connection span lines meant for a terminal.
        return m.isEmpty() ? QCoreApplication::translate("store::pg", "the server gave no reason")
                           : server::plainConnectionError(m);
    }
    const QString refused = server::constraintText(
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

} // namespace pg

} // namespace store
