/*
 * Tests how a data control carries rows between a store and the fields bound to it: what it loads,
 * when it writes edits back and when it refuses to leave a row. A test builds a Window over a
 * record source, binds fields to columns, calls Refresh(), changes the fields and then moves,
 * adds, deletes or closes through the control. What reached the store is read back with direct
 * SQL, not through the control. Messages are announced before the step that should raise them, and
 * allUsed() afterwards checks that they came.
 */
#include "Check.h"
#include "GuiFixture.h"
#include "StoreDump.h"
#include "TestMain.h"
#include "gui/app/DataControl.h"
#include "model/config/ConfigCommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlQuery>

namespace {

// A small window over the grenade table, the way the reference editors bind theirs.
struct Window
{
    // Parent of all the widgets below, so they are deleted with it and the raw pointers need no
    // cleanup.
    QDialog dlg;
    gui::DataControl* dc;
    QLineEdit* id;
    QLineEdit* name;
    QLineEdit* speed;
    QCheckBox* flag;

    // Leaves the binding and the first Refresh() to the test, which can therefore tie the same
    // fields to other columns or tables.
    Window(gui::Dialogs& d, const QString& path, store::schema::Store store, const QString& source)
    {
        auto* form = new QFormLayout(&dlg);
        id = new QLineEdit(&dlg);
        name = new QLineEdit(&dlg);
        speed = new QLineEdit(&dlg);
        flag = new QCheckBox(QStringLiteral("Flag"), &dlg);
        auto add = [&](const QString& caption, QWidget* w) {
            auto* l = new QLabel(caption, &dlg);
            // addRow() sets a buddy by itself only when it is given the caption as a string. Here
            // the label is made by hand, so the link to its field must be set too. The refusal
            // messages name fields by these captions without the colon, as in "Grenade ID".
            l->setBuddy(w);
            form->addRow(l, w);
        };
        add(QStringLiteral("Grenade ID:"), id);
        add(QStringLiteral("Grenade Name:"), name);
        add(QStringLiteral("Speed:"), speed);
        form->addRow(flag);
        dc = new gui::DataControl(d, &dlg);
        dc->setCaption(QStringLiteral("Grenades"));
        form->addRow(dc);
        dc->setDatabaseName(path, store);
        dc->setRecordSource(source);
    }
};

// First column of the first row. A failed statement and an empty result both give an invalid
// QVariant, which reads as 0 through toInt() and as an empty string through toString().
QVariant scalar(store::Connection& c, const QString& sql)
{
    QSqlQuery q(c.db());
    if (!q.exec(sql) || !q.next())
        return {};
    return q.value(0);
}

// The grenades as stored, every value quoted.
QStringList grenades(store::Connection& c)
{
    // Sorted by the row key id rather than by g_id, so an edited g_id changes a line's text but
    // not its place, and two snapshots compare line by line.
    return storedump::rows(c.db(),
                           QStringLiteral("select g_id, g_name, g_speed from grenade order by id"));
}

} // namespace

// QObject has to stay the first base, as moc requires. Qt Test runs the private slots as tests in
// the order declared, and a slot ending in _data supplies the rows for the slot of the same name
// without the suffix.
class TestDataControl : public QObject, public GuiFixture
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showsRowsAndRaisesReposition();
    void storesOnMoveOnlyWhatChanged();
    void valueSetByTheProgramCountsAsEdit();
    void storesBeforeAddNewAndTheNewRowOnClose();
    void refusedValueKeepsTheTypedRow_data();
    void refusedValueKeepsTheTypedRow();
    void flagBinding();
    void noRowDisablesTheFields();
    void twoControlsOnTheSameRow_data();
    void twoControlsOnTheSameRow();
    void rowGoneWhileShown_data();
    void rowGoneWhileShown();
    void newRowShowsItsDefaults();
    void longTextIsShownAndKeptWhole();
};

