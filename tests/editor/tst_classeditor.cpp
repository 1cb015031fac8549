/*
 * Drives the class editor window through its named controls and checks both what the controls show
 * and what the class rows hold afterwards. A test first writes reference rows and configurations
 * into the stores, then opens the editor and clicks, types or calls its methods. Edits reach the
 * class row when the window leaves the class, so the store is read after a move, an add or a
 * close. Expected messages are announced before the action that causes them, and allUsed()
 * afterwards confirms that they came. Each test builds its own fixture and depends on no other
 * test's rows.
 */
#include "Check.h"
#include "ConfigList.h"
#include "EditorFixture.h"
#include "StoreDump.h"
#include "TestMain.h"
#include "gui/config/frmConfig.h"
#include "gui/editor/SlotPicker.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

namespace {

// Turns a picker into strings such as "Blaster=1", so that one comparison covers the names, the
// identifiers and their order. The identifier is the item's data, which is independent of its
// index.
QStringList entryTexts(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i) + QLatin1Char('=') + box->itemData(i).toString();
    return out;
}

// A flag column's value as text, "null" for none.
QString flagText(const QVariant& v)
{
    // Null has to be told apart before toInt(), which gives 0 for it; otherwise a null overwritten
    // with 0 would pass as unchanged.
    return v.isNull() ? QStringLiteral("null") : QString::number(v.toInt());
}

} // namespace

class TestClassEditor : public QObject
{
    Q_OBJECT
private slots:
    void opensFromTheMainWindow();
    void emptyConfigurationGetsClassOne();
    void boxesFollowReferenceRows_data();
    void boxesFollowReferenceRows();
    void pickersListEnabledRowsAlike();
    void disabledReferenceRowShowsItsFlag();
    void findPos_data();
    void findPos();
    void syncOnEveryMoveAndClickStores();
    void unchangedPickerKeepsMissingIdentifier();
    void emptyReferenceListsLoseNothing();
    void numbering_data();
    void numbering();
    void noNumberAfterTheLargest();
    void deleteMiddleAndLast();
    void addToAConfigurationDeletedMeanwhile();
    void unreadableClassIsNoMissingOne();
    void nameWithApostrophe_data();
    void nameWithApostrophe();
    void refusedValueKeepsClassShown_data();
    void refusedValueKeepsClassShown();
    void layoutFitsAndReadsInOrder();
    void manyClassesBrowseAndGrow();
};

void TestClassEditor::opensFromTheMainWindow()
{
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1, 2}));
    QVERIFY(f.addConfig(QStringLiteral("Beta"), {4}));
    gui::frmConfig main(*f.m);
    QVERIFY(main.Form_Load());
    QListView* list = configlist::of(&main);
    auto* btEdit = main.findChild<QPushButton*>(QStringLiteral("btEdit"));
    QVERIFY(list && btEdit);

    // Nothing is selected in the list yet, so the click must end in the message and show no
    // window.
    f.d.expectMessage(QStringLiteral("You must select a class configuration"));
    QTest::mouseClick(btEdit, Qt::LeftButton);
    QCOMPARE(f.d.windowsShown, 0);

    // Row 1 is the second configuration, Beta. Selecting it sets CurrentConfig at once, before the
    // edit button is clicked.
    list->setCurrentIndex(list->model()->index(1, 0));
    QCOMPARE(f.m->CurrentConfig, QStringLiteral("Beta"));
    bool seen = false;
    // The checks run while the editor is up, so the handler must be in place before the click. A
    // failed check leaves the lambda alone, though the test still counts as failed. The flag seen
    // proves that the handler ran; without it a window that never came would skip these checks
    // unnoticed.
    f.d.onWindow([&](QWidget* w) {
        auto* editor = qobject_cast<gui::frmClasses*>(w);
        QVERIFY(editor);
        seen = true;
        QCOMPARE(editor->windowTitle(), QStringLiteral("ZN KIVO 1 - Class Configuration"));
        QCOMPARE(editor->findChild<QLabel*>(QStringLiteral("Label31"))->text(),
                 QStringLiteral("Beta"));
        QCOMPARE(editor->findChild<QLineEdit*>(QStringLiteral("Text1"))->text(),
                 QStringLiteral("4"));
        QCOMPARE(f.d.busyDepth, 0);
    });
    QTest::mouseClick(btEdit, Qt::LeftButton);
    QVERIFY(seen);
    QVERIFY(f.d.allUsed());
    QVERIFY(!f.d.closeRefused);
    QCOMPARE(f.m->CurrentConfig, QStringLiteral("Beta"));
}

// A configuration without classes is not shown blank: opening the editor adds class 1 and stores
// it at once. The count of one row is taken before any move or close, so it cannot come from a
// later store.
void TestClassEditor::emptyConfigurationGetsClassOne()
{
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(QStringLiteral("Empty"), {}));
    QVERIFY(f.openEditor(QStringLiteral("Empty")));
    QCOMPARE(f.text(QStringLiteral("Text1")), QStringLiteral("1"));
    QCOMPARE(f.text(QStringLiteral("fldClassName")), QStringLiteral("Class # 1"));
    QCOMPARE(f.datValue(QStringLiteral("select count(*) from classdef")).toInt(), 1);
    QCOMPARE(f.datValue(QStringLiteral("select class_name from classdef where class_num = 1 and "
                                       "package_name = 'Empty'"))
                 .toString(),
             QStringLiteral("Class # 1"));
    QVERIFY(f.field(QStringLiteral("fldClassName"))->isEnabled());
    QVERIFY(f.picker(QStringLiteral("w2"))->isEnabled());
    QCOMPARE(f.d.busyDepth, 0);
}

// The row counts lie on both sides of the number of boxes: 5 items leave some of the eight item
// boxes without a row, 10 items are more than the boxes can show, and 25 abilities go past the
// last column, s21.
void TestClassEditor::boxesFollowReferenceRows_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("specials");
    QTest::newRow("5 items") << 5 << 21;
    QTest::newRow("10 items") << 10 << 3;
    QTest::newRow("25 abilities") << 8 << 25;
}

