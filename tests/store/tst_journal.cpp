// The change journal: every command records one change with its rows, and a revert undoes it
// whole, or refuses and changes nothing.
#include "StoreDump.h"
#include "StoreSql.h"
#include "TempDataDir.h"
#include "TestMain.h"
#include "TestServer.h"
#include "model/app/Stores.h"
#include "model/classfile/Export.h"
#include "model/classfile/Import.h"
#include "model/config/ConfigCommands.h"
#include "model/editor/ClassCommands.h"
#include "model/editor/Lint.h"
#include "model/editor/OverviewStore.h"
#include "model/editor/SetFields.h"
#include "model/journal/History.h"
#include "model/journal/Revert.h"
#include "model/refdata/Usage.h"
#include "store/ClassRecord.h"
#include "store/Journal.h"
#include "store/Recordset.h"
#include "store/RowUpdate.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <functional>

namespace {

QVariant scalar(store::Connection& c, const QString& sql, const QVariantList& params = {})
{
    QSqlQuery q(c.db());
    q.prepare(sql);
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec() || !q.next())
        return QStringLiteral("<none>");
    return q.value(0);
}

qint64 classId(store::Connection& dat, const QString& config, int number)
{
    return scalar(
               dat,
               QStringLiteral("select id from classdef where package_name = ? and class_num = ?"),
               {config, number})
        .toLongLong();
}

// Classes 1..n of a configuration in one statement, as a store filled by earlier commands.
bool fill(store::Connection& dat, const QString& config, int n)
{
    QString why;
    if (!model::config::newConfig(dat, config, &why)) {
        qWarning("%s", qPrintable(why));
        return false;
    }
    // The recursive part starts at k = 1 and adds k + 1 while k < n, so n = 3 gives the classes 1,
    // 2 and 3. The values are bound in the order of the question marks in the text: the limit n
    // first, then the configuration's name. Each class gets max_speed 300 and the name 'Class k',
    // which the edits below rely on as the shown values.
    return exec(dat,
                QStringLiteral("insert into classdef (package_name, class_num, class_name, "
                               "max_speed) with recursive n(k) as (select 1 union all select k + "
                               "1 from n where k < ?) select ?, k, 'Class ' || k, 300 from n"),
                {n, config});
}

// Every row of the configuration store with every column, for a whole configuration of
// classes: read plainly, a null apart from an empty text.
QStringList configRows(store::Connection& c)
{
    QStringList out;
    for (const store::schema::Table* t : store::schema::tables(store::schema::Store::Config)) {
        // The id is put in front of the table's own columns, so a row that came back with equal
        // contents under another id would still show as different.
        const QStringList columns = QStringList{QStringLiteral("id")} + t->columnNames();
        QSqlQuery q(c.db());
        // Forward only spares the query from keeping rows already read, which counts with the tens
        // of thousands of classes this is called on.
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("select %1 from %2 order by id")
                        .arg(columns.join(QStringLiteral(", ")), t->name)))
            return {QStringLiteral("<failed>")};
        while (q.next()) {
            QString row = t->name;
            for (int k = 0; k < columns.size(); ++k) {
                const QVariant v = q.value(k);
                // A text gets an opening quote and a null gets none: null reads |NULL, an empty
                // text reads |' and the word NULL stored as text reads |'NULL.
                row += v.isNull() ? QStringLiteral("|NULL") : QStringLiteral("|'") + v.toString();
            }
            out << row;
        }
    }
    return out;
}

// The rows of all changes in the order they were recorded, with old and new values. Comparing two
// such lists shows whether a refused revert left anything behind in the journal.
QStringList journalRows(store::Connection& c)
{
    return storedump::rows(c.db(), QStringLiteral("select change_id, table_name, action, row_id, "
                                                  "old_values, new_values from journal_row "
                                                  "order by id"));
}

using Command = std::function<bool(model::Stores&, QString*)>;

} // namespace

