/*
 * Gives tests direct access to the PostgreSQL database of a server run, outside the program's own
 * store code. The environment decides: with KIVO_SERVER empty, reset() succeeds without
 * connecting. Otherwise reset() and each RawServer go through open(), which takes the URI apart
 * with libpq and hands the pieces to Qt's driver. A connection lives in Qt's registry under a name
 * from nextName(), so its user must drop each QSqlDatabase handle and query before removing that
 * name.
 */
#include "TestServer.h"
#include "ScriptText.h"

#include <QAtomicInt>
#include <QDebug>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>

namespace {

QString nextName(const char* prefix)
{
    // One counter serves all prefixes, so names differ within the process, as in
    // testserver-reset-0 and then raw-server-1. Qt would replace an existing connection if its
    // name were added again.
    static QAtomicInt counter;
    return QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(counter.fetchAndAddRelaxed(1));
}

// A value in libpq's key = 'value' form.
QString conninfoValue(QString v)
{
    // Backslashes are doubled first; in the other order the backslash added before a quote would
    // itself be doubled. The value it's becomes 'it\'s'.
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    v.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// Runs a statement, its values bound in order. The driver prepares with the PREPARE
// statement, which takes no schema or setting statement: those, having no values, run as
// they are.
bool execute(QSqlQuery& q, const QString& sql, const QVariantList& params)
{
    if (params.isEmpty())
        return q.exec(sql);
    if (!q.prepare(sql))
        return false;
    for (const QVariant& p : params)
        q.addBindValue(p);
    return q.exec();
}

bool run(QSqlDatabase& db, const QString& sql, const QVariantList& params, QString* error)
{
    QSqlQuery q(db);
    if (execute(q, sql, params))
        return true;
    if (error)
        *error = QStringLiteral("%1: %2").arg(sql, q.lastError().text());
    return false;
}

} // namespace

namespace testserver {

QString uri()
{
    return qEnvironmentVariable("KIVO_SERVER");
}

void dropStrayServer()
{
    // KIVO_TEST_DATABASE alone tells a run's own server. Once KIVO_SERVER is unset, active() is
    // false and the tests use files.
    if (qEnvironmentVariableIsEmpty("KIVO_TEST_DATABASE"))
        qunsetenv("KIVO_SERVER");
}

QSqlDatabase open(const QString& name, const QString& uri, QString* error)
{
    // The name is registered from here on, also when a later step fails, which is why the caller
    // has to remove it in every case.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    if (!db.isValid()) {
        *error = QStringLiteral("Qt's PostgreSQL driver (QPSQL) is missing: install "
                                "libqt6sql6-psql (scripts/install-deps does)");
        return db;
    }
    char* parseError = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.toUtf8().constData(), &parseError);
    if (!options) {
        *error = QStringLiteral("%1 is not a connection URI: %2")
                     .arg(uri, parseError ? QString::fromUtf8(parseError).trimmed()
                                          : QStringLiteral("out of memory"));
        PQfreemem(parseError);
        return db;
    }
    // Placed after the null check, so each return below releases the parsed list.
    const auto freeOptions = qScopeGuard([options] { PQconninfoFree(options); });

    QStringList rest;
    for (const PQconninfoOption* o = options; o->keyword; ++o) {
        // libpq lists every option it knows and leaves val null for those the URI does not give.
        // Skipping them lets libpq apply its own defaults on connecting.
        if (!o->val)
            continue;
        const QString key = QString::fromUtf8(o->keyword);
        const QString value = QString::fromUtf8(o->val);
        bool isNumber = false;
        if (key == QLatin1String("password")) {
            // Not repeated in the message.
            *error = QStringLiteral("a password does not belong in the URI of the server (libpq "
                                    "takes one from PGPASSWORD or ~/.pgpass)");
            return db;
        } else if (key == QLatin1String("host")) {
            db.setHostName(value);
        } else if (key == QLatin1String("dbname")) {
            db.setDatabaseName(value);
        } else if (key == QLatin1String("user")) {
            // The comma expression runs toInt() only to set isNumber. A port such as 5433 goes to
            // setPort(); a list such as 5432,5433 is no number and is passed on below as a
            // connection option.
            db.setUserName(value);
        } else if (key == QLatin1String("port") && (value.toInt(&isNumber), isNumber)) {
            db.setPort(value.toInt());
        } else if (value.contains(QLatin1Char(';'))) {
            // The driver splits its options at ";".
            *error = QStringLiteral("%1: the value of %2 holds a \";\"").arg(uri, key);
            return db;
        } else {
            rest << key + QLatin1Char('=') + conninfoValue(value);
        }
    }
    db.setConnectOptions(rest.join(QLatin1Char(';')));
    if (!db.open())
        *error = QStringLiteral("%1: %2").arg(uri, db.lastError().text());
    return db;
}