void TestDataControl::init()
{
    // Qt Test calls this before every test and before every data row. Several tests change grenade
    // 1 and others expect it to be 'Hand Grenade' again, so they rely on starting from unchanged
    // stores. If the check below fails, the test itself is not run.
    setUp();
    QVERIFY(openStores());
}

void TestDataControl::cleanup()
{
    tearDown();
}

// Follows the shown identifier through the navigation buttons and counts one Reposition for the
// load and one for each click.
void TestDataControl::showsRowsAndRaisesReposition()
{
    Window w(*d, m->refPath(), store::schema::Store::Reference,
             QStringLiteral("select * from grenade order by g_id"));
    w.dc->bind(w.id, QStringLiteral("g_id"));
    w.dc->bind(w.name, QStringLiteral("g_name"));
    // The spy must exist before Refresh(), since the first load already counts as a reposition.
    QSignalSpy spy(w.dc, &gui::DataControl::Reposition);
    QVERIFY(w.dc->Refresh());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(w.id->text(), QStringLiteral("1"));
    QCOMPARE(w.name->text(), QStringLiteral("Hand Grenade"));
    // The buttons are looked up by object name, so renaming them in the control breaks this test.
    QTest::mouseClick(w.dc->findChild<QWidget*>(QStringLiteral("btnNext")), Qt::LeftButton);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(w.id->text(), QStringLiteral("2"));
    QTest::mouseClick(w.dc->findChild<QWidget*>(QStringLiteral("btnLast")), Qt::LeftButton);
    // The last row is taken from the store instead of a fixed number; with the source ordered by
    // g_id, the largest g_id is the last row.
    const QString last =
        scalar(*m->RefDB, QStringLiteral("select max(g_id) from grenade")).toString();
    QCOMPARE(w.id->text(), last);
    QTest::mouseClick(w.dc->findChild<QWidget*>(QStringLiteral("btnFirst")), Qt::LeftButton);
    QCOMPARE(w.id->text(), QStringLiteral("1"));
    // One for Refresh() and three for the clicks on next, last and first.
    QCOMPARE(spy.count(), 4);
}

// The speed field still shows the value loaded before the outside update. Writing the whole row
// back would put that old value over 999, so the test proves that the update is limited to the
// edited columns.
void TestDataControl::storesOnMoveOnlyWhatChanged()
{
    Window w(*d, m->refPath(), store::schema::Store::Reference,
             QStringLiteral("select * from grenade order by g_id"));
    w.dc->bind(w.id, QStringLiteral("g_id"));
    w.dc->bind(w.name, QStringLiteral("g_name"));
    w.dc->bind(w.speed, QStringLiteral("g_speed"));
    QVERIFY(w.dc->Refresh());
    // Another program changes the speed meanwhile; only the typed name goes back.
    QSqlQuery(m->RefDB->db())
        .exec(QStringLiteral("update grenade set g_speed = 999 where g_id = 1"));
    // keyClicks() types into what is there, so the loaded name has to be cleared first.
    w.name->clear();
    QTest::keyClicks(w.name, QStringLiteral("Pineapple"));
    QVERIFY(w.dc->moveNext());
    QCOMPARE(
        scalar(*m->RefDB, QStringLiteral("select g_name from grenade where g_id = 1")).toString(),
        QStringLiteral("Pineapple"));
    QCOMPARE(
        scalar(*m->RefDB, QStringLiteral("select g_speed from grenade where g_id = 1")).toInt(),
        999);
}

// setText() emits textChanged but not textEdited. A control that noticed only the user's typing
// would lose values filled in by code, such as this 2.5.
void TestDataControl::valueSetByTheProgramCountsAsEdit()
{
    Window w(*d, m->refPath(), store::schema::Store::Reference,
             QStringLiteral("select * from grenade order by g_id"));
    w.dc->bind(w.id, QStringLiteral("g_id"));
    w.dc->bind(w.speed, QStringLiteral("g_speed"));
    QVERIFY(w.dc->Refresh());
    w.speed->setText(QStringLiteral("2.5"));
    QVERIFY(w.dc->moveLast());
    QCOMPARE(
        scalar(*m->RefDB, QStringLiteral("select g_speed from grenade where g_id = 1")).toDouble(),
        2.5);
}