void TestClassEditor::boxesFollowReferenceRows()
{
    QFETCH(int, items);
    QFETCH(int, specials);
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(f.setBoxRows(QStringLiteral("item"), items));
    QVERIFY(f.setBoxRows(QStringLiteral("special"), specials));
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1, 2}));
    // Every flag column of class 1 holds a pattern, nulls included; boxes without a row
    // must leave it alone.
    auto pattern = [](int k) { return k % 3 == 0 ? QVariant() : QVariant(k % 3 - 1); };
    // The pattern runs 0, 1, null: column 1 gets 0, column 2 gets 1, column 3 null, and so on.
    // Neighbours differ, so a box bound to the column beside its own would show.
    for (int k = 1; k <= 9; ++k)
        QVERIFY(f.dat(QStringLiteral("update classdef set i%1 = ? where class_num = 1").arg(k),
                      {pattern(k)}));
    for (int k = 1; k <= 21; ++k)
        QVERIFY(f.dat(QStringLiteral("update classdef set s%1 = ? where class_num = 1").arg(k),
                      {pattern(k)}));
    QVERIFY(f.openEditor(QStringLiteral("Alpha")));

    // Boxes count from 0 and columns from 1, hence k + 1: box 1 shows i2 and is checked, because
    // pattern(2) is 1. A null column shows as unchecked. The Tag of a box with a row is the bit of
    // its index, so box 3 carries 8; a box without a row carries 0 and is hidden.
    auto check = [&](QCheckBox* box, int k, int rows, const QString& table) {
        const bool shown = k < rows;
        QCOMPARE(box->isVisible(), shown);
        QCOMPARE(box->property("Tag").toString(),
                 shown ? QString::number(1 << k) : QStringLiteral("0"));
        if (shown) {
            QCOMPARE(box->text(), QStringLiteral("%1%2").arg(table).arg(k + 1));
            QVERIFY(box->isEnabled());
            QCOMPARE(box->isChecked(), pattern(k + 1).toInt() == 1);
        }
    };
    for (int k = 0; k < gui::frmClasses::kItemBoxes; ++k)
        check(f.editor->Check1(k), k, items, QStringLiteral("item"));
    for (int k = 0; k < gui::frmClasses::kSpecialBoxes; ++k)
        check(f.editor->special(k), k, specials, QStringLiteral("special"));
    // The names carry the index from 0, so special_20 is the box of column s21.
    QCOMPARE(f.editor->Check1(0)->objectName(), QStringLiteral("Check1_0"));
    QCOMPARE(f.editor->special(20)->objectName(), QStringLiteral("special_20"));

    // Class 1 is left twice, by the first move and by the close, and each time the window could
    // write its boxes back. A null shown as unchecked must not return as 0, and the columns of
    // hidden boxes must keep their values.
    f.click("btnNext");
    f.click("btnFirst");
    f.editor->close();
    QVERIFY(!f.editor->isVisible());
    for (int k = 1; k <= 9; ++k)
        QCOMPARE(flagText(f.datValue(
                     QStringLiteral("select i%1 from classdef where class_num = 1").arg(k))),
                 flagText(pattern(k)));
    for (int k = 1; k <= 21; ++k)
        QCOMPARE(flagText(f.datValue(
                     QStringLiteral("select s%1 from classdef where class_num = 1").arg(k))),
                 flagText(pattern(k)));
}

void TestClassEditor::pickersListEnabledRowsAlike()
{
    EditorFixture f;
    QVERIFY(f.open());
    // A flag of 0, null or 2 keeps a row out of the pickers: ten weapons less 3 and 6 leave the
    // eight counted below, and grenade 2 is missing too. The item boxes read null differently and
    // stay enabled, as disabledReferenceRowShowsItsFlag() checks.
    QVERIFY(f.ref(QStringLiteral("update weapon set zn_enabled = 0 where w_id = 3")));
    QVERIFY(f.ref(QStringLiteral("update weapon set zn_enabled = null where w_id = 6")));
    QVERIFY(f.ref(QStringLiteral("update grenade set zn_enabled = 2 where g_id = 2")));
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1}));
    QVERIFY(f.openEditor(QStringLiteral("Alpha")));
    const QStringList weapons = entryTexts(f.picker(QStringLiteral("w2")));
    QCOMPARE(weapons.size(), 8);
    QCOMPARE(weapons.first(), QStringLiteral("Blaster=1"));
    // The comma closes the identifier, so "=3," cannot match the start of a longer one such as
    // "=30". This works for rows in the middle of the list; the last entry has no comma after it.
    QVERIFY(!weapons.join(QLatin1Char(',')).contains(QStringLiteral("=3,")));
    QVERIFY(!weapons.join(QLatin1Char(',')).contains(QStringLiteral("=6,")));
    for (int s = 3; s <= 10; ++s)
        QCOMPARE(entryTexts(f.picker(QStringLiteral("w%1").arg(s))), weapons);
    const QStringList grenades = entryTexts(f.picker(QStringLiteral("g1")));
    QCOMPARE(grenades,
             (QStringList{QStringLiteral("Hand Grenade=1"), QStringLiteral("Smoke Grenade=3"),
                          QStringLiteral("Cluster Grenade=4")}));
    QCOMPARE(entryTexts(f.picker(QStringLiteral("g2"))), grenades);
    QCOMPARE(entryTexts(f.picker(QStringLiteral("g3"))), grenades);
    // The first weapon slot is fixed, so a label names its weapon. The field dw2, which holds the
    // identifier behind picker w2, stays hidden.
    QCOMPARE(f.child<QLabel>(QStringLiteral("Label12"))->text(), QStringLiteral("Blaster"));
    QVERIFY(!f.field(QStringLiteral("dw2"))->isVisible());
    // Moving never changes the entries.
    f.click("btnLast");
    QCOMPARE(entryTexts(f.picker(QStringLiteral("w7"))), weapons);
}