// Lets a Command be a column of test data, which QTest keeps by its meta type. The macro has to
// stand at global scope, so it comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Command)

class TestJournal : public QObject
{
    Q_OBJECT
private slots:
    // QTest runs init before and cleanup after each test function, and for a function with data
    // around each of its rows, so no row sees what an earlier one stored.
    void init();
    void cleanup();
    void commandRecordsOneChangeAndRevertsWhole_data();
    void commandRecordsOneChangeAndRevertsWhole();
    void revertAfterAnotherProgramsChangeIsRefused_data();
    void revertAfterAnotherProgramsChangeIsRefused();
    void deletedConfigurationComesBackUnderItsIds();
    void deletedConfigurationWhoseNameWasTakenStaysDeleted();
    void deletedConfigurationIsGoneToEveryReader();
    void historyOfOneClass_data();
    void historyOfOneClass();
    void boundIsReadAndPruningKeepsTheData();

private:
    std::unique_ptr<TempDataDir> dir;
    std::unique_ptr<model::Stores> m;
};

// Leaves the state the tests start from: a server that was reset, stores opened in a new
// directory, and one configuration, Alpha, with the classes 1 to 3.
void TestJournal::init()
{
    QString error;
    QVERIFY2(testserver::reset(&error), qPrintable(error));
    dir = std::make_unique<TempDataDir>();
    m = std::make_unique<model::Stores>(dir->path());
    // The server's address has to be in place before openStores is called.
    m->Server = testserver::uri();
    QVERIFY2(m->openStores(&error), qPrintable(error));
    QVERIFY(fill(*m->DatDB, QStringLiteral("Alpha"), 3));
}

void TestJournal::cleanup()
{
    // The stores go first, while the directory they were opened in is still there.
    m.reset();
    dir.reset();
}

