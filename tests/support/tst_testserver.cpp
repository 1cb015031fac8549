// The harness of the runs on the PostgreSQL test server: the connection named by KIVO_SERVER,
// emptying the stores there, the fixtures on the server, and one database per program.
#include "Check.h"
#include "GuiFixture.h"
#include "ProgramRun.h"
#include "TempDataDir.h"
#include "TestMain.h"
#include "TestServer.h"

#include <QApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

namespace {

// The parts of KIVO_SERVER as on_server.sh writes it: postgresql:///DB?host=H&port=P&user=U.
struct ServerParts
{
    QString db, host, port, user;
};

ServerParts serverParts()
{
    const QUrl url(testserver::uri());
    const QUrlQuery query(url);
    return {url.path().mid(1), query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded),
            query.queryItemValue(QStringLiteral("port")),
            query.queryItemValue(QStringLiteral("user"))};
}

QString uriOf(const QString& db)
{
    const ServerParts p = serverParts();
    return QStringLiteral("postgresql:///%1?host=%2&port=%3&user=%4")
        .arg(db, QString::fromLatin1(QUrl::toPercentEncoding(p.host, "/")), p.port, p.user);
}

// The schemas of the current database among kivo_dat, kivo_ref and keep.
QStringList schemas(RawServer& raw)
{
    return raw.column(QStringLiteral("select nspname from pg_namespace where nspname in "
                                     "('kivo_dat', 'kivo_ref', 'keep') order by nspname"));
}

// Both stores with a row each, and a schema that is not a store's.
bool fillServer(RawServer& raw)
{
    return raw.script(QStringLiteral("create schema kivo_dat;\n"
                                     "create table kivo_dat.package (id integer, name text);\n"
                                     "insert into kivo_dat.package values (1, 'Team Alpha');\n"
                                     "create schema kivo_ref;\n"
                                     "create table kivo_ref.weapon (id integer, name text);\n"
                                     "insert into kivo_ref.weapon values (1, 'Blaster');\n"
                                     "create schema if not exists keep;\n"
                                     "create table if not exists keep.t (id integer);\n"));
}

qint64 databasesNamed(RawServer& raw, const QString& name)
{
    return raw.scalar(QStringLiteral("select count(*) from pg_database where datname = ?"), {name})
        .toLongLong();
}

// Sets an environment variable for the rest of a scope, or unsets it for an empty value.
class EnvOverride
{
public:
    EnvOverride(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvOverride()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

class TestServerHarness : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(testserver::active(), "KIVO_SERVER is not set: run this program through "
                                       "tests/support/on_server.sh (ctest: tst_testserver_server)");
        QVERIFY(!serverParts().db.isEmpty());
    }

    void init()
    {
        QString error;
        KIVO_VERIFY_OK(testserver::reset(&error), error);
        RawServer raw;
        QVERIFY(raw.exec(QStringLiteral("drop schema if exists keep cascade")));
    }

    // The connection of KIVO_SERVER reaches the run's own database, as the fixed role, through
    // the Unix socket alone.
    void connection()
    {
        RawServer raw;
        QVERIFY(raw.isOpen());
        const QString db = qEnvironmentVariable("KIVO_TEST_DATABASE");
        QVERIFY(!db.isEmpty());
        QVERIFY(db != QLatin1String("postgres"));
        QCOMPARE(raw.scalar(QStringLiteral("select current_database()")).toString(), db);
        QCOMPARE(raw.scalar(QStringLiteral("select current_user")).toString(),
                 QStringLiteral("kivo_test"));
        QVERIFY(raw.scalar(QStringLiteral("select inet_server_addr() is null")).toBool());
        QVERIFY(raw.scalar(QStringLiteral("show server_version_num")).toInt() >= 150000);
        // Commits are durable, as the crash tests need.
        QCOMPARE(raw.scalar(QStringLiteral("show fsync")).toString(), QStringLiteral("on"));
    }

