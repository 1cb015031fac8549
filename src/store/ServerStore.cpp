#include "store/ServerStore.h"
#include "store/Libpq.h"

#include "base/MessageText.h"
#include "store/Database.h"
#include "store/Journal.h"
#include "store/Migrations.h"
#include "store/PgDriver.h"
#include "store/PgSupport.h"
#include "store/ServerNotices.h"
#include "store/ServerUri.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <functional>

#include <poll.h>

namespace store {

namespace server {
namespace {

// The advisory locks of the stores: 'KIVO' and a number per lock. Locks of this kind belong
// to one database, as the stores do.
constexpr int kLockSpace = 0x4b49564f;
constexpr int kSetupLock = 0;

// The version of the first program that made stores on a server.
constexpr int kFirstServerVersion = 4;

int storeLock(schema::Store store)
{
    return store == schema::Store::Config ? 1 : 2;
}

PGconn* handleOf(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.driver() || !libpq::load(nullptr))
        return nullptr;
    // The driver hands the handle over under the name of libpq's struct, which PGconn
    // stands for: "pg_conn*".
    const QVariant v = db.driver()->handle();
    const bool known = v.isValid() && (qstrcmp(v.typeName(), "pg_conn*") == 0 ||
                                       qstrcmp(v.typeName(), "PGconn*") == 0);
    return known ? *static_cast<PGconn* const*>(v.constData()) : nullptr;
}

// True when reading the socket would not wait: data, or the end of the stream.
bool readable(int socket)
{
    if (socket < 0)
        return false;
    pollfd p{socket, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

bool exec(QSqlDatabase& db, const QString& sql, const QVariantList& values, QString* error,
          QSqlQuery* result = nullptr)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = values.isEmpty() ? q.exec(sql) : q.prepare(sql);
    if (ok && !values.isEmpty()) {
        for (const QVariant& v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok) {
        *error = describe(q.lastError());
        return false;
    }
    if (result)
        *result = std::move(q);
    return true;
}

bool exec(QSqlDatabase& db, const QString& sql, QString* error)
{
    return exec(db, sql, {}, error);
}

// A connection keeps no setting of its own on the server: through a connection pooler the
// next transaction may run on another of the server's connections. The driver names the
// store's tables with their schema, and each write transaction sets its lock's time-out.
void configure(QSqlDatabase& db)
{
    noteNotices(handleOf(db));
}

// The journal's column of each change's command id. A store without it (made before it, and
// not upgraded since) is still of its version: the column is optional both ways, and only a
// commit cut off from its answer cannot be told there.
QString commandIdColumn()
{
    return QStringLiteral("command_id");
}

QString versionTable()
{
    return QStringLiteral("store_version");
}

// The statements that make a store's schema: the tables, the version,
// the default rows and, for the configurations, the notice of every change.
QStringList schemaStatements(schema::Store store)
{
    const QString s = schemaName(store);
    QStringList out{QStringLiteral("CREATE SCHEMA %1").arg(s)};
    for (const QString& statement : schema::createStatements(store, schema::Dialect::Postgres))
        out << statement;
    out << QStringLiteral("CREATE TABLE %1 (version INTEGER NOT NULL)").arg(versionTable())
        << QStringLiteral("INSERT INTO %1 (version) VALUES (%2)")
               .arg(versionTable())
               .arg(serverVersion());
    out << schema::defaultRowStatements(store);
    if (store == schema::Store::Config)
        out << QStringLiteral("CREATE FUNCTION %1.configurations_changed() RETURNS trigger "
                              "LANGUAGE plpgsql AS $body$ BEGIN PERFORM pg_notify('%2', ''); "
                              "RETURN NULL; END $body$")
                   .arg(s, changeChannel())
            << QStringLiteral("CREATE TRIGGER configurations_changed AFTER INSERT OR UPDATE OR "
                              "DELETE OR TRUNCATE ON package FOR EACH STATEMENT EXECUTE "
                              "FUNCTION %1.configurations_changed()")
                   .arg(s)
            // The windows that show the classes follow their changes by the same notice.
            << QStringLiteral("CREATE TRIGGER classes_changed AFTER INSERT OR UPDATE OR DELETE "
                              "OR TRUNCATE ON classdef FOR EACH STATEMENT EXECUTE FUNCTION "
                              "%1.configurations_changed()")
                   .arg(s);
    return out;
}

// What the schema holds: the version it records and whether its tables and columns are a
// store's. An empty *why means it is one.
bool readShape(QSqlDatabase& db, schema::Store store, int* version, QString* why, QString* error,
               bool* commandIds = nullptr)
{
    const QString s = schemaName(store);
    QSqlQuery q;
    // The catalog itself, not information_schema: its views cost a new connection several
    // milliseconds to plan and run, at every start of a command.
    if (!exec(db,
              QStringLiteral("SELECT c.relname, a.attname FROM pg_catalog.pg_attribute a "
                             "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                             "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                             "WHERE n.nspname = ? AND c.relkind IN ('r', 'p', 'v', 'f') "
                             "AND a.attnum > 0 AND NOT a.attisdropped"),
              {s}, error, &q))
        return false;
    QHash<QString, QStringList> columns;
    while (q.next())
        columns[q.value(0).toString()].append(q.value(1).toString());
    if (commandIds)
        *commandIds = columns.value(QStringLiteral("journal")).contains(commandIdColumn());
    if (!columns.contains(versionTable())) {
        *why = columns.isEmpty()
                   ? QCoreApplication::translate("store::ServerStore", "it holds no tables")
                   : QCoreApplication::translate("store::ServerStore", "it records no version");
        return true;
    }
    // A second row would leave the version to the order the server reads them in.
    QSqlQuery v;
    if (!exec(db,
              QStringLiteral("SELECT version, count(*) OVER () FROM %1.%2").arg(s, versionTable()),
              {}, error, &v))
        return false;
    if (!v.next()) {
        *why = QCoreApplication::translate("store::ServerStore", "it records no version");
        return true;
    }
    if (v.value(1).toLongLong() > 1) {
        *why =
            QCoreApplication::translate(
                "store::ServerStore", "its table %1 holds %2 rows, and a store records one version")
                .arg(versionTable())
                .arg(v.value(1).toLongLong());
        return true;
    }
    *version = v.value(0).toInt();
    if (*version < 1) {
        *why = QCoreApplication::translate("store::ServerStore", "its version %1 is none of KIVO's")
                   .arg(*version);
        return true;
    }
    if (*version > serverVersion())
        return true; // told by the caller
    for (const schema::Table* t : schema::tables(store)) {
        if (!columns.contains(t->name)) {
            *why = QCoreApplication::translate("store::ServerStore", "the table \"%1\" is missing")
                       .arg(t->name);
            return true;
        }
        QStringList expected = columnsAt(*t, *version);
        expected << QStringLiteral("id");
        for (const QString& c : expected)
            if (!columns[t->name].contains(c)) {
                *why = QCoreApplication::translate("store::ServerStore",
                                                   "the table \"%1\" has no column \"%2\"")
                           .arg(t->name, c);
                return true;
            }
    }
    return true;
}

// Whether the schema is a store of the version this program works on; otherwise false, with
// the reason.
bool isStore(QSqlDatabase& db, schema::Store store, QString* error, bool* commandIds = nullptr)
{
    int version = 0;
    QString why;
    if (!readShape(db, store, &version, &why, error, commandIds))
        return false;
    if (!why.isEmpty()) {
        *error = QCoreApplication::translate("store::ServerStore", "it is not a KIVO store (%1)")
                     .arg(why);
        return false;
    }
    if (version > serverVersion()) {
        *error = QCoreApplication::translate(
                     "store::ServerStore",
                     "it was made by a newer KIVO: it is a store of version %1, and "
                     "this program knows the versions up to %2. It was left "
                     "unchanged.")
                     .arg(version)
                     .arg(serverVersion());
        return false;
    }
    // A server store begins at version 4, the version of the first program that could make
    // one; the steps before it are for files only. A later one is the owner's to make: the
    // authors have no right to change the tables.
    if (version >= kFirstServerVersion && version < serverVersion()) {
        *error = QCoreApplication::translate(
                     "store::ServerStore",
                     "it is a store of version %1, and this program works on version "
                     "%2: the owner of the stores upgrades them with \"kivo-cli "
                     "--server URI upgrade\". It was left unchanged.")
                     .arg(version)
                     .arg(serverVersion());
        return false;
    }
    if (version < serverVersion()) {
        *error = QCoreApplication::translate(
                     "store::ServerStore",
                     "it records version %1, which no server store can have; it was "
                     "left unchanged")
                     .arg(version);
        return false;
    }
    return true;
}

// Makes the schema when it is missing, in one transaction, while no other program does:
// the first connections of several programs at once make it once.
bool createIfMissing(QSqlDatabase& db, schema::Store store, QString* error)
{
    QSqlQuery found;
    if (!exec(db, QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = ?"),
              {schemaName(store)}, error, &found))
        return false;
    if (found.next())
        return true;
    found.finish();
    if (!exec(db, QStringLiteral("BEGIN"), error))
        return false;
    QString why;
    bool ok =
        exec(db,
             QStringLiteral("SELECT pg_advisory_xact_lock(%1, %2)").arg(kLockSpace).arg(kSetupLock),
             &why) &&
        exec(db, QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = ?"),
             {schemaName(store)}, &why, &found);
    if (ok && !found.next()) {
        found.finish();
        for (const QString& statement : schemaStatements(store))
            if (ok)
                ok = exec(db, statement, &why);
    }
    found.finish();
    if (ok)
        ok = exec(db, QStringLiteral("COMMIT"), &why);
    if (!ok) {
        QString ignored;
        exec(db, QStringLiteral("ROLLBACK"), &ignored);
        *error =
            QCoreApplication::translate("store::ServerStore", "it could not be made: %1").arg(why);
    }
    return ok;
}

bool connect(QSqlDatabase& db, QString* error)
{
    bool opened = false;
    {
        // What the server says while the connection is made comes as a note too.
        HeldStandardError held;
        opened = db.open();
    }
    if (opened)
        return true;
    *error = describe(db.lastError());
    return false;
}

// The URI as the keywords of a libpq connection string, each value quoted, in the form Qt's
// connection options take them: joined by ';', which the driver turns into blanks.
// A password is refused, and so is a URI that may hold one libpq would take for something
// else: it would stand in a message or a process list. No message quotes such a URI.
bool connectionOptions(const QString& uri, QString* options, QString* error)
{
    Q_ASSERT(error);
    const QString refusedPassword = QCoreApplication::translate(
        "store::ServerStore", "the server URI carries a password; give it through PGPASSWORD or "
                              "~/.pgpass instead, so it is never shown or kept");
    if (!isServer(uri)) {
        // Another scheme's URI may hold a password as well: only its scheme is shown.
        const qsizetype scheme = uri.indexOf(QLatin1String("://"));
        *error =
            QCoreApplication::translate(
                "store::ServerStore",
                "the server \"%1\" is not a PostgreSQL connection URI (it must "
                "begin with postgresql://)")
                .arg(base::msgtext::shown(scheme < 0 ? uri : uri.left(scheme + 3) + QChar(0x2026)));
        return false;
    }
    if (mayHoldSplitPassword(uri)) {
        *error =
            refusedPassword + QCoreApplication::translate("store::ServerStore",
                                                          " (an '@' after its host part reads as a "
                                                          "password holding a '/'; an '@' of a "
                                                          "database name is written %40)");
        return false;
    }
    if (!libpq::load(error))
        return false;
    QString libpqUri;
    PoolMode mode = PoolMode::Direct;
    if (!splitPoolMode(uri, &libpqUri, &mode, error))
        return false;
    char* why = nullptr;
    PQconninfoOption* parsed = pq().PQconninfoParse(libpqUri.toUtf8().constData(), &why);
    if (!parsed) {
        // libpq's reason may quote the URI, and with it a password.
        const QString reason =
            why ? QString::fromUtf8(why).trimmed() : QStringLiteral("out of memory");
        *error =
            QCoreApplication::translate("store::ServerStore", "the server URI cannot be read: %1")
                .arg(base::msgtext::shown(readingError(reason, uri)));
        pq().PQfreemem(why);
        return false;
    }
    QStringList parts;
    QString refused;
    // A server that stops answering holds a window no longer than the connect timeout: the
    // connection is given up when what was sent stays unacknowledged that long, or when an
    // idle connection stops answering the probes. The URI's own values come instead.
    QHash<QString, QString> defaults{{QStringLiteral("connect_timeout"), QStringLiteral("10")},
                                     {QStringLiteral("keepalives"), QStringLiteral("1")},
                                     {QStringLiteral("keepalives_idle"), QStringLiteral("5")},
                                     {QStringLiteral("keepalives_interval"), QStringLiteral("1")},
                                     {QStringLiteral("keepalives_count"), QStringLiteral("5")},
                                     {QStringLiteral("tcp_user_timeout"), QStringLiteral("10000")}};
    for (PQconninfoOption* o = parsed; o->keyword; ++o)
        if (o->val && *o->val)
            defaults.remove(QString::fromUtf8(o->keyword));
    for (auto d = defaults.cbegin(); d != defaults.cend(); ++d)
        parts << d.key() + QLatin1String("='") + d.value() + QLatin1Char('\'');
    parts.sort();
    for (PQconninfoOption* o = parsed; o->keyword && refused.isEmpty(); ++o) {
        if (!o->val || !*o->val)
            continue;
        const QString keyword = QString::fromUtf8(o->keyword);
        QString value = QString::fromUtf8(o->val);
        if (keyword == QLatin1String("password") || keyword == QLatin1String("sslpassword")) {
            // Said without the URI: it holds the password.
            refused = refusedPassword;
        } else if (value.contains(QLatin1Char(';'))) {
            refused = QCoreApplication::translate(
                          "store::ServerStore",
                          "the value of %1 in the server URI holds a ';', which the "
                          "connection options cannot pass on")
                          .arg(keyword);
        }
        value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        value.replace(QLatin1Char('\''), QLatin1String("\\'"));
        parts << keyword + QLatin1String("='") + value + QLatin1Char('\'');
    }
    pq().PQconninfoFree(parsed);
    if (!refused.isEmpty()) {
        *error = refused;
        return false;
    }
    *options = parts.join(QLatin1Char(';'));
    return true;
}

} // namespace

bool isServer(const QString& location)
{
    return location.startsWith(QLatin1String("postgresql://")) ||
           location.startsWith(QLatin1String("postgres://"));
}

bool checkUri(const QString& uri, QString* error)
{
    QString ignored;
    return connectionOptions(uri, &ignored, error);
}

QString schemaName(schema::Store store)
{
    return store == schema::Store::Config ? QStringLiteral("kivo_dat") : QStringLiteral("kivo_ref");
}

QString shownStore(const QString& uri, schema::Store store)
{
    return QStringLiteral("%1 on %2").arg(schemaName(store), base::msgtext::shown(uri));
}

QString shownServer(const QString& uri)
{
    QString error;
    if (!checkUri(uri, &error))
        return error;
    QString rest;
    PoolMode mode = PoolMode::Direct;
    if (!splitPoolMode(uri, &rest, &mode, &error))
        return error;
    char* why = nullptr;
    PQconninfoOption* parsed = pq().PQconninfoParse(rest.toUtf8().constData(), &why);
    pq().PQfreemem(why);
    if (!parsed)
        return QCoreApplication::translate("store::ServerStore", "the server URI cannot be read");
    QString host, port, database;
    for (PQconninfoOption* o = parsed; o->keyword; ++o) {
        if (!o->val || !*o->val)
            continue;
        const QLatin1String keyword(o->keyword);
        const QString value = base::msgtext::shown(QString::fromUtf8(o->val));
        if (keyword == QLatin1String("host") ||
            (keyword == QLatin1String("hostaddr") && host.isEmpty()))
            host = value;
        else if (keyword == QLatin1String("port"))
            port = value;
        else if (keyword == QLatin1String("dbname"))
            database = value;
    }
    pq().PQconninfoFree(parsed);
    QString out = host.isEmpty()
                      ? QCoreApplication::translate("store::ServerStore", "the local server")
                      : host;
    if (!port.isEmpty())
        out += QCoreApplication::translate("store::ServerStore", " port %1").arg(port);
    out += database.isEmpty()
               ? QCoreApplication::translate("store::ServerStore", ", the default database")
               : QCoreApplication::translate("store::ServerStore", ", database %1").arg(database);
    return out;
}

QString changeChannel()
{
    return QStringLiteral("kivo_configurations");
}

bool open(QSqlDatabase& db, const QString& uri, schema::Store store, QString* error,
          bool* commandIds)
{
    Q_ASSERT(error);
    QString options;
    if (!connectionOptions(uri, &options, error))
        return false;
    db.setConnectOptions(options);
    if (!connect(db, error))
        return false;
    configure(db);
    return createIfMissing(db, store, error) && isStore(db, store, error, commandIds);
}

namespace {

// Runs work on a connection of its own to the URI, made for it and gone once it is done, as a
// look at the stores or their upgrade takes one apart from every store's. *failed is the store
// that work names when it fails (the configurations' when the connection cannot be made), and
// work's reason or the connection's goes to *why. False for a URI that cannot be used, *error
// saying why as it stands, or when work fails.
bool onOwnConnection(const QString& uri, const QString& purpose,
                     const std::function<bool(QSqlDatabase&, schema::Store*, QString*)>& work,
                     schema::Store* failed, QString* why, QString* error)
{
    QString options;
    if (!connectionOptions(uri, &options, error))
        return false;
    static QAtomicInt counter;
    const QString name =
        QStringLiteral("kivo-%1-%2").arg(purpose).arg(counter.fetchAndAddRelaxed(1));
    bool ok = true;
    *failed = schema::Store::Config;
    {
        PgDriver::registerDriver();
        QSqlDatabase db = QSqlDatabase::addDatabase(PgDriver::driverName(), name);
        db.setConnectOptions(options);
        if (!db.isValid()) {
            ok = false;
            *why =
                QCoreApplication::translate("store::ServerStore", "the connection cannot be made");
        } else if (!connect(db, why)) {
            ok = false;
        } else {
            noteNotices(handleOf(db));
            ok = work(db, failed, why);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

bool inspect(const QString& uri, QString* error)
{
    Q_ASSERT(error);
    schema::Store failed = schema::Store::Config;
    QString why;
    const auto look = [](QSqlDatabase& db, schema::Store* at, QString* reason) {
        for (schema::Store store : {schema::Store::Config, schema::Store::Reference}) {
            QSqlQuery found;
            bool ok = exec(db, QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = ?"),
                           {schemaName(store)}, reason, &found);
            const bool exists = ok && found.next();
            found.finish();
            if (ok && exists)
                ok = isStore(db, store, reason);
            if (!ok) {
                *at = store;
                return false;
            }
        }
        return true;
    };
    QString unusable;
    if (onOwnConnection(uri, QStringLiteral("inspect"), look, &failed, &why, &unusable))
        return true;
    *error = !unusable.isEmpty() ? unusable
                                 : QCoreApplication::translate("store::ServerStore",
                                                               "The store %1 cannot be opened: %2")
                                       .arg(shownStore(uri, failed), why);
    return false;
}

namespace {

// The steps from the first server version on, in the server's SQL: the step to version 5
// adds the journal, which the authors who write the store may add to and read.
bool upgradeSchema(QSqlDatabase& db, schema::Store store, int from, QString* error)
{
    for (int version = from + 1; version <= serverVersion(); ++version) {
        if (version != 5) {
            *error =
                QCoreApplication::translate("store::ServerStore", "no step to version %1 is known")
                    .arg(version);
            return false;
        }
        for (const QString& statement : journal::createStatements(store, schema::Dialect::Postgres))
            if (!exec(db, statement, error))
                return false;
        // The windows that show the classes follow their changes by the configurations' notice.
        if (store == schema::Store::Config &&
            !exec(db,
                  QStringLiteral("CREATE OR REPLACE TRIGGER classes_changed AFTER INSERT OR UPDATE "
                                 "OR DELETE OR TRUNCATE ON classdef FOR EACH STATEMENT EXECUTE "
                                 "FUNCTION %1.configurations_changed()")
                      .arg(schemaName(store)),
                  error))
            return false;
        QSqlQuery q;
        const QString first = schema::tables(store).first()->name;
        if (!exec(
                db,
                QStringLiteral("SELECT DISTINCT grantee FROM information_schema.role_table_grants "
                               "WHERE table_schema = ? AND table_name = ? AND privilege_type = "
                               "'INSERT' AND grantee <> current_user"),
                {schemaName(store), first}, error, &q))
            return false;
        QStringList grantees;
        while (q.next())
            grantees << q.value(0).toString();
        q.finish();
        QStringList tables{QStringLiteral("journal"), QStringLiteral("journal_row")};
        if (store == schema::Store::Config)
            tables << QStringLiteral("journal_classdef");
        for (const QString& grantee : grantees) {
            // The role's name quoted by the server itself.
            QSqlQuery grant;
            if (!exec(db,
                      QStringLiteral(
                          "SELECT format('GRANT SELECT, INSERT ON %s TO %I', ?::text, ?::text)"),
                      {tables.join(QStringLiteral(", ")), grantee}, error, &grant) ||
                !grant.next())
                return false;
            const QString statement = grant.value(0).toString();
            grant.finish();
            if (!exec(db, statement, error))
                return false;
        }
    }
    return exec(
        db, QStringLiteral("UPDATE %1 SET version = %2").arg(versionTable()).arg(serverVersion()),
        error);
}

bool upgradeStore(QSqlDatabase& db, schema::Store store, QString* done, QString* error)
{
    static_cast<PgDriver*>(db.driver())->setQualifier(pg::qualifierOf(store));
    configure(db);
    QSqlQuery found;
    if (!exec(db,
              QStringLiteral("SELECT pg_catalog.pg_get_userbyid(nspowner), "
                             "pg_catalog.pg_get_userbyid(nspowner) = current_user FROM "
                             "pg_namespace WHERE nspname = ?"),
              {schemaName(store)}, error, &found))
        return false;
    if (!found.next()) {
        found.finish();
        if (!createIfMissing(db, store, error))
            return false;
        *done = QCoreApplication::translate("store::ServerStore", "made at version %1")
                    .arg(serverVersion());
        return true;
    }
    const QString owner = found.value(0).toString();
    const bool owns = found.value(1).toBool();
    found.finish();
    if (!exec(db, QStringLiteral("BEGIN"), error))
        return false;
    QString why;
    int version = 0;
    QString notStore;
    bool commandIds = false;
    bool ok =
        exec(db,
             QStringLiteral("SELECT pg_advisory_xact_lock(%1, %2)").arg(kLockSpace).arg(kSetupLock),
             &why) &&
        exec(db,
             QStringLiteral("SELECT pg_advisory_xact_lock(%1, %2)")
                 .arg(kLockSpace)
                 .arg(storeLock(store)),
             &why) &&
        readShape(db, store, &version, &notStore, &why, &commandIds);
    if (ok && !notStore.isEmpty()) {
        ok = false;
        why = QCoreApplication::translate("store::ServerStore", "it is not a KIVO store (%1)")
                  .arg(notStore);
    } else if (ok && version > serverVersion()) {
        ok = false;
        why = QCoreApplication::translate(
                  "store::ServerStore",
                  "it was made by a newer KIVO: it is a store of version %1, and this "
                  "program knows the versions up to %2")
                  .arg(version)
                  .arg(serverVersion());
    } else if (ok && version < kFirstServerVersion) {
        ok = false;
        why = QCoreApplication::translate("store::ServerStore",
                                          "it records version %1, which no server store can have")
                  .arg(version);
    } else if (ok && (version < serverVersion() || !commandIds) && !owns) {
        ok = false;
        why = QCoreApplication::translate("store::ServerStore",
                                          "only its owner, the role %1, may upgrade it")
                  .arg(base::msgtext::shown(owner));
    }
    if (ok && version == serverVersion() && !commandIds) {
        // A store made before the journal kept each change's command id: the column and its
        // index alone, which the authors' rights on the journal cover as they are.
        for (const QString& statement : journal::commandIdStatements())
            if (ok)
                ok = exec(db, statement, &why);
        *done =
            QCoreApplication::translate(
                "store::ServerStore", "at version %1 already; its journal now keeps each change's "
                                      "command id")
                .arg(version);
    } else if (ok && version == serverVersion())
        *done =
            QCoreApplication::translate("store::ServerStore", "at version %1 already").arg(version);
    else if (ok) {
        ok = upgradeSchema(db, store, version, &why);
        *done = QCoreApplication::translate("store::ServerStore",
                                            "upgraded from version %1 to version %2")
                    .arg(version)
                    .arg(serverVersion());
    }
    if (ok)
        ok = exec(db, QStringLiteral("COMMIT"), &why);
    if (!ok) {
        QString ignored;
        exec(db, QStringLiteral("ROLLBACK"), &ignored);
        *error =
            QCoreApplication::translate("store::ServerStore", "%1; it was left as it was").arg(why);
    }
    return ok;
}

} // namespace

bool upgrade(const QString& uri, QStringList* done, QString* error)
{
    Q_ASSERT(done && error);
    schema::Store failed = schema::Store::Config;
    QString why;
    const auto bring = [&](QSqlDatabase& db, schema::Store* at, QString* reason) {
        for (schema::Store store : {schema::Store::Config, schema::Store::Reference}) {
            QString line;
            if (!upgradeStore(db, store, &line, reason)) {
                *at = store;
                return false;
            }
            done->append(QCoreApplication::translate("store::ServerStore", "The store %1: %2.")
                             .arg(shownStore(uri, store), line));
        }
        return true;
    };
    QString unusable;
    if (onOwnConnection(uri, QStringLiteral("upgrade"), bring, &failed, &why, &unusable))
        return true;
    *error = !unusable.isEmpty() ? unusable
                                 : QCoreApplication::translate(
                                       "store::ServerStore", "The store %1 cannot be upgraded: %2.")
                                       .arg(shownStore(uri, failed), why);
    return false;
}

bool reopen(QSqlDatabase& db, QString* error)
{
    db.close();
    if (!connect(db, error))
        return false;
    configure(db);
    return true;
}

bool isBroken(const QSqlDatabase& db)
{
    PGconn* c = handleOf(db);
    if (!c)
        return true;
    // libpq learns of a server that went away only when it reads: what the server said
    // last ("terminating connection ...") and, after it, the end of the stream may be
    // waiting on the socket. Between statements only what is there is read, never waited
    // for; a notice read here is delivered at the connection's next statement.
    for (int i = 0; i < 4 && pq().PQstatus(c) == CONNECTION_OK &&
                    pq().PQtransactionStatus(c) == PQTRANS_IDLE && readable(pq().PQsocket(c));
         ++i) {
        if (!pq().PQconsumeInput(c))
            break;
        pq().PQisBusy(c); // parses what came
    }
    return pq().PQstatus(c) == CONNECTION_BAD;
}

namespace {

QString lostTemplate()
{
    return QCoreApplication::translate("store::ServerStore",
                                       "the connection to the server%1 was lost (it may have "
                                       "been stopped or restarted)");
}

} // namespace

QString lostConnection(const QString& uri)
{
    return lostTemplate().arg(uri.isEmpty() ? QString()
                                            : QLatin1Char(' ') + base::msgtext::shown(uri));
}

bool isLostConnection(const QString& text)
{
    // In the messages' language: what stands before and after the server's name.
    const QString pattern = lostTemplate();
    const qsizetype at = pattern.indexOf(QLatin1String("%1"));
    return at >= 0 && text.startsWith(pattern.left(at)) && text.contains(pattern.mid(at + 2));
}

QString plainConnectionError(const QString& text)
{
    // libpq's own texts, which it gives in English unless translated messages are
    // installed; a translated one stays as libpq wrote it.
    static const char* const lost[] = {"server closed the connection unexpectedly",
                                       "terminating connection",
                                       "no connection to the server",
                                       "could not send data to server",
                                       "could not receive data from server",
                                       "connection not open",
                                       "SSL SYSCALL error: EOF detected"};
    for (const char* words : lost)
        if (text.contains(QLatin1String(words)))
            return lostConnection(QString());
    // "connection to server on socket \"...\" failed: ...\n\tIs the server running ...?": the
    // first line names the server and the reason, the rest is a hint for a terminal.
    if (text.startsWith(QLatin1String("connection to server")) ||
        text.startsWith(QLatin1String("could not connect to server"))) {
        const QString first = text.section(QLatin1Char('\n'), 0, 0).trimmed();
        return QCoreApplication::translate("store::ServerStore", "the server cannot be reached: %1")
            .arg(first);
    }
    return text;
}

bool inTransaction(const QSqlDatabase& db)
{
    PGconn* c = handleOf(db);
    return c && pq().PQtransactionStatus(c) != PQTRANS_IDLE &&
           pq().PQtransactionStatus(c) != PQTRANS_UNKNOWN;
}

bool inFailedTransaction(const QSqlDatabase& db)
{
    PGconn* c = handleOf(db);
    return c && pq().PQtransactionStatus(c) == PQTRANS_INERROR;
}

QString constraintText(const QString& sqlstate, const QString& constraint, const QString& table,
                       const QString& column)
{
    if (sqlstate == QLatin1String("55P03"))
        return QStringLiteral("database is locked");
    if (sqlstate == QLatin1String("23503"))
        return QStringLiteral("FOREIGN KEY constraint failed");
    if (sqlstate == QLatin1String("23502") && !table.isEmpty() && !column.isEmpty())
        return QStringLiteral("NOT NULL constraint failed: %1.%2").arg(table, column);
    // Every column's check carries the column's name.
    if (sqlstate == QLatin1String("23514") && !constraint.isEmpty())
        return QStringLiteral("CHECK constraint failed: %1").arg(constraint);
    if (sqlstate != QLatin1String("23505"))
        return {};
    // The server names a key "TABLE_COLUMN_COLUMN_key" after its columns.
    static const QRegularExpression unique(QStringLiteral("^UNIQUE \\(([\\w, ]+)\\)$"));
    for (schema::Store store : {schema::Store::Config, schema::Store::Reference}) {
        for (const schema::Table* t : schema::tables(store)) {
            for (const QString& c : t->constraints) {
                const QRegularExpressionMatch m = unique.match(c);
                if (!m.hasMatch())
                    continue;
                const QStringList columns = m.captured(1).split(QStringLiteral(", "));
                if (constraint != t->name + QLatin1Char('_') + columns.join(QLatin1Char('_')) +
                                      QLatin1String("_key"))
                    continue;
                QStringList named;
                for (const QString& col : columns)
                    named << t->name + QLatin1Char('.') + col;
                return QStringLiteral("UNIQUE constraint failed: %1")
                    .arg(named.join(QStringLiteral(", ")));
            }
        }
    }
    return {};
}

QString constraintText(const QString& sqlstate, const QString& message)
{
    if (!sqlstate.startsWith(QLatin1String("23")) && sqlstate != QLatin1String("55P03"))
        return {};
    static const QRegularExpression named(QStringLiteral("constraint \"([^\"]+)\""));
    static const QRegularExpression column(
        QStringLiteral("column \"([^\"]+)\" of relation \"([^\"]+)\""));
    const QRegularExpressionMatch c = column.match(message);
    return constraintText(sqlstate, named.match(message).captured(1), c.captured(2), c.captured(1));
}

QStringList writeLockStatements(schema::Store store)
{
    // The time-out lasts the transaction alone.
    return {QStringLiteral("BEGIN"),
            QStringLiteral("SET LOCAL lock_timeout = %1").arg(busyTimeoutMs()),
            QStringLiteral("SELECT pg_advisory_xact_lock(%1, %2)")
                .arg(kLockSpace)
                .arg(storeLock(store))};
}

QString beginWriteStatements(schema::Store store)
{
    // One message, so one round trip: the statements of a simple query run in order and
    // stop at the first that fails.
    return writeLockStatements(store).join(QStringLiteral("; "));
}

void boundAnswers(bool on)
{
    pg::boundAnswers(on);
}

quint64 roundTrips()
{
    return pg::roundTrips();
}

quint64 connectionsMade()
{
    return pg::connectionsMade();
}

bool throughPooler(const QString& uri)
{
    QString rest, ignored;
    PoolMode mode = PoolMode::Direct;
    return splitPoolMode(uri, &rest, &mode, &ignored) && mode == PoolMode::Transaction;
}

} // namespace server

} // namespace store