// Each row holds a command, the name the journal must record for it, and whether it works on the
// reference store instead of the configuration store. QTest calls this before init, when no stores
// are open yet, so a command gets the stores as an argument when it runs.
void TestJournal::commandRecordsOneChangeAndRevertsWhole_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("reference");
    // Builds a command that changes one column of Alpha's class 2 from the value shown to a new
    // one. It captures by copy because the command runs long after this function has returned, and
    // it looks up the class id only then.
    const auto edit = [](const QString& column, const QVariant& shown, const QVariant& value) {
        return Command([=](model::Stores& s, QString* e) {
            store::Connection& dat = *s.DatDB;
            // The second member stays empty: no identity values are given, so the row is named by
            // its id alone.
            const store::ShownRow row{classId(dat, QStringLiteral("Alpha"), 2), {}};
            const store::RowResult r =
                store::updateRow(dat, store::schema::classdef(), row, {{column, shown, value}});
            *e = r.error;
            // Conflict, Gone and Failed all count as a command that did not succeed.
            return r.outcome == store::RowResult::Stored;
        });
    };
    QTest::newRow("New") << Command([](model::Stores& s, QString* e) {
        return model::config::newConfig(*s.DatDB, QStringLiteral("Beta"), e);
    }) << "New" << false;
    QTest::newRow("Delete") << Command([](model::Stores& s, QString* e) {
        return model::config::deleteConfig(*s.DatDB, QStringLiteral("Alpha"), e);
    }) << "Delete" << false;
    QTest::newRow("Make Copy") << Command([](model::Stores& s, QString* e) {
        return model::config::copyConfig(*s.DatDB, QStringLiteral("Alpha"), QStringLiteral("Gamma"),
                                         nullptr, e);
    }) << "Make Copy" << false;
    QTest::newRow("Rename") << Command([](model::Stores& s, QString* e) {
        return model::config::renameConfig(*s.DatDB, QStringLiteral("Alpha"),
                                           QStringLiteral("Omega"), e);
    }) << "Rename" << false;
    // Names are compared without regard to case, so the new name matches the configuration's own
    // present name. The rename must go through all the same, and the revert must bring back the
    // old spelling.
    QTest::newRow("Rename, case only") << Command([](model::Stores& s, QString* e) {
        return model::config::renameConfig(*s.DatDB, QStringLiteral("Alpha"),
                                           QStringLiteral("ALPHA"), e);
    }) << "Rename" << false;
    QTest::newRow("Import") << Command([](model::Stores& s, QString* e) {
        return model::classfile::importClassFile(*s.DatDB,
                                                 QFINDTESTDATA("../fixtures/team_alpha.class"),
                                                 QStringLiteral("Team"), nullptr, nullptr, e);
    }) << "Import" << false;
    QTest::newRow("edit a number")
        << edit(QStringLiteral("max_speed"), 300, 320) << "Edit Class" << false;
    // The shown text is the name fill() gave to class 2. The revert has to turn a stored null back
    // into that text, and the redo has to store null again, not an empty text.
    QTest::newRow("edit a text to null")
        << edit(QStringLiteral("class_name"), QStringLiteral("Class 2"), QVariant()) << "Edit Class"
        << false;
    // The class number is part of what identifies a class, so here the revert has to find its row
    // although the identity changed. The number 9 is free, as fill() made only 1 to 3.
    QTest::newRow("edit the class number")
        << edit(QStringLiteral("class_num"), 2, 9) << "Edit Class" << false;
    // Two classes are changed from 300 to 250 in one call. The journal must hold a single change
    // named "Edit" for both, so that one revert takes both back together.
    QTest::newRow("overview, several classes") << Command([](model::Stores& s, QString* e) {
        store::Connection& dat = *s.DatDB;
        // The overview names a field by its index in the class record, not by its column name.
        const int speed = store::classrecord::indexOf(u"max_speed");
        QList<model::overview::ClassUpdate> updates;
        for (int n : {1, 3})
            updates.append({classId(dat, QStringLiteral("Alpha"), n),
                            QStringLiteral("Alpha"),
                            n,
                            QStringLiteral("Class %1").arg(n),
                            {{speed, 300, 250, QString()}}});
        return model::overview::storeClasses(dat, updates, e);
    }) << "Edit" << false;
    QTest::newRow("delete a class") << Command([](model::Stores& s, QString* e) {
        store::Connection& dat = *s.DatDB;
        const store::RowResult r = store::deleteRow(dat, store::schema::classdef(),
                                                    {classId(dat, QStringLiteral("Alpha"), 3), {}});
        *e = r.error;
        return r.outcome == store::RowResult::Stored;
    }) << "Delete Class" << false;
    // Goes through a Recordset instead of a direct row call, so this way of writing has to record
    // its change as well.
    QTest::newRow("add a weapon") << Command([](model::Stores& s, QString* e) {
        store::Recordset rs(*s.RefDB, QStringLiteral("select * from weapon"));
        if (!rs.open(e))
            return false;
        rs.addNew();
        rs.setField(QStringLiteral("w_id"), 40);
        rs.setField(QStringLiteral("w_name"), QStringLiteral("Sling"));
        return rs.update(e);
    }) << "Add weapon" << true;
    QTest::newRow("delete a weapon") << Command([](model::Stores& s, QString* e) {
        store::Connection& ref = *s.RefDB;
        // deleteRow wants the row's id, which is a different number from the weapon's own w_id, so
        // the id is looked up first.
        const qint64 id =
            scalar(ref, QStringLiteral("select id from weapon where w_id = 2")).toLongLong();
        const store::RowResult r = store::deleteRow(ref, store::schema::weapon(), {id, {}});
        *e = r.error;
        return r.outcome == store::RowResult::Stored;
    }) << "Delete weapon" << true;
}