    // Every form of URI that libpq takes opens the same database, its other parameters
    // passed on.
    void uriForms_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("applicationName");
        const ServerParts p = serverParts();
        const QString host = QString::fromLatin1(QUrl::toPercentEncoding(p.host));
        QTest::newRow("as on_server.sh writes it") << testserver::uri() << QString();
        QTest::newRow("postgres:// and a fully encoded host")
            << QStringLiteral("postgres:///%1?host=%2&port=%3&user=%4")
                   .arg(p.db, host, p.port, p.user)
            << QString();
        QTest::newRow("more parameters, a blank in a value")
            << QStringLiteral("postgresql:///%1?host=%2&port=%3&user=%4&sslmode=disable"
                              "&application_name=kivo%20harness%27s")
                   .arg(p.db, host, p.port, p.user)
            << QStringLiteral("kivo harness's");
        QTest::newRow("key words")
            << QStringLiteral("host='%1' port=%2 dbname=%3 user=%4 application_name=kw")
                   .arg(p.host, p.port, p.db, p.user)
            << QStringLiteral("kw");
    }
    void uriForms()
    {
        QFETCH(QString, uri);
        QFETCH(QString, applicationName);
        QString error;
        {
            QSqlDatabase db = testserver::open(QStringLiteral("form"), uri, &error);
            QVERIFY2(db.isOpen(), qPrintable(error));
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("select current_database(), current_user, "
                                          "current_setting('application_name')")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), serverParts().db);
            QCOMPARE(q.value(1).toString(), serverParts().user);
            if (!applicationName.isEmpty())
                QCOMPARE(q.value(2).toString(), applicationName);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("form"));
    }

    // A URI that names no reachable database, or carries a password, opens nothing and says why.
    void refusedUris_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("reason");
        const ServerParts p = serverParts();
        QTest::newRow("not a URI")
            << QStringLiteral("postgresql://[::1/db") << QStringLiteral("IPv6");
        QTest::newRow("a password")
            << QStringLiteral("postgresql://%1:secret@/%2?host=%3").arg(p.user, p.db, p.host)
            << QStringLiteral("password does not belong in the URI");
        QTest::newRow("a missing database")
            << uriOf(QStringLiteral("no_such_database")) << QStringLiteral("does not exist");
        QTest::newRow("no server on the port")
            << QStringLiteral("postgresql:///%1?host=%2&port=1&user=%3").arg(p.db, p.host, p.user)
            << QStringLiteral("No such file or directory");
    }
    void refusedUris()
    {
        QFETCH(QString, uri);
        QFETCH(QString, reason);
        QString error;
        {
            QSqlDatabase db = testserver::open(QStringLiteral("refused"), uri, &error);
            QVERIFY(!db.isOpen());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("refused"));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // The message names the URI, but never shows a password.
        if (uri.contains(QLatin1String("secret")))
            QVERIFY2(!error.contains(QLatin1String("secret")), qPrintable(error));
        else
            QVERIFY2(error.contains(uri), qPrintable(error));
    }

    // reset() drops both stores with their rows and nothing else; on an empty server it has
    // nothing to do.
    void resetDropsTheStoresOnly()
    {
        RawServer raw;
        QVERIFY(fillServer(raw));
        QCOMPARE(schemas(raw), QStringList({"keep", "kivo_dat", "kivo_ref"}));
        QString error;
        KIVO_VERIFY_OK(testserver::reset(&error), error);
        QCOMPARE(schemas(raw), QStringList({"keep"}));
        QCOMPARE(raw.scalar(QStringLiteral("select count(*) from keep.t")).toInt(), 0);
        KIVO_VERIFY_OK(testserver::reset(&error), error);
        QCOMPARE(schemas(raw), QStringList({"keep"}));
    }

    // reset() empties only the database on_server.sh made for the run: a KIVO_SERVER that
    // reaches another one, or a run without its database, leaves the stores there as they are.
    void resetRefusesAnotherDatabase_data()
    {
        QTest::addColumn<bool>("otherDatabase");
        QTest::addColumn<bool>("runDatabaseKnown");
        QTest::newRow("KIVO_SERVER at another database") << true << true;
        QTest::newRow("no KIVO_TEST_DATABASE") << false << false;
    }
    void resetRefusesAnotherDatabase()
    {
        QFETCH(bool, otherDatabase);
        QFETCH(bool, runDatabaseKnown);
        const QString own = qEnvironmentVariable("KIVO_TEST_DATABASE");
        const QString other = own + QLatin1String("_other");
        RawServer admin;
        QVERIFY(admin.exec(QStringLiteral("create database ") + RawServer::quoted(other)));
        const auto dropOther = qScopeGuard([&] {
            admin.exec(
                QStringLiteral("drop database %1 with (force)").arg(RawServer::quoted(other)));
        });
        const QString target = otherDatabase ? other : own;
        EnvOverride server("KIVO_SERVER", uriOf(target).toUtf8());
        EnvOverride runDatabase("KIVO_TEST_DATABASE", runDatabaseKnown ? own.toUtf8() : "");
        {
            RawServer raw;
            QVERIFY(raw.isOpen());
            QCOMPARE(raw.scalar(QStringLiteral("select current_database()")).toString(), target);
            QVERIFY(fillServer(raw));
        }
        QString error;
        QVERIFY(!testserver::reset(&error));
        QVERIFY2(error.contains(QLatin1String("\"") + target + QLatin1String("\"")) &&
                     error.contains(QLatin1String("left as they are")),
                 qPrintable(error));
        RawServer raw;
        QCOMPARE(schemas(raw), QStringList({"keep", "kivo_dat", "kivo_ref"}));
        QCOMPARE(raw.scalar(QStringLiteral("select name from kivo_dat.package")).toString(),
                 QStringLiteral("Team Alpha"));
    }

    // Every fresh data directory of a test, its own or a GuiFixture's, starts from empty
    // stores on the server; a restart of the program keeps them. The fixture's Module1 is on
    // the server.
    void freshFixturesStartEmpty()
    {
        RawServer raw;
        QVERIFY(fillServer(raw));
        {
            TempDataDir dir;
            QCOMPARE(schemas(raw), QStringList({"keep"}));
        }

        QVERIFY(fillServer(raw));
        GuiFixture f;
        QCOMPARE(schemas(raw), QStringList({"keep"}));
        QCOMPARE(f.m->Server, testserver::uri());
        QCOMPARE(f.m->DataDir, f.dir->path());

        QVERIFY(fillServer(raw));
        f.restart();
        QCOMPARE(schemas(raw), QStringList({"keep", "kivo_dat", "kivo_ref"}));
        QCOMPARE(f.m->Server, testserver::uri());

        f.setUp();
        QCOMPARE(schemas(raw), QStringList({"keep"}));
        QCOMPARE(f.m->Server, testserver::uri());
        f.tearDown();
    }

    // A raw connection works in its schema: unqualified names land there and only there, and
    // a schema name is quoted, not spliced.
    void rawServerSchema_data()
    {
        QTest::addColumn<QString>("schema");
        QTest::newRow("a store's") << QStringLiteral("kivo_ref");
        QTest::newRow("blank, quote, capitals") << QStringLiteral("Odd \"name\"; drop");
    }
    void rawServerSchema()
    {
        QFETCH(QString, schema);
        RawServer plain;
        const auto dropSchema = qScopeGuard([&] {
            plain.exec(
                QStringLiteral("drop schema if exists %1 cascade").arg(RawServer::quoted(schema)));
        });
        RawServer in(schema);
        QVERIFY(in.exec(QStringLiteral("create schema ") + RawServer::quoted(schema)));
        QVERIFY(in.exec(QStringLiteral("create table weapon (id integer primary key, name text)")));
        QVERIFY(in.exec(QStringLiteral("insert into weapon values (?, ?)"),
                        {7, QStringLiteral("Blaster")}));
        QCOMPARE(in.column(QStringLiteral("select name from weapon")),
                 QStringList{QStringLiteral("Blaster")});
        QCOMPARE(plain
                     .scalar(QStringLiteral("select schemaname from pg_tables where "
                                            "tablename = 'weapon'"))
                     .toString(),
                 schema);
        QVERIFY(plain.scalar(QStringLiteral("select to_regclass('weapon') is null")).toBool());
    }

    // A KIVO_SERVER of the caller's shell is dropped before the tests; one of on_server.sh is
    // kept.
    void strayServerDropped_data()
    {
        QTest::addColumn<QByteArray>("runDatabase");
        QTest::addColumn<bool>("kept");
        QTest::newRow("from on_server.sh") << QByteArray("t_run") << true;
        QTest::newRow("from the shell") << QByteArray() << false;
    }
    void strayServerDropped()
    {
        QFETCH(QByteArray, runDatabase);
        QFETCH(bool, kept);
        EnvOverride server("KIVO_SERVER", "postgresql://db.example/real?sslmode=require");
        EnvOverride run("KIVO_TEST_DATABASE", runDatabase);
        testserver::dropStrayServer();
        QCOMPARE(testserver::active(), kept);
    }

    // Two programs on the server at once each get a database of their own, reached by their
    // KIVO_SERVER, and dropped when they end (also with a connection still open to it); the
    // wrapper exits with the program's code.
    void programsGetDatabasesOfTheirOwn()
    {
        const QString wrapper = qEnvironmentVariable("KIVO_ON_SERVER");
        const QString dir = qEnvironmentVariable("KIVO_PG_DIR");
        QVERIFY2(!wrapper.isEmpty() && !dir.isEmpty(),
                 "KIVO_ON_SERVER and KIVO_PG_DIR are set by ctest");
        const QStringList codes{QStringLiteral("0"), QStringLiteral("5")};
        kivotest::RunOptions options;
        options.inputOpen = true; // each waits for a line, so both run at once
        std::vector<std::unique_ptr<kivotest::Running>> runs;
        for (const QString& code : codes)
            runs.push_back(std::make_unique<kivotest::Running>(
                wrapper,
                QStringList{dir, QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                            QStringLiteral("echo \"$KIVO_TEST_DATABASE\"; echo \"$KIVO_SERVER\"; "
                                           "read line; exit $1"),
                            QStringLiteral("sh"), code},
                options));

        RawServer raw;
        QStringList names;
        for (auto& run : runs) {
            QProcess& p = run->process();
            QByteArray out;
            while (out.count('\n') < 2 && !run->deadline().hasExpired() &&
                   (p.bytesAvailable() > 0 ||
                    p.waitForReadyRead(int(run->deadline().remainingTime()))))
                out += p.readAllStandardOutput();
            const QList<QByteArray> lines = out.split('\n');
            QVERIFY2(lines.size() >= 2,
                     qPrintable(QString::fromUtf8(out) + QStringLiteral(" (") +
                                QString::fromUtf8(p.readAllStandardError()) + QStringLiteral(")")));
            const QString name = QString::fromUtf8(lines[0]);
            const QString uri = QString::fromUtf8(lines[1]);
            QVERIFY(!name.isEmpty());
            QVERIFY(uri.contains(QLatin1Char('/') + name + QLatin1Char('?')));
            QCOMPARE(databasesNamed(raw, name), 1);
            names << name;
            QString error;
            QSqlDatabase db = testserver::open(name, uri, &error);
            QVERIFY2(db.isOpen(), qPrintable(error));
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("select current_database()")) && q.next());
            QCOMPARE(q.value(0).toString(), name);
        }
        QVERIFY(names[0] != names[1]);
        QVERIFY(names[0] != qEnvironmentVariable("KIVO_TEST_DATABASE"));

        for (int i = 0; i < 2; ++i) {
            runs[i]->process().write("\n");
            runs[i]->process().closeWriteChannel();
            // The database goes only once the wrapper has ended: no time of its own to wait.
            const kivotest::RunResult r = runs[i]->finish();
            QVERIFY2(r.code == codes[i].toInt(), qPrintable(r.describe()));
            QCOMPARE(databasesNamed(raw, names[i]), 0);
        }
        for (const QString& name : names)
            QSqlDatabase::removeDatabase(name);
    }
};

KIVO_TEST_MAIN_GUI(TestServerHarness)
#include "tst_testserver.moc"
