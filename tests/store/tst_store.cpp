/*
 * Checks the configuration and reference stores through real databases: SQLite files in a
 * temporary directory or, when testserver::active() says so, PostgreSQL schemas. Nearly every test
 * makes its own fixture or directory, opens the stores through the application's code, and then
 * reads the result back with plain SQL or a Recordset. The tests go from creating and refusing
 * stores, through the rules the tables enforce on written rows, to write transactions between two
 * connections, keyset recordsets and the conversion of typed text. Where the two backends differ,
 * a test branches or skips, so a change to a store has to hold on both.
 */
#include "Check.h"
#include "Fixtures.h"
#include "ProgramRun.h"
#include "RawStore.h"
#include "StoreDump.h"
#include "StoreFixture.h"
#include "TestMain.h"
#include "TestServer.h"
#include "model/app/Stores.h"
#include "store/Database.h"
#include "store/Migrations.h"
#include "store/NameKey.h"
#include "store/Recordset.h"
#include "store/ServerStore.h"
#include "store/ValueText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Gives the first column of the first row. A statement that fails or yields no row gives -1, which
// no caller expects, so a broken query cannot pass for a count of 0.
qint64 count(store::Connection& c, const QString& sql)
{
    QSqlQuery q(c.db());
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

// The error is written on failure alone; after a success it still holds whatever the caller had in
// it.
bool exec(store::Connection& c, const QString& sql, QString* error)
{
    QSqlQuery q(c.db());
    if (q.exec(sql))
        return true;
    *error = store::describe(q.lastError());
    return false;
}

// For checks where success or refusal is the whole question and the database's message does not
// matter.
bool exec(store::Connection& c, const QString& sql)
{
    QString ignored;
    return exec(c, sql, &ignored);
}

// A configuration's row as SQL shapes it: the name and its key.
bool addPackage(store::Connection& c, const QString& name, QString* error)
{
    // The key is computed here by store::nameKey and sent along with the name, since the insert
    // gives both columns. Binding lets names with quotes or letters beyond ASCII go in unchanged.
    QSqlQuery q(c.db());
    q.prepare(QStringLiteral("insert into package (package_name, package_key) values (?, ?)"));
    q.addBindValue(name);
    q.addBindValue(store::nameKey(name));
    if (q.exec())
        return true;
    *error = store::describe(q.lastError());
    return false;
}

bool addPackage(store::Connection& c, const QString& name)
{
    QString ignored;
    return addPackage(c, name, &ignored);
}

// The stores' schemas on the test server.
QStringList serverSchemas()
{
    // Opened without a schema name, as the question is which schemas exist at all. The fixed order
    // lets callers compare the list directly; an empty list means that neither store has been
    // made.
    RawServer raw;
    return raw.column(QStringLiteral("select nspname from pg_namespace where nspname in "
                                     "('kivo_dat', 'kivo_ref') order by nspname"));
}

// A schema of the test server as text: its tables with their columns, and every row of
// each, so that a refused start shows to have changed nothing.
QStringList serverSchemaText(const QString& schema)
{
    // A schema without tables gives an empty list, which a caller has to tell apart from a
    // snapshot that proves something.
    RawServer raw(schema);
    // The schema name is bound as a value here. Ordering by table and column position makes two
    // snapshots of an unchanged schema come out equal line by line.
    QStringList out = raw.column(
        QStringLiteral("select table_name || '.' || column_name || ' ' || data_type from "
                       "information_schema.columns where table_schema = ? order by table_name, "
                       "ordinal_position"),
        {schema});
    // The rows follow the column lines, each led by its table's name, so that equal rows of two
    // tables stay distinct. Schema and table are identifiers, which cannot be bound, so they are
    // quoted into the text.
    for (const QString& table :
         raw.column(QStringLiteral("select table_name from information_schema.tables where "
                                   "table_schema = ? order by table_name"),
                    {schema}))
        for (const QString& row : storedump::rows(
                 raw.db(), QStringLiteral("select * from %1.%2")
                               .arg(RawServer::quoted(schema), RawServer::quoted(table))))
            out << table + QLatin1Char('|') + row;
    return out;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data fills the table of
// cases for the slot of the same name without it. A new test has to be declared under private
// slots to be run.
class TestStore : public QObject
{
    Q_OBJECT
private slots:
    void missingStoresAreCreatedWithDefaults();
    void connectionsUseWalAndForeignKeys();
    void fileThatIsNotAStoreIsNeverChanged_data();
    void fileThatIsNotAStoreIsNeverChanged();
    void lookingCreatesNothing_data();
    void lookingCreatesNothing();
    void kindsAreEnforcedOnWrite_data();
    void kindsAreEnforcedOnWrite();
    void namesAreUniqueWithoutRegardToCase();
    void backendAnswersAsItsStoreBehaves_data();
    void backendAnswersAsItsStoreBehaves();
    void classesGoWithTheirConfiguration();
    void writeTransactionLandsOnlyByItsCommit_data();
    void writeTransactionLandsOnlyByItsCommit();
    void writeTransactionTakesTheLockAtOnce();
    void writerWaitsTheBusyTimeoutBeforeGivingUp();
    void recordsetMovesOverAKeyset();
    void recordsetAddsChangesAndDeletesByKey();
    void recordsetTakesBoundValues();
    void valueText_data();
    void valueText();
};

// Starts from nothing, checks what the first opening creates and which rows it fills in, then
// opens the same place a second time and compares the row counts.
void TestStore::missingStoresAreCreatedWithDefaults()
{
    StoreFixture f;
    QString error;
    KIVO_VERIFY_OK(f.open(&error), error);
    if (testserver::active()) {
        // The stores are schemas of the server's database; the data directory stays empty.
        QCOMPARE(serverSchemas(), QStringList({"kivo_dat", "kivo_ref"}));
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    } else {
        QVERIFY(QFile::exists(f.dir.filePath(QStringLiteral("kivo_dat.mdb"))));
        QVERIFY(QFile::exists(f.dir.filePath(QStringLiteral("kivo_ref.mdb"))));
    }
    // Opening the stores leaves no settings file behind, on either backend.
    QVERIFY(!QFile::exists(f.dir.filePath(QStringLiteral("kivo.ini"))));
    QCOMPARE(count(f.dat(), QStringLiteral("select count(*) from package")), 0);
    // The stock weapons from the Blaster on, enabled, and identifiers 1, 2, 4, 8 ...
    QSqlQuery q(f.ref().db());
    QVERIFY(q.exec(QStringLiteral("select w_id, w_name, zn_enabled from weapon order by w_id")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toString(), QStringLiteral("Blaster"));
    QCOMPARE(q.value(2).toInt(), 1);
    QVERIFY(count(f.ref(), QStringLiteral("select count(*) from grenade")) > 0);
    for (const QString& t : {QStringLiteral("item"), QStringLiteral("special")}) {
        // The identifier column is named by the table's first letter: item gives i_id and special
        // gives s_id.
        const QString p = t.left(1);
        // The query below counts rows that break the rule, so 0 is the passing answer. For
        // identifiers 1, 2, 4, 8 the row with 8 has three smaller ones, and 1 << 3 is 8; a gap
        // such as 1, 2, 8 would leave 8 against 1 << 2 = 4. The cast is there because PostgreSQL's
        // shift takes an integer on its right, while count(*) is a bigint. The minimum of 4 rows
        // keeps an empty table from passing.
        QVERIFY(count(f.ref(), QStringLiteral("select count(*) from %1").arg(t)) >= 4);
        // Every identifier is the power of two of its position.
        QCOMPARE(
            count(f.ref(), QStringLiteral("select count(*) from %1 a where %2_id <> "
                                          "(select 1 << cast(count(*) as integer) from %1 b where "
                                          "b.%2_id < a.%2_id)")
                               .arg(t, p)),
            0);
        // Also a count of offenders: no stock row may start out with a flag other than 1.
        QCOMPARE(
            count(f.ref(), QStringLiteral("select count(*) from %1 where zn_enabled <> 1").arg(t)),
            0);
    }
    // A second start opens what the first created and adds nothing.
    const auto again = f.another();
    // The first fixture is still in scope here, so its weapon count can be compared with the one
    // seen by the second set of stores.
    KIVO_VERIFY_OK(again->openStores(&error), error);
    QCOMPARE(count(*again->RefDB, QStringLiteral("select count(*) from weapon")),
             count(f.ref(), QStringLiteral("select count(*) from weapon")));
}

void TestStore::connectionsUseWalAndForeignKeys()
{
    if (testserver::active())
        QSKIP("journal mode and pragmas are a file's; the server's keys are checked in "
              "classesGoWithTheirConfiguration");
    StoreFixture f;
    QString error;
    KIVO_VERIFY_OK(f.open(&error), error);
    QSqlQuery q(f.dat().db());
    QVERIFY(q.exec(QStringLiteral("pragma journal_mode")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
    QVERIFY(q.exec(QStringLiteral("pragma foreign_keys")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

// Each case describes a thing standing where a store belongs, once as a file and once as a server
// schema. An empty description skips the case on that backend.
void TestStore::fileThatIsNotAStoreIsNeverChanged_data()
{
    // The file name also decides which of the two stores the test asks for.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("made");   // "bytes:..." written as they are, "sql:..." run on it
    QTest::addColumn<QString>("reason"); // what the message says after the file's name
    // The same on a server: statements run in the store's schema (VERSION: the newest
    // version), and what the message says after the schema's name. Empty where the case is
    // a file's alone.
    QTest::addColumn<QString>("serverMade");
    QTest::addColumn<QString>("serverReason");
    // The common wrapper of the refusals; %1 takes the particular finding. The directory case is
    // worded differently and does not use it.
    const QString notOurs = QStringLiteral("it is not a KIVO store (%1)");
    // Both table names of a configuration store, but foreign columns, and one row of data whose
    // loss or change the comparison afterwards would show.
    const QString lookAlike =
        QStringLiteral("sql:create table package (name text);\ncreate table classdef (x);\n"
                       "insert into package values ('kept');\n");
    // VERSION is a marker and not SQL: the test puts store::serverVersion() in its place before
    // running the script.
    const QString version =
        QStringLiteral("create table store_version (version integer not null);\n"
                       "insert into store_version values (VERSION);\n");
    // The same look-alike for the server, where a column has to be given a type, as PostgreSQL
    // does not accept a bare x.
    const QString serverLookAlike =
        QStringLiteral("create table package (name text);\ncreate table classdef (x integer);\n"
                       "insert into package values ('kept');\n");
    QTest::newRow("not a database")
        << "kivo_dat.mdb"
        << "bytes:Standard Jet DB garbage" << notOurs.arg("it is not an SQLite database") << ""
        << "";
    // Nothing follows the colon, so the file has zero bytes. The server's counterpart is an SQL
    // comment alone: it leaves the schema empty, yet the text itself is not empty, so the case is
    // not skipped.
    QTest::newRow("empty file") << "kivo_ref.mdb"
                                << "bytes:" << notOurs.arg("it holds no tables")
                                << "-- the schema alone" << notOurs.arg("it holds no tables");
    QTest::newRow("directory") << "kivo_dat.mdb"
                               << "dir"
                               << "it is not a file"
                               << ""
                               << "";
    // The server's script appends the version table, since without it the refusal would be the
    // missing version and not the missing column.
    QTest::newRow("tables of the right names, other columns")
        << "kivo_dat.mdb" << lookAlike
        << notOurs.arg("the table \"package\" has no column \"package_name\"")
        << serverLookAlike + version
        << notOurs.arg("the table \"package\" has no column \"package_name\"");
    // SQLite reads a database in WAL mode with the help of -wal and -shm files beside it. The
    // comparison of the directory listing shows whether the refusal left such files behind.
    QTest::newRow("the same in WAL mode")
        << "kivo_dat.mdb" << lookAlike + "pragma journal_mode = wal;\n"
        << notOurs.arg("the table \"package\" has no column \"package_name\"") << ""
        << "";
    // Without the version table the server's schema is refused for that, before its wrong columns
    // are mentioned.
    QTest::newRow("the same without a version")
        << "kivo_dat.mdb"
        << ""
        << "" << serverLookAlike << notOurs.arg("it records no version");
    // The file's package table has no package_key here, and the expected reason is still the
    // missing table.
    QTest::newRow("a table missing")
        << "kivo_dat.mdb"
        << "sql:create table package (id integer primary key, package_name);\n"
        << notOurs.arg("the table \"classdef\" is missing")
        << "create table package (id bigint primary key, package_name text, package_key "
           "text);\n" +
               version
        << notOurs.arg("the table \"classdef\" is missing");
    // A sound reference store under the configuration store's name is refused too: what counts is
    // which tables it holds for the store asked for.
    QTest::newRow("the reference store's tables")
        << "kivo_dat.mdb"
        << "fixture:kivo_ref_v1.sql" << notOurs.arg("the table \"package\" is missing")
        << "create table weapon (id bigint primary key, w_id integer);\n" + version
        << notOurs.arg("the table \"package\" is missing");
    // The part before the semicolon names the fixture and the rest is run on it afterwards, which
    // sets the version to -2. A file carries its version in user_version, a server schema in the
    // store_version table.
    QTest::newRow("a version below any")
        << "kivo_ref.mdb"
        << "fixture:kivo_ref_v1.sql;pragma user_version = -2"
        << notOurs.arg("its version -2 is none of KIVO's")
        << "create table store_version (version integer not null);\n"
           "insert into store_version values (-2);\n"
        << notOurs.arg("its version -2 is none of KIVO's");
}

// Puts the foreign thing in place, records its state, lets two ways of opening refuse it, and
// compares the state after each. The server's branch returns early, so what follows it deals with
// files alone.
void TestStore::fileThatIsNotAStoreIsNeverChanged()
{
    QFETCH(QString, file);
    QFETCH(QString, made);
    QFETCH(QString, reason);
    QFETCH(QString, serverMade);
    QFETCH(QString, serverReason);
    // Whatever is not the configuration store's file name counts as the reference store.
    const store::schema::Store which = file == store::schema::kConfigStoreFile
                                           ? store::schema::Store::Config
                                           : store::schema::Store::Reference;
    TempDataDir dir;
    if (testserver::active()) {
        if (serverMade.isEmpty())
            QSKIP("a case of a file alone");
        const QString name = store::server::schemaName(which);
        {
            RawServer raw;
            // The schema has to exist before the script below can put tables into it.
            QVERIFY(raw.exec(QStringLiteral("create schema ") + name));
        }
        {
            // The script is changed in place, so from here on serverMade holds the real version
            // number and not the marker.
            RawServer raw(name);
            QVERIFY(raw.script(serverMade.replace(QLatin1String("VERSION"),
                                                  QString::number(store::serverVersion()))));
        }
        const QStringList before = serverSchemaText(name);
        // An empty snapshot would compare equal to another empty one and prove little, so it is
        // accepted only for the case whose script is a comment.
        QVERIFY(!before.isEmpty() || serverMade.startsWith(QLatin1String("--")));

        const auto m = kivotest::storesAt(dir.path());
        QString error;
        QVERIFY(!m->openStores(&error));
        QCOMPARE(error, QStringLiteral("The store %1 cannot be opened: %2")
                            .arg(store::server::shownStore(m->Server, which), serverReason));
        // Every table and row as it was, and the other store was not made either: a start
        // that fails makes nothing.
        QCOMPARE(serverSchemaText(name), before);
        QCOMPARE(serverSchemas(), QStringList{name});
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
        // Opened on its own, by a data control or another command, it is refused just the same.
        QVERIFY(!store::Connection::open(m->Server, which, &error));
        // The text in front of the reason is left open here; what has to agree is the reason at
        // the end.
        QVERIFY2(error.endsWith(serverReason), qPrintable(error));
        QCOMPARE(serverSchemaText(name), before);
        QCOMPARE(serverSchemas(), QStringList{name});
        return;
    }
    const QString path = dir.filePath(file);
    if (made == QLatin1String("dir")) {
        QVERIFY(QDir(dir.path()).mkdir(file));
    } else if (made.startsWith(QLatin1String("bytes:"))) {
        // Skips the six characters of "bytes:" and writes the rest as it stands. This branch comes
        // before the test for an empty description, so the zero-length file is not mistaken for a
        // skipped case.
        QVERIFY(dir.writeFile(file, made.mid(6).toLatin1()));
    } else if (made.isEmpty()) {
        QSKIP("a case of the server alone");
    } else {
        // The raw connection lives in this branch alone. It is gone before the listing and bytes
        // are recorded, so its own work is not counted as a change made by the refused opening.
        RawStore raw(path);
        if (made.startsWith(QLatin1String("fixture:"))) {
            const QStringList parts = made.mid(8).split(QLatin1Char(';'));
            QVERIFY(raw.script(QString::fromUtf8(fileBytes(fixturePath(parts[0])))));
            for (const QString& extra : parts.mid(1))
                QVERIFY(raw.exec(extra));
        } else {
            QVERIFY(raw.script(made.mid(4)));
        }
    }
    // Taken before the stores are opened. The listing catches files that were added or removed,
    // the bytes catch a change inside the file; a directory has no bytes to compare.
    const QStringList listing = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QByteArray bytes = made == QLatin1String("dir") ? QByteArray() : fileBytes(path);

    model::Stores m(dir.path());
    QString error;
    QVERIFY(!m.openStores(&error));
    QCOMPARE(error, QStringLiteral("The store %1 cannot be opened: %2")
                        .arg(QDir::toNativeSeparators(path), reason));
    // Byte for byte as it was, no journal beside it, and the other store was not created
    // either: a start that fails creates nothing.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), listing);
    if (made != QLatin1String("dir"))
        QCOMPARE(fileBytes(path), bytes);
    // Opened on its own, by a data control or another command, it is refused just the same.
    QVERIFY(!store::Connection::open(path, which, &error));
    QVERIFY2(error.endsWith(reason), qPrintable(error));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), listing);
}

// In the expected output %1 stands for the data directory, which is known only when the test runs.
void TestStore::lookingCreatesNothing_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");
    QTest::newRow("where") << QStringList{"where"} << "%1 (from --data-dir)\n";
    QTest::newRow("reading the Mod ID") << QStringList{"modid"} << "0\n";
}

// Runs the command line program itself with --data-dir and checks its exit code, its output and
// that nothing came into being on disk or server.
void TestStore::lookingCreatesNothing()
{
    // A mistyped data directory stays absent, and an empty one stays empty.
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    TempDataDir dir;
    // Both paths lie in the one temporary directory. Creating even the parent "mistyped" would
    // therefore show in its listing, which has to stay empty for both.
    for (const QString& data : {dir.filePath(QStringLiteral("mistyped/sub")), dir.path()}) {
        const kivotest::RunResult r = kivotest::runKivoCli(QStringList{"--data-dir", data} + args);
        QVERIFY2(r.code == 0, qPrintable(r.describe()));
        QString expected =
            out.contains(QLatin1String("%1")) ? out.arg(QDir::toNativeSeparators(data)) : out;
        // On a server, where names its stores as well.
        if (testserver::active() && args == QStringList{"where"})
            expected +=
                QStringLiteral("stores: %1 and %2 (from the KIVO_SERVER environment "
                               "variable)\n")
                    .arg(store::server::shownStore(testserver::uri(), store::schema::Store::Config),
                         store::server::shownStore(testserver::uri(),
                                                   store::schema::Store::Reference));
        QCOMPARE(r.out, expected);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
        // A command that merely looks must not make the stores' schemas either.
        if (testserver::active())
            QCOMPARE(serverSchemas(), QStringList());
    }
}

void TestStore::kindsAreEnforcedOnWrite_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("accepted");
    // Fills one column besides the key: %1 is the column and %2 its value, written as SQL so that
    // a case can choose between a number, quoted text and null.
    const QString ins =
        QStringLiteral("insert into classdef (package_name, class_num, %1) values ('A', 1, %2)");
    // 32767 is the largest signed 16-bit number, and 32768 in the next case is the first one past
    // it.
    QTest::newRow("16-bit in range") << ins.arg("max_health", "32767") << true;
    QTest::newRow("16-bit too large") << ins.arg("max_health", "32768") << false;
    QTest::newRow("16-bit text") << ins.arg("max_health", "'abc'") << false;
    QTest::newRow("16-bit digits as text become a number") << ins.arg("max_health", "'12'") << true;
    QTest::newRow("16-bit fraction") << ins.arg("w2", "1.5") << false;
    // A flag column takes 1 and refuses 2, although 2 would fit a 16-bit column.
    QTest::newRow("flag 1") << ins.arg("i3", "1") << true;
    QTest::newRow("flag 2") << ins.arg("i3", "2") << false;
    QTest::newRow("null allowed") << ins.arg("model_name", "null") << true;
    // Leaves class_num out, so the row has no number and no default may step in for it.
    QTest::newRow("class number needed")
        << QStringLiteral("insert into classdef (package_name) values ('A')") << false;
}

void TestStore::kindsAreEnforcedOnWrite()
{
    QFETCH(QString, sql);
    QFETCH(bool, accepted);
    if (testserver::active() && QByteArray(QTest::currentDataTag()) == "16-bit fraction")
        QSKIP("the server rounds a fraction written into a whole-number column before any "
              "check sees it");
    StoreFixture f;
    QString error;
    KIVO_VERIFY_OK(f.open(&error), error);
    // The class rows refer to configuration A. Without it the foreign key would refuse the
    // inserts, and the refusals expected below would prove nothing about the column's kind.
    QVERIFY(addPackage(f.dat(), QStringLiteral("A")));
    QCOMPARE(exec(f.dat(), sql, &error), accepted);
}

// Adds names that differ in case, in letters beyond ASCII or in a special sign, and checks which
// pairs the unique key takes for one.
void TestStore::namesAreUniqueWithoutRegardToCase()
{
    // The store itself refuses a second name of the same key, whoever writes the row.
    StoreFixture f;
    QString error;
    KIVO_VERIFY_OK(f.open(&error), error);
    QVERIFY(addPackage(f.dat(), QStringLiteral("Team Alpha")));
    QVERIFY(!addPackage(f.dat(), QStringLiteral("team ALPHA"), &error));
    QVERIFY(addPackage(f.dat(), QString::fromUtf8("\u00c9mile")));
    QVERIFY(!addPackage(f.dat(), QString::fromUtf8("\u00e9MILE"), &error));
    // The key refuses it on both backends: a file's NOCASE folds A-Z alone, and the server
    // compares names as they are.
    QVERIFY2(error.contains(QLatin1String("package_key")), qPrintable(error));
    // Two names, as their keys tell, though a server's own case-blind comparison takes them
    // for one.
    KIVO_VERIFY_OK(addPackage(f.dat(), QString::fromUtf8("Team\u2122"), &error), error);
    KIVO_VERIFY_OK(addPackage(f.dat(), QStringLiteral("Teamtm"), &error), error);
    QVERIFY(addPackage(f.dat(), QStringLiteral("alpha")));
    // A row without its key is refused rather than stored unfindable.
    QVERIFY(!exec(f.dat(), QStringLiteral("insert into package (package_name) values ('x')")));
    QSqlQuery q(f.dat().db());
    // Sorting by key differs from sorting by name: in code order "Team Alpha" would come before
    // "alpha", as T (84) is below a (97), and the accented name would come last instead of second.
    QVERIFY(q.exec(QStringLiteral("select package_name from package order by package_key")));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    QCOMPARE(names, QStringList({"alpha", QString::fromUtf8("\u00c9mile"), "Team Alpha", "Teamtm",
                                 QString::fromUtf8("Team\u2122")}));
}

// Names that differ in case or accent, paired with whether an exact comparison may find the stored
// one.
void TestStore::backendAnswersAsItsStoreBehaves_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("same"); // under the exact collation
    QTest::newRow("as stored") << "Team Alpha"
                               << "Team Alpha" << true;
    QTest::newRow("case of A-Z") << "Team Alpha"
                                 << "team alpha" << false;
    QTest::newRow("case beyond A-Z")
        << QString::fromUtf8("\u00c9mile") << QString::fromUtf8("\u00e9mile") << false;
    QTest::newRow("accent") << "Emile" << QString::fromUtf8("\u00c9mile") << false;
}

// Asks the configuration store's backend about itself and compares its answers with what the
// database really does.
void TestStore::backendAnswersAsItsStoreBehaves()
{
    QFETCH(QString, stored);
    QFETCH(QString, asked);
    QFETCH(bool, same);
    TempDataDir dir;
    model::Stores m(dir.path());
    // Has to come before openStores, which then opens the stores where they were placed.
    kivotest::placeStores(m);
    QString error;
    KIVO_VERIFY_OK(m.openStores(&error), error);
    // A reference into the open connection, so it may be used only while m keeps that connection.
    const store::Backend& backend = m.DatDB->backend();
    QVERIFY(addPackage(*m.DatDB, stored));

    // The exact collation tells names apart by every letter and accent.
    const std::unique_ptr<store::Statement> exact =
        m.DatDB->statement(QStringLiteral("select count(*) from package where package_name = ? "
                                          "collate %1")
                               .arg(backend.exactCollation()));
    // Parameters are numbered from 1, while the columns of a result are numbered from 0, as
    // int64(0) below shows.
    exact->bindText(1, asked);
    QVERIFY2(exact->step() == store::Statement::Step::Row, qPrintable(exact->error()));
    QCOMPARE(exact->int64(0), qint64(same ? 1 : 0));
    // A count gives a single row, so the next step has to report the end.
    QCOMPARE(exact->step(), store::Statement::Step::Done);

    // Text with a NUL in it comes back whole only where the backend says it is taken (the
    // server's text ends at the NUL, or is refused).
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    const std::unique_ptr<store::Statement> echo = m.DatDB->statement(QStringLiteral("select ?"));
    echo->bindText(1, withNul);
    // A step that fails and a text that comes back altered both count as not kept, which covers a
    // server that refuses the NUL and one that cuts the text there.
    const bool kept = echo->step() == store::Statement::Step::Row && echo->text(0) == withNul;
    QCOMPARE(kept, backend.takesNul());

    // Only a file of this machine is named to be kept from being overwritten.
    QCOMPARE(backend.file(), testserver::active() ? QString() : m.datPath());
    QVERIFY2(backend.shown().contains(testserver::active()
                                          ? store::server::schemaName(store::schema::Store::Config)
                                          : QDir::toNativeSeparators(m.datPath())),
             qPrintable(backend.shown()));
    // While the connection works there is no loss to report, and a QSqlError without an error in
    // it must not be taken for one.
    QVERIFY(backend.lostConnection().isEmpty());
    QVERIFY(!backend.lostBy(QSqlError()));
}

// Follows the foreign key from classes to configurations: no class without a configuration, no
// class number twice in one, and deletion of the classes along with it.
void TestStore::classesGoWithTheirConfiguration()
{
    StoreFixture f;
    QString error;
    KIVO_VERIFY_OK(f.open(&error), error);
    // A class of no configuration is refused when the transaction ends.
    QVERIFY(
        !exec(f.dat(),
              QStringLiteral("insert into classdef (package_name, class_num) values ('none', 1)")));
    // No transaction is open in this test, so each statement is one of its own and the deferred
    // key is checked as soon as it ends.
    QVERIFY(addPackage(f.dat(), QStringLiteral("A")));
    QVERIFY(exec(f.dat(),
                 QStringLiteral("insert into classdef (package_name, class_num) values ('A', 1)")));
    QVERIFY(!exec(
        f.dat(), QStringLiteral("insert into classdef (package_name, class_num) values ('A', 1)")));
    // Deletes the parent row alone; that the class count then falls to 0 is the work of the key's
    // cascade.
    QVERIFY(exec(f.dat(), QStringLiteral("delete from package where package_name = 'A'")));
    QCOMPARE(count(f.dat(), QStringLiteral("select count(*) from classdef")), 0);
}

// The ways to leave a transaction, and whether the rows written inside it may be found afterwards.
void TestStore::writeTransactionLandsOnlyByItsCommit_data()
{
    QTest::addColumn<QString>("end"); // how the scope of the transaction is left
    QTest::addColumn<bool>("landed");
    QTest::newRow("commit") << "commit" << true;
    QTest::newRow("early return") << "return" << false;
    QTest::newRow("exception") << "throw" << false;
    // A class of no configuration: the deferred key refuses the commit itself.
    QTest::newRow("commit refused") << "refused" << false;
}

// Writes a configuration with one class inside a transaction, leaves it in the way the case names,
// and counts what stayed.
void TestStore::writeTransactionLandsOnlyByItsCommit()
{
    QFETCH(QString, end);
    QFETCH(bool, landed);
    StoreFixture f;
    QString error;
    KIVO_VERIFY_OK(f.open(&error), error);
    store::Connection& dat = f.dat();
    QString why;
    // The lambda bounds the transaction's life: on a return or an exception, tx is destroyed and
    // has to roll back by itself. The result says whether the steps went as planned, not whether
    // anything was committed.
    const auto scope = [&]() -> bool {
        store::WriteTransaction tx(dat);
        if (!tx.begin(&why))
            return false;
        if (!addPackage(dat, QStringLiteral("A"), &why) ||
            !exec(dat,
                  QStringLiteral("insert into classdef (package_name, class_num) values "
                                 "('A', 1)"),
                  &why))
            return false;
        // True without a commit: the early exit is the plan here, and the counts after the scope
        // tell whether the rows were dropped.
        if (end == QLatin1String("return"))
            return true;
        if (end == QLatin1String("throw"))
            throw std::runtime_error("thrown inside the transaction");
        // Inside the transaction the insert itself can pass, because the key is deferred; the
        // missing configuration comes up at the commit below.
        if (end == QLatin1String("refused") &&
            !exec(dat,
                  QStringLiteral("insert into classdef (package_name, class_num) values "
                                 "('none', 1)"),
                  &why))
            return false;
        // A successful commit must also close the transaction, so both are required.
        const bool committed = tx.commit(&why);
        return committed && !tx.isOpen();
    };
    bool ok = false;
    try {
        ok = scope();
    } catch (const std::runtime_error&) {
        // Arriving here is what the "throw" case expects. The exception has already unwound the
        // scope and destroyed tx.
        ok = true;
    }
    if (end == QLatin1String("refused")) {
        QVERIFY(!ok);
        QVERIFY2(why.contains(QLatin1String("FOREIGN KEY")), qPrintable(why));
    } else {
        QVERIFY2(ok, qPrintable(why));
    }
    // Read after tx is gone, on the same connection. Had the transaction stayed open, its
    // uncommitted rows would still be visible here and be counted.
    QCOMPARE(count(dat, QStringLiteral("select count(*) from package")), landed ? 1 : 0);
    QCOMPARE(count(dat, QStringLiteral("select count(*) from classdef")), landed ? 1 : 0);
    // Nothing is left open: the next transaction begins and lands.
    store::WriteTransaction next(dat);
    // An earlier transaction left open would make this begin fail, as SQLite and the server do not
    // nest them.
    KIVO_VERIFY_OK(next.begin(&why), why);
    QVERIFY(addPackage(dat, QStringLiteral("B")));
    KIVO_VERIFY_OK(next.commit(&why), why);
}

void TestStore::writeTransactionTakesTheLockAtOnce()
{
    StoreFixture f;
    QString error;
    KIVO_VERIFY_OK(f.open(&error), error);
    // Set around this one opening, so the second connection gives up after 50 ms and the test
    // stays short. The fixture's connection was opened before, without it.
    qputenv("KIVO_BUSY_TIMEOUT_MS", "50");
    auto other = store::Connection::open(f.m->datPath(), store::schema::Store::Config, &error);
    qunsetenv("KIVO_BUSY_TIMEOUT_MS");
    QVERIFY2(other, qPrintable(error));
    {
        store::WriteTransaction first(f.dat());
        KIVO_VERIFY_OK(first.begin(&error), error);
        // Before a single row is written, another program can no longer begin one.
        store::WriteTransaction second(*other);
        QVERIFY(!second.begin(&error));
        QVERIFY2(error.contains(QLatin1String("locked")), qPrintable(error));
        // With no transaction begun there is nothing to commit, and that has to be reported as a
        // failure and not pass quietly.
        QVERIFY(!second.commit(&error));
    }
    // Leaving the block destroyed the first transaction without a commit, which frees the lock.
    // The connection that was turned away must then be able to begin one.
    store::WriteTransaction again(*other);
    KIVO_VERIFY_OK(again.begin(&error), error);
}

void TestStore::writerWaitsTheBusyTimeoutBeforeGivingUp()
{
    // The time itself is the subject here, so it is checked from below, which a loaded
    // machine can only lengthen; that it gave up rather than waiting for the other is the
    // lock still held when it returned.
    constexpr int timeoutMs = 1000;
    StoreFixture f;
    QString error;
    KIVO_VERIFY_OK(f.open(&error), error);
    qputenv("KIVO_BUSY_TIMEOUT_MS", QByteArray::number(timeoutMs));
    auto other = store::Connection::open(f.m->datPath(), store::schema::Store::Config, &error);
    qunsetenv("KIVO_BUSY_TIMEOUT_MS");
    QVERIFY2(other, qPrintable(error));
    // Stays in scope to the end of the test, so the lock is not released while the second writer
    // waits for it.
    store::WriteTransaction first(f.dat());
    KIVO_VERIFY_OK(first.begin(&error), error);
    store::WriteTransaction second(*other);
    QElapsedTimer waited;
    waited.start();
    QVERIFY(!second.begin(&error));
    // Read right after begin returns, so that the checks that follow do not add to the measured
    // time.
    const qint64 ms = waited.elapsed();
    QVERIFY2(error.contains(QLatin1String("locked")), qPrintable(error));
    QVERIFY2(ms >= timeoutMs, qPrintable(QStringLiteral("gave up after %1 ms").arg(ms)));
}

// Walks a recordset from its first row past its last, then looks at an empty one and at a table
// name in other case.
void TestStore::recordsetMovesOverAKeyset()
{
    StoreFixture f;
    QString error;
    KIVO_VERIFY_OK(f.open(&error), error);
    // In descending order the first record has the highest identifier and the last has identifier
    // 1, the Blaster.
    store::Recordset rs(f.ref(), QStringLiteral("select * from weapon order by w_id desc"));
    KIVO_VERIFY_OK(rs.open(&error), error);
    const int n = rs.recordCount();
    QVERIFY(n >= 10);
    // Equal to the row count because the stock weapons are numbered from 1 without gaps: ten rows
    // would put w_id 10 first.
    QCOMPARE(rs.field(QStringLiteral("w_id")).toInt(), n);
    KIVO_VERIFY_OK(rs.moveNext(&error), error);
    // The column is asked for in capitals although the table names it in small letters, so field
    // names ignore case as well.
    QCOMPARE(rs.field(QStringLiteral("W_NAME")).isNull(), false);
    KIVO_VERIFY_OK(rs.moveLast(&error), error);
    QCOMPARE(rs.field(QStringLiteral("w_name")).toString(), QStringLiteral("Blaster"));
    // Stepping off the last row is a success and not an error. It leads to the end position, where
    // a field reads as null.
    KIVO_VERIFY_OK(rs.moveNext(&error), error);
    QVERIFY(rs.atEnd());
    QVERIFY(rs.field(QStringLiteral("w_name")).isNull());

    store::Recordset empty(f.dat(), QStringLiteral("select * from package"));
    KIVO_VERIFY_OK(empty.open(&error), error);
    // An empty result is at its end as soon as it is opened, so a loop that tests atEnd() first
    // needs no special case.
    QVERIFY(empty.atEnd());
    QCOMPARE(empty.recordCount(), 0);

    // Table names are matched without regard to case.
    store::Recordset items(f.ref(), QStringLiteral("select * from Item order by i_id"));
    KIVO_VERIFY_OK(items.open(&error), error);
    QCOMPARE(items.field(QStringLiteral("i_id")).toInt(), 1);
}

// Takes one row through its whole life: added, changed, refused a clashing key, and deleted, with
// the stored table checked along the way.
void TestStore::recordsetAddsChangesAndDeletesByKey()
{
    StoreFixture f;
    QString error;
    KIVO_VERIFY_OK(f.open(&error), error);
    store::Recordset rs(f.ref(), QStringLiteral("select * from grenade order by g_id"));
    KIVO_VERIFY_OK(rs.open(&error), error);
    const int before = rs.recordCount();
    // The calls go in this order: addNew starts the row, setField fills it, and update writes it
    // to the table.
    rs.addNew();
    rs.setField(QStringLiteral("g_id"), 50);
    rs.setField(QStringLiteral("g_name"), QStringLiteral("Plasma"));
    KIVO_VERIFY_OK(rs.update(&error), error);
    // The new row joins the end and is current, with the table's defaults filled in.
    QCOMPARE(rs.recordCount(), before + 1);
    // Positions count from 0. If the table had 5 rows, the new one is the sixth and stands at
    // position 5.
    QCOMPARE(rs.position(), before);
    QCOMPARE(rs.field(QStringLiteral("g_name")).toString(), QStringLiteral("Plasma"));
    QCOMPARE(rs.field(QStringLiteral("zn_enabled")).toInt(), 1);

    // Without addNew the change applies to the current row, which is the one just added.
    rs.setField(QStringLiteral("g_name"), QStringLiteral("Plasma Ball"));
    KIVO_VERIFY_OK(rs.update(&error), error);
    QCOMPARE(
        count(f.ref(), QStringLiteral("select count(*) from grenade where g_name = 'Plasma Ball'")),
        1);

    // A refused change leaves the stored row as it was.
    rs.setField(QStringLiteral("g_id"), 1);
    // Identifier 1 belongs to a stock grenade, so the unique key refuses it.
    QVERIFY(!rs.update(&error));
    QVERIFY2(error.contains(QStringLiteral("UNIQUE")), qPrintable(error));
    // After a refused update the changed value is still pending; cancelling drops it, and the
    // field reads 50 again.
    rs.cancelUpdate();
    QCOMPARE(rs.field(QStringLiteral("g_id")).toInt(), 50);

    KIVO_VERIFY_OK(rs.deleteCurrent(&error), error);
    // Deleting leaves no row as the current one, so a caller has to move before reading fields
    // again.
    QVERIFY(!rs.hasCurrent());
    QCOMPARE(rs.recordCount(), before);
    QCOMPARE(count(f.ref(), QStringLiteral("select count(*) from grenade where g_id = 50")), 0);
}

void TestStore::recordsetTakesBoundValues()
{
    StoreFixture f;
    QString error;
    KIVO_VERIFY_OK(f.open(&error), error);
    // Quotes, a piece of SQL, surrounding blanks and letters beyond ASCII. Pasted into the query
    // unescaped, the second would turn its condition into one that is true for every row, and the
    // count of 1 below would fail.
    const QStringList names = {QStringLiteral("O'Brien's"), QStringLiteral("x' OR '1'='1"),
                               QStringLiteral(" blanks "),
                               QString::fromUtf8("Zo\u00eb \u00dcnter")};
    // Inserted as literals with doubled quotes, not through binding, so that the recordset's bound
    // value is compared with text that got there by another way.
    for (const QString& n : names)
        QVERIFY(exec(f.dat(),
                     QStringLiteral("insert into package (package_name, package_key) "
                                    "values (%1, %2)")
                         .arg(QLatin1Char('\'') + QString(n).replace("'", "''") + "'",
                              QLatin1Char('\'') + store::nameKey(n).replace("'", "''") + "'")));
    for (const QString& n : names) {
        store::Recordset rs(f.dat(), QStringLiteral("select * from package where package_name = ?"),
                            {n});
        KIVO_VERIFY_OK(rs.open(&error), error);
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.field(QStringLiteral("package_name")).toString(), n);
    }
    // Whole numbers are bound as numbers (an expression has no column affinity to turn text
    // into a number), and no value matches nothing.
    store::Recordset byId(
        f.dat(), QStringLiteral("select * from package where id + 0 > ? order by id"), {qint64(2)});
    KIVO_VERIFY_OK(byId.open(&error), error);
    // The four names got the identifiers 1 to 4 in a new store, so 3 and 4 remain above 2, and 3
    // is names[2].
    QCOMPARE(byId.recordCount(), 2);
    QCOMPARE(byId.field(QStringLiteral("package_name")).toString(), names[2]);
    store::Recordset none(f.dat(), QStringLiteral("select * from package where package_name = ?"),
                          {QVariant()});
    KIVO_VERIFY_OK(none.open(&error), error);
    QCOMPARE(none.recordCount(), 0);
}

// Text as typed into a field of a given kind, whether it is accepted, and how the stored value is
// shown again. The kind travels as an int and is cast back in the test.
void TestStore::valueText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("shown");
    using store::schema::Kind;
    QTest::newRow("int16") << int(Kind::Int16) << "-32768" << true << "-32768";
    QTest::newRow("int16 blanks around") << int(Kind::Int16) << " 12 " << true << "12";
    // Empty input is accepted and stands for no value, which is shown as empty text again.
    QTest::newRow("int16 empty is no value") << int(Kind::Int16) << "" << true << "";
    // One past 32767, the top of the range; -32768 above is its bottom and is accepted.
    QTest::newRow("int16 out of range") << int(Kind::Int16) << "32768" << false << "";
    QTest::newRow("int16 letters") << int(Kind::Int16) << "abc" << false << "";
    QTest::newRow("int16 fraction") << int(Kind::Int16) << "1.5" << false << "";
    QTest::newRow("int32") << int(Kind::Int32) << "1073741824" << true << "1073741824";
    // 2147483648 is 2 to the power of 31, one more than a signed 32-bit number can hold.
    QTest::newRow("int32 out of range") << int(Kind::Int32) << "2147483648" << false << "";
    QTest::newRow("number fraction") << int(Kind::Number) << "2.5" << true << "2.5";
    // A whole value in a kind that allows fractions comes back without a decimal point.
    QTest::newRow("number whole") << int(Kind::Number) << "100" << true << "100";
    QTest::newRow("number letters") << int(Kind::Number) << "fast" << false << "";
    // Text keeps its outer blanks, whereas the int16 case above drops them.
    QTest::newRow("text kept as typed") << int(Kind::Text) << " a b " << true << " a b ";
}

// Converts the typed text into a value and, if accepted, back into text: " 12 " as Int16 becomes
// 12 and is shown as "12". A refusal must come with a reason.
void TestStore::valueText()
{
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, shown);
    QVariant v;
    QString reason;
    QCOMPARE(store::valuetext::fromText(store::schema::Kind(kind), typed, &v, &reason), accepted);
    if (accepted)
        QCOMPARE(store::valuetext::toText(store::schema::Kind(kind), v), shown);
    else
        QVERIFY(!reason.isEmpty());
}

// Since the Q_OBJECT class is defined in a .cpp file, its moc code has to be included here, after
// the class.
KIVO_TEST_MAIN_CORE(TestStore)
#include "tst_store.moc"