// A reference row that is switched off greys its box, yet the box goes on showing the flag of the
// class. Identifiers count from 1 and boxes from 0, so item 2 is box 1 and ability 1 is box 0.
void TestClassEditor::disabledReferenceRowShowsItsFlag()
{
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(f.ref(QStringLiteral("update item set zn_enabled = 0 where i_id = 2")));
    QVERIFY(f.ref(QStringLiteral("update item set zn_enabled = null where i_id = 4")));
    QVERIFY(f.ref(QStringLiteral("update special set zn_enabled = 0 where s_id = 1")));
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1, 2}));
    QVERIFY(f.dat(QStringLiteral("update classdef set i2 = 1, s1 = 1 where class_num = 1")));
    QVERIFY(f.openEditor(QStringLiteral("Alpha")));
    QCheckBox* greyItem = f.editor->Check1(1);
    QCheckBox* greySpecial = f.editor->special(0);
    QVERIFY(!greyItem->isEnabled());
    QVERIFY(greyItem->isChecked());
    QVERIFY(!greySpecial->isEnabled());
    QVERIFY(greySpecial->isChecked());
    QVERIFY(f.editor->Check1(2)->isEnabled()); // zn_enabled null
    // Class 2 does not have i2 set: a greyed box still follows the class shown instead of keeping
    // the mark of class 1.
    f.click("btnNext");
    QVERIFY(!greyItem->isChecked());

    // With no class shown nothing can be changed; the greyed boxes stay greyed afterwards.
    f.d.expectMessage(QStringLiteral("You should add a new class before changing any fields"));
    // There are two classes, so the second delete leaves none, and the message announced above
    // comes with it.
    f.editor->Command1_Click();
    f.editor->Command1_Click();
    QVERIFY(f.d.allUsed());
    for (const char* name : {"fldClassName", "fldHealth", "maxslugs"})
        QVERIFY2(!f.field(QLatin1String(name))->isEnabled(), name);
    for (const char* name : {"w2", "w10", "g3"})
        QVERIFY2(!f.picker(QLatin1String(name))->isEnabled(), name);
    // Boxes 0 and 3 belong to enabled rows and are off merely because no class is shown; the same
    // two are checked again after the add.
    QVERIFY(!f.editor->Check1(0)->isEnabled());
    QVERIFY(!f.editor->special(3)->isEnabled());
    QVERIFY(!f.child<QPushButton>(QStringLiteral("Command1"))->isEnabled());
    QTest::mouseClick(f.child<QPushButton>(QStringLiteral("AddClass")), Qt::LeftButton);
    QVERIFY(f.field(QStringLiteral("fldClassName"))->isEnabled());
    QVERIFY(f.picker(QStringLiteral("w2"))->isEnabled());
    QVERIFY(f.editor->Check1(0)->isEnabled());
    QVERIFY(f.editor->special(3)->isEnabled());
    QVERIFY(!greyItem->isEnabled());
    QVERIFY(!greySpecial->isEnabled());
}

// The rule behind the rows: the text is stripped of blanks and must be a whole number within 16
// bits; it is then looked for among the identifiers of the entries, where the last match wins. The
// result is a position from 0, not an identifier, so "3" in the stock list gives 2.
void TestClassEditor::findPos_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pos"); // -1: no entry carries it, the picker shows the identifier
    const QList<int> stock = {1, 2, 3, 4};
    QTest::newRow("found") << stock << "3" << 2;
    QTest::newRow("found last") << stock << "4" << 3;
    QTest::newRow("first entry's own id") << stock << "1" << 0;
    QTest::newRow("missing") << stock << "9" << -1;
    QTest::newRow("zero, no entry carries it") << stock << "0" << -1;
    QTest::newRow("zero carried by an entry") << QList<int>{5, 0, 6} << "0" << 1;
    // Empty text must not be read as 0, as a plain toInt() would do; it would then find the entry
    // with identifier 0 at position 1.
    QTest::newRow("empty is no identifier") << QList<int>{5, 0, 6} << "" << -1;
    // The 5 stands at positions 1 and 3, and the later one is the answer.
    QTest::newRow("duplicate: last wins") << QList<int>{1, 5, 2, 5, 3} << "5" << 3;
    QTest::newRow("duplicate of the first entry") << QList<int>{7, 1, 7} << "7" << 2;
    QTest::newRow("negative id") << QList<int>{1, -2, 3} << "-2" << 1;
    QTest::newRow("blanks around") << stock << " 2 " << 1;
    QTest::newRow("not a number") << stock << "abc" << -1;
    QTest::newRow("a fraction") << stock << "2.5" << -1;
    // The list holds the nearest bound on purpose: a value clamped to 32767 would be found at
    // position 1, while -1 is expected. The next row does the same at the lower bound.
    QTest::newRow("above 16 bits") << QList<int>{1, 32767} << "70000" << -1;
    QTest::newRow("below 16 bits") << QList<int>{1, -32768} << "-40000" << -1;
    QTest::newRow("16-bit bounds") << QList<int>{1, 32767, -32768} << "-32768" << 2;
    QTest::newRow("no entries") << QList<int>{} << "1" << -1;
}

void TestClassEditor::findPos()
{
    QFETCH(QList<int>, ids);
    QFETCH(QString, text);
    QFETCH(int, pos);
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1}));
    QVERIFY(f.openEditor(QStringLiteral("Alpha")));
    // The entries are made up here and replace those the window loaded, so that duplicates, zero
    // and negative identifiers can be tried without matching rows in the reference tables.
    QList<model::classes::PickerEntry> entries;
    for (int id : ids)
        entries.append({QStringLiteral("E%1").arg(id), id});
    // The look-up reads the entries of w2 and g1, which serve every slot.
    gui::slotpicker::fill(f.picker(QStringLiteral("w2")), entries);
    gui::slotpicker::fill(f.picker(QStringLiteral("g1")), entries);
    QCOMPARE(int(f.editor->FindWeaponPos(text)), pos);
    QCOMPARE(int(f.editor->FindGrenadePos(text)), pos);
}

