// The slot pickers show what the store holds, and only the user's choice changes it.
#include "EditorFixture.h"
#include "TestMain.h"

#include <QApplication>
#include <QPushButton>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

namespace {

// What a picker shows: its entry's text, or the text standing for an identifier no entry has.
QString shown(const QComboBox* picker)
{
    // An index of -1 means no entry is selected. The placeholder is read then, because the current
    // text of such a picker says nothing about the value in the slot.
    return picker->currentIndex() >= 0 ? picker->currentText() : picker->placeholderText();
}

// One notch of the mouse wheel over the middle of a widget, delivered as the window system
// delivers it (a spontaneous event, so the application applies the focus policy too).
void wheel(QWidget* w, int notches)
{
    const QPointF at = QPointF(w->rect().center());
    // Qt counts 120 units of angle to a notch, and a negative y turns the wheel towards the user.
    // One notch therefore gives -120, which moves a combo box to its next entry.
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    QApplication::sendEvent(w, &e);
}

} // namespace

// Each test prepares rows through its own EditorFixture before it opens the editor, then compares
// what the pickers show with what the store holds. The tests with a _data partner run once for
// each row that partner adds.
class TestSlotPickers : public QObject
{
    Q_OBJECT
private slots:
    void pickerShowsWhatTheSlotHolds_data();
    void pickerShowsWhatTheSlotHolds();
    void lookingChangesNothing();
    void newClassShowsWhatItStores();
    void wheelOverAClosedPicker_data();
    void wheelOverAClosedPicker();
};

void TestSlotPickers::pickerShowsWhatTheSlotHolds_data()
{
    // A QVariant rather than an int, so that the last row can stand for a null.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("weapon");  // what w4 shows
    QTest::addColumn<QString>("grenade"); // what g2 shows
    QTest::newRow("an entry") << QVariant(2) << "Shotgun"
                              << "Flash Grenade";
    QTest::newRow("zero, as a new class holds") << QVariant(0) << "(none: 0)"
                                                << "(none: 0)";
    // Identifier 3 has a row, which the test disables, while 99 has none. The picker must treat
    // both alike and still name the number.
    QTest::newRow("a disabled row") << QVariant(3) << "(not in the list: 3)"
                                    << "(not in the list: 3)";
    QTest::newRow("no row") << QVariant(99) << "(not in the list: 99)"
                            << "(not in the list: 99)";
    QTest::newRow("negative") << QVariant(-1) << "(not in the list: -1)"
                              << "(not in the list: -1)";
    // An invalid QVariant is bound as null, which must read differently from a stored 0.
    QTest::newRow("no value") << QVariant() << "(empty)"
                              << "(empty)";
}

void TestSlotPickers::pickerShowsWhatTheSlotHolds()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, weapon);
    QFETCH(QString, grenade);
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(f.ref(QStringLiteral("update weapon set zn_enabled = 0 where w_id = 3")));
    QVERIFY(f.ref(QStringLiteral("update grenade set zn_enabled = 0 where g_id = 3")));
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1, 2}));
    // There is no where clause, so both classes get these values. The next update replaces w4 and
    // g2 in class 1 alone, which leaves class 2 with known entries to compare against.
    QVERIFY(f.dat(QStringLiteral("update classdef set w2 = 1, w3 = 2, w4 = 4, g1 = 1, g2 = 4, "
                                 "g3 = 2")));
    QVERIFY(f.dat(QStringLiteral("update classdef set w4 = ?, g2 = ? where class_num = 1"),
                  {stored, stored}));
    QVERIFY(f.openEditor(QStringLiteral("Alpha")));
    QComboBox* w4 = f.picker(QStringLiteral("w4"));
    QComboBox* g2 = f.picker(QStringLiteral("g2"));
    QCOMPARE(shown(w4), weapon);
    QCOMPARE(shown(g2), grenade);
    // Class 2 shows its entries, and coming back shows class 1's slots as before.
    f.click("btnNext");
    // Both pickers now hold 4. A placeholder left over from class 1, such as "(empty)", would show
    // up here.
    QCOMPARE(shown(w4), QStringLiteral("Machinegun"));
    QCOMPARE(shown(g2), QStringLiteral("Cluster Grenade"));
    f.click("btnPrevious");
    QCOMPARE(shown(w4), weapon);
    QCOMPARE(shown(g2), grenade);
    // The update of w4 and g2 did not touch w3, so it still holds 2, whatever the data row stored.
    QCOMPARE(shown(f.picker(QStringLiteral("w3"))), QStringLiteral("Shotgun"));
}

