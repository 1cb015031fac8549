// Undo and Redo in the windows, driven by their keys: a field's own typing first, then the
// typing of the shown row that is not stored, then the window's stored changes, the last
// first; never another program's change. Escape takes back typing without storing it.
#include "ConfigList.h"
#include "EditorFixture.h"
#include "Fixtures.h"
#include "TestMain.h"
#include "TypeText.h"
#include "gui/config/frmConfig.h"
#include "gui/editor/frmOverview.h"
#include "gui/editor/frmOverviewSet.h"
#include "model/editor/OverviewModel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>

namespace {

bool activate(QWidget* w)
{
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

// The key where the user's key goes: the control with the focus, else the window.
void press(QWidget* window, const QKeySequence& keys)
{
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != window)
        target = window;
    QTest::keySequence(target, keys);
}
void undo(QWidget* window)
{
    press(window, QKeySequence(QKeySequence::Undo));
}
void redo(QWidget* window)
{
    press(window, QKeySequence(QKeySequence::Redo));
}

// Types over a field's text, as a user does.
void typeOver(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    typeText(field, text);
}

// The configurations and their classes, every column in key order: the data an undo puts
// back, without the journal that records it.
QStringList configData(const store::Connection& c)
{
    QStringList out;
    for (const QString& table : {QStringLiteral("package"), QStringLiteral("classdef")})
        for (const store::schema::Table* t : store::schema::tables(store::schema::Store::Config))
            if (t->name == table)
                for (const QString& r : storedump::rows(
                         c.db(), QStringLiteral("select id, %1 from %2 order by id")
                                     .arg(t->columnNames().join(QStringLiteral(", ")), t->name)))
                    out << table + QLatin1Char('|') + r;
    return out;
}

} // namespace

class TestUndo : public QObject
{
    Q_OBJECT
private slots:
    void escapeDropsTyping_data();
    void escapeDropsTyping();
    void ctrlZTakesTypingThenStoredChanges();
    void undoRefusedAfterAnotherProgram();
    void addAndDeleteClass();
    void configCommands_data();
    void configCommands();
    void deleteUndoneOnlyWhileTheNameIsFree();
    void overviewStepByStep();
};

void TestUndo::escapeDropsTyping_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("class name") << "fldClassName";
    QTest::newRow("item box") << "Check1_0";
    QTest::newRow("weapon slot") << "w2";
}

void TestUndo::escapeDropsTyping()
{
    QFETCH(QString, control);
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1}));
    QVERIFY(f.dat(QStringLiteral("update classdef set class_name = 'Scout'")));
    const QStringList before = f.classRows();
    QVERIFY(f.openEditor(QStringLiteral("Alpha")));
    QVERIFY(activate(f.editor.get()));

    const QString slotBefore = f.text(QStringLiteral("dw2"));
    QWidget* typedInto = nullptr;
    if (control == QLatin1String("fldClassName")) {
        typeOver(f.field(control), QStringLiteral("Oops"));
        typedInto = f.field(control);
    } else if (control == QLatin1String("w2")) {
        QVERIFY(f.choose(f.picker(control), 3));
        typedInto = f.picker(control);
    } else {
        QCheckBox* box = f.editor->Check1(0);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
        QVERIFY(box->isChecked());
        typedInto = box;
    }
    QTest::keyClick(typedInto, Qt::Key_Escape);
    QVERIFY(f.editor->isVisible());
    QCOMPARE(f.text(QStringLiteral("fldClassName")), QStringLiteral("Scout"));
    QVERIFY(!f.editor->Check1(0)->isChecked());
    QCOMPARE(f.text(QStringLiteral("dw2")), slotBefore);
    QCOMPARE(f.classRows(), before);

    // With nothing typed, Escape leaves; nothing was stored.
    QTest::keyClick(typedInto, Qt::Key_Escape);
    QVERIFY(!f.editor->isVisible());
    QCOMPARE(f.classRows(), before);
}