// Follows an identifier both ways: from the class row into the hidden dw or dg field and on to the
// entry of the picker, then from a choice in the picker into the field and, when the class is
// left, into the row.
void TestClassEditor::syncOnEveryMoveAndClickStores()
{
    EditorFixture f;
    QVERIFY(f.open());
    // Weapon 3 is switched off: the entries are ids 1, 2, 4, 5, ... 10.
    QVERIFY(f.ref(QStringLiteral("update weapon set zn_enabled = 0 where w_id = 3")));
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1, 2}));
    // With 3 missing from the list, the entries after it sit two below their identifier: 4 is at
    // index 2, 5 at 3 and 10 at 8. An index stored or shown in place of an identifier would
    // therefore be noticed.
    QVERIFY(
        f.dat(QStringLiteral("update classdef set w4 = 4, w5 = 3, g2 = 2 where class_num = 1")));
    QVERIFY(
        f.dat(QStringLiteral("update classdef set w4 = 10, w5 = 5, g2 = 1 where class_num = 2")));
    QVERIFY(f.openEditor(QStringLiteral("Alpha")));
    QComboBox* w4 = f.picker(QStringLiteral("w4"));
    QComboBox* w5 = f.picker(QStringLiteral("w5"));
    QComboBox* g2 = f.picker(QStringLiteral("g2"));
    QCOMPARE(w4->currentIndex(), 2);
    QCOMPARE(g2->currentIndex(), 1);
    QCOMPARE(f.text(QStringLiteral("dw4")), QStringLiteral("4"));
    // The disabled weapon 3 has no entry: the picker says what the slot holds.
    QCOMPARE(w5->currentIndex(), -1);
    QCOMPARE(w5->placeholderText(), QStringLiteral("(not in the list: 3)"));

    f.click("btnNext");
    // Index 8 is identifier 10. The picker w5 comes back from no entry at all to index 3,
    // identifier 5.
    QCOMPARE(w4->currentIndex(), 8);
    QCOMPARE(w5->currentIndex(), 3);
    QCOMPARE(g2->currentIndex(), 0);
    QCOMPARE(f.text(QStringLiteral("dw4")), QStringLiteral("10"));

    // Looking at class 1 again and moving on leaves its slot as it is.
    f.click("btnPrevious");
    QCOMPARE(w5->currentIndex(), -1);
    QCOMPARE(f.text(QStringLiteral("dw5")), QStringLiteral("3"));
    f.click("btnNext");
    QCOMPARE(f.datValue(QStringLiteral("select w5 from classdef where class_num = 1")).toInt(), 3);

    // A choice from the keyboard is a Click: the hidden field takes it at once, the class
    // row on the next move.
    g2->setFocus();
    // Class 2 has grenade 1, entry 0, so two steps down land on entry 2. The row is read before
    // the move as well, where it must still hold the old 1: the choice waits in dg2 until the
    // class is left.
    QTest::keyClick(g2, Qt::Key_Down);
    QTest::keyClick(g2, Qt::Key_Down);
    QCOMPARE(g2->currentIndex(), 2);
    const QString third = g2->itemData(2).toString();
    QCOMPARE(f.text(QStringLiteral("dg2")), third);
    QCOMPARE(f.datValue(QStringLiteral("select g2 from classdef where class_num = 2")).toInt(), 1);
    f.click("btnFirst");
    QCOMPARE(f.datValue(QStringLiteral("select g2 from classdef where class_num = 2")).toString(),
             third);

    // A choice from the list, over a slot showing an identifier without entry, and closing
    // without a move stores it too.
    QVERIFY(f.choose(w5, 5));
    // Entry 5 is identifier 7, since the list runs 1, 2, 4, 5, 6, 7; entry 4, chosen next for w10,
    // is identifier 6. The move to the first class came before, so both choices belong to class 1.
    QCOMPARE(f.text(QStringLiteral("dw5")), QStringLiteral("7"));
    QVERIFY(f.choose(f.picker(QStringLiteral("w10")), 4));
    QCOMPARE(f.text(QStringLiteral("dw10")), QStringLiteral("6"));
    f.editor->close();
    QVERIFY(!f.editor->isVisible());
    QCOMPARE(f.datValue(QStringLiteral("select w5 from classdef where class_num = 1")).toInt(), 7);
    QCOMPARE(f.datValue(QStringLiteral("select w10 from classdef where class_num = 1")).toInt(), 6);
    // The fixed first slot is never touched.
    QCOMPARE(f.datValue(QStringLiteral("select count(*) from classdef where w1 <> 1")).toInt(), 0);
}

// Showing a class must not change a slot whose identifier no entry carries. A picker that fell
// back to its first entry would replace the identifier as soon as the class is left.
void TestClassEditor::unchangedPickerKeepsMissingIdentifier()
{
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(f.ref(QStringLiteral("delete from weapon where w_id = 9")));
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1, 2}));
    // Class 2 shows entry 0 everywhere, class 1 identifiers without an entry.
    QVERIFY(f.dat(QStringLiteral("update classdef set w2 = 1, w3 = 1, w4 = 1, g1 = 1 where "
                                 "class_num = 2")));
    QVERIFY(f.dat(
        QStringLiteral("update classdef set w3 = 9, w4 = null, g1 = 77 where class_num = 1")));
    QVERIFY(f.openEditor(QStringLiteral("Alpha")));
    // Going to class 2 and back takes the pickers from a real entry to none. One that kept its old
    // selection would stand at index 0 here instead of -1.
    f.click("btnNext");
    f.click("btnPrevious");
    QCOMPARE(f.text(QStringLiteral("dw3")), QStringLiteral("9"));
    QCOMPARE(f.picker(QStringLiteral("w3"))->currentIndex(), -1);
    QCOMPARE(f.picker(QStringLiteral("w3"))->placeholderText(),
             QStringLiteral("(not in the list: 9)"));
    // A picker without a selection tells three cases apart: null is "(empty)", 0 is "(none: 0)",
    // and any other identifier without an entry is named. For class 1 the slot w2 was not set
    // above and holds 0.
    QCOMPARE(f.picker(QStringLiteral("w4"))->placeholderText(), QStringLiteral("(empty)"));
    QCOMPARE(f.picker(QStringLiteral("g1"))->placeholderText(),
             QStringLiteral("(not in the list: 77)"));
    QCOMPARE(f.picker(QStringLiteral("w2"))->placeholderText(), QStringLiteral("(none: 0)"));
    f.click("btnNext");
    f.editor->close();
    QCOMPARE(f.datValue(QStringLiteral("select w3 from classdef where class_num = 1")).toInt(), 9);
    // This needs isNull(): toInt() gives 0 for a null as well and would hide a null replaced by 0.
    QVERIFY(f.datValue(QStringLiteral("select w4 from classdef where class_num = 1")).isNull());
    QCOMPARE(f.datValue(QStringLiteral("select g1 from classdef where class_num = 1")).toInt(), 77);
}

