// Changing one row as it was shown, while another program works on the same store.
#include "Check.h"
#include "StoreDump.h"
#include "StoreFixture.h"
#include "StoreSql.h"
#include "TestMain.h"
#include "model/app/Stores.h"
#include "model/config/ConfigCommands.h"
#include "store/RowUpdate.h"

#include <QSqlQuery>

namespace {

// A row as text, every column quoted, so a null and an empty text differ.
QString rowText(store::Connection& c, const QString& table, qint64 key)
{
    return storedump::row(c.db(), *store::schema::findTable(table), key);
}

QVariant valueOf(store::Connection& c, const QString& sql, const QVariantList& params = {})
{
    QSqlQuery q(c.db());
    q.prepare(sql);
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec() || !q.next())
        return QStringLiteral("<none>");
    return q.value(0);
}

using Changes = QList<store::ColumnChange>;

} // namespace

// Needed for the outcome column of the test data. It stands at global scope, as the macro
// requires.
Q_DECLARE_METATYPE(store::RowResult::Outcome)

class TestRowUpdate : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void identityIsTheUniqueKey();
    void updateWhileAnotherProgramWorks_data();
    void updateWhileAnotherProgramWorks();
    void deleteWhileAnotherProgramWorks_data();
    void deleteWhileAnotherProgramWorks();
    void classOfAnotherConfigurationUnderTheKey();

private:
    std::unique_ptr<StoreFixture> f;
    qint64 key = 0; // the grenade row the tests change
    // What the program believes about the row: its key, and the g_id it had when it was read. The
    // key alone is not enough, because another row may have it by the time of the change.
    store::ShownRow shown;
};

// Adds one grenade with the number 70 to those the reference store starts with, and remembers it
// as a window would have shown it.
void TestRowUpdate::init()
{
    f = std::make_unique<StoreFixture>();
    QString error;
    KIVO_VERIFY_OK(f->open(&error), error);
    // The speed is left null on purpose, so that a change can start from a shown null.
    QVERIFY(exec(f->ref(), QStringLiteral("insert into grenade (g_id, g_name, g_damage, g_speed) "
                                          "values (70, 'Frag', 125, null)")));
    // The store chooses the key, so it is read back by the grenade's number.
    key = valueOf(f->ref(), QStringLiteral("select id from grenade where g_id = 70")).toLongLong();
    shown = {key, {{QStringLiteral("g_id"), qint64(70)}}};
}

void TestRowUpdate::cleanup()
{
    f.reset();
}

// These columns tell whether the row under a key is still the one that was shown. A class needs
// two of them, since its number is unique only within its configuration.
void TestRowUpdate::identityIsTheUniqueKey()
{
    QCOMPARE(store::identityColumns(store::schema::classdef()),
             (QStringList{QStringLiteral("package_name"), QStringLiteral("class_num")}));
    QCOMPARE(store::identityColumns(store::schema::weapon()), QStringList{QStringLiteral("w_id")});
    QCOMPARE(store::identityColumns(store::schema::grenade()), QStringList{QStringLiteral("g_id")});
    QCOMPARE(store::identityColumns(store::schema::item()), QStringList{QStringLiteral("i_id")});
    QCOMPARE(store::identityColumns(store::schema::special()), QStringList{QStringLiteral("s_id")});
}