// Runs one command, checks the single journal entry it leaves, then walks back, forward and back
// again through reverts. The store's contents are compared with the dumps taken before and after
// the command at each stop.
void TestJournal::commandRecordsOneChangeAndRevertsWhole()
{
    QFETCH(Command, command);
    QFETCH(QString, name);
    QFETCH(bool, reference);
    // Each store has a journal of its own, so the connection and the schema chosen next must name
    // the same store. Otherwise the dumps would not cover the rows the command changed.
    store::Connection& c = reference ? *m->RefDB : *m->DatDB;
    const store::schema::Store which =
        reference ? store::schema::Store::Reference : store::schema::Store::Config;
    const QStringList before = storedump::store(c.db(), which);
    // Building the fixture may already have recorded changes, so the command's own change is
    // counted from this id on, not from zero.
    const qint64 earlier = store::journal::lastChange(c);

    QString error;
    QVERIFY2(command(*m, &error), qPrintable(error));
    const qint64 change = store::journal::lastChange(c);
    QVERIFY(change > earlier);
    // Exactly one, however many rows the command touched: the overview edit of two classes and the
    // copy of a whole configuration also count as 1.
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from journal where id > ?"), {earlier})
                 .toLongLong(),
             1);
    QCOMPARE(
        scalar(c, QStringLiteral("select command from journal where id = ?"), {change}).toString(),
        name);
    // The time is a text in UTC to the second, with T between date and time and Z at the end. A
    // local time or fractions of a second would not match.
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"))
                .match(scalar(c, QStringLiteral("select changed_at from journal where id = ?"),
                              {change})
                           .toString())
                .hasMatch());
    QVERIFY(!scalar(c, QStringLiteral("select changed_by from journal where id = ?"), {change})
                 .toString()
                 .isEmpty());
    // Kept for the redo further down. It must differ from the first dump, because a command
    // without effect would let the comparison after the undo pass without proving anything.
    const QStringList after = storedump::store(c.db(), which);
    QVERIFY(after != before);

    // Undo brings every row back as it was, ids and all; redo is the revert of the undo.
    const model::journal::RevertResult undo = model::journal::revertChange(c, change);
    QVERIFY2(undo.ok, qPrintable(undo.error));
    QVERIFY(undo.change > change);
    // A revert is recorded as a change too, with a higher id than the one it undoes. That is what
    // makes it possible to revert the revert.
    QCOMPARE(store::journal::lastChange(c), undo.change);
    QCOMPARE(storedump::store(c.db(), which), before);
    const model::journal::RevertResult redo = model::journal::revertChange(c, undo.change);
    QVERIFY2(redo.ok, qPrintable(redo.error));
    QCOMPARE(storedump::store(c.db(), which), after);
    // The third revert takes the redo's own change, so a change that was itself made by a revert
    // of a revert can be undone like the first one.
    const model::journal::RevertResult again = model::journal::revertChange(c, redo.change);
    QVERIFY2(again.ok, qPrintable(again.error));
    QCOMPARE(storedump::store(c.db(), which), before);
}

// The change under test sets max_speed of class 2 from 300 to 320. Each row gives what another
// program does afterwards and the part of the message that must explain the refusal.
void TestJournal::revertAfterAnotherProgramsChangeIsRefused_data()
{
    QTest::addColumn<QString>("otherSql");
    QTest::addColumn<QString>("named"); // what the refusal names

    // The revert expects to find 320, its own change's new value. It finds 333, so restoring 300
    // would overwrite the other program's work, and the message has to name both values.
    QTest::newRow("the same field") << "update classdef set max_speed = 333 where class_num = 2"
                                    << "max_speed holds \"333\" now, and the revert would restore "
                                       "\"300\"";
    QTest::newRow("the class is gone") << "delete from classdef where class_num = 2"
                                       << "the class 2 of 'Alpha' was deleted since";
}