void TestClassEditor::emptyReferenceListsLoseNothing()
{
    EditorFixture f;
    QVERIFY(f.open());
    // Two ways to an empty list: the weapons are all there but switched off, the other three
    // tables have no rows at all.
    QVERIFY(f.ref(QStringLiteral("update weapon set zn_enabled = 0")));
    QVERIFY(f.ref(QStringLiteral("delete from grenade")));
    QVERIFY(f.ref(QStringLiteral("delete from item")));
    QVERIFY(f.ref(QStringLiteral("delete from special")));
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1, 2}));
    // There is no where clause, so both classes get these values; the count at the end expects
    // both to have kept them.
    QVERIFY(f.dat(QStringLiteral("update classdef set w2 = 3, g1 = 2, i1 = 1, s1 = 1")));
    QVERIFY(f.openEditor(QStringLiteral("Alpha")));
    for (const char* name : {"w2", "w10", "g1", "g3"}) {
        QComboBox* p = f.picker(QLatin1String(name));
        // An empty picker is disabled even though a class is shown, as it offers nothing to
        // choose. The identifier stays in the hidden field, which is what the check of dw2 below
        // reads.
        QCOMPARE(p->count(), 0);
        QVERIFY2(!p->isEnabled(), name);
    }
    QVERIFY(!f.editor->Check1(0)->isVisible());
    QVERIFY(!f.editor->special(0)->isVisible());
    QCOMPARE(f.text(QStringLiteral("dw2")), QStringLiteral("3"));
    f.click("btnNext");
    // The new class gets number 3, which is why the count below stops at class_num < 3. Its w2
    // must be 0, not the 3 of the class shown before it.
    QTest::mouseClick(f.child<QPushButton>(QStringLiteral("AddClass")), Qt::LeftButton);
    f.click("btnFirst");
    f.editor->close();
    QVERIFY(!f.editor->isVisible());
    QCOMPARE(f.datValue(QStringLiteral("select count(*) from classdef where class_num < 3 and "
                                       "w2 = 3 and g1 = 2 and i1 = 1 and s1 = 1"))
                 .toInt(),
             2);
    QCOMPARE(f.datValue(QStringLiteral("select w2 from classdef where class_num = 3")).toInt(), 0);
}

// The expected number is the largest one stored in the configuration plus one, taken at the time
// of the add. With 3 and 5 and the 5 deleted, the largest is 3 and the new class gets 4.
void TestClassEditor::numbering_data()
{
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<int>("deleteNumber"); // 0: none
    QTest::addColumn<QString>("typed");    // typed into the shown class's number, not stored
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("name");
    QTest::newRow("1, 2, 7") << QList<int>{1, 2, 7} << 0 << "" << 8 << "Class # 8";
    QTest::newRow("3, 5, delete 5") << QList<int>{3, 5} << 5 << "" << 4 << "Class # 4";
    // The click on the add button also stores the class shown, so class 1 becomes 9, which the
    // test checks below. The new number still follows from the 1 and 2 stored before and is 3, not
    // 10.
    QTest::newRow("typed number does not count")
        << QList<int>{1, 2} << 0 << "9" << 3 << "Class # 3";
    QTest::newRow("negative numbers") << QList<int>{-5} << 0 << "" << -4 << "Class #-4";
    // The limit itself may be used: 32766 + 1 = 32767 is still given out.
    // noNumberAfterTheLargest() covers the step beyond it.
    QTest::newRow("the largest number itself")
        << QList<int>{1, 32766} << 0 << "" << 32767 << "Class # 32767";
}

void TestClassEditor::numbering()
{
    QFETCH(QList<int>, numbers);
    QFETCH(int, deleteNumber);
    QFETCH(QString, typed);
    QFETCH(int, expected);
    QFETCH(QString, name);
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), numbers));
    // The shown class differs from a new one everywhere, so a stale field would show.
    QVERIFY(f.dat(QStringLiteral("update classdef set model_name = 'cyborg', skin_name1 = "
                                 "'oni911', max_health = 250, w2 = 5, i1 = 1")));
    // Class 40 of another configuration must not count, or the new class would get number 41.
    QVERIFY(f.addConfig(QStringLiteral("Other"), {40}));
    QVERIFY(f.openEditor(QStringLiteral("Alpha")));
    if (deleteNumber) {
        // Walks on until the number shown is the one to delete. The loop ends because the data
        // rows name a number that the configuration has.
        while (f.text(QStringLiteral("Text1")) != QString::number(deleteNumber))
            f.click("btnNext");
        QTest::mouseClick(f.child<QPushButton>(QStringLiteral("Command1")), Qt::LeftButton);
    }
    if (!typed.isEmpty())
        f.field(QStringLiteral("Text1"))->setText(typed);
    QTest::mouseClick(f.child<QPushButton>(QStringLiteral("AddClass")), Qt::LeftButton);

    QCOMPARE(f.text(QStringLiteral("Text1")), QString::number(expected));
    QCOMPARE(f.text(QStringLiteral("fldClassName")), name);
    QCOMPARE(f.child<QLabel>(QStringLiteral("Label31"))->text(), QStringLiteral("Alpha"));
    // Read from the table right after the add, with no move between, so the new class must already
    // be stored. Its values have to be the defaults of the table, such as "male" and 100, and not
    // the "cyborg" and 250 of the class shown before.
    QSqlQuery q(f.m->DatDB->db());
    q.prepare(QStringLiteral("select class_name, model_name, skin_name1, max_health, w2, i1 "
                             "from classdef where package_name = 'Alpha' and class_num = ?"));
    q.addBindValue(expected);
    QVERIFY(q.exec() && q.next());
    QCOMPARE(q.value(0).toString(), name);
    QCOMPARE(q.value(1).toString(), QStringLiteral("male"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("grunt"));
    QCOMPARE(q.value(3).toInt(), 100);
    QCOMPARE(q.value(4).toInt(), 0);
    QCOMPARE(q.value(5).toInt(), 0);
    if (!typed.isEmpty())
        QCOMPARE(f.datValue(QStringLiteral("select count(*) from classdef where class_num = ?"),
                            {typed.toInt()})
                     .toInt(),
                 1);
    // One class more than were put in, unless one was deleted first: then the loss and the gain
    // cancel out.
    QCOMPARE(f.datValue(QStringLiteral("select count(*) from classdef where package_name = "
                                       "'Alpha'"))
                 .toInt(),
             numbers.size() + (deleteNumber ? 0 : 1));
    QVERIFY(f.picker(QStringLiteral("w2"))->isEnabled());
}