// Each row gives the other program's statements, the changes then tried, and the outcome,
// conflicts and row text expected. The key is not known here, because QTest collects the data
// before init runs, so the statements say KEY instead.
void TestRowUpdate::updateWhileAnotherProgramWorks_data()
{
    QTest::addColumn<QString>("meanwhile"); // what another program does first
    QTest::addColumn<Changes>("changes");
    QTest::addColumn<store::RowResult::Outcome>("outcome");
    QTest::addColumn<QStringList>("conflicts"); // column=stored now
    QTest::addColumn<QString>("row");           // afterwards; "<none>" when gone

    // A change holds the column, the value that was shown and the value to store. The shown value
    // is what gets compared with the store.
    const store::ColumnChange name{QStringLiteral("g_name"), QStringLiteral("Frag"),
                                   QStringLiteral("Pineapple")};
    const store::ColumnChange damage{QStringLiteral("g_damage"), qint64(125), qint64(90)};
    // The shown value is null. In SQL a plain = with null is never true, so an update that
    // compared this way would take an untouched row for a changed one.
    const store::ColumnChange speed{QStringLiteral("g_speed"), QVariant(), qint64(600)};
    using R = store::RowResult;

    QTest::newRow("nothing meanwhile") << QString() << Changes{name, speed} << R::Stored
                                       << QStringList() << "70|'Pineapple'|125|600|1";
    // Only the columns being changed are compared and written, so the 999 stored by the other
    // program neither stops the update nor gets lost.
    QTest::newRow("another column changed meanwhile stays changed")
        << "update grenade set g_damage = 999 where g_id = 70" << Changes{name} << R::Stored
        << QStringList() << "70|'Pineapple'|999|NULL|1";
    // Only the name clashes, yet the damage stays at 125 instead of becoming 90: one conflict
    // holds back all changes to the row.
    QTest::newRow("the same column changed: nothing of the row is written")
        << "update grenade set g_name = 'Lemon' where g_id = 70" << Changes{name, damage}
        << R::Conflict << QStringList{"g_name=Lemon"} << "70|'Lemon'|125|NULL|1";
    QTest::newRow("a null shown, a value stored meanwhile")
        << "update grenade set g_speed = 10 where g_id = 70" << Changes{speed} << R::Conflict
        << QStringList{"g_speed=10"} << "70|'Frag'|125|10|1";
    // Every clashing column is reported with its stored value, in the order of the changes, not
    // just the first one found.
    QTest::newRow("two changed columns both changed meanwhile")
        << "update grenade set g_name = 'Lemon', g_damage = 1 where g_id = 70"
        << Changes{name, damage} << R::Conflict << QStringList{"g_name=Lemon", "g_damage=1"}
        << "70|'Lemon'|1|NULL|1";
    // The other program stored the very name this change wants, so there is nothing to disagree
    // about. It differs from the shown 'Frag' but is no conflict, and the damage goes from 125 to
    // 90.
    QTest::newRow("the same value stored meanwhile: the rest lands")
        << "update grenade set g_name = 'Pineapple' where g_id = 70" << Changes{name, damage}
        << R::Stored << QStringList() << "70|'Pineapple'|90|NULL|1";
    // What counts is the value at the time of the update, not whether the row was written in
    // between.
    QTest::newRow("changed and changed back")
        << "update grenade set g_name = 'Lemon' where g_id = 70; "
           "update grenade set g_name = 'Frag' where g_id = 70"
        << Changes{name} << R::Stored << QStringList() << "70|'Pineapple'|125|NULL|1";
    QTest::newRow("deleted meanwhile") << "delete from grenade where g_id = 70" << Changes{name}
                                       << R::Gone << QStringList() << "<none>";
    // A store whose keys are reused (a store of the first version, another backend) gives
    // the deleted row's key (KEY) to another row.
    QTest::newRow("its key given to another row")
        << "delete from grenade where g_id = 70; insert into grenade (id, g_id, g_name, "
           "g_damage) values (KEY, 71, 'Frag', 125)"
        << Changes{name} << R::Gone << QStringList() << "71|'Frag'|125|NULL|1";
    // The row still has its key and its name, but its number is no longer the 70 that was shown.
    // It counts as a different grenade, and the new name must not reach it.
    QTest::newRow("renumbered meanwhile")
        << "update grenade set g_id = 72 where g_id = 70" << Changes{name} << R::Gone
        << QStringList() << "72|'Frag'|125|NULL|1";
    // The shown 70 still matches, so this is no conflict. The store itself turns down the new
    // number, which gives Failed with an error and leaves the row as it was.
    QTest::newRow("a value the store refuses")
        << QString() << Changes{{QStringLiteral("g_id"), qint64(70), qint64(1)}} << R::Failed
        << QStringList() << "70|'Frag'|125|NULL|1";
    // Column names become part of the statement: only the table's own are taken.
    QTest::newRow("a column the table does not have")
        << QString() << Changes{{QStringLiteral("g_name = 'x', g_damage"), QVariant(), qint64(1)}}
        << R::Failed << QStringList() << "70|'Frag'|125|NULL|1";
}

