/*
 * Tests that check how stores move from one schema version to another: older files are built,
 * opened through the program's own code, and compared before and after. A store is made from an
 * SQL fixture of version 1, filled with rows, and brought to the wanted version by running the
 * migration steps by hand; the tests then open it through model::Stores or the name list. The
 * results are read back through a separate raw connection, so the checks do not lean on the code
 * under test. Each test works in a temporary directory of its own, and a raw handle is mostly kept
 * in a short block so that it is closed before the next opener comes. With a test server active,
 * the tests about upgrading files skip themselves, and others take a server branch.
 */
#include "Check.h"
#include "Fixtures.h"
#include "RawStore.h"
#include "StoreDump.h"
#include "StoreFixture.h"
#include "TempDataDir.h"
#include "TestMain.h"
#include "TestServer.h"
#include "model/app/Stores.h"
#include "model/classfile/Import.h"
#include "model/config/ConfigCommands.h"
#include "store/Database.h"
#include "store/Journal.h"
#include "store/Migrations.h"
#include "store/NameKey.h"
#include "store/ServerStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// SQLite's built-in case folding covers A to Z alone, so a store without a key of its own takes
// these two spellings for different names. Both come out as one key under store::nameKey, which is
// what makes them a hard case for the upgrade.
const QString kEmile = QString::fromUtf8("\u00c9mile");      // Émile
const QString kEmileLower = QString::fromUtf8("\u00e9mile"); // émile

// Any value other than Config yields the reference file, so a further kind of store would need a
// branch here.
QString storeFile(store::schema::Store which)
{
    return which == store::schema::Store::Config ? store::schema::kConfigStoreFile
                                                 : store::schema::kReferenceStoreFile;
}

// Every row of every table a store of the first version has, each column quoted as stored
// (kinds and nulls included), in id order: what an upgrade must keep.
QStringList firstVersionRows(RawStore& db, store::schema::Store which)
{
    QStringList out;
    // The table list comes from the current schema while the columns are those of version 1. The
    // same query text therefore fits a store before and after its upgrade, and the two results can
    // be compared directly.
    for (const store::schema::Table* t : store::schema::tables(which)) {
        QStringList cols{QStringLiteral("id")};
        cols << store::columnsAt(*t, 1);
        // quote() turns a null into the text NULL. Without it a single null column would make the
        // whole || expression null and the row's other values would be lost. It also keeps kinds
        // apart: the number 1 stays 1, the text becomes '1'.
        for (QString& c : cols)
            c = QStringLiteral("quote(%1)").arg(c);
        // The two-argument arg() fills %1 and %2 in one pass, so nothing inside the column list is
        // taken for a placeholder. A row reads like package|1|'Team Alpha', with the table's name
        // in front so that rows of different tables cannot be confused.
        for (const QString& row :
             db.column(QStringLiteral("select '%1|' || %2 from %1 order by id")
                           .arg(t->name, cols.join(QStringLiteral(" || '|' || ")))))
            out << row;
    }
    return out;
}

// The schema a store has: every table and index with the statement that made it.
QStringList shape(RawStore& db)
{
    return db.column(QStringLiteral("select type || ' ' || name || ': ' || ifnull(sql, '') from "
                                    "sqlite_master order by type, name"));
}