void TestUndo::ctrlZTakesTypingThenStoredChanges()
{
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1, 2}));
    QVERIFY(f.dat(QStringLiteral("update classdef set class_name = 'Scout', max_health = 100 "
                                 "where class_num = 1")));
    QVERIFY(f.openEditor(QStringLiteral("Alpha")));
    QWidget* w = f.editor.get();
    QVERIFY(activate(w));
    QLineEdit* name = f.field(QStringLiteral("fldClassName"));
    QLineEdit* health = f.field(QStringLiteral("fldHealth"));
    const QString scout = QStringLiteral("Scout");

    // The field's own typing goes first, and the field keeps the focus.
    typeOver(name, QStringLiteral("Oops"));
    undo(w);
    QCOMPARE(name->text(), scout);
    QCOMPARE(QApplication::focusWidget(), name);

    // A field with nothing of its own to take back passes the key on: the window drops the
    // row's typing elsewhere, storing nothing.
    typeOver(health, QStringLiteral("150"));
    name->setFocus();
    undo(w);
    QCOMPARE(health->text(), QStringLiteral("100"));
    QCOMPARE(
        f.datValue(QStringLiteral("select max_health from classdef where class_num = 1")).toInt(),
        100);

    // A stored edit is taken back in the store, and made again by Redo.
    typeOver(name, QStringLiteral("Sniper"));
    f.click("btnNext");
    const auto stored = [&] {
        return f.datValue(QStringLiteral("select class_name from classdef where class_num = 1"))
            .toString();
    };
    QCOMPARE(stored(), QStringLiteral("Sniper"));
    auto* undoAction = f.editor->findChild<QAction*>(QStringLiteral("mnuUndo"));
    QVERIFY(undoAction);
    QCOMPARE(undoAction->text(), QStringLiteral("&Undo Edit"));
    undo(w);
    QCOMPARE(stored(), scout);
    QCOMPARE(f.text(QStringLiteral("Text1")), QStringLiteral("1"));
    QCOMPARE(name->text(), scout);
    redo(w);
    QCOMPARE(stored(), QStringLiteral("Sniper"));
    QCOMPARE(name->text(), QStringLiteral("Sniper"));
    // Nothing older than the window's own changes is undone.
    undo(w);
    undo(w);
    QCOMPARE(stored(), scout);
    QCOMPARE(f.datValue(QStringLiteral("select count(*) from classdef")).toInt(), 2);
}

void TestUndo::undoRefusedAfterAnotherProgram()
{
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1, 2}));
    QVERIFY(f.dat(QStringLiteral("update classdef set class_name = 'Scout' where class_num = 1")));
    QVERIFY(f.openEditor(QStringLiteral("Alpha")));
    QWidget* w = f.editor.get();
    QVERIFY(activate(w));
    typeOver(f.field(QStringLiteral("fldClassName")), QStringLiteral("Sniper"));
    f.click("btnNext");

    // Another program changes the field the step would restore.
    QVERIFY(f.dat(QStringLiteral("update classdef set class_name = 'Medic' where class_num = 1")));
    const QStringList before = f.classRows();
    f.d.expectMessageContaining({"Nothing was undone", "class_name", "Medic", "Scout"});
    undo(w);
    QVERIFY(f.d.allUsed());
    QCOMPARE(f.classRows(), before);
    // The step stays: the next try is refused the same way.
    auto* undoAction = f.editor->findChild<QAction*>(QStringLiteral("mnuUndo"));
    QCOMPARE(undoAction->text(), QStringLiteral("&Undo Edit"));
    f.d.expectMessageContaining({"Nothing was undone", "Medic"});
    undo(w);
    QVERIFY(f.d.allUsed());
    QCOMPARE(f.classRows(), before);
}

void TestUndo::addAndDeleteClass()
{
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1, 2, 3}));
    QVERIFY(f.dat(QStringLiteral("update classdef set max_health = 70, w2 = 4, s3 = 1 where "
                                 "class_num = 2")));
    const QStringList before = f.classRows();
    QVERIFY(f.openEditor(QStringLiteral("Alpha")));
    QWidget* w = f.editor.get();
    QVERIFY(activate(w));

    // Delete Class, undone: the class is back whole, under its own key, and shown.
    f.click("btnNext");
    QTest::mouseClick(f.child<QPushButton>(QStringLiteral("Command1")), Qt::LeftButton);
    QCOMPARE(f.classRows().size(), 2);
    undo(w);
    QCOMPARE(f.classRows(), before);
    QCOMPARE(f.text(QStringLiteral("Text1")), QStringLiteral("2"));
    QCOMPARE(f.text(QStringLiteral("fldHealth")), QStringLiteral("70"));
    redo(w);
    QCOMPARE(f.classRows().size(), 2);
    undo(w);
    QCOMPARE(f.classRows(), before);

    // Add Class, undone: the new class goes again; redone, it comes back as it was added.
    QTest::mouseClick(f.child<QPushButton>(QStringLiteral("AddClass")), Qt::LeftButton);
    QCOMPARE(f.text(QStringLiteral("Text1")), QStringLiteral("4"));
    const QStringList added = f.classRows();
    QCOMPARE(added.size(), 4);
    undo(w);
    QCOMPARE(f.classRows(), before);
    redo(w);
    QCOMPARE(f.classRows(), added);
}