// Covers the two points where a pending edit is stored without a move: addNew() stores the row
// being left, and canClose() stores the new row.
void TestDataControl::storesBeforeAddNewAndTheNewRowOnClose()
{
    Window w(*d, m->refPath(), store::schema::Store::Reference,
             QStringLiteral("select * from grenade order by g_id"));
    w.dc->bind(w.id, QStringLiteral("g_id"));
    w.dc->bind(w.name, QStringLiteral("g_name"));
    QVERIFY(w.dc->Refresh());
    // Edits grenade 1 and leaves it pending; only the addNew() that follows writes it.
    w.name->setText(QStringLiteral("Frag"));
    QVERIFY(w.dc->addNew());
    QCOMPARE(
        scalar(*m->RefDB, QStringLiteral("select g_name from grenade where g_id = 1")).toString(),
        QStringLiteral("Frag"));
    QVERIFY(w.id->text().isEmpty());
    QVERIFY(w.name->text().isEmpty());
    w.id->setText(QStringLiteral("77"));
    w.name->setText(QStringLiteral("Sticky"));
    QVERIFY(w.dc->canClose());
    QCOMPARE(
        scalar(*m->RefDB, QStringLiteral("select g_name from grenade where g_id = 77")).toString(),
        QStringLiteral("Sticky"));
    // A new row nobody typed into is not stored.
    const int rows = scalar(*m->RefDB, QStringLiteral("select count(*) from grenade")).toInt();
    // Opens another new row and leaves it untouched, so moving away must drop it and the row count
    // must stay the same.
    QVERIFY(w.dc->addNew());
    QVERIFY(w.dc->moveFirst());
    QCOMPARE(scalar(*m->RefDB, QStringLiteral("select count(*) from grenade")).toInt(), rows);
}

// Each row is typed over grenade 1. "40000" is a number but lies above 32767, "2" is valid but
// belongs to the next grenade, and in the last row "1" is the stored identifier, so only the speed
// can be at fault.
void TestDataControl::refusedValueKeepsTheTypedRow_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("letters in the identifier") << "1x"
                                               << "5"
                                               << "\"Grenade ID\" cannot take \"1x\"";
    QTest::newRow("identifier out of range") << "40000"
                                             << "5"
                                             << "-32768 to 32767";
    QTest::newRow("duplicate identifier") << "2"
                                          << "5"
                                          << "another row already has this value";
    QTest::newRow("speed not a number") << "1"
                                        << "fast"
                                        << "\"Speed\" cannot take \"fast\"";
}

// A refused value must block the move and the close alike, hold back the valid name typed beside
// it, and leave everything on screen for correction.
void TestDataControl::refusedValueKeepsTheTypedRow()
{
    QFETCH(QString, id);
    QFETCH(QString, speed);
    QFETCH(QString, mentions);
    Window w(*d, m->refPath(), store::schema::Store::Reference,
             QStringLiteral("select * from grenade order by g_id"));
    w.dc->bind(w.id, QStringLiteral("g_id"));
    w.dc->bind(w.name, QStringLiteral("g_name"));
    w.dc->bind(w.speed, QStringLiteral("g_speed"));
    QVERIFY(w.dc->Refresh());
    // Taken before any typing; comparing all rows afterwards also shows that "Changed" was not
    // stored on its own.
    const QStringList before = grenades(*m->RefDB);
    w.id->setText(id);
    w.name->setText(QStringLiteral("Changed"));
    w.speed->setText(speed);
    d->expectMessageContaining({mentions});
    QVERIFY(!w.dc->moveNext());
    QVERIFY(d->allUsed());
    // The row stays shown as typed, and the store is as it was.
    QCOMPARE(w.id->text(), id);
    QCOMPARE(w.name->text(), QStringLiteral("Changed"));
    QCOMPARE(w.speed->text(), speed);
    QCOMPARE(grenades(*m->RefDB), before);
    // Closing in that state keeps the window open and says why.
    d->expectMessageContaining({mentions});
    // Closing tries to store again, so the refusal comes a second time, followed by the notice
    // that the window stays open.
    d->expectMessageContaining({"stays open"});
    QVERIFY(!w.dc->canClose());
    QVERIFY(d->allUsed());
    // Corrected, it goes through.
    w.id->setText(QStringLiteral("1"));
    w.speed->setText(QStringLiteral("5"));
    QVERIFY(w.dc->canClose());
    QCOMPARE(
        scalar(*m->RefDB, QStringLiteral("select g_name from grenade where g_id = 1")).toString(),
        QStringLiteral("Changed"));
}