// Records one edit, lets a second set of stores write to the same data, and then checks that the
// revert refuses without touching rows or journal.
void TestJournal::revertAfterAnotherProgramsChangeIsRefused()
{
    QFETCH(QString, otherSql);
    QFETCH(QString, named);
    store::Connection& dat = *m->DatDB;
    const store::RowResult r = store::updateRow(dat, store::schema::classdef(),
                                                {classId(dat, QStringLiteral("Alpha"), 2), {}},
                                                {{QStringLiteral("max_speed"), 300, 320}});
    QCOMPARE(r.outcome, store::RowResult::Stored);
    // Taken before the other program works, so that it is the id of this edit whatever is recorded
    // later.
    const qint64 change = store::journal::lastChange(dat);

    // Another program, through a connection of its own.
    model::Stores other(dir->path());
    other.Server = testserver::uri();
    QString error;
    QVERIFY2(other.openStores(&error), qPrintable(error));
    QVERIFY(exec(*other.DatDB, otherSql));

    // Both lists are read after the other program's statement. They hold its work, and the refused
    // revert must leave exactly that.
    const QStringList rows = storedump::store(dat.db(), store::schema::Store::Config);
    const QStringList journal = journalRows(dat);
    const model::journal::RevertResult undo = model::journal::revertChange(dat, change);
    QVERIFY(!undo.ok);
    QVERIFY2(undo.error.contains(named), qPrintable(undo.error));
    // The user has to learn both the reason and that the refusal was complete.
    QVERIFY2(undo.error.contains(QStringLiteral("Nothing was changed")), qPrintable(undo.error));
    QCOMPARE(storedump::store(dat.db(), store::schema::Store::Config), rows);
    QCOMPARE(journalRows(dat), journal);
    // A refused revert records no change, not even an empty one.
    QCOMPARE(store::journal::lastChange(dat), change);
}

// Deletes and brings back a configuration of 32767 classes, which has to work as one change. The
// comparison covers the ids because configRows reads them with the other columns.
void TestJournal::deletedConfigurationComesBackUnderItsIds()
{
    // The largest configuration there can be.
    store::Connection& dat = *m->DatDB;
    QVERIFY(fill(dat, QStringLiteral("Big"), 32767));
    const QStringList before = configRows(dat);
    QString error;
    QVERIFY2(model::config::deleteConfig(dat, QStringLiteral("Big"), &error), qPrintable(error));
    QStringList names;
    QVERIFY2(model::config::configNames(dat, &names, &error), qPrintable(error));
    // Only Alpha from init is listed, so the deletion took effect before the revert is tried.
    QCOMPARE(names, QStringList{QStringLiteral("Alpha")});
    const model::journal::RevertResult undo =
        model::journal::revertChange(dat, store::journal::lastChange(dat));
    QVERIFY2(undo.ok, qPrintable(undo.error));
    QCOMPARE(configRows(dat), before);
    // A new class gets an id no row has had.
    QVERIFY(fill(dat, QStringLiteral("Next"), 1));
    // A change names its rows by row_id. If a new class could take over an id used before, an old
    // change would point to a row it never touched.
    QVERIFY(classId(dat, QStringLiteral("Next"), 1) >
            scalar(dat, QStringLiteral("select max(id) from classdef where package_name = 'Big'"))
                .toLongLong());
}

// While Alpha is deleted, a new configuration takes its name in another spelling. The revert would
// leave two configurations whose names the store holds to be equal, so it has to refuse.
void TestJournal::deletedConfigurationWhoseNameWasTakenStaysDeleted()
{
    store::Connection& dat = *m->DatDB;
    QString error;
    QVERIFY2(model::config::deleteConfig(dat, QStringLiteral("Alpha"), &error), qPrintable(error));
    const qint64 change = store::journal::lastChange(dat);
    QVERIFY2(model::config::newConfig(dat, QStringLiteral("ALPHA"), &error), qPrintable(error));
    const QStringList rows = storedump::store(dat.db(), store::schema::Store::Config);
    const model::journal::RevertResult undo = model::journal::revertChange(dat, change);
    QVERIFY(!undo.ok);
    // The message gives the name as the deleted configuration spelled it, not as the new one does.
    QVERIFY2(undo.error.contains(QStringLiteral("the name 'Alpha' was taken since")),
             qPrintable(undo.error));
    QCOMPARE(storedump::store(dat.db(), store::schema::Store::Config), rows);
}