bool reset(QString* error)
{
    if (!active())
        return true;
    const QString name = nextName("testserver-reset");
    // Scope guards and locals end in reverse order: the query goes first, then the connection is
    // closed, then the handle goes, and only then is the name removed. Qt warns when a connection
    // is removed while a handle still refers to it.
    const auto remove = qScopeGuard([&name] { QSqlDatabase::removeDatabase(name); });
    QSqlDatabase db = open(name, uri(), error);
    if (!db.isOpen())
        return false;
    const auto close = qScopeGuard([&db] { db.close(); });

    // The server is asked which database was reached, instead of reading the name from the URI,
    // which may leave it out. An empty KIVO_TEST_DATABASE is refused too, since nothing then
    // proves that the database belongs to the run.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select current_database()")) || !q.next()) {
        *error = q.lastError().text();
        return false;
    }
    const QString own = qEnvironmentVariable("KIVO_TEST_DATABASE");
    const QString reached = q.value(0).toString();
    if (own.isEmpty() || reached != own) {
        *error = QStringLiteral("%1 reaches the database \"%2\", not this run's own (\"%3\"): "
                                "its stores are left as they are")
                     .arg(uri(), reached, own);
        return false;
    }
    // A store the test still holds open would block the drop: fail instead of waiting for
    // the test's timeout.
    return run(db, QStringLiteral("set lock_timeout = '10s'"), {}, error) &&
           run(db, QStringLiteral("set client_min_messages = warning"), {}, error) &&
           run(db, QStringLiteral("drop schema if exists kivo_dat, kivo_ref cascade"), {}, error);
}

} // namespace testserver

RawServer::RawServer(const QString& schema) : m_name(nextName("raw-server"))
{
    QString error;
    QSqlDatabase db = testserver::open(m_name, testserver::uri(), &error);
    if (!db.isOpen()) {
        qWarning().noquote() << error;
        return;
    }
    // Quoting keeps the schema's case and special characters. A failure here is only a warning:
    // the connection stays open, and isOpen() does not show it.
    if (!schema.isEmpty() &&
        !run(db, QStringLiteral("set search_path to ") + quoted(schema), {}, &error))
        qWarning().noquote() << error;
    run(db, QStringLiteral("set client_min_messages = warning"), {}, &error);
}

RawServer::~RawServer()
{
    {
        // The inner block ends the handle's life before removeDatabase() is called.
        QSqlDatabase db = this->db();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool RawServer::isOpen() const
{
    return db().isOpen();
}

QSqlDatabase RawServer::db() const
{
    // The false keeps Qt from opening a closed connection on lookup; with the default, isOpen()
    // would try to connect by itself.
    return QSqlDatabase::database(m_name, false);
}

bool RawServer::exec(const QString& sql, const QVariantList& params)
{
    QSqlDatabase d = db();
    QString error;
    if (run(d, sql, params, &error))
        return true;
    qWarning().noquote() << error;
    return false;
}

bool RawServer::script(const QString& text)
{
    // Stops at the first statement that fails. No transaction is opened here, so what ran before
    // stays in effect unless the script began one itself.
    for (const QString& statement : scriptStatements(text))
        if (!exec(statement))
            return false;
    return true;
}

QVariant RawServer::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery q(db());
    if (!execute(q, sql, params)) {
        qWarning().noquote() << sql << q.lastError().text();
        return {};
    }
    // No row and a failed statement both give an invalid value; only the failure leaves a warning.
    if (!q.next())
        return {};
    return q.value(0);
}

QStringList RawServer::column(const QString& sql, const QVariantList& params)
{
    QSqlQuery q(db());
    if (!execute(q, sql, params)) {
        qWarning().noquote() << sql << q.lastError().text();
        // A marker instead of an empty list, so a failed query cannot pass for one without rows. A
        // NULL among the rows reads as an empty string.
        return {QStringLiteral("<failed>")};
    }
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QString RawServer::quoted(const QString& identifier)
{
    // Doubling an inner quote keeps it part of the name: a"b becomes "a""b".
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}