// Check boxes over integer columns: 1 shows as ticked and null as unticked. An untouched null must
// stay null, while unticking stores 0 and ticking stores 1.
void TestDataControl::flagBinding()
{
    QString error;
    KIVO_VERIFY_OK(model::config::newConfig(*m->DatDB, QStringLiteral("A"), &error), error);
    QSqlQuery q(m->DatDB->db());
    QVERIFY(q.exec(QStringLiteral(
        "insert into classdef (package_name, class_num, i1, i2) values ('A', 1, 1, null)")));
    Window w(*d, m->datPath(), store::schema::Store::Config,
             QStringLiteral("select * from classdef where package_name = ? order by class_num"));
    // The constructor set the same query without a value for its placeholder; this call supplies
    // 'A' and has to come before Refresh().
    w.dc->setRecordSource(
        QStringLiteral("select * from classdef where package_name = ? order by class_num"),
        {QStringLiteral("A")});
    auto* second = new QCheckBox(QStringLiteral("Second"), &w.dlg);
    w.dc->bind(w.flag, QStringLiteral("i1"));
    w.dc->bind(second, QStringLiteral("i2"));
    QVERIFY(w.dc->Refresh());
    QVERIFY(w.flag->isChecked());
    QVERIFY(!second->isChecked());
    // Leaving a null flag unticked is no edit; a tick is.
    QVERIFY(w.dc->storeEdits());
    QVERIFY(scalar(*m->DatDB, QStringLiteral("select i2 from classdef")).isNull());
    w.flag->setChecked(false);
    second->setChecked(true);
    QVERIFY(w.dc->storeEdits());
    QCOMPARE(scalar(*m->DatDB, QStringLiteral("select i1 from classdef")).toInt(), 0);
    QCOMPARE(scalar(*m->DatDB, QStringLiteral("select i2 from classdef")).toInt(), 1);
}

// With no package in the store there is no row to edit, so the fields are disabled until addNew()
// gives them one. Moving away then stores that row.
void TestDataControl::noRowDisablesTheFields()
{
    Window w(*d, m->datPath(), store::schema::Store::Config,
             QStringLiteral("select * from package"));
    w.dc->bind(w.name, QStringLiteral("package_name"));
    w.dc->bind(w.speed, QStringLiteral("package_key")); // a configuration's row needs its key
    QVERIFY(w.dc->Refresh());
    QVERIFY(!w.dc->hasRow());
    QVERIFY(!w.name->isEnabled());
    QVERIFY(w.dc->addNew());
    QVERIFY(w.name->isEnabled());
    w.name->setText(QStringLiteral("Fresh"));
    w.speed->setText(QStringLiteral("fresh"));
    QVERIFY(w.dc->moveFirst());
    QCOMPARE(scalar(*m->DatDB, QStringLiteral("select package_name from package")).toString(),
             QStringLiteral("Fresh"));
}

