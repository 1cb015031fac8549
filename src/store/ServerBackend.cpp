#include "store/ServerBackend.h"

#include "store/Database.h"
#include "store/Journal.h"
#include "store/PgCopyIn.h"
#include "store/PgDriver.h"
#include "store/PgStatement.h"
#include "store/PgSupport.h"
#include "store/ServerStore.h"

#include <QCoreApplication>
#include <QObject>
#include <QSqlDriver>
#include <QSqlError>

namespace store {

using store::pq;

ServerBackend::ServerBackend(const QString& connectionName, const QString& uri, schema::Store store)
    : Backend(connectionName, uri, store)
{
}

ServerBackend::ServerBackend(const QString& connectionName)
    : Backend(connectionName, QString(), schema::Store::Config)
{
    m_reconnects = false;
}

std::unique_ptr<ServerBackend> ServerBackend::open(const QString& connectionName,
                                                   const QString& uri, schema::Store store,
                                                   QString* error)
{
    Q_ASSERT(error);
    std::unique_ptr<ServerBackend> backend(new ServerBackend(connectionName, uri, store));
    PgDriver::registerDriver();
    QSqlDatabase db = QSqlDatabase::addDatabase(PgDriver::driverName(), connectionName);
    static_cast<PgDriver*>(db.driver())->setQualifier(pg::qualifierOf(store));
    QString why;
    if (server::open(db, uri, store, &why, &backend->m_commandIds))
        return backend;
    *error =
        QCoreApplication::translate("store::ServerBackend", "The store %1 cannot be opened: %2")
            .arg(server::shownStore(uri, store), why);
    return nullptr;
}

QSqlDatabase ServerBackend::connected() const
{
    QSqlDatabase db = database();
    if (m_reconnects && m_transactions == 0 && server::isBroken(db)) {
        // The failure, if any, is what the next statement reports. A new connection hears
        // nothing of the channels the old one listened to until it listens again.
        QString why;
        m_lost.clear();
        if (server::reopen(db, &why)) {
            if (m_following)
                db.driver()->subscribeToNotification(server::changeChannel());
        } else {
            m_lost = server::lostConnection(m_location) +
                     QCoreApplication::translate("store::ServerBackend",
                                                 ", and it cannot be made again: ") +
                     why;
        }
    }
    return db;
}

std::unique_ptr<Statement> ServerBackend::statement(const QString& sql, Statement::Read read) const
{
    const QSqlDatabase db = database();
    QString why;
    pg_conn* conn = pg::handle(db, &why);
    if (!conn)
        return failedStatement(why);
    if (read == Statement::Read::Alone)
        return std::make_unique<PgCopyStatement>(db, conn, sql);
    return std::make_unique<PgResultStatement>(db, conn, sql, read == Statement::Read::Streamed);
}

std::unique_ptr<RowWriter> ServerBackend::rowWriter(const QString& table,
                                                    const QStringList& columns) const
{
    return std::make_unique<PgCopyIn>(database(), table, columns);
}

bool ServerBackend::beginWrite(QString* error)
{
    QSqlDatabase db = connected();
    // The server only warns of a BEGIN inside a transaction, and the COMMIT of the inner one
    // would land the outer one early: refused here, as the files refuse it.
    if (server::inTransaction(db)) {
        *error = QCoreApplication::translate("store::ServerBackend",
                                             "cannot start a transaction within a transaction");
        return false;
    }
    pg_conn* conn = pg::handle(db, error);
    if (!conn) {
        // A connection that could not be made again after it was lost.
        const QString lost = lostConnection();
        if (!lost.isEmpty())
            *error = lost;
        return false;
    }
    if (pg::connectionBusy(conn, error))
        return false;
    PGresult* begun = pg::exec(conn, server::beginWriteStatements(m_store).toUtf8().constData());
    const bool ok = pq().PQresultStatus(begun) == PGRES_TUPLES_OK;
    if (!ok)
        *error = pg::messageOf(begun, conn);
    pq().PQclear(begun);
    if (ok) {
        ++m_transactions;
        return true;
    }
    // Most commands begin here, so this is where a lost server shows first.
    const QString lost = lostConnection();
    if (!lost.isEmpty())
        *error = lost;
    else if (server::inTransaction(db))
        execIgnoringFailure(db, QStringLiteral("ROLLBACK"));
    return false;
}

bool ServerBackend::commit(QString* error)
{
    QSqlDatabase db = database();
    --m_transactions;
    if (server::isBroken(db)) {
        // The COMMIT was never sent: nothing of the command landed, which the command says.
        *error = server::lostConnection(m_location);
        return false;
    }
    // After a failed statement the server keeps nothing of the transaction, and its COMMIT
    // would answer with a rollback that looks like success.
    if (server::inFailedTransaction(db)) {
        execIgnoringFailure(db, QStringLiteral("ROLLBACK"));
        *error = QCoreApplication::translate("store::ServerBackend",
                                             "a statement of the command failed on the server");
        return false;
    }
    if (exec(db, QStringLiteral("COMMIT"), error))
        return true;
    if (!server::isBroken(db)) {
        execIgnoringFailure(db, QStringLiteral("ROLLBACK"));
        return false;
    }
    // The COMMIT went out and its answer never came: the change may have landed or not.
    const bool recorded = m_journal.pending != 0;
    qint64 change = 0;
    QString why;
    const CutOff cut =
        recorded ? settleCutOff(m_journal.commandId, &change, &why) : CutOff::Unknown;
    if (!recorded)
        why = QStringLiteral("the transaction recorded no change");
    return journal::tookCutOff(*this, cut, why, error);
}

bool ServerBackend::recordsCommandIds() const
{
    return m_commandIds;
}

Backend::CutOff ServerBackend::settleCutOff(const QString& commandId, qint64* change,
                                            QString* why) const
{
    if (!m_reconnects || commandId.isEmpty() || !m_commandIds) {
        *why = QStringLiteral("its journal keeps no ids of the changes, which the owner's "
                              "\"kivo-cli --server URI upgrade\" adds");
        return CutOff::Unknown;
    }
    QSqlDatabase db = database();
    // Through the URI again, so a standby promoted meanwhile is the one asked.
    if (!server::reopen(db, why))
        return CutOff::Unknown;
    if (m_following)
        db.driver()->subscribeToNotification(server::changeChannel());
    pg_conn* conn = pg::handle(db, why);
    if (!conn)
        return CutOff::Unknown;
    // The store's write lock first: a transaction of the old connection that the server has
    // not ended yet holds it, and the answer is only certain once it has committed or gone.
    PGresult* begun = pg::exec(conn, server::beginWriteStatements(m_store).toUtf8().constData());
    const bool locked = pq().PQresultStatus(begun) == PGRES_TUPLES_OK;
    if (!locked)
        *why = pg::messageOf(begun, conn);
    pq().PQclear(begun);
    CutOff out = CutOff::Unknown;
    if (locked) {
        int count = 0;
        const QByteArray sql =
            pg::numberedParameters(QStringLiteral("SELECT id FROM journal WHERE command_id = ?"),
                                   &count, pg::qualifierOf(db));
        const QByteArray id = commandId.toUtf8();
        const char* values[] = {id.constData()};
        PGresult* found = pg::execParams(conn, sql.constData(), 1, values);
        if (pq().PQresultStatus(found) == PGRES_TUPLES_OK) {
            out = pq().PQntuples(found) > 0 ? CutOff::Landed : CutOff::NotLanded;
            if (out == CutOff::Landed)
                *change = QByteArray(pq().PQgetvalue(found, 0, 0)).toLongLong();
        } else {
            *why = pg::messageOf(found, conn);
        }
        pq().PQclear(found);
    }
    if (server::inTransaction(db))
        execIgnoringFailure(db, QStringLiteral("ROLLBACK"));
    return out;
}

void ServerBackend::rollback()
{
    QSqlDatabase db = database();
    // A server whose connection is gone has discarded the transaction already, and the
    // driver would only warn of a statement on a closed connection.
    if (!server::isBroken(db))
        execIgnoringFailure(db, QStringLiteral("ROLLBACK"));
    --m_transactions;
}

bool ServerBackend::beginRead()
{
    QSqlDatabase db = connected();
    QString ignored;
    // One snapshot for the whole transaction: the server's default takes one per statement.
    const bool open = !server::inTransaction(db) &&
                      exec(db, QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ"), &ignored);
    if (open)
        ++m_transactions;
    return open;
}

void ServerBackend::endRead()
{
    --m_transactions;
    QSqlDatabase db = connected();
    // Nothing was written: ending the transaction either way only releases the snapshot.
    QString ignored;
    if (!exec(db, QStringLiteral("COMMIT"), &ignored))
        execIgnoringFailure(db, QStringLiteral("ROLLBACK"));
}

bool ServerBackend::runTogether(const QList<Together>& statements, QList<TogetherAnswer>* answers,
                                QString* error) const
{
    QSqlDatabase db = connected();
    if (!pq().PQenterPipelineMode || m_transactions > 0 || server::inTransaction(db))
        return false;
    pg_conn* conn = pg::handle(db, error);
    if (!conn || pg::connectionBusy(conn, error))
        return false;
    std::vector<pg::Pipelined> steps;
    for (const Together& t : statements) {
        pg::Pipelined step;
        int count = 0;
        step.sql = pg::numberedParameters(t.sql, &count, pg::qualifierOf(db));
        for (const QVariant& v : t.values)
            step.values.push_back(v.isNull() ? std::optional<QByteArray>() : pg::serverText(v));
        steps.push_back(std::move(step));
    }
    std::vector<pg::PipelineAnswer> answered;
    if (!pg::runPipeline(conn, steps, &answered, error)) {
        const QString lost = lostConnection();
        if (!lost.isEmpty())
            *error = lost;
        if (server::inTransaction(db))
            execIgnoringFailure(db, QStringLiteral("ROLLBACK"));
        return true; // they were sent, and failed: the caller must not send them again
    }
    answers->clear();
    for (const pg::PipelineAnswer& a : answered)
        answers->append({a.ok, a.error, a.first, a.changes});
    // A failure leaves the transaction it began open and failed.
    if (server::inTransaction(db))
        execIgnoringFailure(db, QStringLiteral("ROLLBACK"));
    return true;
}

QString ServerBackend::user() const
{
    // The server stamps each change with its role itself; this is what the row carries until
    // it does.
    return QStringLiteral("current_user");
}

QString ServerBackend::shown() const
{
    return server::shownStore(m_location, m_store);
}

QString ServerBackend::lostConnection() const
{
    if (!server::isBroken(database()))
        return {};
    return m_lost.isEmpty() ? server::lostConnection(m_location) : m_lost;
}

bool ServerBackend::lostBy(const QSqlError& error) const
{
    // The server ends a connection with an error of class 08 or 57P (shut down, terminated)
    // before libpq sees the connection closed.
    const QString code = error.nativeErrorCode();
    return server::isBroken(database()) || code.startsWith(QLatin1String("08")) ||
           code.startsWith(QLatin1String("57P"));
}

QString ServerBackend::changesNotFollowed() const
{
    // A pooler hands the server's connection to another client after each transaction, and
    // what that connection listens for with it.
    if (server::throughPooler(m_location))
        return QCoreApplication::translate(
            "store::ServerBackend",
            "the server is reached through a connection pooler "
            "(pool_mode=transaction), which keeps no connection the program's to listen on");
    return {};
}

bool ServerBackend::followChanges(QObject* context, std::function<void()> changed, QString* error)
{
    Q_ASSERT(error);
    const QString off = changesNotFollowed();
    if (!off.isEmpty()) {
        *error = off;
        return false;
    }
    QSqlDatabase db = connected();
    const QString channel = server::changeChannel();
    // One subscription serves every window that follows the store.
    if (!m_following && !db.driver()->subscribeToNotification(channel)) {
        *error = describe(db.driver()->lastError());
        return false;
    }
    m_following = true;
    // The driver stays the same when the connection is made again. This program's own
    // commands list their change themselves.
    QObject::connect(db.driver(), &QSqlDriver::notification, context,
                     [changed = std::move(changed),
                      channel](const QString& name, QSqlDriver::NotificationSource source) {
                         if (name == channel && source != QSqlDriver::SelfSource)
                             changed();
                     });
    return true;
}

} // namespace store
