/*
 * Opens the weapon, grenade, item and special editors as a user would, types and clicks in their
 * widgets, and compares the stored rows with what the user did. An Editor record tells a test
 * which window to open and which table and columns lie behind it, so one test body serves several
 * editors. A typical test seeds the table, works on the window inside the handler given to run(),
 * and reads the table back with rows() once the window has closed. The fixture's m holds the
 * stores and its d scripts the dialogs. What d should expect or answer must be queued before the
 * action that raises the dialog, or before the handler ends if closing raises it.
 */
#include "Check.h"
#include "ConfigList.h"
#include "TestMain.h"

#include "GuiFixture.h"
#include "StoreDump.h"
#include "TestServer.h"
#include "gui/app/DataControl.h"
#include "gui/config/frmConfig.h"
#include "gui/refdata/RefEditors.h"
#include "model/config/ConfigCommands.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QToolButton>

#include <functional>
#include <tuple>

namespace {

using Opener = void (*)(gui::Module1&, QWidget*);

// One of the four editors: how it opens and what it edits.
struct Editor
{
    // Called by run() with the fixture's m and no parent widget.
    Opener open;
    // The records below fill these by position, so the order here must match theirs. window and
    // data are object names looked up in the widget tree; title and caption are texts on screen;
    // table, id and name go into SQL as they stand. The first letter of id also matters: rows()
    // builds further column names from it.
    QString window, title, data, caption, table, id, name;
};

// Has two number columns more than the item and special tables: from "w_id" rows() derives
// "w_damage" and "w_speed".
const Editor kWeapons{gui::refdata::showWeapons,
                      "frmWeapons",
                      "Edit Weapons",
                      "dbWeapons",
                      "Weapons",
                      "weapon",
                      "w_id",
                      "w_name"};
const Editor kGrenades{gui::refdata::showGrenades,
                       "frmGrenades",
                       "Edit Grenades",
                       "dbGrenades",
                       "Grenades",
                       "grenade",
                       "g_id",
                       "g_name"};
// No damage or speed here, so a stored row dumps as three values, such as 5|'Row 5'|1. The window
// has a bit number and a calculator instead, which kSpecial shares.
const Editor kItems{gui::refdata::showItems,
                    "frmItems",
                    "Edit Items",
                    "dbItems",
                    "Items",
                    "item",
                    "i_id",
                    "i_name"};
const Editor kSpecial{gui::refdata::showSpecial,
                      "frmSpecial",
                      "Edit Special",
                      "dbSpecial",
                      "Special",
                      "special",
                      "s_id",
                      "s_name"};

// Searches the whole tree below w by object name and gives null if nothing matches. Callers use
// the result at once, so the name has to exist in that editor: Text3 and Text4, for instance, are
// used for weapons and grenades alone.
QLineEdit* field(QWidget* w, const char* name)
{
    return w->findChild<QLineEdit*>(name);
}

// w may be the window or a part of it: passing the DataControl reaches its own btnFirst, btnNext
// and btnLast.
void click(QWidget* w, const char* name)
{
    // The common base class finds push buttons and tool buttons alike. A missing name fails the
    // test here, before the null pointer is used.
    auto* b = w->findChild<QAbstractButton*>(name);
    QVERIFY2(b, name);
    b->click();
}

// Replaces a field's text the way a user does: select everything and type over it.
void type(QLineEdit* f, const QString& text)
{
    // The selection makes the first key replace the old text; without it the keys would be added
    // to what the field holds.
    f->setFocus();
    f->selectAll();
    // Typing an empty string sends no keys and would leave the old text standing, so Delete
    // removes the selection instead.
    if (text.isEmpty())
        QTest::keyClick(f, Qt::Key_Delete);
    else
        QTest::keyClicks(f, text);
}

} // namespace

// QObject has to be the first base for moc. Unlike a test with a local GuiFixture, this class is
// the fixture itself, so m and d are members that every test and helper here shares.
class tst_refeditors : public QObject, public GuiFixture
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // QTest pairs a test with the slot of the same name ending in _data and runs the test once for
    // each row that slot adds.
    void opensOnLowestRow_data();
    void opensOnLowestRow();
    void addedRowTakesItsPlace_data();
    void addedRowTakesItsPlace();
    void deleteRecord_data();
    void deleteRecord();
    void refusedValueStaysShown_data();
    void refusedValueStaysShown();
    void editsStoredOnClose_data();
    void editsStoredOnClose();
    void escapeDropsTyping_data();
    void escapeDropsTyping();
    void unwritableRowCanBeDiscarded_data();
    void unwritableRowCanBeDiscarded();
    void deleteRecordTellsUseAndUndoes_data();
    void deleteRecordTellsUseAndUndoes();
    void tabOrder_data();
    void tabOrder();
    void bitNumberFollowsRow_data();
    void bitNumberFollowsRow();
    void calculator_data();
    void calculator();
    void classEditorFollows_data();
    void classEditorFollows();
    void anotherProgramChangedTheRow_data();
    void anotherProgramChangedTheRow();
    void rowGoneMeanwhile_data();
    void rowGoneMeanwhile();

private:
    void editorColumn();
    void seed(const Editor& e, const QList<int>& ids);
    QStringList rows(const Editor& e);
    // Opens the editor and runs the handler on its window; the window is closed after.
    void run(const Editor& e, const std::function<void(QWidget*)>& handler);
};

// QTest calls this before every data row, not just once per test function, so rows and queued
// dialogs of one case don't reach the next. If the stores can't be opened, the test function is
// skipped for that row.
void tst_refeditors::init()
{
    setUp();
    QVERIFY(openStores());
}