// After 32767 no number is given out, although those between 1 and 32767 are free. The add has to
// fail with a message that names the configuration and the limit, add no row and leave class 1 on
// show.
void TestClassEditor::noNumberAfterTheLargest()
{
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1, 32767}));
    QVERIFY(f.openEditor(QStringLiteral("Alpha")));
    f.d.expectMessageContaining({"No class was added", "'Alpha'", "32767"});
    QTest::mouseClick(f.child<QPushButton>(QStringLiteral("AddClass")), Qt::LeftButton);
    QVERIFY(f.d.allUsed());
    QCOMPARE(f.datValue(QStringLiteral("select count(*) from classdef")).toInt(), 2);
    QCOMPARE(f.text(QStringLiteral("Text1")), QStringLiteral("1"));
    QCOMPARE(f.d.busyDepth, 0);
}

void TestClassEditor::deleteMiddleAndLast()
{
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1, 2, 3}));
    QVERIFY(f.openEditor(QStringLiteral("Alpha")));
    auto* del = f.child<QPushButton>(QStringLiteral("Command1"));
    // Reads the numbers from the table, not from the window. If the query fails, its error text is
    // returned in their place, so the comparison fails with the reason in view.
    auto numbers = [&] {
        QSqlQuery q(f.m->DatDB->db());
        QStringList out;
        if (!q.exec(QStringLiteral("select class_num from classdef order by class_num")))
            return q.lastError().text();
        while (q.next())
            out << q.value(0).toString();
        return out.join(QLatin1Char(','));
    };
    f.click("btnNext");
    f.field(QStringLiteral("fldModel"))->setText(QStringLiteral("female")); // lost with it
    QTest::mouseClick(del, Qt::LeftButton);
    QCOMPARE(numbers(), QStringLiteral("1,3"));
    // After class 2 is deleted the window shows class 1, the one before it, and not class 3.
    // Deleting class 3 at the end of the list leads to class 1 as well.
    QCOMPARE(f.text(QStringLiteral("Text1")), QStringLiteral("1"));
    f.click("btnLast");
    QTest::mouseClick(del, Qt::LeftButton);
    QCOMPARE(numbers(), QStringLiteral("1"));
    QCOMPARE(f.text(QStringLiteral("Text1")), QStringLiteral("1"));

    // Class 1 is the last one left, so this delete empties the configuration; the window then says
    // that a class must be added first and shows an empty number.
    f.d.expectMessage(QStringLiteral("You should add a new class before changing any fields"));
    QTest::mouseClick(del, Qt::LeftButton);
    QVERIFY(f.d.allUsed());
    QCOMPARE(f.datValue(QStringLiteral("select count(*) from classdef")).toInt(), 0);
    QCOMPARE(f.text(QStringLiteral("Text1")), QString());
    // Called directly because the button is disabled while no class is shown, and a mouse click
    // would not get through.
    f.editor->Command1_Click(); // nothing to delete: nothing happens, and nothing is said

    QTest::mouseClick(f.child<QPushButton>(QStringLiteral("AddClass")), Qt::LeftButton);
    // With no class left, numbering starts again at 1, and the model is the default rather than
    // the "female" typed earlier.
    QCOMPARE(f.text(QStringLiteral("Text1")), QStringLiteral("1"));
    QCOMPARE(f.text(QStringLiteral("fldClassName")), QStringLiteral("Class # 1"));
    QCOMPARE(f.text(QStringLiteral("fldModel")), QStringLiteral("male"));
    f.editor->close();
    QVERIFY(!f.editor->isVisible());
    QCOMPARE(numbers(), QStringLiteral("1"));
}

void TestClassEditor::addToAConfigurationDeletedMeanwhile()
{
    // Another program deletes the configuration while the editor shows it: Add Class says
    // so in the user's words, not the store's key, and adds nothing.
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1}));
    QVERIFY(f.openEditor(QStringLiteral("Alpha")));
    // The rows go straight from the tables while the window still shows class 1, so the editor can
    // notice it no sooner than when it tries to add.
    QVERIFY(f.dat(QStringLiteral("delete from classdef where package_name = 'Alpha'")));
    QVERIFY(f.dat(QStringLiteral("delete from package where package_name = 'Alpha'")));
    f.d.expectMessageContaining({QStringLiteral("'Alpha'"), QStringLiteral("another program")});
    QTest::mouseClick(f.child<QPushButton>(QStringLiteral("AddClass")), Qt::LeftButton);
    // An error about a broken constraint in the database's own words would speak of a KEY; the
    // message shown must not pass that on.
    QVERIFY2(!f.d.messages.isEmpty() && !f.d.messages.last().contains(QStringLiteral("KEY")),
             qPrintable(f.d.messages.join(QLatin1Char('\n'))));
    QCOMPARE(f.datValue(QStringLiteral("select count(*) from classdef")).toInt(), 0);
    QCOMPARE(f.d.busyDepth, 0);
}