// A deletion leaves the class rows in the table for as long as its change can be reverted. So
// every way of reading or writing classes has to pass over them, and this test tries these ways
// one after another: the usage count, the list of names, lint, export, field edits, an open window
// and adding a class.
void TestJournal::deletedConfigurationIsGoneToEveryReader()
{
    store::Connection& dat = *m->DatDB;
    store::Connection& ref = *m->RefDB;
    // All three classes of Alpha get weapon 3, so the count of its users is 3 before the deletion
    // and has to be 0 after it.
    QVERIFY(exec(dat, QStringLiteral("update classdef set w2 = 3")));
    const auto users = [&](int* count) {
        QString why;
        const bool ok =
            model::refdata::classesUsing(dat, ref, QStringLiteral("weapon"), 3, count, &why);
        if (!ok)
            qWarning("%s", qPrintable(why));
        return ok;
    };
    int using3 = 0;
    QVERIFY(users(&using3));
    QCOMPARE(using3, 3);
    // The id is noted while the configuration is still live. It stands for a window that stays
    // open over the deletion, and later shows that the class returned under the same id.
    const qint64 kept = classId(dat, QStringLiteral("Alpha"), 2);
    QString error;
    QVERIFY2(model::config::deleteConfig(dat, QStringLiteral("Alpha"), &error), qPrintable(error));
    const qint64 change = store::journal::lastChange(dat);

    // Starts as true, so the check below passes only if exists() really writes false. The name is
    // asked for in lower case on purpose.
    bool found = true;
    QVERIFY2(model::config::exists(dat, QStringLiteral("alpha"), &found, &error),
             qPrintable(error));
    QVERIFY(!found);
    QStringList names;
    QVERIFY2(model::config::configNames(dat, &names, &error), qPrintable(error));
    QVERIFY(names.isEmpty());
    QString stored;
    QList<store::classrecord::Values> classes;
    // Reading a deleted configuration is an error that says so, not a success with an empty list.
    QVERIFY(!model::lint::readClasses(dat, QStringLiteral("Alpha"), &stored, &classes, &error));
    QVERIFY2(error.contains(QStringLiteral("no configuration")), qPrintable(error));
    model::classfile::ExportRequest request;
    request.configName = QStringLiteral("Alpha");
    request.path = dir->path() + QStringLiteral("/alpha.class");
    QVERIFY(!model::classfile::exportConfiguration(dat, ref, request, nullptr, nullptr, &error));
    // The export has to refuse before it creates the file, or an empty or partial file would be
    // left behind.
    QVERIFY(!QFile::exists(request.path));
    QVERIFY(!model::classes::setFields(dat, QStringLiteral("Alpha"), 2,
                                       {{QStringLiteral("max_speed"), QStringLiteral("320")}},
                                       &error));
    // The weapon is used by no class, as the reference editor counts it.
    QVERIFY(users(&using3));
    QCOMPARE(using3, 0);
    // A window still showing a class of it finds it gone, and can add none to it.
    QCOMPARE(store::updateRow(dat, store::schema::classdef(), {kept, {}},
                              {{QStringLiteral("max_speed"), 300, 320}})
                 .outcome,
             store::RowResult::Gone);
    // Opening the source for a deleted configuration succeeds and gives no rows. Adding is a
    // separate matter and has to be refused by addClass itself.
    store::Recordset rs(dat, model::classes::classSource(), {QStringLiteral("Alpha")});
    QVERIFY2(rs.open(&error), qPrintable(error));
    QCOMPARE(rs.recordCount(), 0);
    // No class has the number 9, so the refusal can only come from the deletion, which the message
    // has to mention.
    QVERIFY(!model::classes::addClass(rs, QStringLiteral("Alpha"), 9, &error));
    QVERIFY2(error.contains(QStringLiteral("deleted")), qPrintable(error));

    // The name is free: a new configuration of it holds only its own classes.
    QVERIFY(fill(dat, QStringLiteral("ALPHA"), 2));
    // The three classes of the first Alpha may still lie in the table under an equal name. The
    // liveClasses() condition has to leave them out, so the count is 2 and not 5.
    QCOMPARE(scalar(dat,
                    QStringLiteral("select count(*) from classdef where package_name = ? "
                                   "and ") +
                        store::journal::liveClasses(),
                    {QStringLiteral("ALPHA")})
                 .toLongLong(),
             2);
    // The same change is refused now and accepted a few lines later: what counts is whether the
    // name is taken at the time of the revert.
    QVERIFY(!model::journal::revertChange(dat, change).ok);
    // Gone again, the name is free for the first one, which comes back whole.
    QVERIFY2(model::config::deleteConfig(dat, QStringLiteral("ALPHA"), &error), qPrintable(error));
    // The change reverted here is not the latest one, as creating and deleting ALPHA came after
    // it. Only a clash with later work stands in the way of a revert, not its age.
    const model::journal::RevertResult undo = model::journal::revertChange(dat, change);
    QVERIFY2(undo.ok, qPrintable(undo.error));
    QCOMPARE(classId(dat, QStringLiteral("Alpha"), 2), kept);
    QVERIFY2(model::config::configNames(dat, &names, &error), qPrintable(error));
    QCOMPARE(names, QStringList{QStringLiteral("Alpha")});
    // Counted over all configurations: the three classes of Alpha are live again, while the two of
    // the deleted ALPHA stay out.
    QCOMPARE(scalar(dat, QStringLiteral("select count(*) from classdef where ") +
                             store::journal::liveClasses())
                 .toLongLong(),
             3);
}