// Runs after a failed case as well, so the next init() starts from a fixture that was taken down.
void tst_refeditors::cleanup()
{
    tearDown();
}

// Has to come before a _data slot adds columns of its own, because the rows stream their Editor
// first and QTest matches values to columns by position.
void tst_refeditors::editorColumn()
{
    QTest::addColumn<Editor>("e");
}

// Replaces the table's rows by rows of the given identifiers, in that order of insertion.
void tst_refeditors::seed(const Editor& e, const QList<int>& ids)
{
    // Uses the fixture's own connection, before the editor under test is opened.
    QSqlQuery q(m->RefDB->db());
    QVERIFY(q.exec(QStringLiteral("delete from %1").arg(e.table)));
    for (int id : ids) {
        // Table and column names can't be bound as parameters, so they are put into the text; the
        // values are bound. The columns not named take the table's defaults, which is why a seeded
        // weapon dumps as 5|'Row 5'|NULL|NULL|1.
        QVERIFY(q.prepare(
            QStringLiteral("insert into %1 (%2, %3) values (?, ?)").arg(e.table, e.id, e.name)));
        q.addBindValue(id);
        // Many checks rely on this name: identifier 9 is always seeded as "Row 9".
        q.addBindValue(QStringLiteral("Row %1").arg(id));
        QVERIFY(q.exec());
    }
}