// Opening the editor on a class, as the overview does: a class that is not there is told as
// missing; a store that cannot be read is told as a failed read, with the store's reason.
void TestClassEditor::unreadableClassIsNoMissingOne()
{
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1, 2}));
    QVERIFY(f.openEditor(QStringLiteral("Alpha")));
    f.d.expectMessage(QStringLiteral("The configuration 'Alpha' has no class 5."));
    // showClass() returns false for a missing class as well as for a failed read, so the message
    // alone tells the two apart. Here the window must go on showing class 1.
    QVERIFY(!f.editor->showClass(5));
    QVERIFY(f.d.allUsed());
    QCOMPARE(f.text(QStringLiteral("Text1")), QStringLiteral("1"));

    // The table out of the way stands for a store that cannot be read. (A server prepares no
    // change of a table, so the statement is sent as it is.)
    const auto rename = [&](const char* from, const char* to) {
        QSqlQuery q(f.m->DatDB->db());
        // The server's connection keeps no search path: a table outside the store's is named
        // with its schema.
        const QString schema =
            storedump::onServer(f.m->DatDB->db()) ? QStringLiteral("kivo_dat.") : QString();
        return q.exec(QStringLiteral("alter table %1%2 rename to %3").arg(schema, from, to));
    };
    QVERIFY(rename("classdef", "classdef_away"));
    // A failed QVERIFY returns from the function at once. The guard then gives the table its name
    // back, so the fixture is not taken down with the table out of place.
    auto back = qScopeGuard([&] { rename("classdef_away", "classdef"); });
    f.d.expectMessageContaining({"The class 2 of 'Alpha' cannot be read: ", "classdef"});
    QVERIFY(!f.editor->showClass(2));
    QVERIFY(f.d.allUsed());

    // The guard is dismissed first, as it would otherwise rename a second time at the end of the
    // function. Done by hand, the rename can be verified, which the guard's call is not.
    back.dismiss();
    QVERIFY(rename("classdef_away", "classdef"));
    // The failed read must leave the editor usable: the same call succeeds once the table is back,
    // with no need to open the window again.
    QVERIFY(f.editor->showClass(2));
    QCOMPARE(f.text(QStringLiteral("fldClassName")), QStringLiteral("C2"));
}

void TestClassEditor::nameWithApostrophe_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("apostrophe and quotes") << QStringLiteral("Jack's \"Best\" Mod");
    QTest::newRow("markup") << QStringLiteral("Jack's <b>Best</b> <img src=\"x.png\">");
}

void TestClassEditor::nameWithApostrophe()
{
    QFETCH(QString, name);
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(name, {1, 2}));
    // "Jack" is what remains of the long name when it is cut at the apostrophe. It has four
    // classes, so a query that went wrong there would end on class 4 below instead of class 2.
    QVERIFY(f.addConfig(QStringLiteral("Jack"), {1, 2, 3, 4}));
    QVERIFY(f.openEditor(name));
    // The name is shown as it stands, never read as markup.
    auto* configName = f.child<QLabel>(QStringLiteral("Label31"));
    QCOMPARE(configName->text(), name);
    // By default QLabel guesses the format and renders text that looks like markup, while text()
    // returns the same string in either case. The format therefore needs a check of its own.
    QCOMPARE(configName->textFormat(), Qt::PlainText);
    f.click("btnLast");
    QCOMPARE(f.text(QStringLiteral("Text1")), QStringLiteral("2"));
    QTest::mouseClick(f.child<QPushButton>(QStringLiteral("AddClass")), Qt::LeftButton);
    QCOMPARE(f.text(QStringLiteral("Text1")), QStringLiteral("3"));
    // The name is bound as a value, so its apostrophe and quotes need no escaping in the
    // statement.
    QCOMPARE(
        f.datValue(QStringLiteral("select count(*) from classdef where package_name = ?"), {name})
            .toInt(),
        3);
}

// Three grounds for a refusal: text that is no number, a number too large for the column, and a
// class number that class 2 already has. The message must name the field by its quoted caption,
// not by the name of its control.
void TestClassEditor::refusedValueKeepsClassShown_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("letters in Max Health") << "fldHealth"
                                           << "lots"
                                           << "\"Max Health\"";
    QTest::newRow("out of range") << "maxcells"
                                  << "99999"
                                  << "\"Cells\"";
    QTest::newRow("class number in use") << "Text1"
                                         << "2"
                                         << "\"Class Num\"";
}

void TestClassEditor::refusedValueKeepsClassShown()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, mentions);
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1, 2}));
    QVERIFY(f.openEditor(QStringLiteral("Alpha")));
    // Puts the checked columns of both classes into one string, to be compared after the refusals.
    // It must come out the same: the valid name "Sniper" typed below may not be stored while
    // another field of the same class is refused.
    const QVariant before = f.datValue(QStringLiteral("select group_concat(class_num || class_name "
                                                      "|| max_health || maxcells) from classdef"));
    f.field(QStringLiteral("fldClassName"))->setText(QStringLiteral("Sniper"));
    f.field(field)->setText(typed);

    // Every step past the refused value is refused again with the same message.
    const auto expectRefusal = [&] { f.d.expectMessageContaining({mentions}); };
    // One announcement answers for one message, so it is repeated before each step that meets the
    // refused value.
    expectRefusal();
    f.click("btnNext");
    QVERIFY(f.d.allUsed());
    QCOMPARE(f.text(field), typed);
    QCOMPARE(f.text(QStringLiteral("fldClassName")), QStringLiteral("Sniper"));

    // Neither an add nor an export goes past the refused value (no file dialog appears).
    expectRefusal();
    QTest::mouseClick(f.child<QPushButton>(QStringLiteral("AddClass")), Qt::LeftButton);
    expectRefusal();
    // The export gives two messages, first the refusal and then that no file was written, and they
    // are announced in that order.
    f.d.expectMessageContaining({"No class file was written"});
    f.editor->mnuSaveAs_Click();
    QVERIFY(f.d.fileFilters.isEmpty());
    QCOMPARE(f.datValue(QStringLiteral("select group_concat(class_num || class_name || "
                                       "max_health || maxcells) from classdef")),
             before);

    // Leaving by the close box: the refusal, then why the window stays.
    expectRefusal();
    f.d.expectMessageContaining({"stays open"});
    f.editor->close();
    QVERIFY(f.editor->isVisible());
    QVERIFY(f.d.allUsed());
    // Escape takes the typing back instead: the class shows what is stored, nothing is told.
    QTest::keyClick(f.field(field), Qt::Key_Escape);
    // Escape closes a plain Qt dialog; here it has to drop the typing and leave the window open.
    // The name goes back to "C1" too, so the valid edit is dropped along with the refused one.
    QVERIFY(f.editor->isVisible());
    QCOMPARE(f.text(QStringLiteral("fldClassName")), QStringLiteral("C1"));
    QVERIFY(f.text(field) != typed);

    f.field(QStringLiteral("fldClassName"))->setText(QStringLiteral("Sniper"));
    // The value 7 suits all three fields: it is a number, small enough, and not in use as a class
    // number. When the field is the number itself, the row has to be looked up as class 7
    // afterwards, otherwise as class 1.
    f.field(field)->setText(QStringLiteral("7"));
    f.editor->close();
    QVERIFY(!f.editor->isVisible());
    QCOMPARE(f.datValue(QStringLiteral("select class_name from classdef where class_num = ?"),
                        {field == QLatin1String("Text1") ? 7 : 1})
                 .toString(),
             QStringLiteral("Sniper"));
}