// Lets a second connection change the store first, then tries the update with the row as init
// remembered it, and checks the outcome, the conflicts and what is stored afterwards.
void TestRowUpdate::updateWhileAnotherProgramWorks()
{
    QFETCH(QString, meanwhile);
    QFETCH(Changes, changes);
    QFETCH(store::RowResult::Outcome, outcome);
    QFETCH(QStringList, conflicts);
    QFETCH(QString, row);
    // The other program has a connection of its own.
    QString error;
    auto other = store::Connection::open(f->m->refPath(), store::schema::Store::Reference, &error);
    QVERIFY2(other, qPrintable(error));
    // Splitting at the semicolons lets a data row hold several statements, run one at a time.
    // Empty parts are skipped, so an empty text means that the other program does nothing. KEY is
    // replaced by the real key on a copy of each statement.
    for (const QString& sql : meanwhile.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        QVERIFY(exec(*other, storedump::insertWithKey(other->db(),
                                                      QString(sql).replace(QLatin1String("KEY"),
                                                                           QString::number(key)))));

    const store::RowResult r = store::updateRow(f->ref(), store::schema::grenade(), shown, changes);
    QCOMPARE(r.outcome, outcome);
    QStringList got;
    for (const store::ColumnConflict& c : r.conflicts)
        got << c.column + QLatin1Char('=') + c.stored.toString();
    QCOMPARE(got, conflicts);
    // An error text comes with Failed only. Conflict and Gone are ordinary answers, told by the
    // outcome alone.
    QCOMPARE(r.error.isEmpty(), outcome != store::RowResult::Failed);
    // Looked up by key, not by number, so where the key went to another row the text shows that
    // this row was left alone.
    QCOMPARE(rowText(f->ref(), QStringLiteral("grenade"), key), row);
    // Nothing but that row ever changes.
    QCOMPARE(
        valueOf(f->ref(), QStringLiteral("select count(*) from grenade where g_id < 70")).toInt(),
        4);
}

// A deletion carries no changed columns, so there are no conflicts to expect: the row is either
// still the one shown, or gone.
void TestRowUpdate::deleteWhileAnotherProgramWorks_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<store::RowResult::Outcome>("outcome");
    QTest::addColumn<QString>("row");
    using R = store::RowResult;
    QTest::newRow("nothing meanwhile") << QString() << R::Stored << "<none>";
    // The row is deleted although its damage was changed meanwhile. Only the key and the number
    // decide.
    QTest::newRow("another column changed meanwhile")
        << "update grenade set g_damage = 1 where g_id = 70" << R::Stored << "<none>";
    QTest::newRow("deleted meanwhile")
        << "delete from grenade where g_id = 70" << R::Gone << "<none>";
    // Here the key leads to grenade 71. Going by the key alone would delete a row nobody chose.
    QTest::newRow("its key given to another row")
        << "delete from grenade where g_id = 70; insert into grenade (id, g_id, g_name) values "
           "(KEY, 71, 'Smoke')"
        << R::Gone << "71|'Smoke'|NULL|NULL|1";
}