void TestSlotPickers::lookingChangesNothing()
{
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(f.ref(QStringLiteral("update weapon set zn_enabled = 0 where w_id = 3")));
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1, 2, 3}));
    // Every kind of slot a store can hold, in every slot of some class; flags left null.
    QVERIFY(f.dat(QStringLiteral("update classdef set w2 = 3, w3 = 99, w4 = null, w5 = -1, "
                                 "g1 = 0, g2 = 77, g3 = null, i1 = null, s1 = null "
                                 "where class_num = 1")));
    QVERIFY(f.dat(QStringLiteral("update classdef set w2 = 2, w3 = 10, w10 = 3, g1 = 4, "
                                 "g2 = 99, g3 = 1 where class_num = 2")));
    // Nulls in a number and in a text column: writing back what the fields show could turn them
    // into 0 or an empty string.
    QVERIFY(f.dat(QStringLiteral("update classdef set w1 = 5, w2 = null, i9 = 1, "
                                 "max_health = null, class_name = null where class_num = 3")));
    // Taken after the last direct update and before the editor opens, so any later difference
    // comes from the editor.
    const QStringList before = f.classRows();
    QVERIFY(f.openEditor(QStringLiteral("Alpha")));
    // From class 1 the moves lead to 2, 3, 2, 3, 1 and 2, so each class is shown and left at least
    // once, and class 2 is the one shown when the new class is added.
    for (const char* nav : {"btnNext", "btnNext", "btnPrevious", "btnLast", "btnFirst", "btnNext"})
        f.click(nav);
    // Adding a class stores the class shown before it as it is, and the new one as shown.
    QTest::mouseClick(f.child<QPushButton>(QStringLiteral("AddClass")), Qt::LeftButton);
    QCOMPARE(f.text(QStringLiteral("Text1")), QStringLiteral("4"));
    f.click("btnFirst");
    f.editor->close();
    // A close that was refused would leave the window visible.
    QVERIFY(!f.editor->isVisible());
    const QStringList after = f.classRows();
    QCOMPARE(after.size(), 4);
    // Only the first three rows are compared, as the fourth is the class just added.
    QCOMPARE(after.mid(0, 3), before);
}

void TestSlotPickers::newClassShowsWhatItStores()
{
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(QStringLiteral("Empty"), {}));
    QVERIFY(f.openEditor(QStringLiteral("Empty")));
    // What every slot and field shows is what the new class row holds.
    QSqlQuery q(f.m->DatDB->db());
    // The configuration was added without classes, so the row read here must have come from
    // opening the editor.
    QVERIFY(q.exec(QStringLiteral("select * from classdef")) && q.next());
    for (int s = 2; s <= 10; ++s) {
        const QString slot = QStringLiteral("w%1").arg(s);
        // Compared as text because a null reads as an empty string, whereas converted to a number
        // it would pass for 0.
        QCOMPARE(q.value(slot).toString(), QStringLiteral("0"));
        QCOMPARE(shown(f.picker(slot)), QStringLiteral("(none: 0)"));
    }
    for (int s = 1; s <= 3; ++s)
        QCOMPARE(shown(f.picker(QStringLiteral("g%1").arg(s))), QStringLiteral("(none: 0)"));
    const QList<QPair<const char*, const char*>> fields = {
        {"fldClassName", "class_name"}, {"fldModel", "model_name"},  {"fldSkin1", "skin_name1"},
        {"fldSkin2", "skin_name2"},     {"Text1", "class_num"},      {"fldArmor", "max_armor"},
        {"fldSpeed", "max_speed"},      {"fldHealth", "max_health"}, {"fldDecoySkin", "decoyskin"},
        {"maxbullets", "maxbullets"},   {"maxslugs", "maxslugs"}};
    for (const auto& [field, column] : fields)
        QCOMPARE(f.text(QLatin1String(field)), q.value(QLatin1String(column)).toString());
    // The boxes count from 0 and the columns from i1, so box 0 is checked against i1. Any value
    // but 1 expects an unticked box.
    for (int k = 0; k < gui::frmClasses::kItemBoxes; ++k)
        QCOMPARE(f.editor->Check1(k)->isChecked(), q.value(QStringLiteral("i%1").arg(k + 1)) == 1);
}

void TestSlotPickers::wheelOverAClosedPicker_data()
{
    QTest::addColumn<bool>("focused");
    QTest::addColumn<QString>("stored"); // w6 of class 1 after a move
    // Slot w6 starts at 2. The notch must leave it there without the focus and take it to 3 with
    // it.
    QTest::newRow("without the focus: the window's, nothing changes") << false << "2";
    QTest::newRow("with the focus: the user's choice") << true << "3";
}

void TestSlotPickers::wheelOverAClosedPicker()
{
    QFETCH(bool, focused);
    QFETCH(QString, stored);
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1, 2}));
    QVERIFY(f.dat(QStringLiteral("update classdef set w6 = 2 where class_num = 1")));
    QVERIFY(f.openEditor(QStringLiteral("Alpha")));
    f.editor->activateWindow();
    // A widget has the focus only while its window is active, so hasFocus() below would fail
    // without this wait.
    QVERIFY(QTest::qWaitForWindowActive(f.editor.get()));
    QComboBox* w6 = f.picker(QStringLiteral("w6"));
    // Takes the focus in the first case, so that the picker certainly does not have it.
    QLineEdit* name = f.field(QStringLiteral("fldClassName"));
    (focused ? static_cast<QWidget*>(w6) : name)->setFocus();
    wheel(w6, 1);
    // Turning the wheel must not itself bring the focus to the picker.
    QCOMPARE(w6->hasFocus(), focused);
    QCOMPARE(f.text(QStringLiteral("dw6")), stored);
    f.click("btnNext");
    // Leaving the class stores a changed slot, so the row is read after the move, to show that the
    // store agrees with the window.
    QCOMPARE(f.datValue(QStringLiteral("select w6 from classdef where class_num = 1")).toString(),
             stored);
}

KIVO_TEST_MAIN_GUI(TestSlotPickers)
#include "tst_slotpickers.moc"