namespace {

// Two windows over the grenade table, as two programs (or two editors) on one store each
// have their own connection.
struct TwoWindows
{
    // Only binds the fields. A test refreshes the windows it uses, which decides what each has
    // loaded before the other one writes.
    Window a, b;
    TwoWindows(gui::Dialogs& d, const QString& path)
        : a(d, path, store::schema::Store::Reference,
            QStringLiteral("select * from grenade order by g_id")),
          b(d, path, store::schema::Store::Reference,
            QStringLiteral("select * from grenade order by g_id"))
    {
        for (Window* w : {&a, &b}) {
            w->dc->bind(w->id, QStringLiteral("g_id"));
            w->dc->bind(w->name, QStringLiteral("g_name"));
            w->dc->bind(w->speed, QStringLiteral("g_speed"));
        }
    }
};

// One grenade in the form used by the data rows, for example 'Frag'|500.
QString grenadeRow(store::Connection& c, int id)
{
    return storedump::rows(
               c.db(), QStringLiteral("select g_name, g_speed from grenade where g_id = ?"), {id})
        .join(QLatin1Char(','));
}

} // namespace

// A conflict needs three differing values: loaded, stored now and typed. With speed loaded as 400,
// stored as 500 and typed as 650, the write is refused and the typed name is held back too. If the
// other window stored "Frag" and this one types "Frag", nothing is lost and the speed 600 goes in.
void TestDataControl::twoControlsOnTheSameRow_data()
{
    QTest::addColumn<QString>("firstName"); // typed in the first window, stored first
    QTest::addColumn<QString>("firstSpeed");
    QTest::addColumn<QString>("secondName"); // then typed in the second window
    QTest::addColumn<QString>("secondSpeed");
    QTest::addColumn<QString>("message"); // what the second is told; empty: nothing
    QTest::addColumn<QString>("afterSecond");
    QTest::addColumn<QString>("afterRetry"); // the second moves again

    // The stock grenade 1 is 'Hand Grenade' with speed 400; an empty cell is no edit.
    QTest::newRow("different fields: both land") << ""
                                                 << "500"
                                                 << "Frag"
                                                 << ""
                                                 << ""
                                                 << "'Frag'|500"
                                                 << "'Frag'|500";
    QTest::newRow("the same field: refused, then stored over it when asked again")
        << "Frag"
        << ""
        << "Pineapple"
        << ""
        << "\"Grenade Name\" now holds \"Frag\"; you typed \"Pineapple\"."
        << "'Frag'|400"
        << "'Pineapple'|400";
    QTest::newRow("the same field: nothing else of the row is stored either")
        << ""
        << "500"
        << "Pineapple"
        << "650"
        << "\"Speed\" now holds \"500\"; you typed \"650\"."
        << "'Hand Grenade'|500"
        << "'Pineapple'|650";
    QTest::newRow("the same value typed in both: no conflict") << "Frag"
                                                               << ""
                                                               << "Frag"
                                                               << "600"
                                                               << ""
                                                               << "'Frag'|600"
                                                               << "'Frag'|600";
}