void TestRowUpdate::deleteWhileAnotherProgramWorks()
{
    QFETCH(QString, meanwhile);
    QFETCH(store::RowResult::Outcome, outcome);
    QFETCH(QString, row);
    // The statements are prepared as in the update test, but run on the fixture's own connection.
    for (const QString& sql : meanwhile.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        QVERIFY(exec(f->ref(), storedump::insertWithKey(
                                   f->ref().db(), QString(sql).replace(QLatin1String("KEY"),
                                                                       QString::number(key)))));
    const store::RowResult r = store::deleteRow(f->ref(), store::schema::grenade(), shown);
    QCOMPARE(r.outcome, outcome);
    QCOMPARE(rowText(f->ref(), QStringLiteral("grenade"), key), row);
    // The four grenades numbered below 70 are still there, so the deletion reached no row beyond
    // its own.
    QCOMPARE(
        valueOf(f->ref(), QStringLiteral("select count(*) from grenade where g_id < 70")).toInt(),
        4);
}

// The new class has the same key, the same number 1 and the same name as the one shown. Only the
// configuration tells them apart, so a check that left out package_name would write to the wrong
// class.
void TestRowUpdate::classOfAnotherConfigurationUnderTheKey()
{
    // A class shown, then its configuration deleted and another one added, whose first class
    // takes the freed key in a store that reuses keys.
    store::Connection& dat = f->dat();
    QString error;
    KIVO_VERIFY_OK(model::config::newConfig(dat, QStringLiteral("Edit"), &error), error);
    QVERIFY(exec(dat, QStringLiteral("insert into classdef (package_name, class_num, class_name) "
                                     "values ('Edit', 1, 'Sniper')")));
    // No condition is needed, as the class just added is the only one in the store.
    const qint64 classKey = valueOf(dat, QStringLiteral("select id from classdef")).toLongLong();
    const store::ShownRow edit{classKey,
                               {{QStringLiteral("package_name"), QStringLiteral("Edit")},
                                {QStringLiteral("class_num"), qint64(1)}}};
    // Plain SQL instead of deleteConfig, so that the class really leaves the table and its key can
    // be given to another one.
    QVERIFY(exec(dat, QStringLiteral("delete from package where package_name = 'Edit'")));
    KIVO_VERIFY_OK(model::config::newConfig(dat, QStringLiteral("Other"), &error), error);
    QVERIFY(exec(dat,
                 storedump::insertWithKey(
                     dat.db(), QStringLiteral("insert into classdef (id, package_name, class_num, "
                                              "class_name) values (?, 'Other', 1, 'Sniper')")),
                 {classKey}));
    // Makes sure the setup worked: the key must now belong to class 1 of Other, or the checks
    // below would prove nothing.
    const QString before = rowText(dat, QStringLiteral("classdef"), classKey);
    QVERIFY2(before.startsWith(QLatin1String("'Other'|1|")), qPrintable(before));

    // The shown name 'Sniper' equals what the new class holds too, so comparing values would find
    // no conflict. Only the identity can stop this change.
    const Changes typed{
        {QStringLiteral("class_name"), QStringLiteral("Sniper"), QStringLiteral("Medic")}};
    QCOMPARE(store::updateRow(dat, store::schema::classdef(), edit, typed).outcome,
             store::RowResult::Gone);
    QCOMPARE(store::deleteRow(dat, store::schema::classdef(), edit).outcome,
             store::RowResult::Gone);
    // Neither the update nor the deletion may have touched the class of the other configuration.
    QCOMPARE(rowText(dat, QStringLiteral("classdef"), classKey), before);
    // The configuration's name is matched as the store compares names, without regard to case.
    const store::ShownRow other{classKey,
                                {{QStringLiteral("package_name"), QStringLiteral("OTHER")},
                                 {QStringLiteral("class_num"), qint64(1)}}};
    // The stored name is 'Other' and the shown one 'OTHER'. They count as the same, so this time
    // the change is stored.
    QCOMPARE(store::updateRow(dat, store::schema::classdef(), other, typed).outcome,
             store::RowResult::Stored);
    QCOMPARE(valueOf(dat, QStringLiteral("select class_name from classdef")).toString(),
             QStringLiteral("Medic"));
}

KIVO_TEST_MAIN_CORE(TestRowUpdate)
#include "tst_rowupdate.moc"