void TestClassEditor::layoutFitsAndReadsInOrder()
{
    EditorFixture f;
    QVERIFY(f.open());
    // Names this long are there to push the window wider; the limits on its size below must hold
    // in spite of them.
    QVERIFY(
        f.ref(QStringLiteral("update item set i_name = 'Environment Suit Deluxe' where i_id = 4")));
    QVERIFY(f.ref(QStringLiteral("update weapon set w_name = 'Hyperblaster of the Ancient Strogg "
                                 "Overlords' where w_id = 7")));
    QVERIFY(f.setBoxRows(QStringLiteral("special"), 21));
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1}));
    QVERIFY(f.openEditor(QStringLiteral("Alpha")));
    const QSize hint = f.editor->sizeHint();
    // The limits are 1366 wide and 768 - 60 = 708 high. If the window is too large, the failure
    // text gives the size found.
    QVERIFY2(hint.width() <= 1366 && hint.height() <= 768 - 60,
             qPrintable(QStringLiteral("%1x%2").arg(hint.width()).arg(hint.height())));

    // A picker is sixteen characters and an icon wide whatever its names, as Qt sizes a
    // box with that minimum contents length and policy.
    for (const char* name : {"w2", "g1"}) {
        auto* picker = f.editor->findChild<QComboBox*>(QLatin1String(name));
        QVERIFY(picker && picker->count() > 1);
        // A comparison box with the same parent, so that font and style match, and with the same
        // entries. Its size hints are the expected ones, which avoids fixed pixel numbers that
        // would change with the platform. As a local object it is gone at the end of each pass and
        // is not found by the search for unlabelled pickers below.
        QComboBox qtSized(picker->parentWidget());
        qtSized.setMinimumContentsLength(16);
        qtSized.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        for (int i = 0; i < picker->count(); ++i)
            qtSized.addItem(picker->itemText(i));
        QCOMPARE(picker->sizeHint(), qtSized.sizeHint());
        QCOMPARE(picker->minimumSizeHint(), qtSized.minimumSizeHint());
    }

    // Every visible text field and picker is announced by its caption label.
    QStringList unnamed;
    for (QWidget* w : f.editor->findChildren<QWidget*>()) {
        // The visibility test leaves out the hidden fields behind the pickers, which need no
        // caption. A label counts when its buddy is the control, the link from which Qt takes the
        // accessible name of a field.
        if (!w->isVisible() || !(qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)))
            continue;
        bool found = false;
        for (QLabel* l : f.editor->findChildren<QLabel*>())
            found = found || l->buddy() == w;
        if (!found)
            unnamed << w->objectName();
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char(' '))));

    // Tab walks the top band, the navigator and buttons, then the frames left to right.
    const QStringList expected = {
        "fldClassName", "fldModel",   "fldSkin1", "fldSkin2",  "Text1",     "fldArmor",
        "fldSpeed",     "fldHealth",  "btnFirst", "btnLast",   "AddClass",  "Command1",
        "fldDecoySkin", "w2",         "w10",      "g1",        "g3",        "Check1_0",
        "Check1_7",     "maxbullets", "maxslugs", "special_0", "special_20"};
    QStringList walked;
    QWidget* w = f.field(QStringLiteral("fldClassName"));
    // The focus chain is a ring that also holds widgets Tab passes over, so names outside the
    // expected list are skipped and a name counts the first time it is met. The limit of 2000
    // steps ends the walk if a name is never found; the comparison then fails and shows where the
    // order broke off.
    for (int i = 0; i < 2000 && walked.size() < expected.size(); ++i) {
        if (expected.contains(w->objectName()) && !walked.contains(w->objectName()))
            walked << w->objectName();
        w = w->nextInFocusChain();
    }
    QCOMPARE(walked, expected);
}

void TestClassEditor::manyClassesBrowseAndGrow()
{
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(QStringLiteral("Big"), {}));
    QString error;
    {
        // A single transaction for all 5000 rows, since a commit for each would make the setup
        // slow. The block ends it before the editor opens.
        store::WriteTransaction tx(*f.m->DatDB);
        KIVO_VERIFY_OK(tx.begin(&error), error);
        QSqlQuery q(f.m->DatDB->db());
        q.prepare(QStringLiteral("insert into classdef (package_name, class_num, class_name) "
                                 "values ('Big', ?, 'x')"));
        // The statement is prepared once and run again for each number; exec() sets the position
        // of addBindValue() back to the first parameter.
        for (int n = 1; n <= 5000; ++n) {
            q.addBindValue(n);
            QVERIFY(q.exec());
        }
        KIVO_VERIFY_OK(tx.commit(&error), error);
    }
    // Speed on a configuration this size is measured in bench/; here only where each move lands.
    QVERIFY(f.openEditor(QStringLiteral("Big")));
    QCOMPARE(f.text(QStringLiteral("Text1")), QStringLiteral("1"));
    f.click("btnLast");
    QCOMPARE(f.text(QStringLiteral("Text1")), QStringLiteral("5000"));
    // Each click goes back by one class, so 20 of them lead from 5000 to 4980.
    for (int i = 0; i < 20; ++i)
        f.click("btnPrevious");
    QCOMPARE(f.text(QStringLiteral("Text1")), QStringLiteral("4980"));
    // The add starts from class 4980, in the middle of the list. The new number still follows the
    // largest one, 5000, and the window goes to the new class.
    QTest::mouseClick(f.child<QPushButton>(QStringLiteral("AddClass")), Qt::LeftButton);
    QCOMPARE(f.text(QStringLiteral("Text1")), QStringLiteral("5001"));
}

KIVO_TEST_MAIN_GUI(TestClassEditor)
#include "tst_classeditor.moc"