// The commands expected for one class of Beta, oldest first. Copying, deleting and reverting touch
// each of its classes, while setting a field touches class 2 alone, so class 1 lacks "Set". A
// number Beta never had gives an empty history, not an error.
void TestJournal::historyOfOneClass_data()
{
    QTest::addColumn<int>("classNum");
    QTest::addColumn<QStringList>("commands");
    QTest::newRow("the class set") << 2 << QStringList{"Make Copy", "Set", "Delete", "Revert"};
    QTest::newRow("another class") << 1 << QStringList{"Make Copy", "Delete", "Revert"};
    QTest::newRow("no such class") << 7 << QStringList{};
}

void TestJournal::historyOfOneClass()
{
    QFETCH(int, classNum);
    QFETCH(QStringList, commands);
    store::Connection& dat = *m->DatDB;
    QString error;
    QVERIFY2(model::config::copyConfig(dat, QStringLiteral("Alpha"), QStringLiteral("Beta"),
                                       nullptr, &error),
             qPrintable(error));
    // A class of another configuration under the same number: not Beta's history.
    QVERIFY2(model::classes::setFields(dat, QStringLiteral("Alpha"), 1,
                                       {{QStringLiteral("max_speed"), QStringLiteral("310")}},
                                       &error),
             qPrintable(error));
    QVERIFY2(model::classes::setFields(dat, QStringLiteral("Beta"), 2,
                                       {{QStringLiteral("max_speed"), QStringLiteral("320")}},
                                       &error),
             qPrintable(error));
    // The deletion and its revert are both part of the history. A class that came back still shows
    // that it was gone for a time.
    QVERIFY2(model::config::deleteConfig(dat, QStringLiteral("Beta"), &error), qPrintable(error));
    const model::journal::RevertResult undo =
        model::journal::revertChange(dat, store::journal::lastChange(dat));
    QVERIFY2(undo.ok, qPrintable(undo.error));

    QList<model::journal::Change> changes;
    QVERIFY2(
        model::journal::readHistory(dat, QStringLiteral("Beta"), classNum, {}, &changes, &error),
        qPrintable(error));
    QStringList got;
    for (const model::journal::Change& c : changes)
        got << c.command;
    // Joined into one text each, so that a failure prints both lists whole.
    QCOMPARE(got.join(QLatin1Char(',')), commands.join(QLatin1Char(',')));
}