void TestDataControl::twoControlsOnTheSameRow()
{
    QFETCH(QString, firstName);
    QFETCH(QString, firstSpeed);
    QFETCH(QString, secondName);
    QFETCH(QString, secondSpeed);
    QFETCH(QString, message);
    QFETCH(QString, afterSecond);
    QFETCH(QString, afterRetry);
    TwoWindows w(*d, m->refPath());
    QVERIFY(w.a.dc->Refresh());
    // Both windows load before either writes, so the second one holds the old values when the
    // first stores its edit.
    QVERIFY(w.b.dc->Refresh());
    QCOMPARE(w.b.name->text(), QStringLiteral("Hand Grenade"));
    // Empty cells are skipped rather than typed, because clearing a field would itself be an edit.
    auto typeInto = [](Window& win, const QString& name, const QString& speed) {
        if (!name.isEmpty())
            win.name->setText(name);
        if (!speed.isEmpty())
            win.speed->setText(speed);
    };
    typeInto(w.a, firstName, firstSpeed);
    QVERIFY(w.a.dc->moveNext());

    typeInto(w.b, secondName, secondSpeed);
    if (!message.isEmpty())
        d->expectMessageContaining({"Another program changed this row", message});
    // The move succeeds exactly in the rows that expect no message.
    QCOMPARE(w.b.dc->moveNext(), message.isEmpty());
    QVERIFY(d->allUsed());
    QCOMPARE(grenadeRow(*m->RefDB, 1), afterSecond);
    // Without a conflict the second window has already moved on to the next grenade, so there is
    // nothing to retry.
    if (message.isEmpty())
        return;
    // The typed values stay on screen, the fields left alone show what is stored now.
    QCOMPARE(w.b.id->text(), QStringLiteral("1"));
    QCOMPARE(w.b.name->text(), secondName.isEmpty() ? firstName : secondName);
    // The 400 fits because, in the conflict row that leaves the second speed empty, the first
    // window does not touch the speed either. A new conflict row that changes only the first speed
    // would have to expect that value here.
    QCOMPARE(w.b.speed->text(), secondSpeed.isEmpty() ? QStringLiteral("400") : secondSpeed);
    // The user has seen both values; moving again stores the typed ones.
    QVERIFY(w.b.dc->moveNext());
    QCOMPARE(grenadeRow(*m->RefDB, 1), afterRetry);
}

void TestDataControl::rowGoneWhileShown_data()
{
    QTest::addColumn<QString>("meanwhile"); // KEY: the shown row's key
    QTest::newRow("deleted") << "delete from grenade where g_id = 4";
    // A store that reuses keys (one of the first version, another backend) gives the key to
    // the next row.
    QTest::newRow("its key given to another row")
        << "delete from grenade where g_id = 4; insert into grenade (id, g_id, g_name) values "
           "(KEY, 9, 'Decoy')";
}

// The control must notice that its row is gone even when another row now carries the key. An
// update or delete by key alone would hit the 'Decoy' row.
void TestDataControl::rowGoneWhileShown()
{
    QFETCH(QString, meanwhile);
    TwoWindows w(*d, m->refPath());
    QVERIFY(w.a.dc->Refresh());
    QVERIFY(w.a.dc->moveLast());
    QCOMPARE(w.a.id->text(), QStringLiteral("4"));
    // The key has to be read now, since the first statement below deletes the row it belongs to.
    const QString key =
        scalar(*m->RefDB, QStringLiteral("select id from grenade where g_id = 4")).toString();
    // Split because a Qt query on SQLite takes one statement at a time; trimmed because a blank
    // follows the semicolon.
    for (const QString& sql : meanwhile.split(QLatin1Char(';')))
        QVERIFY(
            QSqlQuery(m->RefDB->db())
                .exec(storedump::insertWithKey(
                    m->RefDB->db(), QString(sql).replace(QLatin1String("KEY"), key).trimmed())));
    // Taken after the outside change, so in the second case it includes 'Decoy'. The comparison at
    // the end shows that neither the rename nor the delete touched that row.
    const QStringList before = grenades(*m->RefDB);

    w.a.name->setText(QStringLiteral("Renamed"));
    d->expectMessageContaining(
        {"(Grenade ID \"4\") is no longer in the store: another program deleted it"});
    QVERIFY(!w.a.dc->movePrevious());
    QVERIFY(d->allUsed());
    QCOMPARE(w.a.name->text(), QStringLiteral("Renamed"));
    QCOMPARE(w.a.id->text(), QStringLiteral("4"));
    // Neither a delete nor a close goes past it unnoticed; told once, the user may leave.
    d->expectMessageContaining({"Nothing was deleted", "(Grenade ID \"4\")"});
    QVERIFY(!w.a.dc->deleteCurrent());
    QVERIFY(d->allUsed());
    // No message is announced for this close or for the move after it: the loss has been reported,
    // so the typed name is given up and grenade 3 is shown.
    QVERIFY(w.a.dc->canClose());
    QVERIFY(w.a.dc->movePrevious());
    QCOMPARE(w.a.id->text(), QStringLiteral("3"));
    QCOMPARE(grenades(*m->RefDB), before);
}