void TestUndo::configCommands_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("classes"); // of Alpha: 3, or every number from 1 up
    QTest::newRow("New") << "btNew" << QStringList{"Bravo"} << 3;
    QTest::newRow("Delete") << "btDelete" << QStringList{} << 3;
    // The largest configuration there can be, deleted by the button's key from the list.
    QTest::newRow("Delete, 32,767 classes") << "Alt+D" << QStringList{} << 32767;
    QTest::newRow("Make Copy") << "btCopy" << QStringList{"Alpha Copy"} << 3;
    QTest::newRow("Rename") << "btRename" << QStringList{"Omega"} << 3;
    QTest::newRow("Import") << "btImport" << QStringList{"Imported"} << 3;
}

void TestUndo::configCommands()
{
    QFETCH(QString, button);
    QFETCH(QStringList, answers);
    QFETCH(int, classes);
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1, 2, 5}));
    QVERIFY(f.dat(QStringLiteral("update classdef set model_name = 'cyborg', w3 = 9, i2 = 1 "
                                 "where class_num = 5")));
    if (classes > 3)
        QVERIFY(f.dat(QStringLiteral("insert into classdef (package_name, class_num, class_name) "
                                     "with recursive n(k) as (select 3 union all select k + 1 "
                                     "from n where k < ?) select 'Alpha', k, 'C' || k from n "
                                     "where k <> 5"),
                      {classes}));
    QVERIFY(f.addConfig(QStringLiteral("Zulu"), {1}));
    const QStringList before = configData(*f.m->DatDB);
    QCOMPARE(before.size(), 2 + classes + 1); // two configurations, Alpha's classes, Zulu's

    gui::frmConfig main(*f.m);
    QVERIFY(main.Form_Load());
    main.show();
    QVERIFY(activate(&main));
    configlist::of(&main)->setCurrentIndex(configlist::indexOf(&main, QStringLiteral("Alpha")));
    for (const QString& a : answers)
        f.d.answerInput(a);
    if (button == QLatin1String("btDelete") || button == QLatin1String("Alt+D"))
        f.d.answerYesNo(true);
    if (button == QLatin1String("btImport")) {
        f.d.answerFile(fixturePath(QStringLiteral("team_alpha.class")));
        f.d.expectMessage(QStringLiteral("Import Complete"));
    }
    if (button.startsWith(QLatin1String("bt"))) {
        QTest::mouseClick(main.findChild<QPushButton*>(button), Qt::LeftButton);
    } else {
        configlist::of(&main)->setFocus();
        press(&main, QKeySequence(button));
    }
    // An access key presses its button a moment after showing it pressed.
    QTRY_VERIFY(f.d.allUsed());
    const QStringList after = configData(*f.m->DatDB);
    QVERIFY(after != before);
    if (button == QLatin1String("btDelete") || button == QLatin1String("Alt+D"))
        QCOMPARE(configlist::names(&main), QStringList{QStringLiteral("Zulu")});

    undo(&main);
    QCOMPARE(configData(*f.m->DatDB), before);
    QCOMPARE(configlist::names(&main), (QStringList{"Alpha", "Zulu"}));
    redo(&main);
    QCOMPARE(configData(*f.m->DatDB), after);
    undo(&main);
    QCOMPARE(configData(*f.m->DatDB), before);
}