// Every row of the table as stored, in identifier order.
QStringList tst_refeditors::rows(const Editor& e)
{
    // The weapon and grenade columns come from the first letter of the identifier column: "g_id"
    // gives "g_damage" and "g_speed". The order here is the order of the values in the dumped
    // text.
    const QStringList cols =
        e.table == QLatin1String("weapon") || e.table == QLatin1String("grenade")
            ? QStringList{e.id, e.name, e.id.left(1) + "_damage", e.id.left(1) + "_speed",
                          "zn_enabled"}
            : QStringList{e.id, e.name, "zn_enabled"};
    QSqlQuery q(m->RefDB->db());
    // The columns are joined into one text by the database itself, with strings quoted and missing
    // values written as NULL. If the select fails, the error text is returned as the one row, so
    // the comparison in the test fails and shows the cause.
    if (!q.exec(QStringLiteral("select %1 from %2 order by %3")
                    .arg(storedump::joined(*m->RefDB, e.table, cols), e.table, e.id)))
        return {q.lastError().text()};
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The handler runs while e.open() is still at work, and by the time that call returns the window
// is done with. That is why handlers may capture the test's locals by reference, and why checks on
// the closing come after run().
void tst_refeditors::run(const Editor& e, const std::function<void(QWidget*)>& handler)
{
    bool ran = false;
    // Registered before the opening, since there is no chance to reach the window after it.
    d->onWindow([&](QWidget* w) {
        ran = true;
        handler(w);
    });
    e.open(*m, nullptr);
    // A window that never opened would skip every check in the handler, and the test would pass
    // without having tested anything.
    QVERIFY2(ran, "the editor did not open");
}

// Lets a whole Editor be streamed into a data row and read back by QFETCH.
Q_DECLARE_METATYPE(Editor)

void tst_refeditors::opensOnLowestRow_data()
{
    editorColumn();
    for (const Editor* e : {&kWeapons, &kGrenades, &kItems, &kSpecial})
        QTest::newRow(qPrintable(e->window)) << *e;
}

void tst_refeditors::opensOnLowestRow()
{
    QFETCH(Editor, e);
    // Inserted out of order on purpose: an editor showing rows in order of insertion would open on
    // 16, not on 4.
    seed(e, {16, 4, 8});
    for (int opening = 0; opening < 2; ++opening) {
        run(e, [&](QWidget* w) {
            QCOMPARE(w->objectName(), e.window);
            QCOMPARE(w->windowTitle(), e.title);
            auto* db = w->findChild<gui::DataControl*>(e.data);
            QVERIFY(db);
            QCOMPARE(db->caption(), e.caption);
            QCOMPARE(field(w, "Text1")->text(), QStringLiteral("4"));
            QCOMPARE(field(w, "Text2")->text(), QStringLiteral("Row 4"));
            // Leave on another row: the next opening starts at the lowest again.
            click(db, "btnLast");
            QCOMPARE(field(w, "Text1")->text(), QStringLiteral("16"));
        });
    }
    // Both openings showed their window, and no further window came up.
    QCOMPARE(d->windowsShown, 2);
}

void tst_refeditors::addedRowTakesItsPlace_data()
{
    editorColumn();
    for (const Editor* e : {&kWeapons, &kGrenades, &kItems, &kSpecial})
        QTest::newRow(qPrintable(e->window)) << *e;
}

void tst_refeditors::addedRowTakesItsPlace()
{
    QFETCH(Editor, e);
    // Weapons and grenades have Text3 and Text4 for damage and speed; in the other two editors
    // these fields must not be touched.
    const bool weaponLike =
        e.table == QLatin1String("weapon") || e.table == QLatin1String("grenade");
    // Leaves a gap, so that 7 has a place between two rows and not merely at an end.
    seed(e, {5, 9});
    run(e, [&](QWidget* w) {
        // Begins a new row; nothing is typed yet, so the fields show what the row starts with.
        click(w, "Command1");
        // A new row shows what it will be stored with: the table's defaults.
        for (const char* f : {"Text1", "Text2"})
            QVERIFY2(field(w, f)->text().isEmpty(), f);
        QCOMPARE(field(w, "Text5")->text(), QStringLiteral("1"));
        type(field(w, "Text1"), "7");
        // The apostrophe checks that the name is stored as typed and doesn't break the SQL; the
        // dump doubles it, giving 'Seven''s'.
        type(field(w, "Text2"), "Seven's");
        if (weaponLike) {
            type(field(w, "Text3"), "12.5");
            type(field(w, "Text4"), "600");
        }
        type(field(w, "Text5"), "1");
        // Moving stores the new row.
        click(w->findChild<gui::DataControl*>(e.data), "btnFirst");
        // The move went through, so the new row was accepted; a refused one would have stayed
        // shown with 7.
        QCOMPARE(field(w, "Text1")->text(), QStringLiteral("5"));
    });
    // Text3 is the damage and Text4 the speed, in the order rows() lists them. The rows 5 and 9
    // were never edited and keep their missing values.
    const QString seven = weaponLike ? "7|'Seven''s'|12.5|600|1" : "7|'Seven''s'|1";
    const QString five = weaponLike ? "5|'Row 5'|NULL|NULL|1" : "5|'Row 5'|1";
    const QString nine = weaponLike ? "9|'Row 9'|NULL|NULL|1" : "9|'Row 9'|1";
    QCOMPARE(rows(e), QStringList({five, seven, nine}));

    // The next opening shows it between 5 and 9.
    QStringList shown;
    run(e, [&](QWidget* w) {
        auto* db = w->findChild<gui::DataControl*>(e.data);
        // Reads the field before it moves, so the third click, made on the last row, has no effect
        // on the list.
        for (int i = 0; i < 3; ++i) {
            shown << field(w, "Text1")->text();
            click(db, "btnNext");
        }
    });
    QCOMPARE(shown, QStringList({"5", "7", "9"}));
}

void tst_refeditors::deleteRecord_data()
{
    editorColumn();
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("nexts");         // moves before the delete
    // Null means no new row is begun, an empty text means one is begun and left untouched, and
    // other text is typed as its identifier. The data rows therefore need QString() for the first
    // case and "" for the second.
    QTest::addColumn<QString>("addTyping"); // a new row begun (and typed into) first
    QTest::addColumn<QList<int>>("left");
    QTest::addColumn<QString>("shown");
    // One editor with damage and speed and one without stand for the two kinds of window.
    for (const Editor* e : {&kWeapons, &kItems}) {
        const QByteArray w = e->window.toLatin1();
        // One move from 4 shows 8. Deleting it shows the row before it, 4, not the row after it.
        QTest::newRow(w + " stored row")
            << *e << QList<int>{4, 8, 16} << 1 << QString() << QList<int>{4, 16} << "4";
        // With no row before the deleted one, the next, 8, is shown.
        QTest::newRow(w + " lowest row")
            << *e << QList<int>{4, 8, 16} << 0 << QString() << QList<int>{8, 16} << "8";
        QTest::newRow(w + " last row left")
            << *e << QList<int>{4} << 0 << QString() << QList<int>{} << "";
        // Delete Record on a new row drops that row alone: 4 and 8 both stay stored. The editor
        // then shows the lowest row, although 8 was shown when the new row was begun.
        QTest::newRow(w + " new row typed")
            << *e << QList<int>{4, 8} << 1 << "32" << QList<int>{4, 8} << "4";
        QTest::newRow(w + " new row untouched")
            << *e << QList<int>{4, 8} << 1 << "" << QList<int>{4, 8} << "4";
        // With nothing to delete the click must neither fail nor raise a message.
        QTest::newRow(w + " empty table")
            << *e << QList<int>{} << 0 << QString() << QList<int>{} << "";
    }
}

void tst_refeditors::deleteRecord()
{
    QFETCH(Editor, e);
    QFETCH(QList<int>, ids);
    QFETCH(int, nexts);
    QFETCH(QString, addTyping);
    QFETCH(QList<int>, left);
    QFETCH(QString, shown);
    seed(e, ids);
    // Tests for null rather than empty, because an empty text still asks for a new row.
    const bool adding = !addTyping.isNull();
    run(e, [&](QWidget* w) {
        auto* db = w->findChild<gui::DataControl*>(e.data);
        for (int i = 0; i < nexts; ++i)
            click(db, "btnNext");
        if (adding) {
            click(w, "Command1");
            // An untouched row must get no key at all, whereas type() would press Delete for an
            // empty text.
            if (!addTyping.isEmpty())
                type(field(w, "Text1"), addTyping);
        }
        click(w, "Command2");
        QCOMPARE(field(w, "Text1")->text(), shown);
        // With no row left the fields wait for Add Record.
        QCOMPARE(field(w, "Text1")->isEnabled(), !shown.isEmpty());
    });
    // arg() fills every %1 in the text, so one identifier serves both places: 4 gives 4|'Row 4'|1
    // for an item.
    QStringList expected;
    for (int id : left)
        expected << (e.table == QLatin1String("weapon")
                         ? QStringLiteral("%1|'Row %1'|NULL|NULL|1").arg(id)
                         : QStringLiteral("%1|'Row %1'|1").arg(id));
    QCOMPARE(rows(e), expected);
}

void tst_refeditors::refusedValueStaysShown_data()
{
    editorColumn();
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("because");
    QTest::newRow("weapon letters") << kWeapons << "abc"
                                    << "must be a whole number";
    // The editor opens on 5, so typing 9 collides with the other seeded row.
    QTest::newRow("weapon duplicate") << kWeapons << "9"
                                      << "another row already has";
    // 40000 would fit in 32 bits, so it is the 16-bit limit of weapon identifiers that refuses it.
    QTest::newRow("weapon out of 16 bits") << kWeapons << "40000"
                                           << "from -32768 to 32767";
    QTest::newRow("grenade duplicate") << kGrenades << "9"
                                       << "another row already has";
    QTest::newRow("item letters") << kItems << "two"
                                  << "must be a whole number";
    // This is 2 to the power of 32, just past what 32 bits can hold; cut down to them it would
    // become 0 instead of being refused.
    QTest::newRow("item out of 32 bits") << kItems << "4294967296"
                                         << "2147483647";
    QTest::newRow("special duplicate") << kSpecial << "9"
                                       << "another row already has";
}

void tst_refeditors::refusedValueStaysShown()
{
    QFETCH(Editor, e);
    QFETCH(QString, typed);
    QFETCH(QString, because);
    seed(e, {5, 9});
    const QStringList before = rows(e);
    // The refusal names the field by its caption in the window, which differs from editor to
    // editor.
    const QString idCaption = e.table == QLatin1String("weapon")    ? "Weapon ID"
                              : e.table == QLatin1String("grenade") ? "Grenade ID"
                              : e.table == QLatin1String("item")    ? "Item ID"
                                                                    : "Special ID";
    run(e, [&](QWidget* w) {
        type(field(w, "Text1"), typed);
        type(field(w, "Text2"), "Renamed");
        // Queued before the click, because the message comes up during it and the click doesn't
        // return until it is answered.
        d->expectMessageContaining({idCaption, because});
        click(w->findChild<gui::DataControl*>(e.data), "btnNext");
        QCOMPARE(d->messages.size(), 1);
        // The row stays shown as typed, so the user can correct it.
        QCOMPARE(field(w, "Text1")->text(), typed);
        QCOMPARE(field(w, "Text2")->text(), QStringLiteral("Renamed"));
        // The valid new name isn't stored on its own either: a row is written whole or not at all.
        QCOMPARE(rows(e), before);
        // Closing cannot lose what was typed: the refusal again, then why the window stays.
        d->expectMessageContaining({idCaption, because});
        // These two are used up when the window is closed after the handler, so allUsed() can be
        // asked only once run() has returned.
        d->expectMessageContaining({"stays open"});
    });
    QVERIFY(d->closeRefused);
    QVERIFY(d->allUsed());
    QCOMPARE(rows(e), before);
}

void tst_refeditors::editsStoredOnClose_data()
{
    editorColumn();
    for (const Editor* e : {&kWeapons, &kGrenades, &kItems, &kSpecial})
        QTest::newRow(qPrintable(e->window)) << *e;
}

void tst_refeditors::editsStoredOnClose()
{
    QFETCH(Editor, e);
    seed(e, {5, 9});
    run(e, [&](QWidget* w) {
        // Moves to 9, so a write to the wrong row would show in row 5.
        click(w->findChild<gui::DataControl*>(e.data), "btnLast");
        type(field(w, "Text2"), "Renamed");
        type(field(w, "Text5"), "0");
        // The scripted dialogs close the window by its close box.
    });
    QVERIFY(!d->closeRefused);
    const QStringList r = rows(e);
    // An edit must change the row in place and not add another.
    QCOMPARE(r.size(), 2);
    QVERIFY2(r.at(0).startsWith("5|'Row 5'|"), qPrintable(r.at(0)));
    // Checks the two ends of the dump, since weapons and grenades have two more values in between.
    QVERIFY2(r.at(1).startsWith("9|'Renamed'|") && r.at(1).endsWith("|0"), qPrintable(r.at(1)));
}

void tst_refeditors::escapeDropsTyping_data()
{
    editorColumn();
    QTest::addColumn<bool>("added");
    for (const Editor* e : {&kWeapons, &kGrenades, &kItems, &kSpecial}) {
        QTest::newRow(qPrintable(e->window + " stored row")) << *e << false;
        QTest::newRow(qPrintable(e->window + " new row")) << *e << true;
    }
}

void tst_refeditors::escapeDropsTyping()
{
    QFETCH(Editor, e);
    QFETCH(bool, added);
    seed(e, {5, 9});
    const QStringList before = rows(e);
    run(e, [&](QWidget* w) {
        click(w->findChild<gui::DataControl*>(e.data), "btnLast");
        // The new row is begun from row 9, so both cases have to come back to the same row.
        if (added)
            click(w, "Command1");
        type(field(w, "Text1"), "12");
        type(field(w, "Text2"), "Oops");
        // The first Escape shows the row as stored and stores nothing; the second leaves.
        QTest::keyClick(field(w, "Text2"), Qt::Key_Escape);
        QVERIFY(w->isVisible());
        // Escape on a new row returns to the row shown before it, whereas deleteRecord() expects
        // the lowest row after Delete Record.
        QCOMPARE(field(w, "Text1")->text(), QStringLiteral("9"));
        QCOMPARE(field(w, "Text2")->text(), QStringLiteral("Row 9"));
        QCOMPARE(rows(e), before);
        QTest::keyClick(field(w, "Text2"), Qt::Key_Escape);
        QVERIFY(!w->isVisible());
    });
    // Closing after the second Escape must not store the dropped text late.
    QCOMPARE(rows(e), before);
}

void tst_refeditors::deleteRecordTellsUseAndUndoes_data()
{
    editorColumn();
    // The class column that uses the row of identifier 9 (with its value), and one that uses
    // the other row, 5: a slot holds the identifier, a box stands for its place.
    QTest::addColumn<QString>("uses");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("other");
    QTest::addColumn<int>("otherValue");
    // A slot column holds the identifier itself, so w2 with 9 uses row 9.
    QTest::newRow("frmWeapons") << kWeapons << "w2" << 9 << "w3" << 5;
    QTest::newRow("frmGrenades") << kGrenades << "g3" << 9 << "g1" << 5;
    // Of the rows 5 and 9, 9 is the second, so the column i2 stands for it and 1 marks it as set;
    // i1 does the same for 5.
    QTest::newRow("frmItems") << kItems << "i2" << 1 << "i1" << 1;
    QTest::newRow("frmSpecial") << kSpecial << "s2" << 1 << "s1" << 1;
}

void tst_refeditors::deleteRecordTellsUseAndUndoes()
{
    QFETCH(Editor, e);
    QFETCH(QString, uses);
    QFETCH(int, value);
    QFETCH(QString, other);
    QFETCH(int, otherValue);
    seed(e, {5, 9});
    QString error;
    // The two class rows inserted below belong to this configuration by its name.
    QVERIFY2(model::config::newConfig(*m->DatDB, QStringLiteral("Alpha"), &error),
             qPrintable(error));
    QSqlQuery q(m->DatDB->db());
    // Class 1 uses row 9 and class 2 uses row 5, so a count that took in every class with any slot
    // or box set would give 2.
    for (const auto& [num, column, v] :
         {std::tuple{1, uses, value}, std::tuple{2, other, otherValue}}) {
        QVERIFY(q.prepare(QStringLiteral("insert into classdef (package_name, class_num, "
                                         "class_name, %1) values ('Alpha', ?, 'C', ?)")
                              .arg(column)));
        q.addBindValue(num);
        q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    const QStringList before = rows(e);
    run(e, [&](QWidget* w) {
        // Ctrl+Z is delivered by way of the keyboard focus, which needs an active window.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* data = w->findChild<gui::DataControl*>(e.data);
        click(data, "btnLast");
        QCOMPARE(field(w, "Text1")->text(), QStringLiteral("9"));
        // At once, without a question; the status bar tells what it meant for the classes.
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
        // Read while the window is still open: the delete is stored at once, not on closing.
        QCOMPARE(rows(e), QStringList{before.first()});
        const QString told =
            w->findChild<QStatusBar*>(QStringLiteral("statusBar"))->currentMessage();
        QVERIFY2(told.contains(QStringLiteral("\"Row 9\"")) &&
                     told.contains(QStringLiteral("1 class uses it")),
                 qPrintable(told));
        // Ctrl+Z brings it back, shown.
        QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : w,
                           QKeySequence::Undo);
        QCOMPARE(rows(e), before);
        QCOMPARE(field(w, "Text1")->text(), QStringLiteral("9"));
        // An edit, stored by moving on, goes back the same way.
        type(field(w, "Text2"), "Renamed");
        click(data, "btnFirst");
        // Makes sure the edit did reach the store; otherwise the comparison after the undo would
        // hold even if undo did nothing.
        QVERIFY(rows(e) != before);
        // The focus may have moved with the row, so the keys go to whichever widget has it now, or
        // to the window if none has.
        QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : w,
                           QKeySequence::Undo);
        QCOMPARE(rows(e), before);
        QCOMPARE(field(w, "Text2")->text(), QStringLiteral("Row 9"));
    });
    // Closing must not bring back the change that was undone.
    QCOMPARE(rows(e), before);
}

