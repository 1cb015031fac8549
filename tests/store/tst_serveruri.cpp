/*
 * Checks the text work done around a PostgreSQL connection: the verdict on a connection URI, its
 * pool mode, the schemas and numbered parameters put into SQL, and the rewording of a server's
 * refusals. Strings go into functions of store::server and store::pg, and what comes back is
 * compared. Four of the checks are pairs: a slot ending in _data lists rows of inputs and expected
 * results, and QtTest runs the slot it is named after once per row, which fetches the columns by
 * name. The class keeps no state, so no row or slot depends on another.
 */
#include "store/PgSupport.h"
#include "store/Schema.h"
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
    void poolModeIsTheProgramsOwn_data();
    void poolModeIsTheProgramsOwn();
    void tablesGoWithTheirSchema_data();
    void tablesGoWithTheirSchema();
    void noColumnIsNamedAsATable();
};

void TestServerUri::uriIsCheckedBeforeConnecting_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<bool>("accepted");
    // A part of the message that a refusal must contain. It stays empty for an accepted URI, whose
    // message is not looked at.
    QTest::addColumn<QString>("says");

    QTest::newRow("host and database")
        << "postgresql://alice@db.example.org:5432/kivo" << true << "";
    // With nothing between the slashes the host comes from the parameters, where a path stands for
    // the folder of a Unix socket.
    QTest::newRow("socket folder")
        << "postgresql:///kivo?host=/run/pg&port=5433&user=alice" << true << "";
    QTest::newRow("short scheme") << "postgres://alice@db/kivo?sslmode=require" << true << "";
    // The refusal has to name PGPASSWORD, the environment variable from which libpq takes a
    // password.
    QTest::newRow("password") << "postgresql://alice:secret@db/kivo" << false << "PGPASSWORD";
    QTest::newRow("password as a parameter")
        << "postgresql://alice@db/kivo?password=secret" << false << "PGPASSWORD";
    // The '[' opens an IPv6 address that never closes, so the parse fails before a password could
    // be found in its place.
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
    // Up to the first '/' this reads as host alice and port 2024, with the rest as the database
    // name. It parses without a password, so a check of the parsed parts alone would let it pass.
    QTest::newRow("unencoded '/' after digits in the password")
        << "postgresql://alice:2024/secret@db:5432/kivo" << false << "PGPASSWORD";
    // The '?' inside the password starts the parameters, and host is one that libpq knows, so
    // libpq finds nothing to refuse here.
    QTest::newRow("unencoded '/' and '?' in the password")
        << "postgresql://alice:sec/x?host=secret@db" << false << "PGPASSWORD";
    QTest::newRow("parameter after a '/' in the password")
        << "postgresql://alice:2024/x?colour=secret@db" << false << "invalid URI query parameter";
    // sslpassword is libpq's parameter for the passphrase of the client's key. It is a secret as
    // well, and is refused as the password is.
    QTest::newRow("the key's password")
        << "postgresql://alice@db/kivo?sslpassword=secret" << false << "PGPASSWORD";
    // The database is a/b. The encoded slash must not be taken for the stray '/' of the password
    // rows above.
    QTest::newRow("encoded '/' in a database name")
        << "postgresql://alice@db:5432/a%2Fb" << true << "";
    // This has the shape of the rows with a password cut at '/': a name, digits after a ':', and
    // an '@' further on. Here the '@' belongs to the user's name, and the URI must pass.
    QTest::newRow("'@' in a user parameter after a port")
        << "postgresql://db:5432/kivo?user=alice@corp" << true << "";
    QTest::newRow("IPv6 host and port") << "postgresql://alice@[::1]:5432/kivo" << true << "";
    QTest::newRow("another scheme") << "mysql://alice:secret@db/kivo" << false << "postgresql://";
    QTest::newRow("a file") << "/home/alice/kivo_dat.mdb" << false << "postgresql://";
    QTest::newRow("unknown parameter")
        << "postgresql://db/kivo?colour=red" << false << "\"colour\"";
    // Qt's driver takes its connection options as a list parted by ';', so the rest of this value
    // would be read as an option of its own.
    QTest::newRow("a ';' the driver would split at")
        << "postgresql://db/kivo?application_name=a;b" << false << "';'";
    // libpq knows no pool_mode and would refuse it like the colour above, so checkUri() has to
    // deal with it apart from libpq's own parameters.
    QTest::newRow("through a pooler")
        << "postgresql://alice@db:6432/kivo?sslmode=require&pool_mode=transaction" << true << "";
    QTest::newRow("pool mode of statements")
        << "postgresql://db/kivo?pool_mode=statement" << false << "pool_mode must be given once";
    QTest::newRow("pool mode twice")
        << "postgresql://db/kivo?pool_mode=direct&pool_mode=transaction" << false
        << "pool_mode must be given once";
    // libpq tries the hosts of a comma list in turn, and target_session_attrs makes it pass over
    // one that takes no writes.
    QTest::newRow("two hosts, the writable one")
        << "postgresql://db1:5432,db2:5432/kivo?target_session_attrs=read-write" << true << "";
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
        // A refused file path may be named in its message, and the path in the rows holds alice
        // too. Only for text with a scheme must the user's name stay out.
        if (uri.contains(QLatin1String("://")))
            QVERIFY2(!error.contains(QLatin1String("alice")), qPrintable(error));
    }
}