// Fills a store of the first version with rows in every table, with gaps in the ids where
// rows were deleted. The configuration store holds two names that differ only in the
// case of a letter beyond A-Z, as the first version let in.
bool fillFirstVersion(RawStore& db, store::schema::Store which)
{
    if (which == store::schema::Store::Config) {
        // The names are picked for their edges: one to delete again, one with quotes and a
        // trailing space, the pair that folds alike, and one that gets no classes.
        const QStringList names = {QStringLiteral("Team Alpha"),
                                   QStringLiteral("Gone"),
                                   QStringLiteral("O'Brien's "),
                                   kEmile,
                                   kEmileLower,
                                   QStringLiteral("Empty")};
        for (const QString& n : names)
            if (!db.exec(QStringLiteral("insert into package (package_name) values (?)"), {n}))
                return false;
        // The statement names its columns, so those of the first version it leaves out take their
        // defaults.
        const QString ins = QStringLiteral(
            "insert into classdef (package_name, class_num, class_name, model_name, max_health, "
            "w3, g2, i2, s5, maxslugs) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // k runs on across the configurations, from 0 to 14, so that values differ from class to
        // class and a row swapped with another during an upgrade would show.
        int k = 0;
        // mid(0, 5) leaves out "Empty", which must survive as a configuration without classes. The
        // other five get classes 10, 20 and 30. The second class of each has a null model name;
        // for the last class k is 14, giving max_health 114, w3 14 % 11 = 3 and maxslugs -14.
        for (const QString& n : names.mid(0, 5))
            for (int c = 1; c <= 3; ++c, ++k)
                if (!db.exec(ins, {n, c * 10, QStringLiteral("%1 #%2").arg(n).arg(c),
                                   c == 2 ? QVariant() : QVariant(QStringLiteral("m%1").arg(k)),
                                   100 + k, k % 11, c, k % 2, (k + 1) % 2, -k}))
                    return false;
        // Classes go before their package, so no class is ever left naming a package that is gone.
        // Five packages and twelve classes remain, and the ids "Gone" had taken in both tables are
        // gaps that an upgrade must not close up.
        return db.exec(QStringLiteral("delete from classdef where package_name = 'Gone'")) &&
               db.exec(QStringLiteral("delete from package where package_name = 'Gone'"));
    }
    for (const QString& t : {QStringLiteral("weapon"), QStringLiteral("grenade")}) {
        // The column prefix is the first letter of the table's name: weapon gives w_id and w_name,
        // grenade gives g_id and g_name.
        const QString p = t.left(1);
        // The rows mix kinds on purpose: damage is fractional (2.5, 5, 7.5, 10), speed whole (100
        // to 400), and zn_enabled is 1, 0, null, 0. An upgrade that changed a null to 0 would show
        // in the third row.
        for (int i = 1; i <= 4; ++i)
            if (!db.exec(QStringLiteral("insert into %1 (%2_id, %2_name, %2_damage, %2_speed, "
                                        "zn_enabled) values (?, ?, ?, ?, ?)")
                             .arg(t, p),
                         {i, QStringLiteral("%1 %2").arg(t).arg(i), i * 2.5, i * 100,
                          i == 3 ? QVariant() : QVariant(i % 2)}))
                return false;
        // Removing the second of four leaves w_id or g_id 1, 3 and 4, a gap in the middle of the
        // table.
        if (!db.exec(QStringLiteral("delete from %1 where %2_id = 2").arg(t, p)))
            return false;
    }
    for (const QString& t : {QStringLiteral("item"), QStringLiteral("special")}) {
        const QString p = t.left(1);
        // The ids here are single bits, 1 << i giving 1, 2, 4 and 8, and zn_enabled alternates 0,
        // 1, 0, 1. Once 4 is deleted, three rows are left in each of the two tables.
        for (int i = 0; i < 4; ++i)
            if (!db.exec(QStringLiteral("insert into %1 (%2_id, %2_name, zn_enabled) values "
                                        "(?, ?, ?)")
                             .arg(t, p),
                         {1 << i, QStringLiteral("%1 %2").arg(t).arg(i), i % 2}))
                return false;
        if (!db.exec(QStringLiteral("delete from %1 where %2_id = 4").arg(t, p)))
            return false;
    }
    return true;
}

// A store of an earlier version as its program left it: made with the first version's own
// statements and rows, then brought forward by the steps up to that version.
bool buildStore(const QString& path, store::schema::Store which, int version)
{
    RawStore db(path);
    const QString fixture = which == store::schema::Store::Config
                                ? QStringLiteral("kivo_dat_v1.sql")
                                : QStringLiteral("kivo_ref_v1.sql");
    // The order matters: the script makes the tables, and the fill needs them. The store is put in
    // WAL mode before the rows are written, so the tests meet files whose header already asks for
    // it.
    if (!db.script(QString::fromUtf8(fileBytes(fixturePath(fixture)))) ||
        !db.exec(QStringLiteral("pragma journal_mode = wal")) || !fillFirstVersion(db, which))
        return false;
    // A store of the first version keeps user_version at 0, since that version is never written
    // into the file here. Tests that read the number expect 0 for version 1 and the version itself
    // from 2 on.
    if (version == 1)
        return true;
    QSqlDatabase raw = db.db();
    // SQLite ignores a change of foreign_keys inside a transaction, so it has to come before
    // begin. With it off and the legacy form of alter table on, a step may rename and rebuild a
    // table without the references in other tables following the old one to its temporary name.
    if (!db.exec(QStringLiteral("pragma foreign_keys = off")) ||
        !db.exec(QStringLiteral("pragma legacy_alter_table = on")) ||
        !db.exec(QStringLiteral("begin")))
        return false;
    // Steps run in list order and those beyond the wanted version are passed over: for version 3,
    // steps 2 and 3 run and later ones do not. They work on this same connection, inside the
    // transaction opened above.
    for (const store::Migration& m : store::migrations()) {
        QString why;
        if (m.version <= version && !m.run(raw, which, &why)) {
            qWarning() << "step" << m.version << why;
            return false;
        }
    }
    // The version is set before the commit, so tables and number reach the file together. A
    // failure earlier returns without committing, and the test that asked for the store stops
    // there.
    return db.exec(QStringLiteral("pragma user_version = %1").arg(version)) &&
           db.exec(QStringLiteral("commit"));
}

// Both stores are built to the same version. The reference store is not attempted when the
// configuration store fails.
bool buildStores(const QString& dir, int version)
{
    return buildStore(QDir(dir).filePath(store::schema::kConfigStoreFile),
                      store::schema::Store::Config, version) &&
           buildStore(QDir(dir).filePath(store::schema::kReferenceStoreFile),
                      store::schema::Store::Reference, version);
}

// Sorting by name makes two listings comparable as lists. Side files such as a -wal, a backup or a
// half-made copy appear here too, which is how the tests notice that something was left behind.
QStringList listing(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data only supplies rows
// to the slot of the same name without that ending. The class has no members, so no test depends
// on what another one left.
class TestVersions : public QObject
{
    Q_OBJECT
private slots:
    void stepsFollowEachOther();
    void olderStoreIsUpgradedWithEveryRow_data();
    void olderStoreIsUpgradedWithEveryRow();
    void namesThatFoldAlikeAreBothKept();
    void idsAreNeverGivenAgain_data();
    void idsAreNeverGivenAgain();
    void classIdsOfADeletedConfigurationStayUnused();
    void listReadsEveryVersion_data();
    void listReadsEveryVersion();
    void storeOfAnotherVersionIsRefusedUnchanged_data();
    void storeOfAnotherVersionIsRefusedUnchanged();
    void userColumnsAndTriggersSurviveTheUpgrade_data();
    void userColumnsAndTriggersSurviveTheUpgrade();
    void versionThatDoesNotMatchItsTablesIsRefused_data();
    void versionThatDoesNotMatchItsTablesIsRefused();
    void serverSchemaOfTwoVersionsIsRefused();
    void upgradeThatCannotTakeTheLockChangesNothing();
};

void TestVersions::stepsFollowEachOther()
{
    // Each step brings the version before it one further; the columns a step adds are
    // columns of the schema, so an older store is checked for exactly what it has.
    int expected = 2;
    // The count starts at 2 because version 1 is the fixture and has no step. Steps 2, 3 and 4
    // would leave expected at 5 and so require a current version of 4; a skipped or repeated
    // number fails at the step where it occurs.
    for (const store::Migration& m : store::migrations()) {
        QCOMPARE(m.version, expected++);
        QVERIFY(!m.what.isEmpty());
        // An added column is written as "table.column". Splitting must give exactly two parts, and
        // both must name something the current schema still has.
        for (const QString& added : m.addedColumns) {
            const QStringList parts = added.split(QLatin1Char('.'));
            QCOMPARE(parts.size(), 2);
            const store::schema::Table* t = store::schema::findTable(parts[0]);
            QVERIFY2(t && t->column(parts[1]), qPrintable(added));
        }
    }
    QCOMPARE(store::currentVersion(), expected - 1);

    // A new store is of the newest version from the start.
    StoreFixture f;
    QString error;
    KIVO_VERIFY_OK(f.open(&error), error);
    // Both stores must carry the number, though a step may concern just one of them: there is one
    // version for the pair, not one per kind.
    for (store::Connection* c : {f.m->DatDB.get(), f.m->RefDB.get()}) {
        QSqlQuery q(c->db());
        // A server store records its version in a table of its own.
        QVERIFY(q.exec(store::server::isServer(c->path())
                           ? QStringLiteral("select version from store_version")
                           : QStringLiteral("pragma user_version")) &&
                q.next());
        // A server's is the last version that changes the server's stores too.
        QCOMPARE(q.value(0).toInt(), store::server::isServer(c->path()) ? store::serverVersion()
                                                                        : store::currentVersion());
    }
}

void TestVersions::olderStoreIsUpgradedWithEveryRow_data()
{
    QTest::addColumn<int>("version");
    // The current version is left out, as a store of that version has nothing to upgrade.
    for (int v = 1; v < store::currentVersion(); ++v)
        QTest::addRow("version %d", v) << v;
}

void TestVersions::olderStoreIsUpgradedWithEveryRow()
{
    if (testserver::active())
        QSKIP("upgrades are a file's: a server store begins at the newest version");
    QFETCH(int, version);
    TempDataDir dir;
    QVERIFY(buildStores(dir.path(), version));
    QMap<store::schema::Store, QStringList> before;
    for (store::schema::Store which :
         {store::schema::Store::Config, store::schema::Store::Reference}) {
        // The handle closes at the end of each pass, before the program opens the same file and
        // tries to upgrade it.
        RawStore db(dir.filePath(storeFile(which)));
        before[which] = firstVersionRows(db, which);
        // Guards the comparison further down: had the fill or the query given nothing, two empty
        // lists would compare equal and the test would prove nothing.
        QVERIFY(before[which].size() > 4);
    }

    {
        // The inner block lets the stores go before the raw handles below read the files.
        const auto m = kivotest::storesAt(dir.path());
        QString error;
        KIVO_VERIFY_OK(m->openStores(&error), error);
        QStringList names;
        KIVO_VERIFY_OK(model::config::configNames(*m->DatDB, &names, &error), error);
        // "Gone" was deleted by the fill and must not come back. The order is not that of code
        // points, which would put É after T: the two spellings sort among the names with E, ahead
        // of "Empty" because i comes before p.
        QCOMPARE(names, QStringList({kEmile, kEmileLower, QStringLiteral("Empty"),
                                     QStringLiteral("O'Brien's "), QStringLiteral("Team Alpha")}));
    }

    // A new store, for the shape the upgraded ones must have.
    TempDataDir fresh;
    {
        model::Stores m(fresh.path());
        QString error;
        KIVO_VERIFY_OK(m.openStores(&error), error);
    }
    for (store::schema::Store which :
         {store::schema::Store::Config, store::schema::Store::Reference}) {
        const QString path = dir.filePath(storeFile(which));
        RawStore db(path);
        QCOMPARE(firstVersionRows(db, which), before[which]);
        // The number alone could be right over wrong tables, so the checks that follow look at the
        // contents too: integrity_check answers the one row "ok" for a sound file, and
        // foreign_key_check gives a row per broken reference, hence the empty list.
        QCOMPARE(db.scalar(QStringLiteral("pragma user_version")).toInt(), store::currentVersion());
        QCOMPARE(db.column(QStringLiteral("pragma integrity_check")), QStringList{"ok"});
        QCOMPARE(db.column(QStringLiteral("pragma foreign_key_check")), QStringList());
        RawStore made(fresh.filePath(storeFile(which)));
        // shape() includes the SQL text SQLite keeps for each table and index. An upgraded table
        // must therefore be made with the same statement as a new one, down to spacing and column
        // order; one extended in place with a differing text fails here.
        QCOMPARE(shape(db), shape(made));

        // The copy kept beside it is the store as it was, whole.
        const QString kept = store::backupPath(path, version);
        QVERIFY2(QFile::exists(kept), qPrintable(kept));
        RawStore copy(kept);
        QCOMPARE(firstVersionRows(copy, which), before[which]);
        // The copy still carries the old number, and a store of version 1 has 0 there.
        QCOMPARE(copy.scalar(QStringLiteral("pragma user_version")).toInt(),
                 version == 1 ? 0 : version);
    }
    // The filter keeps names that contain ".new" anywhere, so an empty result means no working
    // file of the upgrade stayed in the directory.
    QCOMPARE(listing(dir.path()).filter(QStringLiteral(".new")), QStringList());

    // Opened again, the store is current: nothing is upgraded or copied a second time.
    const QString kept = store::backupPath(dir.filePath(store::schema::kConfigStoreFile), version);
    // With the first copy taken away, a second upgrade would give itself away by making it again.
    QVERIFY(QFile::remove(kept));
    model::Stores again(dir.path());
    QString error;
    KIVO_VERIFY_OK(again.openStores(&error), error);
    QVERIFY(!QFile::exists(kept));
}

void TestVersions::namesThatFoldAlikeAreBothKept()
{
    if (testserver::active())
        QSKIP("upgrades are a file's: a server store begins at the newest version");
    // The first version let in two names that differ only in the case of "É". Both stay,
    // each found by its exact name; a third spelling finds the first, and no new name of
    // that key comes in.
    TempDataDir dir;
    QVERIFY(buildStores(dir.path(), 1));
    const auto m = kivotest::storesAt(dir.path());
    QString error;
    KIVO_VERIFY_OK(m->openStores(&error), error);
    store::Connection& dat = *m->DatDB;
    std::optional<QString> stored;
    // The first two pairs ask by exact name and must get themselves back, although their keys are
    // equal. The third spelling matches neither exactly, so the key decides, and the answer has to
    // be the row that came first, Émile.
    for (const auto& [asked, found] :
         {std::pair{kEmile, kEmile}, std::pair{kEmileLower, kEmileLower},
          std::pair{QString::fromUtf8("\u00c9MILE"), kEmile}}) {
        KIVO_VERIFY_OK(model::config::storedName(dat, asked, &stored, &error), error);
        // The placeholder for an empty result equals none of the expected names, so a name that
        // was not found fails the comparison and shows readably in the output.
        QCOMPARE(stored.value_or(QStringLiteral("<none>")), found);
    }
    // No new name of that key comes in: the rule of names refuses this one first (a class
    // file cannot carry it), and the store's key any other writer's.
    QVERIFY(!model::config::newConfig(dat, QString::fromUtf8("\u00e9MILE"), &error));
    QVERIFY2(error.contains(QStringLiteral("U+00E9")), qPrintable(error));
    {
        // The insert goes round newConfig and its rule of names, so the refusal here can come only
        // from the database. The key is computed with store::nameKey, as any writer would have to,
        // and it is already taken.
        QSqlQuery insert(dat.db());
        insert.prepare(
            QStringLiteral("insert into package (package_name, package_key) values (?, ?)"));
        insert.addBindValue(QString::fromUtf8("\u00e9MILE"));
        insert.addBindValue(store::nameKey(QString::fromUtf8("\u00e9MILE")));
        QVERIFY(!insert.exec());
    }

    // Deleting by the exact name must hit that row alone. A delete that went by the key would take
    // Émile, or its classes, along with it.
    KIVO_VERIFY_OK(model::config::deleteConfig(dat, kEmileLower, &error), error);
    QStringList names;
    KIVO_VERIFY_OK(model::config::configNames(dat, &names, &error), error);
    QVERIFY(names.contains(kEmile) && !names.contains(kEmileLower));
    QSqlQuery q(dat.db());
    // Classes are counted per configuration under the journal's condition for live classes, so
    // rows the condition rules out do not count as remaining ones.
    QVERIFY(q.exec(QStringLiteral("select package_name, count(*) from classdef where %1 group by 1")
                       .arg(store::journal::liveClasses())));
    QStringList classes;
    while (q.next())
        classes << QStringLiteral("%1:%2").arg(q.value(0).toString()).arg(q.value(1).toInt());
    // Both spellings contain "mile", so the filter would also show classes left over from the
    // deleted one. What must remain is Émile with its three, numbers 10, 20 and 30.
    QCOMPARE(classes.filter(QStringLiteral("mile")), QStringList{kEmile + QStringLiteral(":3")});
}

void TestVersions::idsAreNeverGivenAgain_data()
{
    QTest::addColumn<int>("version"); // 0: a new store
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("insert");
    // %1 in each statement is filled with the number of the insert. The first classdef insert thus
    // gets class number 901 and the second 902, well clear of the 10, 20 and 30 the built store
    // holds, and the same offset keeps the reference tables' own ids apart.
    const QList<std::pair<QString, QString>> tables = {
        {QStringLiteral("package"),
         QStringLiteral("insert into package (package_name, package_key) values ('x%1', 'x%1')")},
        {QStringLiteral("classdef"), QStringLiteral("insert into classdef (package_name, "
                                                    "class_num) values ('Team Alpha', 900 + %1)")},
        {QStringLiteral("weapon"), QStringLiteral("insert into weapon (w_id) values (900 + %1)")},
        {QStringLiteral("grenade"), QStringLiteral("insert into grenade (g_id) values (900 + %1)")},
        {QStringLiteral("item"), QStringLiteral("insert into item (i_id) values (900 + %1)")},
        {QStringLiteral("special"), QStringLiteral("insert into special (s_id) values (900 + %1)")},
    };
    // Two kinds of store times six tables give twelve rows. Only the extremes are tried, a new
    // store and one that went through the whole chain of steps from version 1.
    for (int version : {0, 1})
        for (const auto& [table, insert] : tables)
            QTest::addRow("%s, %s", version ? "upgraded store" : "new store", qPrintable(table))
                << version << table << insert;
}

void TestVersions::idsAreNeverGivenAgain()
{
    QFETCH(int, version);
    QFETCH(QString, table);
    QFETCH(QString, insert);
    // Only the rows for an upgraded store are skipped on a server; those for a new store run there
    // as well.
    if (version && testserver::active())
        QSKIP("upgrades are a file's: a server store begins at the newest version");
    TempDataDir dir;
    if (version)
        QVERIFY(buildStores(dir.path(), version));
    const auto m = kivotest::storesAt(dir.path());
    QString error;
    KIVO_VERIFY_OK(m->openStores(&error), error);
    // The classdef insert names "Team Alpha", which a built store already has and a new one does
    // not.
    if (!version)
        KIVO_VERIFY_OK(model::config::newConfig(*m->DatDB, QStringLiteral("Team Alpha"), &error),
                       error);
    // The comparison is by address: findTable hands out the schema's own table objects. The tables
    // package and classdef live in the configuration store, the other four in the reference store.
    store::Connection& c = store::schema::findTable(table) == &store::schema::package() ||
                                   store::schema::findTable(table) == &store::schema::classdef()
                               ? *m->DatDB
                               : *m->RefDB;
    QSqlQuery q(c.db());
    // The server's driver knows no last id of a row: the insert returns it.
    const auto added = [&](int n) -> qint64 {
        // A failed statement yields -1, which no row has as its id here, and the check on the
        // first insert then prints the error held by the shared query q.
        if (!store::server::isServer(c.path()))
            return q.exec(insert.arg(n)) ? q.lastInsertId().toLongLong() : -1;
        return q.exec(insert.arg(n) + QStringLiteral(" returning id")) && q.next()
                   ? q.value(0).toLongLong()
                   : -1;
    };
    // The row with the highest id goes; the next row must not get its id.
    const qint64 gone = added(1);
    QVERIFY2(gone > 0, qPrintable(q.lastError().text()));
    // The deleted row must be the one with the highest id. SQLite gives a table without
    // AUTOINCREMENT the highest id present plus one: with 4 as the highest left, the first insert
    // gets 5, and after its deletion the next would get 5 again. With AUTOINCREMENT it gets 6.
    QVERIFY(q.exec(QStringLiteral("delete from %1 where id = %2").arg(table).arg(gone)));
    const qint64 next = added(2);
    QVERIFY2(next > gone, qPrintable(QStringLiteral("%1 after %2").arg(next).arg(gone)));
}

void TestVersions::classIdsOfADeletedConfigurationStayUnused()
{
    // An editor still showing a class of a configuration that another program deleted
    // must not reach, by its id, a class of a configuration imported after.
    StoreFixture f;
    QString error;
    KIVO_VERIFY_OK(f.open(&error), error);
    store::Connection& dat = f.dat();
    const QString file = fixturePath(QStringLiteral("team_alpha.class"));
    int classes = 0;
    KIVO_VERIFY_OK(model::classfile::importClassFile(dat, file, QStringLiteral("X"), nullptr,
                                                     &classes, &error),
                   error);
    QVERIFY(classes > 0);
    // Ids come back in ascending order, and the caller relies on it to take the first and last
    // entries as the lowest and highest.
    const auto ids = [&](const QString& name) {
        QList<qint64> out;
        QSqlQuery q(dat.db());
        q.prepare(QStringLiteral("select id from classdef where package_name = ? order by id"));
        q.addBindValue(name);
        q.exec();
        while (q.next())
            out << q.value(0).toLongLong();
        return out;
    };
    const QList<qint64> before = ids(QStringLiteral("X"));
    KIVO_VERIFY_OK(model::config::deleteConfig(dat, QStringLiteral("X"), &error), error);
    // The same file is imported under a second name, so both configurations have equally many
    // classes and the ids can differ only by how they were given out.
    KIVO_VERIFY_OK(model::classfile::importClassFile(dat, file, QStringLiteral("Y"), nullptr,
                                                     &classes, &error),
                   error);
    const QList<qint64> after = ids(QStringLiteral("Y"));
    QCOMPARE(after.size(), before.size());
    // As both lists are sorted, one comparison covers them whole: if X had held ids 1 to 10, Y
    // must start at 11 or later, and none of its classes can share an id with X.
    QVERIFY(after.first() > before.last());
}

// The list reads a store of the current version on its own, without the connection that
// upgrades an older one: both ways give the names the connection gives, and leave a store of
// the current version behind, whose names the list reads from an index alone.
void TestVersions::listReadsEveryVersion_data()
{
    QTest::addColumn<int>("version");
    // The current version is included, unlike in the upgrade tests, because a store that needs no
    // upgrade takes a different way through the list.
    for (int v = 1; v <= store::currentVersion(); ++v)
        QTest::addRow("version %d", v) << v;
}

void TestVersions::listReadsEveryVersion()
{
    if (testserver::active())
        QSKIP("the list reads a store file of any version on its own; on a server it opens "
              "the store");
    QFETCH(int, version);
    TempDataDir dir;
    QVERIFY(buildStores(dir.path(), version));
    QByteArray lines;
    QString error;
    KIVO_VERIFY_OK(model::config::configNameLines(dir.path(), &lines, &error), error);
    // Alone on the file the list leaves nothing beside it.
    const QString dat = dir.filePath(storeFile(store::schema::Store::Config));
    // These are the files SQLite keeps beside a database in WAL mode. The last connection to close
    // removes them, so one that is still there would mean a connection was left open or ended
    // badly.
    for (const char* journal : {"-wal", "-shm"})
        QVERIFY(!QFileInfo::exists(dat + journal));
    if (version == store::currentVersion()) {
        // Read as nobody's, the file is no longer trusted once another program has opened
        // and written it meanwhile: the list then reads it again as a connection does.
        store::FileReader alone;
        int found = 0;
        KIVO_VERIFY_OK(alone.open(dat, store::schema::Store::Config, &found, &error), error);
        QVERIFY(alone.stillAlone());
        // The two statements cancel each other out, so the names compared further down are the
        // same as before. The file has been written all the same, and that is what stillAlone()
        // must notice, not a difference in the rows.
        RawStore other(dat);
        QSqlQuery w(other.db());
        QVERIFY2(w.exec("INSERT INTO package (package_name, package_key) VALUES ('Zz Other', "
                        "'zz other')") &&
                     w.exec("DELETE FROM package WHERE package_name = 'Zz Other'"),
                 qPrintable(w.lastError().text()));
        QVERIFY(!alone.stillAlone());
    }
    // Reading the list has a lasting effect on an older store: by now the file must have been
    // brought to the current version, whatever version it was built to.
    int stored = 0;
    KIVO_VERIFY_OK(store::inspect(dat, store::schema::Store::Config, &stored, &error), error);
    QCOMPARE(stored, store::currentVersion());
    const auto m = kivotest::storesAt(dir.path());
    QStringList names;
    // The && keeps DatDB from being used when the stores did not open.
    KIVO_VERIFY_OK(m->openStores(&error) && model::config::configNames(*m->DatDB, &names, &error),
                   error);
    QVERIFY(names.size() > 1);
    // Each name ends in a newline, the last one included, so two names A and B make "A\nB\n". The
    // list and the connection must agree on order as well as on content.
    QCOMPARE(QString::fromUtf8(lines), names.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    // Beside a program that has the store open, the list reads what that one committed and
    // has not yet written into the file.
    QSqlQuery add(m->DatDB->db());
    QVERIFY2(add.exec("INSERT INTO package (package_name, package_key) VALUES ('Zz Open', "
                      "'zz open')"),
             qPrintable(add.lastError().text()));
    // The -wal file shows that the insert went to the log, which is the situation the next read is
    // about. A reader that looked at the main file alone would miss the new name.
    QVERIFY(QFileInfo::exists(dat + "-wal"));
    QByteArray beside;
    KIVO_VERIFY_OK(model::config::configNameLines(dir.path(), &beside, &error), error);
    // The new entry adds exactly 8 bytes, 7 for "Zz Open" and 1 for its newline, so the size shows
    // that no other name appeared or vanished.
    QVERIFY2(beside.split('\n').contains("Zz Open") && beside.size() == lines.size() + 8,
             beside.constData());
    // Takes the extra name out again, as the last comparison expects the very bytes of the first
    // read.
    QVERIFY(add.exec("DELETE FROM package WHERE package_name = 'Zz Open'"));
    // Both stores are let go before the raw handle opens the one file and the other file is
    // removed.
    m->DatDB.reset();
    m->RefDB.reset();
    {
        // One scan of a covering index: no lookup in the table per name, no sort.
        RawStore db(dir.filePath(storeFile(store::schema::Store::Config)));
        QSqlQuery q(db.db());
        // SQLite describes a plan with a row per step. A separate sort would add a row of its own,
        // so a single row that names a covering index rules it out.
        QVERIFY(q.exec(QStringLiteral("explain query plan ") + model::config::listStatement()));
        QStringList plan;
        while (q.next())
            plan << q.value(QStringLiteral("detail")).toString();
        QVERIFY2(plan.size() == 1 && plan[0].contains(QLatin1String("COVERING INDEX")),
                 qPrintable(plan.join(QLatin1String("; "))));
    }

    // The reference store, which the list does not read, is made again when it is missing.
    const QString ref = dir.filePath(storeFile(store::schema::Store::Reference));
    QVERIFY(QFile::remove(ref));
    QByteArray again;
    KIVO_VERIFY_OK(model::config::configNameLines(dir.path(), &again, &error), error);
    QCOMPARE(again, lines);
    // inspect() can only succeed here if the call before it made the reference store afresh, as
    // the file had just been removed.
    KIVO_VERIFY_OK(store::inspect(ref, store::schema::Store::Reference, &stored, &error), error);
}

void TestVersions::storeOfAnotherVersionIsRefusedUnchanged_data()
{
    // A server store of the version before is refused too: its owner upgrades it, which the
    // refusal says, since an author may not change its tables.
    QTest::addColumn<int>("kind");
    // The offset is added to the version the stores would normally have: 1 stands for a store from
    // a newer program, -1 for one that is a step behind.
    QTest::addColumn<int>("offset"); // the store's version against the current one
    QTest::newRow("configuration store") << int(store::schema::Store::Config) << 1;
    QTest::newRow("reference store") << int(store::schema::Store::Reference) << 1;
    QTest::newRow("configuration store of the version before, on a server")
        << int(store::schema::Store::Config) << -1;
    QTest::newRow("reference store of the version before, on a server")
        << int(store::schema::Store::Reference) << -1;
}

void TestVersions::storeOfAnotherVersionIsRefusedUnchanged()
{
    QFETCH(int, kind);
    QFETCH(int, offset);
    // An older file would be upgraded, not refused, so the rows with a negative offset have
    // meaning on a server alone.
    if (offset < 0 && !testserver::active())
        QSKIP("a file of an older version is upgraded");
    const auto which = store::schema::Store(kind);
    TempDataDir dir;
    {
        const auto m = kivotest::storesAt(dir.path());
        QString error;
        KIVO_VERIFY_OK(m->openStores(&error), error);
        KIVO_VERIFY_OK(model::config::newConfig(*m->DatDB, QStringLiteral("Team Alpha"), &error),
                       error);
    }
    // The server's own version is taken as the base there, since it stands still when a step does
    // not touch the server's stores. With a base of 7, the offsets give 8 and 6.
    const int stored =
        (testserver::active() ? store::serverVersion() : store::currentVersion()) + offset;
    // Builds the full message for both cases, so a change of wording in the program has to be made
    // here too. The older store's message tells the owner how to upgrade, the newer one's names
    // the highest version known.
    const auto refusal = [&](const QString& shown) {
        if (offset < 0)
            return QStringLiteral("The store %1 cannot be opened: it is a store of version %2, "
                                  "and this program works on version %3: the owner of the stores "
                                  "upgrades them with \"kivo-cli --server URI upgrade\". It was "
                                  "left unchanged.")
                .arg(shown)
                .arg(stored)
                .arg(store::serverVersion());
        return QStringLiteral("The store %1 cannot be opened: it was made by a newer KIVO: it is "
                              "a store of version %2, and this program knows the versions up to "
                              "%3. It was left unchanged.")
            .arg(shown)
            .arg(stored)
            .arg(testserver::active() ? store::serverVersion() : store::currentVersion());
    };
    if (testserver::active()) {
        {
            // The number is changed behind the program's back through a raw connection, which the
            // block closes before the stores are opened.
            RawServer raw(store::server::schemaName(which));
            QVERIFY(raw.exec(QStringLiteral("update store_version set version = ?"), {stored}));
        }
        // Both stores, every row and the version each records.
        const auto everything = [] {
            QStringList out;
            for (store::schema::Store s :
                 {store::schema::Store::Config, store::schema::Store::Reference}) {
                RawServer raw(store::server::schemaName(s));
                out << storedump::store(raw.db(), s)
                    << storedump::rows(raw.db(), QStringLiteral("select * from store_version"));
            }
            return out;
        };
        const QStringList before = everything();
        // Makes sure the dump really contains rows. Two dumps that were both empty would compare
        // equal later and hide a change.
        QVERIFY(before.contains(QStringLiteral("package|1|'Team Alpha'|'team alpha'")));
        const auto m = kivotest::storesAt(dir.path());
        QString error;
        QVERIFY(!m->openStores(&error));
        QCOMPARE(error, refusal(store::server::shownStore(m->Server, which)));
        // Only one of the two stores carries the other version, yet neither may stay open: callers
        // get both or none.
        QVERIFY(!m->DatDB && !m->RefDB);
        QCOMPARE(everything(), before);
        // Opened on its own, by a data control or another command, it is refused the same.
        QString alone;
        QVERIFY(!store::Connection::open(m->Server, which, &alone));
        QCOMPARE(alone, error);
        QCOMPARE(everything(), before);
        // The rest of the test compares files, which a server store does not have.
        return;
    }
    const QString path = dir.filePath(storeFile(which));
    {
        RawStore db(path);
        QVERIFY(db.exec(QStringLiteral("pragma user_version = %1").arg(stored)));
    }
    // Taken after the number was changed and the raw handle closed, so any later difference in the
    // directory or the file comes from the refused opening.
    const QStringList files = listing(dir.path());
    const QByteArray bytes = fileBytes(path);

    const auto m = kivotest::storesAt(dir.path());
    QString error;
    QVERIFY(!m->openStores(&error));
    QCOMPARE(error, refusal(QDir::toNativeSeparators(path)));
    QVERIFY(!m->DatDB && !m->RefDB);
    QCOMPARE(listing(dir.path()), files);
    // Comparing bytes is stricter than comparing rows: it also catches a change in the file's
    // header, such as another journal mode, that leaves every row as it was.
    QCOMPARE(fileBytes(path), bytes);

    // The list, which reads the configuration store alone, refuses it as well.
    if (which == store::schema::Store::Config) {
        // The list goes its own way to the file, so it must be shown separately that it refuses
        // with the same message and writes nothing.
        QByteArray lines;
        QString listed;
        QVERIFY(!model::config::configNameLines(dir.path(), &lines, &listed));
        QCOMPARE(listed, error);
        QCOMPARE(listing(dir.path()), files);
        QCOMPARE(fileBytes(path), bytes);
    }
}

namespace {

// What the user added to a store: columns (one with a name SQL must quote, one computed), an
// index, a table of their own and triggers that write to it.
const QStringList kUserAdditions[] = {
    // configuration store
    {QStringLiteral("alter table package add column \"team \"\"colour\"\"\" text default 'red'"),
     QStringLiteral("update package set \"team \"\"colour\"\"\" = 'c' || id"),
     QStringLiteral("alter table classdef add column balance real"),
     QStringLiteral("update classdef set balance = id * 0.5"),
     QStringLiteral("alter table classdef add column twice integer generated always as "
                    "(class_num * 2) virtual"),
     QStringLiteral("create index classdef_balance on classdef (balance)"),
     QStringLiteral("create table log (what text)"),
     QStringLiteral("create trigger package_added after insert on package begin insert into log "
                    "values ('package ' || new.package_name); end"),
     QStringLiteral("create trigger class_renamed after update of class_name on classdef begin "
                    "insert into log values ('class ' || new.class_name); end")},
    // reference store
    {QStringLiteral("alter table weapon add column sound blob"),
     QStringLiteral("update weapon set sound = cast('bang' || id as blob)"),
     QStringLiteral("create table log (what text)"),
     QStringLiteral("create trigger weapon_added after insert on weapon begin insert into log "
                    "values ('weapon ' || new.w_name); end")},
};

// The user's columns with their values, by id, and the user's triggers as written.
QStringList userPart(RawStore& db, store::schema::Store which)
{
    // The user's triggers, not the store's own that keep the bases' classes.
    QStringList out = db.column(QStringLiteral(
        "select type || ' ' || name || ': ' || sql from sqlite_master where (type = 'trigger' "
        "and name not like 'sync_base_keep%') or name in ('classdef_balance', 'log') order by "
        "name"));
    const auto rows = [&](const QString& sql) { out << db.column(sql); };
    // The values are tied to the row's id or class number, for instance balance 0.5 for class id 1
    // and twice 20 for class number 10. A value that landed on another row during the upgrade
    // would therefore show.
    if (which == store::schema::Store::Config) {
        rows(QStringLiteral("select 'package|' || id || '|' || quote(\"team \"\"colour\"\"\") "
                            "from package order by id"));
        rows(QStringLiteral("select 'classdef|' || id || '|' || quote(balance) || '|' || twice "
                            "from classdef order by id"));
    } else {
        rows(QStringLiteral("select 'weapon|' || id || '|' || quote(sound) from weapon order by "
                            "id"));
    }
    return out;
}

QStringList columnNames(RawStore& db, const QString& table)
{
    // table_xinfo also lists generated columns, which table_info leaves out, and the computed
    // column "twice" has to be seen. Sorting by cid gives the order in the table.
    return db.column(
        QStringLiteral("select name from pragma_table_xinfo('%1') order by cid").arg(table));
}

} // namespace

void TestVersions::userColumnsAndTriggersSurviveTheUpgrade_data()
{
    QTest::addColumn<int>("version");
    for (int v = 1; v < store::currentVersion(); ++v)
        QTest::addRow("version %d", v) << v;
}

void TestVersions::userColumnsAndTriggersSurviveTheUpgrade()
{
    if (testserver::active())
        QSKIP("upgrades are a file's: a server store begins at the newest version");
    QFETCH(int, version);
    TempDataDir dir;
    QVERIFY(buildStores(dir.path(), version));
    QMap<store::schema::Store, QStringList> before, rowsBefore;
    for (store::schema::Store which :
         {store::schema::Store::Config, store::schema::Store::Reference}) {
        RawStore db(dir.filePath(storeFile(which)));
        // The enum's value is the index, so the order of the array has to match the numbers of the
        // kinds. The statements run one after the other, since later ones use the columns and the
        // log table that earlier ones make.
        for (const QString& sql : kUserAdditions[int(which)])
            QVERIFY(db.exec(sql));
        before[which] = userPart(db, which);
        rowsBefore[which] = firstVersionRows(db, which);
        // The reference store comes just above this limit: one trigger, the log table and three
        // weapon rows make five entries.
        QVERIFY(before[which].size() > 4);
    }
    TempDataDir fresh;
    {
        model::Stores m(fresh.path());
        QString error;
        KIVO_VERIFY_OK(m.openStores(&error), error);
    }

    // Upgraded, and opened again once current: the program's columns are a new store's, the
    // user's follow them, every value and trigger as it was, and the rows that only moved
    // fired no trigger.
    for (int open = 0; open < 2; ++open) {
        {
            // Closed again at the end of the block, so the raw checks read what the program left
            // in the file. On the second pass this opening finds a current store and must change
            // nothing.
            model::Stores m(dir.path());
            QString error;
            KIVO_VERIFY_OK(m.openStores(&error), error);
        }
        for (store::schema::Store which :
             {store::schema::Store::Config, store::schema::Store::Reference}) {
            RawStore db(dir.filePath(storeFile(which)));
            RawStore made(fresh.filePath(storeFile(which)));
            QCOMPARE(db.scalar(QStringLiteral("pragma user_version")).toInt(),
                     store::currentVersion());
            QCOMPARE(userPart(db, which), before[which]);
            QCOMPARE(firstVersionRows(db, which), rowsBefore[which]);
            // An upgrade that filled a rebuilt table with its insert trigger already in place
            // would log one line per row copied, such as "package Team Alpha". The triggers
            // therefore have to come back after the rows.
            QCOMPARE(db.column(QStringLiteral("select * from log")), QStringList());
            QCOMPARE(db.column(QStringLiteral("pragma integrity_check")), QStringList{"ok"});
            QCOMPARE(db.column(QStringLiteral("pragma foreign_key_check")), QStringList());
            // These are the columns the user added, in the order they were added and with the
            // quotes in the name undoubled, as SQLite reports it.
            const QMap<QString, QStringList> added = {
                {QStringLiteral("package"), {QStringLiteral("team \"colour\"")}},
                {QStringLiteral("classdef"), {QStringLiteral("balance"), QStringLiteral("twice")}},
                {QStringLiteral("weapon"), {QStringLiteral("sound")}}};
            // For a table the user did not extend, value() gives an empty list and the columns
            // must equal a new store's. In an extended one the user's columns end up last, behind
            // columns the program added after them: package_key comes before the colour in
            // package.
            for (const store::schema::Table* t : store::schema::tables(which))
                QCOMPARE(columnNames(db, t->name),
                         columnNames(made, t->name) + added.value(t->name));
        }
    }

    // The triggers still fire.
    model::Stores m(dir.path());
    QString error;
    KIVO_VERIFY_OK(m.openStores(&error), error);
    KIVO_VERIFY_OK(model::config::newConfig(*m.DatDB, QStringLiteral("Zulu"), &error), error);
    QSqlQuery q(m.DatDB->db());
    // The class with id 1 is the first of "Team Alpha", which the fill never deletes. Since the
    // trigger watches class_name only, this update is enough to fire it.
    QVERIFY(q.exec(QStringLiteral("update classdef set class_name = 'Renamed' where id = 1")));
    // Ordering by rowid gives the order of insertion, so the log must show the new configuration
    // first and the renamed class second.
    QVERIFY(q.exec(QStringLiteral("select what from log order by rowid")));
    QStringList log;
    while (q.next())
        log << q.value(0).toString();
    QCOMPARE(log, QStringList({QStringLiteral("package Zulu"), QStringLiteral("class Renamed")}));
    // The reference store has a log table of its own, so the two lines above do not appear in it.
    QSqlQuery r(m.RefDB->db());
    QVERIFY(r.exec(QStringLiteral("insert into weapon (w_id, w_name) values (77, 'Nailgun')")));
    QVERIFY(r.exec(QStringLiteral("select what from log")) && r.next());
    QCOMPARE(r.value(0).toString(), QStringLiteral("weapon Nailgun"));
}

void TestVersions::versionThatDoesNotMatchItsTablesIsRefused_data()
{
    // A store built to one version and recording another: an upgrade from the version it
    // records would run a step on tables it was not made for.
    QTest::addColumn<int>("kind");
    // "built" is the version the steps really bring the tables to, "recorded" the number then
    // written into the file. A store built further than it records holds too much, one built less
    // far lacks something, and the expected reason says which.
    QTest::addColumn<int>("built");
    QTest::addColumn<int>("recorded");
    QTest::addColumn<QString>("sql"); // run on the store after it was built
    QTest::addColumn<QString>("why");
    const int config = int(store::schema::Store::Config),
              reference = int(store::schema::Store::Reference);
    QTest::newRow("version 1, with the keys of version 2")
        << config << 2 << 1 << QString()
        << "it records version 1, but it holds what version 2 adds (row ids that are never "
           "given again)";
    QTest::newRow("version 1, with the keys of version 2, reference store")
        << reference << 2 << 1 << QString()
        << "it records version 1, but it holds what version 2 adds (row ids that are never "
           "given again)";
    QTest::newRow("version 2, with the name keys of version 3")
        << config << 3 << 2 << QString()
        << "it records version 2, but it holds what version 3 adds (configuration names "
           "unique without regard to case)";
    QTest::newRow("version 3, with the index of version 4")
        << config << 4 << 3 << QString()
        << "it records version 3, but it holds what version 4 adds (the list read from an "
           "index)";
    // Here the number runs ahead of the tables, so no step would ever add the key that is lacking.
    // The reason has to name the table and what it should have had.
    QTest::newRow("version 2, with the keys of version 1")
        << reference << 1 << 2 << QString()
        << "it records version 2, but the key of the table \"weapon\" is not AUTOINCREMENT, "
           "which version 2 has";
    QTest::newRow("version 4, without its index")
        << config << 3 << 4 << QString()
        << "it records version 4, but the index \"package_list\" is missing, which version 4 "
           "has";
    // Both numbers agree, so the mismatch can be found only by looking at the table itself. The
    // script puts a package table with a differing definition in place of the built one and keeps
    // its rows.
    QTest::newRow("version 2, its package table made otherwise")
        << config << 2 << 2
        << "pragma legacy_alter_table = on;\nalter table package rename to package_old;\n"
           "create table package (\n  id INTEGER PRIMARY KEY AUTOINCREMENT,\n  package_name "
           "TEXT NOT NULL,\n  UNIQUE (package_name)\n);\ninsert into package select * from "
           "package_old;\ndrop table package_old"
        << "it records version 2, but the table \"package\" lacks the name column and key that "
           "versions 1 and 2 made";
    QTest::newRow("version 5, with the sync bases of version 6")
        << config << 6 << 5 << QString()
        << "it records version 5, but it holds what version 6 adds (the base of each "
           "configuration pulled from a server)";
    // The steps ran as they should and one table was dropped afterwards, so what version 6 adds is
    // there only in part.
    QTest::newRow("version 6, without its base classes")
        << config << 6 << 6 << "drop table sync_base_class"
        << "it records version 6, but the table \"sync_base_class\" is missing, which version 6 "
           "has";
    QTest::newRow("version 6, with the kept classes of version 7")
        << config << 7 << 6 << QString()
        << "it records version 6, but it holds what version 7 adds (the bases' classes kept only "
           "once changed)";
    QTest::newRow("version 7, without its kept classes")
        << config << 7 << 7 << "drop table sync_base_kept"
        << "it records version 7, but the table \"sync_base_kept\" is missing, which version 7 "
           "has";
    // Tables, views and indexes share one set of names in SQLite, so even a view called sync_base
    // would make the step to version 6 fail halfway. The clash is to be reported before any step
    // runs.
    QTest::newRow("version 5, a base table's name taken")
        << config << 5 << 5 << "create view sync_base as select 1"
        << "it records version 5, but the name \"sync_base\", which version 6 gives a table, is "
           "taken";
    // The same clash the other way round: a table holds the name the step to version 4 needs for
    // its index.
    QTest::newRow("version 3, the index's name taken")
        << config << 3 << 3 << "create table package_list (x)"
        << "it records version 3, but the name \"package_list\", which version 4 gives an "
           "index, is taken";
}

void TestVersions::versionThatDoesNotMatchItsTablesIsRefused()
{
    if (testserver::active())
        QSKIP("a server store begins at the newest version and is never upgraded");
    QFETCH(int, kind);
    QFETCH(int, built);
    QFETCH(int, recorded);
    QFETCH(QString, sql);
    QFETCH(QString, why);
    const auto which = store::schema::Store(kind);
    TempDataDir dir;
    QVERIFY(buildStores(dir.path(), built));
    const QString path = dir.filePath(storeFile(which));
    {
        RawStore db(path);
        // Most rows pass no SQL, and the script then has nothing to do.
        QVERIFY(db.script(sql));
        // Version 1 is written as 0, the number its stores carry.
        QVERIFY(
            db.exec(QStringLiteral("pragma user_version = %1").arg(recorded == 1 ? 0 : recorded)));
        // Out of WAL mode, so that a switch to it would show in the file's bytes.
        QCOMPARE(db.scalar(QStringLiteral("pragma journal_mode = delete")).toString(),
                 QStringLiteral("delete"));
    }
    // Both are taken once the raw handle is closed and the mode changed, as the state the refusal
    // must leave.
    const QStringList files = listing(dir.path());
    const QByteArray bytes = fileBytes(path);

    model::Stores m(dir.path());
    QString error;
    QVERIFY(!m.openStores(&error));
    // The whole message is compared: the file as the platform writes its path, the reason from the
    // data row, and the assurance that the byte comparison below then puts to the test.
    QCOMPARE(error, QStringLiteral("The store %1 cannot be opened: %2; a store whose version does "
                                   "not match its tables is not upgraded. It was left unchanged.")
                        .arg(QDir::toNativeSeparators(path), why));
    // The other store of the pair is sound, but it must not stay open by itself.
    QVERIFY(!m.DatDB && !m.RefDB);
    QCOMPARE(listing(dir.path()), files);
    QCOMPARE(fileBytes(path), bytes);
    if (which == store::schema::Store::Config) {
        QByteArray lines;
        QString listed;
        QVERIFY(!model::config::configNameLines(dir.path(), &lines, &listed));
        QCOMPARE(listed, error);
        QCOMPARE(listing(dir.path()), files);
        QCOMPARE(fileBytes(path), bytes);
    }
}

void TestVersions::serverSchemaOfTwoVersionsIsRefused()
{
    if (!testserver::active())
        QSKIP("a file records its version in one number");
    TempDataDir dir;
    {
        model::Stores m(dir.path());
        // The stores' place has to be set before they are opened, here and again for the second
        // Stores object below.
        kivotest::placeStores(m);
        QString error;
        KIVO_VERIFY_OK(m.openStores(&error), error);
    }
    QStringList before;
    {
        RawServer raw(store::server::schemaName(store::schema::Store::Reference));
        // The added row repeats the right version, so the refusal cannot come from the number
        // itself; it is the second row that makes the record ambiguous.
        QVERIFY(raw.exec(QStringLiteral("insert into store_version (version) values (?)"),
                         {store::serverVersion()}));
        before = storedump::store(raw.db(), store::schema::Store::Reference);
    }
    model::Stores m(dir.path());
    kivotest::placeStores(m);
    QString error;
    QVERIFY(!m.openStores(&error));
    QCOMPARE(error,
             QStringLiteral("The store %1 cannot be opened: it is not a KIVO store (its table "
                            "store_version holds 2 rows, and a store records one version)")
                 .arg(store::server::shownStore(m.Server, store::schema::Store::Reference)));
    RawServer raw(store::server::schemaName(store::schema::Store::Reference));
    QCOMPARE(storedump::store(raw.db(), store::schema::Store::Reference), before);
    // The dump above covers the store's tables, and the version table is counted on its own. Two
    // rows mean that the refusal did not tidy the record either.
    QCOMPARE(raw.scalar(QStringLiteral("select count(*) from store_version")).toInt(), 2);
}

void TestVersions::upgradeThatCannotTakeTheLockChangesNothing()
{
    if (testserver::active())
        QSKIP("upgrades are a file's: a server store begins at the newest version");
    // Another program holds the write lock of the older store past the busy timeout: the
    // start fails with the reason, and neither store nor any copy of one changes.
    TempDataDir dir;
    QVERIFY(buildStores(dir.path(), 1));
    const QString dat = dir.filePath(store::schema::kConfigStoreFile);
    QStringList before;
    {
        RawStore db(dat);
        before = firstVersionRows(db, store::schema::Store::Config);
    }
    // Lists the directory before the lock is taken, to show at the end that no backup was there to
    // begin with.
    const QStringList files = listing(dir.path());
    RawStore other(dat);
    // begin immediate takes the write lock at once, without any write. Readers still get in, so
    // the program can look at the store and fails only where the upgrade wants to write.
    QVERIFY(other.exec(QStringLiteral("begin immediate")));
    // Has to be set before the stores open. It cuts the wait for the lock to 50 milliseconds, so
    // the test need not sit out the usual timeout.
    qputenv("KIVO_BUSY_TIMEOUT_MS", "50");
    const auto m = kivotest::storesAt(dir.path());
    QString error;
    // The result is kept and checked only after the variable is unset: a failing QVERIFY returns
    // at once and would leave the short timeout to the tests that follow.
    const bool opened = m->openStores(&error);
    qunsetenv("KIVO_BUSY_TIMEOUT_MS");
    QVERIFY(!opened);
    // Only the beginning, the word "locked" and the end are checked, because the middle carries
    // the database's own wording of the error.
    QVERIFY2(error.startsWith(QStringLiteral("The store %1 cannot be upgraded from version 1 to "
                                             "version %2: ")
                                  .arg(QDir::toNativeSeparators(dat))
                                  .arg(store::currentVersion())) &&
                 error.contains(QLatin1String("locked")) &&
                 error.endsWith(QLatin1String("It was left as it was.")),
             qPrintable(error));
    QVERIFY(other.exec(QStringLiteral("rollback")));
    QCOMPARE(firstVersionRows(other, store::schema::Store::Config), before);
    // 0 is how version 1 is recorded, so the number too is as it was.
    QCOMPARE(other.scalar(QStringLiteral("pragma user_version")).toInt(), 0);
    // The reference store was not locked, yet it must not be upgraded on its own: the pair would
    // then be of two versions.
    RawStore ref(dir.filePath(store::schema::kReferenceStoreFile));
    QCOMPARE(ref.scalar(QStringLiteral("pragma user_version")).toInt(), 0);
    QCOMPARE(listing(dir.path()).filter(QStringLiteral(".bak")), QStringList());
    QVERIFY(files.filter(QStringLiteral(".bak")).isEmpty());
}

// The class with Q_OBJECT is defined in a source file, not a header, so its moc output has to be
// included at the end, after the definition it refers to.
KIVO_TEST_MAIN_CORE(TestVersions)
#include "tst_versions.moc"
