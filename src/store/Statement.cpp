/*
 * Builds a statement on whichever client library the connection uses: a QPSQL connection gets a
 * PgStatement, with the read mode translated to that class's own, and any other open connection is
 * tried as SQLite.
 */
#include "store/Statement.h"

#include "store/Database.h"

#include <QSqlDatabase>

namespace store {

Statement::Statement(const QSqlDatabase& db, const QString& sql, Read read)
{
    if (!db.isOpen()) {
        m_error = QStringLiteral("the store is not open");
        return;
    }
    if (db.driverName() == QLatin1String("QPSQL")) {
        const PgStatement::Read how = read == Read::Alone      ? PgStatement::Read::Copy
                                      : read == Read::Streamed ? PgStatement::Read::Cursor
                                                               : PgStatement::Read::Whole;
        if (pg_conn* conn = pgHandle(db, &m_error))
            m_pg = std::make_unique<PgStatement>(db, conn, sql, how);
        return;
    }
    // SQLite's steps read a row at a time whatever the read.
    if (sqlite3* handle = sqliteHandle(db, &m_error))
        m_sqlite = std::make_unique<SqliteStatement>(handle, sql);
}

Statement::Statement(const Connection& connection, const QString& sql, Read read)
    : Statement(connection.db(), sql, read)
{
}

// Defined where PgStatement and SqliteStatement are complete types, which deleting them through a
// unique_ptr needs.
Statement::~Statement() = default;

} // namespace store