void tst_refeditors::unwritableRowCanBeDiscarded_data()
{
    editorColumn();
    for (const Editor* e : {&kWeapons, &kItems})
        QTest::newRow(qPrintable(e->window)) << *e;
}

void tst_refeditors::unwritableRowCanBeDiscarded()
{
    QFETCH(Editor, e);
    seed(e, {5, 9});
    const QStringList before = rows(e);
    // The store takes no writes from the window's connection: no value could be corrected.
    const QString readOnly = testserver::active()
                                 ? QStringLiteral("set default_transaction_read_only = on")
                                 : QStringLiteral("pragma query_only = on");
    // A part of the database's own error text, which differs between the server and SQLite.
    const QString cause = testserver::active() ? QStringLiteral("read-only transaction")
                                               : QStringLiteral("readonly database");
    run(e, [&](QWidget* w) {
        auto* data = w->findChild<gui::DataControl*>(e.data);
        QSqlQuery q(data->connection()->db());
        QVERIFY2(q.exec(readOnly), qPrintable(q.lastError().text()));
        type(field(w, "Text2"), "Renamed");
        // Moving on names the cause and keeps the typing.
        d->expectMessageContaining({"cannot be stored", cause});
        click(data, "btnNext");
        QVERIFY(d->allUsed());
        QCOMPARE(field(w, "Text2")->text(), QStringLiteral("Renamed"));
        // Closing asks, naming the cause; Cancel stays, Discard leaves without it.
        d->answerYesNo(false);
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QVERIFY2(d->questions.last().contains(cause), qPrintable(d->questions.last()));
        QCOMPARE(d->questionTitles.last(), QStringLiteral("Discard Changes"));
        // Cancelling keeps the typed text, so nothing is lost by having asked to close.
        QCOMPARE(field(w, "Text2")->text(), QStringLiteral("Renamed"));
        d->answerYesNo(true);
        QVERIFY(w->close());
        QVERIFY(!w->isVisible());
    });
    // Discard left the stored row as it was before the typing.
    QCOMPARE(rows(e), before);
}