void TestServerUri::poolModeIsTheProgramsOwn_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<bool>("pooled");
    // Without the parameter the connection counts as direct.
    QTest::newRow("none") << "postgresql://db/kivo" << false;
    QTest::newRow("direct") << "postgresql://db/kivo?pool_mode=direct" << false;
    QTest::newRow("transaction, first")
        << "postgresql://db/kivo?pool_mode=transaction&user=a" << true;
    QTest::newRow("transaction, last")
        << "postgresql:///kivo?host=/run/pg&pool_mode=transaction" << true;
    // The text pool_mode=transaction is part of another parameter's value here, so a plain search
    // of the URI for it would give the wrong answer.
    QTest::newRow("a value that only begins so")
        << "postgresql://db/kivo?application_name=pool_mode=transaction" << false;
}

void TestServerUri::poolModeIsTheProgramsOwn()
{
    QFETCH(QString, uri);
    QFETCH(bool, pooled);
    QCOMPARE(store::server::throughPooler(uri), pooled);
}

void TestServerUri::tablesGoWithTheirSchema_data()
{
    // Picks the store whose tables are given a schema: kivo_ref for the reference store, kivo_dat
    // for the configuration.
    QTest::addColumn<bool>("reference");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("sent");

    QTest::newRow("a table and a parameter")
        << true << "select g_name from grenade where g_id = ?"
        << "select g_name from kivo_ref.grenade where g_id = $1";
    // Table names match in any case but are sent as they were written. The column package_name
    // only begins like a table and stays bare.
    QTest::newRow("any case, joined")
        << false << "SELECT * FROM ClassDef c JOIN package p USING (package_name)"
        << "SELECT * FROM kivo_dat.ClassDef c JOIN kivo_dat.package p "
           "USING (package_name)";
    // Before a '.', classdef names the table already in the from list, which PostgreSQL still
    // knows by its bare name. A table that has its schema must not get a second one.
    QTest::newRow("a column by its table, and a table of a schema")
        << false << "select classdef.class_num from classdef, kivo_ref.weapon"
        << "select classdef.class_num from kivo_dat.classdef, kivo_ref.weapon";
    // The line comment ends at the line break, so the package after it is a table again and takes
    // its schema.
    QTest::newRow("literals, quoted names and comments stay")
        << false << "select 'classdef', \"package\" -- package\nfrom package /* classdef */"
        << "select 'classdef', \"package\" -- package\nfrom kivo_dat.package /* classdef */";
    QTest::newRow("the other store's tables stay") << false << "select * from weapon"
                                                   << "select * from weapon";
    QTest::newRow("the version table") << true << "select version from store_version"
                                       << "select version from kivo_ref.store_version";
    // PostgreSQL takes a bare name after "rename to" and leaves the table in its schema; a schema
    // there is a syntax error.
    QTest::newRow("a new name takes none") << false << "alter table classdef rename to package"
                                           << "alter table kivo_dat.classdef rename to package";
    // Between the two $b$ marks the body is a string to the server, so its package is left alone
    // like one in quotes.
    QTest::newRow("a function's body stays")
        << false << "create function f() returns int as $b$ select 1 from package $b$ language sql"
        << "create function f() returns int as $b$ select 1 from package $b$ language sql";
}

void TestServerUri::tablesGoWithTheirSchema()
{
    QFETCH(bool, reference);
    QFETCH(QString, sql);
    QFETCH(QString, sent);
    int count = 0;
    const store::pg::Qualifier q = store::pg::qualifierOf(
        reference ? store::schema::Store::Reference : store::schema::Store::Config);
    QCOMPARE(QString::fromUtf8(store::pg::numberedParameters(sql, &count, q)), sent);
}

void TestServerUri::noColumnIsNamedAsATable()
{
    // The statements name a table's columns bare: one named as a table of its store would be
    // taken for that table.
    for (store::schema::Store store :
         {store::schema::Store::Config, store::schema::Store::Reference}) {
        // The names in q.tables are compared in lower case and UTF-8, so each column is brought to
        // that form first. Both stores are walked because each has a qualifier of its own.
        const store::pg::Qualifier q = store::pg::qualifierOf(store);
        for (const store::schema::Table* t : store::schema::tables(store))
            for (const QString& column : t->columnNames())
                QVERIFY2(!q.tables.contains(column.toLower().toUtf8()),
                         qPrintable(t->name + QLatin1Char('.') + column));
    }
}

void TestServerUri::refusalsReadAsTheFilesOnes_data()
{
    QTest::addColumn<QString>("sqlstate");
    QTest::addColumn<QString>("message");
    // The same refusal in SQLite's words, or an empty text where there is no such rewording.
    QTest::addColumn<QString>("reads");

    // Underscores stand both between and inside the column names of the key, so its name cannot
    // simply be split at them to get package_name and class_num.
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
    // 55P03 is the state for a lock not obtained, which takes the words SQLite has for a busy
    // file.
    QTest::newRow("the lock waited for in vain") << "55P03"
                                                 << "canceling statement due to lock timeout"
                                                 << "database is locked";
    // The state is that of a unique key, but the name leads to no table of the stores, so nothing
    // is made up for it.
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