// A new row shows the column defaults before it is stored: zn_enabled starts at 1, while g_id
// stays empty.
void TestDataControl::newRowShowsItsDefaults()
{
    Window w(*d, m->refPath(), store::schema::Store::Reference,
             QStringLiteral("select * from grenade order by g_id"));
    auto* enabled = new QLineEdit(&w.dlg);
    w.dc->bind(w.id, QStringLiteral("g_id"));
    w.dc->bind(w.name, QStringLiteral("g_name"));
    w.dc->bind(enabled, QStringLiteral("zn_enabled"));
    QVERIFY(w.dc->Refresh());
    QVERIFY(w.dc->addNew());
    QCOMPARE(w.id->text(), QString());
    QCOMPARE(enabled->text(), QStringLiteral("1"));
    w.id->setText(QStringLiteral("30"));
    QVERIFY(w.dc->moveFirst());
    // What was shown is what was stored; a default the user cleared is stored cleared.
    QCOMPARE(storedump::rows(m->RefDB->db(),
                             QStringLiteral("select zn_enabled from grenade where g_id = 30"))
                 .join(QLatin1Char(',')),
             QStringLiteral("1"));
    QVERIFY(w.dc->addNew());
    w.id->setText(QStringLiteral("31"));
    // The cleared field must be written as an explicit NULL. Leaving the column out of the insert
    // would let the store fill in its default 1 again.
    enabled->clear();
    QVERIFY(w.dc->moveFirst());
    QCOMPARE(storedump::rows(m->RefDB->db(),
                             QStringLiteral("select zn_enabled from grenade where g_id = 31"))
                 .join(QLatin1Char(',')),
             QStringLiteral("NULL"));
}

// The name is 40,003 characters long. Cut at 32,767 by the field, it would differ from the stored
// text and could be written back as an edit by merely moving on.
void TestDataControl::longTextIsShownAndKeptWhole()
{
    // A class file line may carry a name far longer than a line edit holds by default
    // (32,767 characters); looking at the row and moving on must not cut it.
    const QString longName = QString(40000, QLatin1Char('n')) + QStringLiteral("end");
    QSqlQuery q(m->RefDB->db());
    q.prepare(QStringLiteral("update grenade set g_name = ? where g_id = 1"));
    q.addBindValue(longName);
    QVERIFY(q.exec());
    Window w(*d, m->refPath(), store::schema::Store::Reference,
             QStringLiteral("select * from grenade order by g_id"));
    w.dc->bind(w.id, QStringLiteral("g_id"));
    w.dc->bind(w.name, QStringLiteral("g_name"));
    QVERIFY(w.dc->Refresh());
    QCOMPARE(w.name->text(), longName);
    QVERIFY(w.dc->moveNext());
    QVERIFY(w.dc->moveFirst());
    QCOMPARE(scalar(*m->RefDB, QStringLiteral("select g_name from grenade where g_id = 1")),
             QVariant(longName));
    // Typing on at its end keeps it whole too.
    w.name->setFocus();
    // Puts the cursor behind the last character without selecting anything, so the typed "!" is
    // appended and does not replace text.
    w.name->end(false);
    QTest::keyClicks(w.name, QStringLiteral("!"));
    QVERIFY(w.dc->moveNext());
    QCOMPARE(scalar(*m->RefDB, QStringLiteral("select g_name from grenade where g_id = 1")),
             QVariant(longName + QStringLiteral("!")));
}

// The .moc file is included after this because the Q_OBJECT class is defined in a .cpp file, where
// its generated code needs to see the class.
KIVO_TEST_MAIN_GUI(TestDataControl)
#include "tst_datacontrol.moc"