void tst_refeditors::tabOrder_data()
{
    editorColumn();
    QTest::addColumn<QStringList>("order");
    const QStringList weaponLike{"Text1", "Text2",    "Text3",   "Text4",
                                 "Text5", "Command1", "Command2"};
    // There is no Text3 or Text4 here, and the calculator follows the buttons. The shown bit
    // number, fldCalcBit, isn't among the stops.
    const QStringList itemLike{"Text1",    "Text2",     "Text5",   "Command1",
                               "Command2", "fldBitNum", "btnCalc", "fldResult"};
    QTest::newRow("frmWeapons") << kWeapons << weaponLike;
    QTest::newRow("frmGrenades") << kGrenades << weaponLike;
    QTest::newRow("frmItems") << kItems << itemLike;
    QTest::newRow("frmSpecial") << kSpecial << itemLike;
}

void tst_refeditors::tabOrder()
{
    QFETCH(Editor, e);
    QFETCH(QStringList, order);
    // One row is enough, but it is needed: in an empty table the fields are disabled and can't
    // take the focus.
    seed(e, {1});
    run(e, [&](QWidget* w) {
        // QApplication::focusWidget() is null while no window of the program is active, and the
        // code below uses it unchecked.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        field(w, "Text1")->setFocus();
        QStringList visited{QApplication::focusWidget()->objectName()};
        // Starts at 1 because Text1 is already in the list: seven names take six Tabs.
        for (int i = 1; i < order.size(); ++i) {
            // Sent to the widget that has the focus now, so the walk follows the real chain.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, order);
    });
}

void tst_refeditors::bitNumberFollowsRow_data()
{
    editorColumn();
    QTest::newRow("frmItems") << kItems;
    QTest::newRow("frmSpecial") << kSpecial;
}

void tst_refeditors::bitNumberFollowsRow()
{
    QFETCH(Editor, e);
    // In identifier order these are 1, 3, 1024 and 1073741824, giving the bits 0, 2, 10 and 30.
    // For 3, which is no power of two, the rounded halvings are counted: 3 to 2, then 2 to 1.
    seed(e, {1073741824, 3, 1024, 1});
    run(e, [&](QWidget* w) {
        auto* db = w->findChild<gui::DataControl*>(e.data);
        QLineEdit* bit = field(w, "fldCalcBit");
        QStringList shown{bit->text()};
        for (int i = 0; i < 3; ++i) {
            click(db, "btnNext");
            shown << bit->text();
        }
        QCOMPARE(shown, QStringList({"0", "2", "10", "30"}));

        // A new row has no identifier yet: the last bit number stays.
        click(w, "Command1");
        // An empty identifier gives no bit number, and without one the field is left as it was.
        QCOMPARE(bit->text(), QStringLiteral("30"));
        type(field(w, "Text1"), "8");
        // Typing alone doesn't recalculate; the number changes when a row is shown.
        QCOMPARE(bit->text(), QStringLiteral("30"));
        // Stored and shown again, the row shows its own.
        click(db, "btnFirst");
        QCOMPARE(bit->text(), QStringLiteral("0"));
        click(db, "btnLast");
        // Until the editor is opened again the added row stays at the end, after 1073741824,
        // although its identifier would place it between 3 and 1024.
        QCOMPARE(field(w, "Text1")->text(), QStringLiteral("8"));
        // 8 is 2 to the power of 3.
        QCOMPARE(bit->text(), QStringLiteral("3"));
    });
}

void tst_refeditors::calculator_data()
{
    editorColumn();
    QTest::newRow("frmItems") << kItems;
    QTest::newRow("frmSpecial") << kSpecial;
}

void tst_refeditors::calculator()
{
    QFETCH(Editor, e);
    const QString rangeMessage = QStringLiteral("Number must be between 0 and 30");
    // Nothing is seeded, because the calculator doesn't depend on the rows of the table.
    run(e, [&](QWidget* w) {
        QLineEdit* bitNum = field(w, "fldBitNum");
        QLineEdit* result = field(w, "fldResult");
        QVERIFY(bitNum->text().isEmpty() && result->text().isEmpty());
        type(bitNum, "10");
        click(w, "btnCalc");
        QCOMPARE(result->text(), QStringLiteral("1024"));
        // A refused number says so and leaves the last answer.
        for (const char* bad : {"31", "-1", "", "x"}) {
            // Just outside the range on both sides, no text at all, and no number: the user gets
            // the same message for all four.
            type(bitNum, bad);
            d->expectMessage(rangeMessage);
            click(w, "btnCalc");
            // Checked inside the loop, so that a missing message is reported with the input that
            // failed to raise it.
            QVERIFY2(d->allUsed(), bad);
            QCOMPARE(d->messageTitles.last(), QString()); // the program's title
            QCOMPARE(result->text(), QStringLiteral("1024"));
        }
        // The highest number allowed, which also shows that the calculator goes on working after
        // refusals.
        type(bitNum, "30");
        click(w, "btnCalc");
        QCOMPARE(result->text(), QStringLiteral("1073741824"));
    });
}

void tst_refeditors::classEditorFollows_data()
{
    QTest::addColumn<QString>("pickerMenu");
    QTest::addColumn<QString>("picker");
    QTest::addColumn<QString>("boxMenu");
    QTest::addColumn<QString>("box");
    // Each case edits one table shown as pickers and one shown as boxes, so the two cases cover
    // all four editors.
    QTest::newRow("weapons and items") << "mnuUpdateWeapons"
                                       << "w2"
                                       << "mnuEditItems"
                                       << "Check1_";
    QTest::newRow("grenades and abilities") << "mnuUpdateGrenades"
                                            << "g1"
                                            << "mnuEditSpecial"
                                            << "special_";
}

void tst_refeditors::classEditorFollows()
{
    QFETCH(QString, pickerMenu);
    QFETCH(QString, picker);
    QFETCH(QString, boxMenu);
    QFETCH(QString, box);
    QString error;
    KIVO_VERIFY_OK(model::config::newConfig(*m->DatDB, "Alpha", &error), error);
    QSqlQuery q(m->DatDB->db());
    QVERIFY(q.exec("insert into classdef (package_name, class_num, class_name) "
                   "values ('Alpha', 1, 'Grunt')"));
    // Built after the configuration is stored, so that Form_Load() finds it to list.
    gui::frmConfig main(*m);
    QVERIFY(main.Form_Load());

    // The second row disabled with 0, the third with no value at all.
    const auto disableTwoAndClearThree = [&](QWidget* w) {
        // The menu decides which editor opens, so its data control is taken by type instead of by
        // name.
        auto* db = w->findChildren<gui::DataControl*>().value(0);
        QVERIFY(db);
        click(db, "btnNext");
        type(field(w, "Text5"), "0");
        // Does two things: stores the 0 typed into the second row and moves to the third. The
        // emptied field of the third row is stored when the window closes.
        click(db, "btnNext");
        type(field(w, "Text5"), "");
    };
    QStringList allPicks, allBoxes;
    for (const QString& menu : {pickerMenu, boxMenu}) {
        // Set before the menu action is triggered, since the handler runs during trigger().
        d->onWindow([&](QWidget* w) {
            // What the class editor offered before, for comparison.
            QStringList& names = menu == pickerMenu ? allPicks : allBoxes;
            auto* db = w->findChildren<gui::DataControl*>().value(0);
            for (int i = 0; i < db->recordset()->recordCount(); ++i) {
                names << field(w, "Text2")->text();
                click(db, "btnNext");
            }
            // Back to the lowest row, because the lambda reaches the second and third by counting
            // moves from there.
            click(db, "btnFirst");
            disableTwoAndClearThree(w);
        });
        main.findChild<QAction*>(menu)->trigger();
    }
    QVERIFY(d->allUsed());
    // The checks below remove entries 1 and 2 of one list and read entries 0 to 3 of the other.
    QVERIFY(allPicks.size() >= 4 && allBoxes.size() >= 4);

    QListView* list = configlist::of(&main);
    // Selecting the entry is what sets CurrentConfig, which the next line confirms before the
    // class editor is opened.
    list->setCurrentIndex(list->model()->index(0, 0));
    QCOMPARE(m->CurrentConfig, QStringLiteral("Alpha"));
    bool shown = false;
    d->onWindow([&](QWidget* editor) {
        shown = true;
        // A weapon or grenade without zn_enabled 1 is not offered.
        auto* pick = editor->findChild<QComboBox*>(picker);
        QVERIFY(pick);
        QStringList offered;
        for (int i = 0; i < pick->count(); ++i)
            offered << pick->itemText(i);
        QStringList expected = allPicks;
        // The higher index goes first; removing 1 first would shift the rest, and 2 would then hit
        // the fourth name. From A, B, C, D this leaves A, D.
        expected.removeAt(2);
        expected.removeAt(1);
        QCOMPARE(offered, expected);
        // An item or ability with 0 is shown but cannot be ticked; one with no value can.
        for (int k = 0; k < 4; ++k) {
            // Boxes are numbered from 0 in the order of the rows: "Check1_1" stands for the second
            // row.
            auto* b = editor->findChild<QCheckBox*>(box + QString::number(k));
            QVERIFY(b);
            QCOMPARE(b->text(), allBoxes.at(k));
            QVERIFY(!b->isHidden());
            // Only the row with 0 is disabled. The row with no value stays usable here, although a
            // picker leaves such a row out.
            QCOMPARE(b->isEnabled(), k != 1);
        }
    });
    main.findChild<QPushButton*>("btEdit")->click();
    // Fails the test if the class editor never opened, when none of the checks above would have
    // run.
    QVERIFY(shown);
}

namespace {

// Must match the captions in the windows letter for letter, the plural in "Items Name" included,
// because the conflict message quotes them.
QString nameCaption(const Editor& e)
{
    return e.table == QLatin1String("weapon")    ? "Weapon Name"
           : e.table == QLatin1String("grenade") ? "Grenade Name"
           : e.table == QLatin1String("item")    ? "Items Name"
                                                 : "Special Name";
}

} // namespace

void tst_refeditors::anotherProgramChangedTheRow_data()
{
    editorColumn();
    QTest::addColumn<QString>("column"); // what the other program changes in the shown row
    for (const Editor* e : {&kWeapons, &kGrenades, &kItems, &kSpecial}) {
        // Changing the name collides with what the user types into Text2; changing zn_enabled
        // touches a field the user leaves alone.
        QTest::newRow(qPrintable(e->window + " the name the user edits")) << *e << e->name;
        QTest::newRow(qPrintable(e->window + " another field")) << *e << "zn_enabled";
    }
}

void tst_refeditors::anotherProgramChangedTheRow()
{
    QFETCH(Editor, e);
    QFETCH(QString, column);
    seed(e, {5, 9});
    const bool sameField = column == e.name;
    run(e, [&](QWidget* w) {
        auto* db = w->findChild<gui::DataControl*>(e.data);
        // Another program, on a connection of its own, changes the shown row.
        QString error;
        // A separate connection makes the change without the open editor knowing of it, as another
        // program would.
        auto other = store::Connection::open(m->refPath(), store::schema::Store::Reference, &error);
        QVERIFY2(other, qPrintable(error));
        QSqlQuery q(other->db());
        QVERIFY(q.prepare(
            QStringLiteral("update %1 set %2 = ? where %3 = 5").arg(e.table, column, e.id)));
        q.addBindValue(sameField ? QVariant(QStringLiteral("Theirs")) : QVariant(0));
        QVERIFY(q.exec());
        // Taken after the other change, so it is the state that must survive the first, refused
        // move.
        const QStringList theirs = rows(e);

        type(field(w, "Text2"), "Mine");
        // Only a field changed on both sides raises a message; the other case must go through
        // without one.
        if (sameField)
            d->expectMessageContaining(
                {QStringLiteral("\"%1\" now holds \"Theirs\"; you typed \"Mine\".")
                     .arg(nameCaption(e))});
        click(db, "btnNext");
        QVERIFY(d->allUsed());
        if (!sameField) {
            // A field the user left alone keeps the other program's value.
            QCOMPARE(rows(e).first(),
                     QStringLiteral("5|'Mine'|") +
                         (e.table == QLatin1String("weapon") || e.table == QLatin1String("grenade")
                              ? "NULL|NULL|0"
                              : "0"));
            // Leaves the handler, not the test: the check after run() is still made.
            return;
        }
        QCOMPARE(field(w, "Text1")->text(), QStringLiteral("5"));
        QCOMPARE(field(w, "Text2")->text(), QStringLiteral("Mine"));
        // The other program's name is still stored: the first move reported the conflict and wrote
        // nothing.
        QCOMPARE(rows(e), theirs);
        // Told of both values, the user stores the typed one by moving again.
        click(db, "btnNext");
        // No second message is queued, so this move must store "Mine" over "Theirs" and go on to
        // 9.
        QCOMPARE(field(w, "Text1")->text(), QStringLiteral("9"));
        QVERIFY2(rows(e).first().startsWith("5|'Mine'|"), qPrintable(rows(e).first()));
    });
    QVERIFY(!d->closeRefused);
}

void tst_refeditors::rowGoneMeanwhile_data()
{
    editorColumn();
    for (const Editor* e : {&kWeapons, &kGrenades, &kItems, &kSpecial})
        QTest::newRow(qPrintable(e->window)) << *e;
}

void tst_refeditors::rowGoneMeanwhile()
{
    QFETCH(Editor, e);
    seed(e, {5, 9});
    // Declared outside the handler, so that the rows can be compared again after the window has
    // closed.
    QStringList left;
    run(e, [&](QWidget* w) {
        auto* db = w->findChild<gui::DataControl*>(e.data);
        click(db, "btnLast");
        QCOMPARE(field(w, "Text1")->text(), QStringLiteral("9"));
        // Another program deletes the shown row and adds one, which a store that reuses keys
        // (one of the first version, another backend) gives the same key.
        QSqlQuery q(m->RefDB->db());
        // id is the table's key, a different column from the identifier in e.id that the user sees
        // and edits.
        QVERIFY(q.exec(QStringLiteral("select id from %1 where %2 = 9").arg(e.table, e.id)) &&
                q.next());
        const QString key = q.value(0).toString();
        QVERIFY(q.exec(QStringLiteral("delete from %1 where %2 = 9").arg(e.table, e.id)));
        // The server's identity column takes a key given by hand only when told to.
        const QString given = store::server::isServer(m->RefDB->path())
                                  ? QStringLiteral("overriding system value ")
                                  : QString();
        // The newcomer has the old key but identifier 11. An editor that found its row by key
        // alone would rename or delete this row instead of noticing that 9 is gone.
        QVERIFY(q.exec(QStringLiteral("insert into %1 (id, %2, %3) %5values (%4, 11, 'Newcomer')")
                           .arg(e.table, e.id, e.name, key, given)));
        left = rows(e);

        type(field(w, "Text2"), "Renamed");
        const QString idCaption = e.table == QLatin1String("weapon")    ? "Weapon ID"
                                  : e.table == QLatin1String("grenade") ? "Grenade ID"
                                  : e.table == QLatin1String("item")    ? "Item ID"
                                                                        : "Special ID";
        // The row is named by the identifier it was shown with, 9, and not by the 11 now stored
        // under its key.
        d->expectMessageContaining(
            {QStringLiteral("(%1 \"9\") is no longer in the store").arg(idCaption)});
        click(db, "btnFirst");
        QVERIFY(d->allUsed());
        // The typed text stays on screen, so the user can still copy it.
        QCOMPARE(field(w, "Text2")->text(), QStringLiteral("Renamed"));
        // Delete Record deletes nothing that was not shown.
        d->expectMessageContaining({"Nothing was deleted"});
        click(w, "Command2");
        QVERIFY(d->allUsed());
        // The newcomer is still there although it has the key of the row shown.
        QCOMPARE(rows(e), left);
    });
    // Told, the user may close; nothing was stored or deleted.
    QVERIFY(!d->closeRefused);
    QCOMPARE(rows(e), left);
    // Row 5 and the newcomer; a renamed row 9 stored again would make three.
    QCOMPARE(left.size(), 2);
    QVERIFY2(left.last().startsWith("11|'Newcomer'|"), qPrintable(left.last()));
}

KIVO_TEST_MAIN_GUI(tst_refeditors)
#include "store/ServerStore.h"
#include "tst_refeditors.moc"