// Checks how the limit on the journal is read, then what falls away when the limit is reached: old
// changes, and with them the configurations that only those changes kept.
void TestJournal::boundIsReadAndPruningKeepsTheData()
{
    store::journal::Bound b;
    // Digits followed by d are an age in days, and digits alone are a number of changes. The limit
    // that was not given stays 0.
    QVERIFY(store::journal::parseBound(QStringLiteral("30d"), &b));
    QCOMPARE(b.maxAgeDays, 30);
    QCOMPARE(b.maxChanges, 0);
    QVERIFY(store::journal::parseBound(QStringLiteral("5000"), &b));
    QCOMPARE(b.maxChanges, 5000);
    // Refused are an empty text, a unit without a number, a negative number, an unknown unit and a
    // number in exponent form.
    for (const char* bad : {"", "d", "-3", "3w", "1e3"})
        QVERIFY2(!store::journal::parseBound(QLatin1String(bad), &b), bad);

    // Keep two changes: the third command drops the oldest, and only from the journal.
    qputenv("KIVO_JOURNAL_KEEP", "2");
    store::Connection& dat = *m->DatDB;
    QString error;
    for (const char* name : {"B1", "B2", "B3"})
        QVERIFY2(model::config::newConfig(dat, QLatin1String(name), &error), qPrintable(error));
    qunsetenv("KIVO_JOURNAL_KEEP");
    // Alpha's creation in init was recorded too, so four configurations were created and the
    // entries of the last two are left.
    QCOMPARE(
        storedump::rows(dat.db(), QStringLiteral("select configuration from journal order by id")),
        (QStringList{QStringLiteral("'B2'"), QStringLiteral("'B3'")}));
    // The rows of a dropped change have to go with it, or they would belong to no change.
    QCOMPARE(scalar(dat, QStringLiteral("select count(*) from journal_row where change_id not in "
                                        "(select id from journal)"))
                 .toLongLong(),
             0);
    // Alpha, B1, B2 and B3 are all still there: dropping the record of a creation does not undo
    // it.
    QCOMPARE(scalar(dat, QStringLiteral("select count(*) from package")).toLongLong(), 4);

    // A deleted configuration is kept as long as its change: then it goes, classes and all.
    qputenv("KIVO_JOURNAL_KEEP", "2");
    QVERIFY2(model::config::deleteConfig(dat, QStringLiteral("Alpha"), &error), qPrintable(error));
    // Counts the raw table without liveClasses(): the three classes of Alpha are still stored, as
    // the deletion is among the two changes kept.
    QCOMPARE(scalar(dat, QStringLiteral("select count(*) from classdef")).toLongLong(), 3);
    // Two more changes push the deletion out of the journal. From then on nothing could bring
    // Alpha back, so its rows are removed for good.
    for (const char* name : {"B4", "B5"})
        QVERIFY2(model::config::newConfig(dat, QLatin1String(name), &error), qPrintable(error));
    qunsetenv("KIVO_JOURNAL_KEEP");
    QCOMPARE(scalar(dat, QStringLiteral("select count(*) from classdef")).toLongLong(), 0);
    // Only the deleted Alpha is missing. B1 stays although its creation left the journal long ago,
    // because it was never deleted.
    QCOMPARE(storedump::rows(
                 dat.db(), QStringLiteral("select package_name from package order by package_key")),
             (QStringList{"'B1'", "'B2'", "'B3'", "'B4'", "'B5'"}));
}

KIVO_TEST_MAIN_CORE(TestJournal)
#include "tst_journal.moc"
