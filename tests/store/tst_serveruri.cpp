#include "store/ServerStore.h"

#include <QTest>

// What the program makes of a server's URI before it connects, and of the refusals a server's
// constraints give: no server is needed for either.
class TestServerUri : public QObject
{
    Q_OBJECT
private slots:
    void uriIsCheckedBeforeConnecting_data();
    void uriIsCheckedBeforeConnecting();
    void refusalsReadAsTheFilesOnes_data();
    void refusalsReadAsTheFilesOnes();
};

void TestServerUri::uriIsCheckedBeforeConnecting_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("says");

    QTest::newRow("host and database")
        << "postgresql://alice@db.example.org:5432/kivo" << true << "";
    QTest::newRow("socket folder")
        << "postgresql:///kivo?host=/run/pg&port=5433&user=alice" << true << "";
    QTest::newRow("short scheme") << "postgres://alice@db/kivo?sslmode=require" << true << "";
    QTest::newRow("password") << "postgresql://alice:secret@db/kivo" << false << "PGPASSWORD";
    QTest::newRow("password as a parameter")
        << "postgresql://alice@db/kivo?password=secret" << false << "PGPASSWORD";
    QTest::newRow("password in a URI libpq cannot read")
        << "postgresql://alice:secret@[db" << false << "cannot be read";
    // libpq quotes what it cannot read, which is the password here.
    QTest::newRow("bad percent escape in the password")
        << "postgresql://alice:secret%zz@db/kivo" << false
        << "cannot be read: invalid percent-encoded token";
    QTest::newRow("bad percent escape in a password parameter")
        << "postgresql://alice@db/kivo?password=secret%zz" << false
        << "cannot be read: invalid percent-encoded token";
    // libpq ends the host at the first '/', and would take the password for a host and port.
    QTest::newRow("unencoded '/' in the password")
        << "postgresql://alice:sec/secret@db/kivo" << false << "PGPASSWORD";
    QTest::newRow("unencoded '/' after digits in the password")
        << "postgresql://alice:2024/secret@db:5432/kivo" << false << "PGPASSWORD";
    QTest::newRow("unencoded '/' and '?' in the password")
        << "postgresql://alice:sec/x?host=secret@db" << false << "PGPASSWORD";
    QTest::newRow("parameter after a '/' in the password")
        << "postgresql://alice:2024/x?colour=secret@db" << false << "invalid URI query parameter";
    QTest::newRow("the key's password")
        << "postgresql://alice@db/kivo?sslpassword=secret" << false << "PGPASSWORD";
    QTest::newRow("encoded '/' in a database name")
        << "postgresql://alice@db:5432/a%2Fb" << true << "";
    QTest::newRow("'@' in a user parameter after a port")
        << "postgresql://db:5432/kivo?user=alice@corp" << true << "";
    QTest::newRow("IPv6 host and port") << "postgresql://alice@[::1]:5432/kivo" << true << "";
    QTest::newRow("another scheme") << "mysql://alice:secret@db/kivo" << false << "postgresql://";
    QTest::newRow("a file") << "/home/alice/kivo_dat.mdb" << false << "postgresql://";
    QTest::newRow("unknown parameter")
        << "postgresql://db/kivo?colour=red" << false << "\"colour\"";
    QTest::newRow("a ';' the driver would split at")
        << "postgresql://db/kivo?application_name=a;b" << false << "';'";
}

void TestServerUri::uriIsCheckedBeforeConnecting()
{
    QFETCH(QString, uri);
    QFETCH(bool, accepted);
    QFETCH(QString, says);
    QString error;
    QCOMPARE(store::server::checkUri(uri, &error), accepted);
    if (!accepted) {
        QVERIFY2(error.contains(says), qPrintable(error));
        // Neither the password nor the URI that holds it.
        QVERIFY2(!error.contains(QLatin1String("secret")), qPrintable(error));
        if (uri.contains(QLatin1String("://")))
            QVERIFY2(!error.contains(QLatin1String("alice")), qPrintable(error));
    }
}

void TestServerUri::refusalsReadAsTheFilesOnes_data()
{
    QTest::addColumn<QString>("sqlstate");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("reads");

    QTest::newRow("a class number in use")
        << "23505"
        << "ERROR:  duplicate key value violates unique constraint "
           "\"classdef_package_name_class_num_key\"\nDETAIL:  Key (package_name, class_num)=(A, "
           "2) already exists.\n(23505)"
        << "UNIQUE constraint failed: classdef.package_name, classdef.class_num";
    QTest::newRow("an identifier in use")
        << "23505"
        << "duplicate key value violates unique constraint \"grenade_g_id_key\""
        << "UNIQUE constraint failed: grenade.g_id";
    QTest::newRow("no class number")
        << "23502"
        << "null value in column \"class_num\" of relation \"classdef\" violates not-null "
           "constraint"
        << "NOT NULL constraint failed: classdef.class_num";
    QTest::newRow("out of range") << "23514"
                                  << "new row for relation \"classdef\" violates check "
                                     "constraint \"max_health\""
                                  << "CHECK constraint failed: max_health";
    QTest::newRow("no such configuration")
        << "23503"
        << "insert or update on table \"classdef\" violates foreign key constraint"
        << "FOREIGN KEY constraint failed";
    QTest::newRow("the lock waited for in vain") << "55P03"
                                                 << "canceling statement due to lock timeout"
                                                 << "database is locked";
    QTest::newRow("a key of no store table")
        << "23505"
        << "duplicate key value violates unique constraint \"other_x_key\""
        << "";
    QTest::newRow("not a constraint") << "42601"
                                      << "syntax error at or near \"(\""
                                      << "";
}

void TestServerUri::refusalsReadAsTheFilesOnes()
{
    QFETCH(QString, sqlstate);
    QFETCH(QString, message);
    QFETCH(QString, reads);
    QCOMPARE(store::server::constraintText(sqlstate, message), reads);
}

QTEST_GUILESS_MAIN(TestServerUri)
#include "tst_serveruri.moc"