void TestUndo::deleteUndoneOnlyWhileTheNameIsFree()
{
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1, 2}));
    gui::frmConfig main(*f.m);
    QVERIFY(main.Form_Load());
    main.show();
    QVERIFY(activate(&main));
    configlist::of(&main)->setCurrentIndex(configlist::indexOf(&main, QStringLiteral("Alpha")));
    f.d.answerYesNo(true);
    QTest::mouseClick(main.findChild<QPushButton*>(QStringLiteral("btDelete")), Qt::LeftButton);

    // Another program makes a configuration of that name meanwhile.
    QVERIFY(f.addConfig(QStringLiteral("ALPHA"), {7}));
    const QStringList taken = configData(*f.m->DatDB);
    f.d.expectMessageContaining({"Nothing was undone", "alpha"}, Qt::CaseInsensitive);
    undo(&main);
    QVERIFY(f.d.allUsed());
    QCOMPARE(configData(*f.m->DatDB), taken);
}

void TestUndo::overviewStepByStep()
{
    EditorFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1, 2, 3}));
    const QStringList start = f.classRows();
    f.m->CurrentConfig = QStringLiteral("Alpha");
    gui::frmOverview overview(*f.m);
    QVERIFY(overview.Form_Load());
    overview.show();
    QVERIFY(activate(&overview));
    QVERIFY(f.m->DatDB);
    auto* table = overview.findChild<QTableView*>(QStringLiteral("tblClasses"));
    model::OverviewModel* model = overview.model();
    const auto column = [&](const char* name) {
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal, Qt::UserRole).toString() ==
                QLatin1String(name))
                return c;
        return -1;
    };
    const auto cell = [&](int classNum, const char* name) {
        return overview.proxy()->mapFromSource(
            model->index(model->rowOfClass(classNum), column(name)));
    };
    const auto select = [&](const QList<int>& classes, const char* name) {
        QItemSelection sel;
        for (int n : classes)
            sel.select(cell(n, name), cell(n, name));
        table->setCurrentIndex(cell(classes.first(), name));
        table->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    };
    const auto health = [&] {
        QStringList out;
        for (int n : {1, 2, 3})
            out << f.datValue(QStringLiteral("select max_health from classdef where class_num = ?"),
                              {n})
                       .toString();
        return out;
    };
    const QStringList h0 = health();

    // A cell, typed and stored with Enter.
    table->setFocus();
    table->setCurrentIndex(cell(1, "max_health"));
    table->edit(cell(1, "max_health"));
    auto* editor = qobject_cast<QLineEdit*>(table->indexWidget(cell(1, "max_health")));
    QVERIFY(editor);
    editor->selectAll();
    typeText(editor, QStringLiteral("111"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(health().at(0), QStringLiteral("111"));
    const QStringList h1 = health();

    // Set for Selected on two classes.
    select({2, 3}, "max_health");
    f.d.onWindow([&](QWidget* w) {
        auto* dialog = qobject_cast<gui::frmOverviewSet*>(w);
        QVERIFY(dialog);
        qobject_cast<QLineEdit*>(dialog->valueEditor())->setText(QStringLiteral("222"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btOK")), Qt::LeftButton);
    });
    QTest::mouseClick(overview.findChild<QPushButton*>(QStringLiteral("btSetSelected")),
                      Qt::LeftButton);
    const QStringList h2 = health();
    QCOMPARE(h2, (QStringList{"111", "222", "222"}));

    // A paste over all three.
    select({1, 2, 3}, "max_health");
    QGuiApplication::clipboard()->setText(QStringLiteral("Max Health\n7\n8\n9\n"));
    QTest::mouseClick(overview.findChild<QPushButton*>(QStringLiteral("btPaste")), Qt::LeftButton);
    QCOMPARE(health(), (QStringList{"7", "8", "9"}));

    // Each is one step, the last first; the table shows what is stored. (The dialog of Set
    // for Selected had the focus: the overview is the active window again, as after a close.)
    QVERIFY(activate(&overview));
    table->setFocus();
    QCOMPARE(overview.findChild<QAction*>(QStringLiteral("mnuUndo"))->text(),
             QStringLiteral("&Undo Paste"));
    undo(&overview);
    QCOMPARE(health(), h2);
    QTRY_COMPARE(cell(3, "max_health").data().toString(), QStringLiteral("222"));
    undo(&overview);
    QCOMPARE(health(), h1);
    QTRY_COMPARE(cell(3, "max_health").data().toString(), h0.at(2));
    undo(&overview);
    QCOMPARE(health(), h0);
    QCOMPARE(f.classRows(), start);
    redo(&overview);
    QCOMPARE(health(), h1);
}

KIVO_TEST_MAIN_GUI(TestUndo)
#include "tst_undo.moc"
