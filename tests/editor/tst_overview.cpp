/*
 * Tests the class overview, a table of a configuration's classes, through its real window. The
 * fixture fills a store with SQL, opens the window, types, clicks or pastes into it, and then
 * compares three views of the same value: the cell shown, the row in the store and the messages
 * raised. Much of the window's work is queued, so tests settle the event loop or wait before they
 * look. Expected messages and window handlers are registered before the click that causes them.
 * Settings go to a temporary folder and are cleared before each test, while other programs'
 * changes are played by a second connection or by kivo-cli.
 */
#include "Check.h"
#include "ConfigList.h"
#include "EditorFixture.h"
#include "ProgramRun.h"
#include "TestMain.h"
#include "TypeText.h"
#include "gui/config/frmConfig.h"
#include "gui/editor/BalanceCharts.h"
#include "gui/editor/ChartPaneMaker.h"
#include "gui/editor/frmOverview.h"
#include "gui/editor/frmOverviewSet.h"
#include "model/editor/Lint.h"
#include "model/editor/OverviewModel.h"
#include "model/editor/OverviewProblems.h"
#include "model/editor/OverviewText.h"
#include "store/NameKey.h"
#include "store/ServerStore.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QChart>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

namespace {

// Lets queued commits, queued messages and deferred deletes run.
void settle()
{
    // One turn is not enough, since work done in it can queue more: a commit may queue a message,
    // and closing a cell's editor a deferred delete. Deferred deletes are sent by hand because
    // processEvents alone leaves them waiting.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The overview's columns as the model names them, in model order.
QStringList storeNames(const QAbstractItemModel* model)
{
    // The header's user role holds the store's column name, while the display role holds the
    // caption. Tests look columns up by the former, so a changed caption does not break them.
    QStringList out;
    for (int c = 0; c < model->columnCount(); ++c)
        out << model->headerData(c, Qt::Horizontal, Qt::UserRole).toString();
    return out;
}

// Every column of every class of a configuration but its key, for comparing stores.
QStringList dump(EditorFixture& f, const QString& config)
{
    // The key is left out so that the classes of two configurations can be compared. Each class
    // becomes one string, in order of class number, so class 3 of a configuration numbered from 1
    // is at index 2. A failed query gives an empty list.
    QStringList cols = store::schema::classColumns();
    cols.removeAll(QStringLiteral("package_name"));
    QSqlQuery q(f.m->DatDB->db());
    q.prepare(QStringLiteral("select %1 from classdef where package_name = ? order by class_num")
                  .arg(storedump::joined(*f.m->DatDB, QStringLiteral("classdef"), cols,
                                         QStringLiteral(","))));
    q.addBindValue(config);
    QStringList out;
    if (q.exec())
        while (q.next())
            out << q.value(0).toString();
    return out;
}

// Adds the overview window to the editor's fixture, with helpers that name a cell by class number
// and store column. Rows move when the table is sorted or filtered, so a helper looks its cell up
// anew on each call. A test should do the same and not keep an index across an edit.
struct OverviewFixture : EditorFixture
{
    std::unique_ptr<gui::frmOverview> overview;

    bool openOverview(const QString& config)
    {
        // The window takes its configuration from the model, so the name must be set before it is
        // loaded. Opening a second time replaces the window, which is how tests check what is kept
        // from one to the next.
        m->CurrentConfig = config;
        overview = std::make_unique<gui::frmOverview>(*m);
        if (!overview->Form_Load())
            return false;
        overview->show();
        // Runs the first queued work only. A large configuration is still being read after this,
        // and tests that need all of it wait for isComplete().
        settle();
        return true;
    }
    QTableView* table() const
    {
        return overview->findChild<QTableView*>(QStringLiteral("tblClasses"));
    }
    QSortFilterProxyModel* proxy() const { return overview->proxy(); }
    model::OverviewModel* model() const { return overview->model(); }
    int column(const QString& name) const { return storeNames(model()).indexOf(name); }
    // The shown cell of the class of that number.
    QModelIndex cell(int classNum, const QString& name) const
    {
        // rowOfClass gives -1 for a number the model does not hold, which makes the index invalid.
        // A class hidden by the filter has no row in the proxy and gives an invalid index too, so
        // its shown text is empty.
        const int row = model()->rowOfClass(classNum);
        return proxy()->mapFromSource(model()->index(row, column(name)));
    }
    QString shown(int classNum, const QString& name) const
    {
        return cell(classNum, name).data().toString();
    }
    QPushButton* button(const char* name) const
    {
        return overview->findChild<QPushButton*>(QLatin1String(name));
    }
    // Selects the classes of these numbers, the first one's cell in the column current.
    void select(const QList<int>& classes, const QString& name = QStringLiteral("class_num"))
    {
        // Only one cell per class is collected, and the Rows flag below widens it to the whole
        // row. The list must not be empty, as its first class supplies the current cell.
        QItemSelection sel;
        for (int n : classes) {
            const QModelIndex at = cell(n, name);
            sel.select(at, at);
        }
        // Goes before the selection because making a cell current changes the selection as well.
        // Selecting afterwards leaves the current cell alone, so both end up as asked.
        table()->setCurrentIndex(cell(classes.first(), name));
        table()->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect |
                                                   QItemSelectionModel::Rows);
    }
    QWidget* openEditorOn(const QModelIndex& at) const
    {
        // The editor belongs to one cell, and indexWidget finds it there. The result is null when
        // the cell did not open for editing, so callers check the cast they make of it.
        table()->setCurrentIndex(at);
        table()->edit(at);
        return table()->indexWidget(at);
    }
    // Types into a text cell and presses Enter, as a user does.
    void type(int classNum, const QString& name, const QString& text) const
    {
        // The check returns from this helper only, and the calling test goes on after the failure
        // is recorded.
        auto* field = qobject_cast<QLineEdit*>(openEditorOn(cell(classNum, name)));
        QVERIFY(field);
        field->selectAll();
        // Typing no characters would leave the selected text in place, so an empty value is
        // entered by deleting the selection.
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        else
            typeText(field, text);
        // Enter hands the value over, but the commit and any message about a refusal are queued,
        // so the loop has to settle before the caller can look at the store.
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }
    QVariant stored(int classNum, const QString& column, const QString& config = "Alpha") const
    {
        // Reads the store directly, so a test sees what was written and not what the table's model
        // believes. The column becomes part of the SQL text and has to be a column's name, not a
        // value.
        return datValue(QStringLiteral("select %1 from classdef where package_name = ? and "
                                       "class_num = ?")
                            .arg(column),
                        {config, classNum});
    }
    QStringList problems() const
    {
        // Gives each problem as its class number and store column, such as "4 maxcells", in the
        // order of the list. A position found in this result is therefore also the row in the
        // list.
        QStringList out;
        auto* list = overview->findChild<QListView*>(QStringLiteral("lstProblems"));
        const QAbstractItemModel* problems = list ? list->model() : nullptr;
        for (int i = 0; problems && i < problems->rowCount(); ++i)
            out << QStringLiteral("%1 %2")
                       .arg(problems->index(i, 0).data(Qt::UserRole).toInt())
                       .arg(problems->index(i, 0).data(Qt::UserRole + 1).toString());
        return out;
    }
};

// Five classes of "Alpha" with values worth sorting and filtering.
bool squad(OverviewFixture& f)
{
    if (!f.addConfig(QStringLiteral("Alpha"), {1, 2, 3, 4, 5}))
        return false;
    // The values are picked to tell wrong orders from right ones: 9, 10, 100, 120 and 250 sort
    // differently as text, "female" contains "male", and two classes share weapon 9 in slot 3.
    const struct
    {
        int num;
        const char* name;
        const char* model;
        int health;
        int w3;
    } rows[] = {{1, "Grunt", "male", 100, 2},
                {2, "Scout", "female", 9, 4},
                {3, "Heavy Gunner", "cyborg", 250, 9},
                {4, "Sniper", "male", 10, 9},
                {5, "Medic", "medusa", 120, 3}};
    // Slots without a value of their own here get the same one in each class, for example w7 = 8,
    // so a test can tell exactly which classes an edit reached.
    for (const auto& r : rows)
        if (!f.dat(QStringLiteral("update classdef set class_name = ?, model_name = ?, "
                                  "max_health = ?, w2 = 2, w3 = ?, w4 = 5, w5 = 6, w6 = 7, w7 = 8, "
                                  "w8 = 9, w9 = 10, w10 = 2, g1 = 1, g2 = 2, g3 = 3 where "
                                  "class_num = ?"),
                   {QLatin1String(r.name), QLatin1String(r.model), r.health, r.w3, r.num}))
            return false;
    return true;
}

QStringList columnTexts(const QAbstractItemModel* model, int column)
{
    // Reads the rows in the order of the model it is given: the proxy yields what the table shows
    // after sorting and filtering, the source model the order of its own rows.
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, column).data().toString();
    return out;
}

} // namespace

// Each test makes its own fixture and store, so the tests share only the settings folder, the
// palette and the clipboard. A name ending in _data supplies the rows for the test of the same
// name without the ending.
class TestOverview : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void columnsFollowTheClassRecord();
    void cellsShowStoredValues_data();
    void cellsShowStoredValues();
    void opensFromTheMainWindowAndEditsAClass();
    void sortAndFilter();
    void balanceTabFollowsTheTable();
    void cellEdit_data();
    void cellEdit();
    void editOfAChangedClassIsRefused();
    void pickerCell();
    void setCell();
    void setForSelected();
    void setForSelectedIsAllOrNothing();
    void copyThenPasteGivesIdenticalRows();
    void pasteRefusedWhole_data();
    void pasteRefusedWhole();
    void pasteBlockAsASpreadsheetDoes_data();
    void pasteBlockAsASpreadsheetDoes();
    void pasteSwappingClassNumbersLands();
    void followsOtherProgramsChanges();
    void rereadKeepsTheCurrentClassInView_data();
    void rereadKeepsTheCurrentClassInView();
    void exportTakesTheSuffixOfTheFilter_data();
    void exportTakesTheSuffixOfTheFilter();
    void placeAndSortKeptPerUser();
    void blueAndChartsFollowThePalette_data();
    void blueAndChartsFollowThePalette();
    void tabText_data();
    void tabText();
    void guardedCell_data();
    void guardedCell();
    void formulasReachASpreadsheetAsText();
    void exportCsv();
    void problemsList();
    void problemsMatchTheCheckInGroups_data();
    void problemsMatchTheCheckInGroups();
    void manyClassesReadInSlices();
    void firstScreenInThreeRoundTrips();
    void columnsKeptPerUser();
    void everyButtonHasAnAccessKey();
    void lastChangeShownOnAMove();

private:
    // Lives as long as the test object, because the windows write to it when they close. The
    // folder is removed with the object.
    QTemporaryDir m_settings;
};

// Runs before each test and after initTestCase, which by then has set the path and the names that
// a QSettings made without arguments goes by.
void TestOverview::init()
{
    // The columns, sort and place one test leaves are no other test's.
    QSettings().clear();
}

void TestOverview::initTestCase()
{
    // Column widths and order are kept per user: in a folder of the test's own.
    QVERIFY(m_settings.isValid());
    // Has to come before the first QSettings is made, as a new path does not reach objects that
    // exist already.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    // The charts linked in, as the module would make them (tst_chartmodule loads the module).
    gui::charts::setPaneMaker(&gui::charts::makePane);
    // A QSettings made without arguments finds its place by these two names, both here and in the
    // window. Without an organization name nothing would be kept.
    QCoreApplication::setOrganizationName(QStringLiteral("KIVO"));
    QCoreApplication::setApplicationName(QStringLiteral("kivo-test"));
}

void TestOverview::columnsFollowTheClassRecord()
{
    OverviewFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1}));
    QVERIFY(f.openOverview(QStringLiteral("Alpha")));
    // The order is that of the model's columns. The single item and ability flags of a class have
    // no columns of their own; two set columns at the end, items and specials, stand for them.
    QStringList expected = {
        QStringLiteral("class_num"),   QStringLiteral("class_name"), QStringLiteral("model_name"),
        QStringLiteral("skin_name1"),  QStringLiteral("skin_name2"), QStringLiteral("decoyskin"),
        QStringLiteral("max_health"),  QStringLiteral("max_armor"),  QStringLiteral("max_speed"),
        QStringLiteral("maxbullets"),  QStringLiteral("maxshells"),  QStringLiteral("maxrockets"),
        QStringLiteral("maxgrenades"), QStringLiteral("maxcells"),   QStringLiteral("maxslugs")};
    // The weapon slots a user can change run from 2 to 10, which makes nine columns.
    for (int s = 2; s <= 10; ++s)
        expected << QStringLiteral("w%1").arg(s);
    expected << QStringLiteral("g1") << QStringLiteral("g2") << QStringLiteral("g3")
             << QStringLiteral("items") << QStringLiteral("specials");
    // Asked of the proxy, so it also shows that sorting and filtering leave the columns and their
    // names as the model has them. Other helpers rely on that when they use a model column in the
    // table.
    QCOMPARE(storeNames(f.proxy()), expected);
    // The class editor's captions.
    const QAbstractItemModel* p = f.proxy();
    QCOMPARE(p->headerData(f.column("max_armor"), Qt::Horizontal).toString(),
             QStringLiteral("Max Armor"));
    QCOMPARE(p->headerData(f.column("maxslugs"), Qt::Horizontal).toString(),
             QStringLiteral("Slugs"));
    QCOMPARE(p->headerData(f.column("w3"), Qt::Horizontal).toString(), QStringLiteral("Weapon 3"));
    QCOMPARE(p->headerData(f.column("items"), Qt::Horizontal).toString(), QStringLiteral("Items"));
}

void TestOverview::cellsShowStoredValues_data()
{
    QTest::addColumn<QString>("update"); // what class 1 holds
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("display");
    // The edit value is what an editor or a comparison works with. It is typed as a 64-bit number
    // or a text, and an invalid value stands for a null in the store.
    QTest::addColumn<QVariant>("edit");
    QTest::newRow("number") << "max_armor = 150"
                            << "max_armor"
                            << "150" << QVariant(qint64(150));
    QTest::newRow("negative") << "max_speed = -5"
                              << "max_speed"
                              << "-5" << QVariant(qint64(-5));
    QTest::newRow("no number") << "decoyskin = null"
                               << "decoyskin"
                               << "" << QVariant();
    QTest::newRow("text") << "skin_name2 = 'oni911'"
                          << "skin_name2"
                          << "oni911" << QVariant(QStringLiteral("oni911"));
    QTest::newRow("weapon by name") << "w3 = 9"
                                    << "w3"
                                    << "Railgun" << QVariant(qint64(9));
    // An identifier without an entry keeps its number in the shown text. The user can see what is
    // stored, and the edit value stays 99 rather than becoming empty.
    QTest::newRow("weapon not in the list") << "w4 = 99"
                                            << "w4"
                                            << "(not in the list: 99)" << QVariant(qint64(99));
    // Weapon 7 exists but is disabled by the test before the window opens, and a disabled weapon
    // counts as not being in the list.
    QTest::newRow("disabled weapon") << "w5 = 7"
                                     << "w5"
                                     << "(not in the list: 7)" << QVariant(qint64(7));
    // Zero and null are told apart: zero shows as "(none: 0)" and has the edit value 0, while null
    // shows as "(empty)" and has no edit value.
    QTest::newRow("no weapon") << "w6 = 0"
                               << "w6"
                               << "(none: 0)" << QVariant(qint64(0));
    QTest::newRow("empty slot") << "g2 = null"
                                << "g2"
                                << "(empty)" << QVariant();
    QTest::newRow("grenade") << "g3 = 4"
                             << "g3"
                             << "Cluster Grenade" << QVariant(qint64(4));
    // The edit value of a set is a mask in which flag n counts 2 to the power n - 1. Here i1 and
    // i3 give 1 + 4 = 5, and in the row below s2 and s8 give 2 + 128 = 130.
    QTest::newRow("items") << "i1 = 1, i3 = 1, i2 = 0"
                           << "items"
                           << "Silencer, Environment Suit" << QVariant(qint64(5));
    // Flag 8 has a box but no item row: it is kept, and has no name to show.
    QTest::newRow("flag without a row") << "s2 = 1, s8 = 1"
                                        << "specials"
                                        << "Cloaking" << QVariant(qint64(2 | 128));
}

void TestOverview::cellsShowStoredValues()
{
    QFETCH(QString, update);
    QFETCH(QString, column);
    QFETCH(QString, display);
    QFETCH(QVariant, edit);
    OverviewFixture f;
    QVERIFY(f.open());
    // Done for each data row, though just one of them looks at weapon 7. It has to precede opening
    // the window, which reads the weapons when it loads.
    QVERIFY(f.ref(QStringLiteral("update weapon set zn_enabled = 0 where w_id = 7")));
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1}));
    QVERIFY(f.dat(QStringLiteral("update classdef set %1 where class_num = 1").arg(update)));
    QVERIFY(f.openOverview(QStringLiteral("Alpha")));
    const QModelIndex at = f.cell(1, column);
    QCOMPARE(at.data(Qt::DisplayRole).toString(), display);
    const QVariant value = at.data(Qt::EditRole);
    // Null is checked by validity first, so a cell holding 0 or an empty text cannot pass for one
    // that holds nothing.
    QCOMPARE(value.isValid(), edit.isValid());
    if (edit.isValid()) {
        // The type is compared on its own because two QVariants holding the same number in
        // different integer types compare equal.
        QCOMPARE(value.typeId(), edit.typeId());
        QCOMPARE(value, edit);
    }
}

void TestOverview::opensFromTheMainWindowAndEditsAClass()
{
    OverviewFixture f;
    QVERIFY(f.open());
    QVERIFY(squad(f));
    gui::frmConfig main(*f.m);
    QVERIFY(main.Form_Load());
    auto* btOverview = main.findChild<QPushButton*>(QStringLiteral("btOverview"));
    QVERIFY(btOverview);
    QCOMPARE(btOverview->text().remove(QLatin1Char('&')), QStringLiteral("Overview..."));

    // No configuration is selected yet, so the click must raise this message and open no window.
    f.d.expectMessage(QStringLiteral("You must select a class configuration"));
    QTest::mouseClick(btOverview, Qt::LeftButton);
    QCOMPARE(f.d.windowsShown, 0);
    f.d.clear();

    // From here on a click opens the overview modally. The two handlers below are queued first and
    // meet the windows in the order they open: the overview, then the editor.
    configlist::of(&main)->setCurrentIndex(configlist::indexOf(&main, QStringLiteral("Alpha")));
    // "Edit Class" on the Sniper: the overview closes, the class editor opens on class 4.
    f.d.onWindow([&](QWidget* w) {
        auto* overview = qobject_cast<gui::frmOverview*>(w);
        QVERIFY(overview);
        QCOMPARE(overview->windowTitle(), QStringLiteral("ZN KIVO 1 - Class Overview"));
        QCOMPARE(overview->findChild<QLabel*>(QStringLiteral("lblConfig"))->text(),
                 QStringLiteral("Alpha"));
        QCOMPARE(overview->proxy()->rowCount(), 5);
        // The window is handed over when it is ready for the user, so the wait cursor's nesting
        // must be back at zero.
        QCOMPARE(f.d.busyDepth, 0);
        auto* table = overview->findChild<QTableView*>(QStringLiteral("tblClasses"));
        // Nothing is sorted yet, so rows follow the class numbers: row 3 is class 4, and column 1
        // is the class name.
        const QModelIndex sniper = overview->proxy()->index(3, 1);
        QCOMPARE(sniper.data().toString(), QStringLiteral("Sniper"));
        table->setCurrentIndex(sniper);
        table->selectRow(3);
        QTest::mouseClick(overview->findChild<QPushButton*>(QStringLiteral("btEditClass")),
                          Qt::LeftButton);
        // The overview has to be gone before the class editor opens, so the two never hold edits
        // of the same class at once in this path.
        QVERIFY(!overview->isVisible());
    });
    f.d.onWindow([&](QWidget* w) {
        auto* editor = qobject_cast<gui::frmClasses*>(w);
        QVERIFY(editor);
        QCOMPARE(editor->findChild<QLineEdit*>(QStringLiteral("Text1"))->text(),
                 QStringLiteral("4"));
        QCOMPARE(editor->findChild<QLineEdit*>(QStringLiteral("fldClassName"))->text(),
                 QStringLiteral("Sniper"));
    });
    QTest::mouseClick(btOverview, Qt::LeftButton);
    QVERIFY(f.d.allUsed());
    // One overview and one class editor. A third window would mean the overview came back after
    // the editor.
    QCOMPARE(f.d.windowsShown, 2);
    QCOMPARE(f.d.messages, QStringList());

    // A double click does the same.
    f.d.onWindow([&](QWidget* w) {
        auto* overview = qobject_cast<gui::frmOverview*>(w);
        QVERIFY(overview);
        auto* table = overview->findChild<QTableView*>(QStringLiteral("tblClasses"));
        // Row 4 is class 5 and column 2 the model name, so the double click lands on a cell other
        // than the class name.
        const QModelIndex medic = overview->proxy()->index(4, 2);
        const QPoint at = table->visualRect(medic).center();
        // A single click goes first, as it does when a user double-clicks, so the cell is already
        // current when the double click arrives.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(!overview->isVisible());
    });
    f.d.onWindow([&](QWidget* w) {
        QCOMPARE(w->findChild<QLineEdit*>(QStringLiteral("Text1"))->text(), QStringLiteral("5"));
    });
    QTest::mouseClick(btOverview, Qt::LeftButton);
    QVERIFY(f.d.allUsed());
    QCOMPARE(f.d.messages, QStringList());
    QCOMPARE(f.m->CurrentConfig, QStringLiteral("Alpha"));
}

void TestOverview::sortAndFilter()
{
    OverviewFixture f;
    QVERIFY(f.open());
    QVERIFY(squad(f));
    QVERIFY(f.openOverview(QStringLiteral("Alpha")));
    // The clicks go to the header's viewport, five pixels into the section, where they count as
    // clicks on the caption.
    QHeaderView* header = f.table()->horizontalHeader();
    const int health = f.column("max_health");
    const int name = f.column("class_name");

    // Numbers as numbers: 9 < 10 < 100, where text would put "10" and "100" before "9".
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(health) + 5, header->height() / 2));
    QCOMPARE(columnTexts(f.proxy(), health), (QStringList{"9", "10", "100", "120", "250"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(health) + 5, header->height() / 2));
    // The second click on the same caption turns the order round.
    QCOMPARE(columnTexts(f.proxy(), health), (QStringList{"250", "120", "100", "10", "9"}));
    f.table()->sortByColumn(name, Qt::AscendingOrder);
    QCOMPARE(columnTexts(f.proxy(), name),
             (QStringList{"Grunt", "Heavy Gunner", "Medic", "Scout", "Sniper"}));
    // Slots by the weapons' names: Machinegun (4), Railgun (9), Shotgun (2), Super Shotgun (3).
    f.table()->sortByColumn(f.column("w3"), Qt::AscendingOrder);
    // Scout has 4, Heavy Gunner and Sniper both 9, Grunt 2 and Medic 3, which gives the order of
    // names above. By identifier Grunt would come first. The two classes with a Railgun stay in
    // order of class number.
    QCOMPARE(columnTexts(f.proxy(), name),
             (QStringList{"Scout", "Heavy Gunner", "Sniper", "Grunt", "Medic"}));

    // The filter looks at names and models, without regard to case.
    auto* filter = f.overview->findChild<QLineEdit*>(QStringLiteral("fldFilter"));
    auto* count = f.overview->findChild<QLabel*>(QStringLiteral("lblCount"));
    QTest::keyClicks(filter, QStringLiteral("ME"));
    // Typed in capitals, "ME" matches Medic by its name and by its model "medusa", and no other
    // class by either.
    QCOMPARE(columnTexts(f.proxy(), name), (QStringList{"Medic"}));
    filter->clear();
    QTest::keyClicks(filter, QStringLiteral("male"));
    QCOMPARE(columnTexts(f.proxy(), name),
             (QStringList{"Scout", "Sniper", "Grunt"})); // female, male, male in w3 order
    QCOMPARE(count->text(), QStringLiteral("Showing 3 of 5 classes"));
    // An edit that takes a class out of the filter takes it out of the table.
    f.type(1, QStringLiteral("model_name"), QStringLiteral("cyborg"));
    // Grunt was found only through its model "male". Once that is "cyborg", neither text matches,
    // and the row must go without the filter being typed again.
    QCOMPARE(columnTexts(f.proxy(), name), (QStringList{"Scout", "Sniper"}));
    filter->clear();
    // The edited class is hidden, not lost: an empty filter shows all five again.
    QCOMPARE(f.proxy()->rowCount(), 5);
    QCOMPARE(count->text(), QStringLiteral("5 classes"));
}

// The Balance tab draws the table's rows as the table sorts and filters them, and a click
// on a class's bar shows that class in the table.
void TestOverview::balanceTabFollowsTheTable()
{
    OverviewFixture f;
    QVERIFY(f.open());
    QVERIFY(squad(f));
    QVERIFY(f.openOverview(QStringLiteral("Alpha")));
    auto* tabs = f.overview->findChild<QTabWidget*>(QStringLiteral("tabOverview"));
    QVERIFY(tabs);
    // The charts are made when their tab is first opened.
    QVERIFY(!f.overview->findChild<gui::BalanceCharts*>());
    tabs->setCurrentWidget(f.overview->findChild<QWidget*>(QStringLiteral("tabBalance")));
    auto* balance = f.overview->findChild<gui::BalanceCharts*>(QStringLiteral("balance"));
    QVERIFY(balance);
    const int name = f.column("class_name");
    f.table()->sortByColumn(name, Qt::AscendingOrder);
    // Reads the class names off the chart's horizontal category axis, which are the bars' labels
    // from left to right. A chart without such an axis gives an empty list, so the waits below go
    // on until one is there.
    const auto categories = [&]() {
        for (QAbstractAxis* a : balance->chart()->axes(Qt::Horizontal))
            if (auto* bar = qobject_cast<QBarCategoryAxis*>(a))
                return bar->categories();
        return QStringList();
    };
    // Waits because the chart need not be redrawn in the same turn as the table is sorted.
    QTRY_COMPARE(categories(), columnTexts(f.proxy(), name));
    auto* filter = f.overview->findChild<QLineEdit*>(QStringLiteral("fldFilter"));
    QTest::keyClicks(filter, QStringLiteral("male"));
    QTRY_COMPARE(categories(), (QStringList{"Grunt", "Scout", "Sniper"}));

    // The number is a row of the table as shown, not a class number. With Grunt, Scout and Sniper
    // left by the filter, row 1 is Scout, whereas class 1 would be Grunt.
    emit balance->classClicked(1);
    QCOMPARE(tabs->currentWidget(), f.table());
    const QModelIndex current = f.table()->currentIndex();
    QVERIFY(current.isValid());
    QCOMPARE(f.proxy()->index(current.row(), name).data().toString(), QStringLiteral("Scout"));
}

void TestOverview::cellEdit_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: stored
    QTest::addColumn<QVariant>("stored");
    // The shared part of the messages for numbers: the bounds of a signed 16-bit integer, which
    // the columns hold.
    const QString range = QStringLiteral("it must be a whole number from -32768 to 32767");
    QTest::newRow("number") << "max_armor"
                            << "250"
                            << "" << QVariant(250);
    // The blanks are dropped and 80 is stored as a number. The shown text is compared with the
    // stored value, so the cell must read "80" without them.
    QTest::newRow("blanks around a number") << "maxcells"
                                            << " 80 "
                                            << "" << QVariant(80);
    QTest::newRow("text") << "class_name"
                          << "Grunt O'Neil"
                          << "" << QVariant("Grunt O'Neil");
    // An emptied text is stored as null and not as an empty string. A class number cannot be
    // emptied like this, as the row further down shows.
    QTest::newRow("text emptied") << "skin_name1"
                                  << ""
                                  << "" << QVariant();
    QTest::newRow("letters in a number")
        << "max_armor"
        << "abc"
        << "\"Max Armor\" cannot take \"abc\": " + range + "." << QVariant(100);
    // 40000 is a whole number but above 32767. The stored column gives the value the class had
    // before, which a refused edit must leave alone.
    QTest::newRow("out of range") << "maxslugs"
                                  << "40000"
                                  << "\"Slugs\" cannot take \"40000\": " + range + "."
                                  << QVariant(50);
    // Class 2 exists in the same configuration, so class 1 cannot take its number. The refusal is
    // worded for the user, in place of the database's own error.
    QTest::newRow("number taken")
        << "class_num"
        << "2"
        << "\"Class Num\" cannot take \"2\": another row already has this value." << QVariant(1);
    QTest::newRow("number emptied") << "class_num"
                                    << ""
                                    << "\"Class Num\" needs a value." << QVariant(1);
    // A text the class file carries takes seven-bit text alone, as the export does.
    const QString sevenBit = QStringLiteral(", which a class file cannot carry: only seven-bit "
                                            "(ASCII) characters read back unchanged.");
    QTest::newRow("accented letter in a name")
        << "class_name" << QString::fromUtf8("Sold\u00e0t")
        << QString::fromUtf8("\"Class Name\" cannot take \"Sold\u00e0t\": it holds the "
                             "character \"\u00e0\"") +
               sevenBit
        << QVariant("C1");
    QTest::newRow("Windows-1252 sign in a skin")
        << "skin_name1" << QString::fromUtf8("night\u2122")
        << QString::fromUtf8("\"Red Skin\" cannot take \"night\u2122\": it holds the "
                             "character \"\u2122\"") +
               sevenBit
        << QVariant("nightops");
}

void TestOverview::cellEdit()
{
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QVariant, stored);
    OverviewFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1, 2}));
    // Gives both classes a skin that the rows about skins can empty or fail to replace.
    QVERIFY(f.dat(QStringLiteral("update classdef set skin_name1 = 'nightops'")));
    // Taken before the window opens, so it also catches a change made by loading or closing the
    // window.
    const QStringList before = dump(f, QStringLiteral("Alpha"));
    QVERIFY(f.openOverview(QStringLiteral("Alpha")));

    // Has to be registered before typing, because the message comes up while type() settles the
    // loop.
    if (!message.isEmpty())
        f.d.expectMessage(message);
    f.type(1, column, typed);
    const QVariant now = f.stored(1, column);
    // Null is compared apart from the text, since a null and an empty string both turn into "".
    QCOMPARE(now.isNull(), stored.isNull());
    if (!stored.isNull())
        QCOMPARE(now.toString(), stored.toString());
    if (message.isEmpty()) {
        QCOMPARE(f.d.messages, QStringList());
        // The cell shows what the store took.
        QCOMPARE(f.shown(1, column), stored.isNull() ? QString() : stored.toString());
        // An accepted value closes the cell's editor, and a refused one leaves it open, as the
        // other branch checks.
        QVERIFY(!f.table()->indexWidget(f.cell(1, column)));
    } else {
        QCOMPARE(f.d.messages, QStringList{message});
        // Covers both classes and each column but the key, so a refusal that wrote to another
        // field or class would show.
        QCOMPARE(dump(f, QStringLiteral("Alpha")), before);
        // The cell's editor is open again with what was typed.
        auto* field = qobject_cast<QLineEdit*>(f.table()->indexWidget(f.cell(1, column)));
        QVERIFY(field);
        QCOMPARE(field->text(), typed);
        // Behind the open editor the model still has the stored value: what was typed exists in
        // the editor only.
        QCOMPARE(f.shown(1, column), stored.toString());
        // Closing the window with the refused value open keeps it open, as the class editor.
        f.d.messages.clear();
        f.d.expectMessage(message);
        // Closing tries to store the open cell first. The value is refused again, the same message
        // appears a second time, and the window stays so that the text is not lost.
        f.overview->close();
        settle();
        QVERIFY(f.overview->isVisible());
        QCOMPARE(f.d.messages, QStringList{message});
    }
}

void TestOverview::editOfAChangedClassIsRefused()
{
    OverviewFixture f;
    QVERIFY(f.open());
    QVERIFY(squad(f));
    QVERIFY(f.openOverview(QStringLiteral("Alpha")));
    // Another program changes the Scout's health and deletes the Medic after the overview
    // showed them.
    QVERIFY(f.dat(QStringLiteral("update classdef set max_health = 77 where class_num = 2")));
    QVERIFY(f.dat(QStringLiteral("delete from classdef where class_num = 5")));

    // The table was read when health was 9. The edit finds 77 in the store instead, so it is
    // refused with the value found there, and the typed 90 is not written over it.
    f.d.expectMessage(QStringLiteral("\"Max Health\" of class 2 (\"Scout\") has changed since it "
                                     "was shown: it now holds \"77\". \"90\" was not stored."));
    f.type(2, QStringLiteral("max_health"), QStringLiteral("90"));
    QVERIFY(f.d.allUsed());
    QCOMPARE(f.stored(2, QStringLiteral("max_health")).toInt(), 77);
    // The cell shows what is stored now, the editor what was typed: Enter again stores it.
    QCOMPARE(f.shown(2, QStringLiteral("max_health")), QStringLiteral("77"));
    auto* field =
        qobject_cast<QLineEdit*>(f.table()->indexWidget(f.cell(2, QStringLiteral("max_health"))));
    QVERIFY(field);
    QCOMPARE(field->text(), QStringLiteral("90"));
    // By now the model has taken over the 77, so the second Enter compares 77 with 77 and stores
    // 90 without asking again.
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    QCOMPARE(f.stored(2, QStringLiteral("max_health")).toInt(), 90);
    // Still the one message from the first try.
    QCOMPARE(f.d.messages.size(), 1);

    // Another field of a changed class is no conflict: only the fields changed are checked.
    QVERIFY(f.dat(QStringLiteral("update classdef set max_armor = 5 where class_num = 2")));
    // The stored max_armor is 5 while the table shows the old value. The edit of max_speed passes
    // and must not write the old armor back.
    f.type(2, QStringLiteral("max_speed"), QStringLiteral("410"));
    QCOMPARE(f.d.messages.size(), 1);
    QCOMPARE(f.stored(2, QStringLiteral("max_speed")).toInt(), 410);
    QCOMPARE(f.stored(2, QStringLiteral("max_armor")).toInt(), 5);

    f.d.expectMessage(QStringLiteral("Class 5 (\"Medic\") is no longer in the configuration as "
                                     "it was shown: another program deleted it or gave it another "
                                     "number. \"Doctor\" was not stored."));
    // The row is still in the table, since the overview has not read the deletion yet. The update
    // finds no class to change and must not insert one.
    f.type(5, QStringLiteral("class_name"), QStringLiteral("Doctor"));
    QVERIFY(f.d.allUsed());
    QCOMPARE(f.datValue(QStringLiteral("select count(*) from classdef where class_name = 'Doctor'"))
                 .toInt(),
             0);
}

void TestOverview::pickerCell()
{
    OverviewFixture f;
    QVERIFY(f.open());
    QVERIFY(squad(f));
    QVERIFY(f.dat(QStringLiteral("update classdef set w4 = 99 where class_num = 1")));
    QVERIFY(f.openOverview(QStringLiteral("Alpha")));

    // The picker lists the enabled weapons and stands on the slot's own.
    auto* picker = qobject_cast<QComboBox*>(f.openEditorOn(f.cell(1, QStringLiteral("w3"))));
    QVERIFY(picker);
    // Ten entries are the enabled weapons alone. There is no extra entry, because the slot's
    // weapon is among them.
    QCOMPARE(picker->count(), 10);
    QCOMPARE(picker->currentText(), QStringLiteral("Shotgun"));
    // One step down from Shotgun, weapon 2, is Super Shotgun, weapon 3. The picker commits on the
    // choice, with no Enter needed.
    QTest::keyClick(picker, Qt::Key_Down); // a choice, stored at once
    settle();
    QCOMPARE(f.stored(1, QStringLiteral("w3")).toInt(), 3);
    QCOMPARE(f.shown(1, QStringLiteral("w3")), QStringLiteral("Super Shotgun"));
    QVERIFY(!f.table()->indexWidget(f.cell(1, QStringLiteral("w3"))));

    // An identifier without an entry is shown as such, and leaving the picker keeps it.
    picker = qobject_cast<QComboBox*>(f.openEditorOn(f.cell(1, QStringLiteral("w4"))));
    QVERIFY(picker);
    QCOMPARE(picker->currentText(), QStringLiteral("(not in the list: 99)"));
    // The ten weapons and one entry more for the unknown 99, without which the picker would have
    // to stand on some other weapon.
    QCOMPARE(picker->count(), 11);
    // Enter without a new choice must write back the 99 that was there, not an entry's position or
    // an empty slot.
    QTest::keyClick(picker, Qt::Key_Return);
    settle();
    QCOMPARE(f.stored(1, QStringLiteral("w4")).toInt(), 99);

    // A grenade picker lists the grenades.
    picker = qobject_cast<QComboBox*>(f.openEditorOn(f.cell(3, QStringLiteral("g2"))));
    QVERIFY(picker);
    QCOMPARE(picker->itemText(picker->count() - 1), QStringLiteral("Cluster Grenade"));
    // Jumps to the last entry, Cluster Grenade, whose identifier is 4. Slot g2 held 2 before.
    QTest::keyClick(picker, Qt::Key_End);
    settle();
    QCOMPARE(f.stored(3, QStringLiteral("g2")).toInt(), 4);

    // A name typed into a slot's text (as Paste gives it) is the same choice.
    QVERIFY(f.model()->setData(f.proxy()->mapToSource(f.cell(2, QStringLiteral("w9"))),
                               QStringLiteral("Railgun")));
    QCOMPARE(f.stored(2, QStringLiteral("w9")).toInt(), 9);
}

void TestOverview::setCell()
{
    OverviewFixture f;
    QVERIFY(f.open());
    // Item 4 is Environment Suit, the third box. Identifiers of items are the weights of their
    // flags, so 4 belongs to i3 and not to i4.
    QVERIFY(f.ref(QStringLiteral("update item set zn_enabled = 0 where i_id = 4")));
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1}));
    // Mixes the three states a flag can be stored in: set, cleared and null. The null in i5 shows
    // later whether an edit rewrites flags nobody touched.
    QVERIFY(f.dat(QStringLiteral("update classdef set i3 = 1, i1 = 0, i2 = 1, i5 = null")));
    QVERIFY(f.openOverview(QStringLiteral("Alpha")));
    QCOMPARE(f.shown(1, QStringLiteral("items")), QStringLiteral("Rebreather, Environment Suit"));

    auto* list = qobject_cast<QListWidget*>(f.openEditorOn(f.cell(1, QStringLiteral("items"))));
    QVERIFY(list);
    // One box for each of the eight flags, the disabled item's included.
    QCOMPARE(list->count(), 8);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Silencer"));
    // The disabled item shows its flag and cannot change.
    QCOMPARE(list->item(2)->checkState(), Qt::Checked);
    QVERIFY(!(list->item(2)->flags() & Qt::ItemIsEnabled));
    list->setCurrentRow(0);
    // Space toggles the current box inside the list only. Nothing is stored until Enter closes it.
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(list->item(0)->checkState(), Qt::Checked);
    QTest::keyClick(list, Qt::Key_Return);
    settle();
    QCOMPARE(f.stored(1, QStringLiteral("i1")).toInt(), 1);
    QCOMPARE(f.stored(1, QStringLiteral("i2")).toInt(), 1);
    QCOMPARE(f.stored(1, QStringLiteral("i3")).toInt(), 1);
    QVERIFY(f.stored(1, QStringLiteral("i5")).isNull()); // untouched flags stay as they were
    QCOMPARE(f.shown(1, QStringLiteral("items")),
             QStringLiteral("Silencer, Rebreather, Environment Suit"));

    // Text naming the boxes (as Paste gives it) must leave the disabled one as it is.
    const QModelIndex items = f.proxy()->mapToSource(f.cell(1, QStringLiteral("items")));
    f.d.expectMessage(QStringLiteral("\"Items\" cannot take \"Silencer\": \"Environment Suit\" is "
                                     "disabled, so its box keeps what is stored."));
    // Text states the whole set: a box it does not name is to be cleared. Leaving out Environment
    // Suit would clear the disabled box, so the whole text is refused.
    QVERIFY(!f.model()->setData(items, QStringLiteral("Silencer")));
    settle();
    QVERIFY(f.d.allUsed());
    // Case and extra blanks do not matter. Naming Environment Suit leaves the disabled box as it
    // is, and Silencer and Rebreather, not being named, are cleared.
    QVERIFY(f.model()->setData(items, QStringLiteral("environment suit,  Bandolier")));
    QCOMPARE(f.shown(1, QStringLiteral("items")), QStringLiteral("Environment Suit, Bandolier"));
    QCOMPARE(f.stored(1, QStringLiteral("i1")).toInt(), 0);
    QCOMPARE(f.stored(1, QStringLiteral("i4")).toInt(), 1);
    f.d.expectMessage(QStringLiteral("\"Items\" cannot take \"Bandolier, Jetpack\": \"Jetpack\" is "
                                     "not one of the items."));
    // One unknown name refuses the text as a whole, even though Bandolier by itself would be
    // taken.
    QVERIFY(!f.model()->setData(items, QStringLiteral("Bandolier, Jetpack")));
    settle();
    QVERIFY(f.d.allUsed());
}

void TestOverview::setForSelected()
{
    OverviewFixture f;
    QVERIFY(f.open());
    QVERIFY(squad(f));
    QVERIFY(f.openOverview(QStringLiteral("Alpha")));
    // The current cell's column is the one the command sets, so the helper is told which column to
    // make current along with the classes.
    f.select({2, 3, 5}, QStringLiteral("max_speed"));

    // A refused value keeps the window open with what was typed; the second try lands.
    f.d.onWindow([&](QWidget* w) {
        auto* dialog = qobject_cast<gui::frmOverviewSet*>(w);
        QVERIFY(dialog);
        // The ampersand marks the access key and is taken out to compare the words alone.
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("Label1"))->text().remove('&'),
                 QStringLiteral("Max Speed of the 3 selected classes:"));
        auto* value = qobject_cast<QLineEdit*>(dialog->valueEditor());
        QVERIFY(value);
        value->setText(QStringLiteral("fast"));
        // Registered inside the handler because the message is raised while the dialog is open,
        // between the two clicks on OK.
        f.d.expectMessage(QStringLiteral("\"Max Speed\" cannot take \"fast\": it must be a whole "
                                         "number from -32768 to 32767."));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btOK")), Qt::LeftButton);
        QVERIFY(f.d.allUsed());
        QVERIFY(dialog->isVisible());
        QCOMPARE(value->text(), QStringLiteral("fast"));
        value->setText(QStringLiteral("450"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btOK")), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
    });
    QTest::mouseClick(f.button("btSetSelected"), Qt::LeftButton);
    QVERIFY(f.d.allUsed());
    // Classes 1 and 4 were not selected and keep 300; the others must hold 450.
    for (int n : {1, 2, 3, 4, 5})
        QCOMPARE(f.stored(n, QStringLiteral("max_speed")).toInt(), n == 1 || n == 4 ? 300 : 450);
    QCOMPARE(f.shown(3, QStringLiteral("max_speed")), QStringLiteral("450"));

    // A slot column takes its value from a picker.
    f.select({1, 4}, QStringLiteral("w7"));
    f.d.onWindow([&](QWidget* w) {
        auto* dialog = qobject_cast<gui::frmOverviewSet*>(w);
        auto* picker = qobject_cast<QComboBox*>(dialog->valueEditor());
        QVERIFY(picker);
        picker->setCurrentIndex(picker->findText(QStringLiteral("Railgun")));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btOK")), Qt::LeftButton);
    });
    QTest::mouseClick(f.button("btSetSelected"), Qt::LeftButton);
    // Weapon 9 is Railgun. The classes that were not selected keep the 8 they were created with in
    // slot 7.
    for (int n : {1, 2, 3, 4, 5})
        QCOMPARE(f.stored(n, QStringLiteral("w7")).toInt(), n == 1 || n == 4 ? 9 : 8);

    // Cancel changes nothing.
    const QStringList before = dump(f, QStringLiteral("Alpha"));
    f.d.onWindow([&](QWidget* w) {
        // A valid value is typed before Cancel, so an unchanged store shows that Cancel dropped it
        // and not that it was refused.
        qobject_cast<QLineEdit*>(qobject_cast<gui::frmOverviewSet*>(w)->valueEditor())
            ->setText(QStringLiteral("1"));
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btCancel")), Qt::LeftButton);
    });
    f.select({1, 2}, QStringLiteral("max_armor"));
    QTest::mouseClick(f.button("btSetSelected"), Qt::LeftButton);
    QCOMPARE(dump(f, QStringLiteral("Alpha")), before);
    QVERIFY(f.d.allUsed());

    // Without a selection there is nothing to set.
    f.table()->clearSelection();
    f.d.expectMessage(QStringLiteral("You must select a class"));
    QTest::mouseClick(f.button("btSetSelected"), Qt::LeftButton);
}

void TestOverview::setForSelectedIsAllOrNothing()
{
    OverviewFixture f;
    QVERIFY(f.open());
    QVERIFY(squad(f));
    QVERIFY(f.openOverview(QStringLiteral("Alpha")));
    const QStringList before = dump(f, QStringLiteral("Alpha"));
    // Class 7 for two classes: the first would take it, the second cannot.
    f.select({1, 2}, QStringLiteral("class_num"));
    // OK is refused and leaves the dialog open, so the handler presses Cancel to let the click
    // below return.
    f.d.onWindow([&](QWidget* w) {
        qobject_cast<QLineEdit*>(qobject_cast<gui::frmOverviewSet*>(w)->valueEditor())
            ->setText(QStringLiteral("7"));
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btOK")), Qt::LeftButton);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btCancel")), Qt::LeftButton);
    });
    f.d.expectMessage(
        QStringLiteral("Class 2 (\"Scout\"): \"Class Num\" cannot take \"7\": another "
                       "row already has this value."));
    QTest::mouseClick(f.button("btSetSelected"), Qt::LeftButton);
    QVERIFY(f.d.allUsed());
    QCOMPARE(dump(f, QStringLiteral("Alpha")), before);
    // The table is undone along with the store: class 1 shows its old number although 7 was free
    // for it.
    QCOMPARE(f.shown(1, QStringLiteral("class_num")), QStringLiteral("1"));
}

void TestOverview::copyThenPasteGivesIdenticalRows()
{
    OverviewFixture f;
    QVERIFY(f.open());
    QVERIFY(squad(f));
    // Texts a spreadsheet must get back whole: a tab, a quote, a line break.
    QVERIFY(f.dat(QStringLiteral("update classdef set class_name = ?, skin_name2 = ?, i2 = 1, "
                                 "s3 = 1, s1 = 1, decoyskin = null, w9 = 0, w10 = 99, g3 = null "
                                 "where class_num = 3"),
                  {QStringLiteral("Heavy\t\"Big\" Gunner"), QStringLiteral("two\nlines")}));
    // Beta gets the same class numbers as the copied rows, so that pasting the Class Num column
    // changes no number.
    QVERIFY(f.addConfig(QStringLiteral("Beta"), {3, 4}));
    QVERIFY(f.openOverview(QStringLiteral("Alpha")));
    f.select({3, 4});
    QTest::mouseClick(f.button("btCopy"), Qt::LeftButton);
    // The columns are separated by tabs and the rows by line breaks, under a line of captions. The
    // clipboard is compared as text, as another program would receive it.
    const QString text = QGuiApplication::clipboard()->text();
    const QStringList lines = text.split(QLatin1Char('\n'));
    QVERIFY(lines.first().startsWith(QStringLiteral("Class Num\tClass Name\tModel Name\t")));
    QVERIFY(lines.first().endsWith(QStringLiteral("\tItems\tSpecial")));
    // The name holds a tab and quotes, so its cell is quoted and each quote inside is doubled. A
    // cell without such characters, like the model, is written bare.
    QVERIFY(lines.at(1).startsWith(QStringLiteral("3\t\"Heavy\t\"\"Big\"\" Gunner\"\tcyborg\t")));

    // Onto the same classes: nothing changes.
    const QStringList alpha = dump(f, QStringLiteral("Alpha"));
    // Pasting onto the source must also keep what has no name to show: the null in decoyskin and
    // g3, the 0 in w9 and the unknown 99 in w10.
    QTest::mouseClick(f.button("btPaste"), Qt::LeftButton);
    QCOMPARE(dump(f, QStringLiteral("Alpha")), alpha);

    // Onto the classes of another configuration: they become the same classes.
    QVERIFY(f.openOverview(QStringLiteral("Beta")));
    f.select({3, 4});
    QTest::mouseClick(f.button("btPaste"), Qt::LeftButton);
    QStringList beta = dump(f, QStringLiteral("Beta"));
    // The dump is in order of class number, so classes 3 and 4 of Alpha are the two entries from
    // index 2 on.
    QCOMPARE(beta, alpha.mid(2, 2));
    // Pasted by a key as well, with the columns in another order.
    QVERIFY(
        f.dat(QStringLiteral("update classdef set max_health = 1 where package_name = 'Beta'")));
    QVERIFY(f.openOverview(QStringLiteral("Beta")));
    // The copied text has its columns in the old order. The paste has to match them by caption,
    // for by position each value would land one column off.
    f.table()->horizontalHeader()->moveSection(f.column("max_health"), 0);
    f.select({3, 4});
    // The paste shortcut goes to the focused widget of the active window, so both are set by hand
    // before the keys are sent.
    QApplication::setActiveWindow(f.overview.get());
    f.table()->setFocus();
    QTest::keySequence(f.table(), QKeySequence::Paste);
    QCOMPARE(dump(f, QStringLiteral("Beta")), alpha.mid(2, 2));

    // Two enabled weapons of one name: a class pasted back onto itself keeps its own.
    QVERIFY(f.ref(QStringLiteral("update weapon set w_name = 'Shotgun' where w_id = 3")));
    // Weapons 2 and 3 are now both called Shotgun. Class 3 holds 3 and class 4 holds 2 in this
    // slot, and the copied text is the same for both.
    QVERIFY(f.dat(QStringLiteral("update classdef set w2 = 3 where package_name = 'Alpha' and "
                                 "class_num = 3")));
    QVERIFY(f.openOverview(QStringLiteral("Alpha")));
    QCOMPARE(f.shown(3, QStringLiteral("w2")), QStringLiteral("Shotgun"));
    f.select({3, 4});
    QTest::mouseClick(f.button("btCopy"), Qt::LeftButton);
    const QStringList renamed = dump(f, QStringLiteral("Alpha"));
    QTest::mouseClick(f.button("btPaste"), Qt::LeftButton);
    // A name that fits the weapon already in the slot keeps its identifier. Taking the first
    // weapon of that name would turn class 3's 3 into 2.
    QCOMPARE(dump(f, QStringLiteral("Alpha")), renamed);
    QCOMPARE(f.d.messages, QStringList());
}

void TestOverview::pasteRefusedWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // A first line made of column captions turns the text into a list of classes for the selected
    // rows. The test selects classes 1 and 2, so row 2 is meant for Scout.
    const QString head = QStringLiteral("Class Name\tMax Armor\tWeapon 2\n");
    QTest::newRow("bad number in the second row")
        << head + "Alpha\t120\tShotgun\nBravo\tlots\tShotgun\n"
        << "Row 2 of the pasted text (for class 2 \"Scout\"), column \"Max Armor\": \"lots\" "
           "cannot be stored: it must be a whole number from -32768 to 32767.";
    QTest::newRow("unknown weapon")
        << head + "Alpha\t120\tShotgun\nBravo\t120\tFlamethrower\n"
        << "Row 2 of the pasted text (for class 2 \"Scout\"), column \"Weapon 2\": "
           "\"Flamethrower\" cannot be stored: it must be the name of an enabled weapon or an "
           "identifier from -32768 to 32767.";
    // Without a line of columns the text is a block from the current cell, Class Num here.
    QTest::newRow("block refused in its first cell")
        << QStringLiteral("Alpha\t120\tShotgun\nBravo\t130\tShotgun\n")
        << "Row 1 of the pasted text (for class 1 \"Grunt\"), column \"Class Num\": \"Alpha\" "
           "cannot be stored: it must be a whole number from -32768 to 32767.";
    // The first two rows could be stored, and the error sits in the last one. The numbers 7 and 8
    // must still not appear in the store.
    QTest::newRow("block refused in its last row")
        << QStringLiteral("7\tAlpha\n8\tBravo\n9\tBr\u00e4vo\n")
        << QString::fromUtf8("Row 3 of the pasted text (for class 3 \"Heavy Gunner\"), column "
                             "\"Class Name\": \"Br\u00e4vo\" cannot be stored: it holds the "
                             "character \"\u00e4\", which a class file cannot carry: only "
                             "seven-bit (ASCII) characters read back unchanged.");
    // Six rows starting at class 1 would need a sixth class, and a paste does not create classes.
    QTest::newRow("block below the last class")
        << QStringLiteral("1\n2\n3\n4\n5\n6\n")
        << "The pasted text holds 6 rows, and the table shows 5 classes from the current one "
           "down.";
    // Rows are counted from the first, which sets the width: two cells there, one in the second
    // row.
    QTest::newRow("block of uneven rows") << QStringLiteral("1\t2\n3\n")
                                          << "Row 2 of the pasted text has 1 cells, and its first "
                                             "row has 2: a block to paste has as many cells in "
                                             "each row.";
    // A column can be named by its caption or by its store name. Here both name Max Armor, and it
    // would be unclear which value counts.
    QTest::newRow("a column twice") << QStringLiteral("Max Armor\tmax_armor\n1\t2\n3\t4\n")
                                    << "The pasted text names the column \"Max Armor\" twice.";
    // Rows and selected classes must match in number, except that a single row may be spread over
    // the selection.
    QTest::newRow("more rows than classes")
        << head + "A\t1\tShotgun\nB\t2\tShotgun\nC\t3\tShotgun\n"
        << "The pasted text holds 3 classes and 2 are selected: select as many classes as it "
           "holds, or paste one class onto every selected class.";
    QTest::newRow("a cell missing") << head + "Alpha\t120\tShotgun\nBravo\t120\n"
                                    << "Row 2 of the pasted text (for class 2 \"Scout\") has 2 "
                                       "cells, and its line of columns names 3.";
    QTest::newRow("unclosed quote") << head + "\"Alpha\t120\tShotgun\n"
                                    << "The pasted text cannot be read: the quoted cell that "
                                       "begins on line 2 has no closing quote.";
    QTest::newRow("accented letter in a name")
        << head + QString::fromUtf8("Alpha\t120\tShotgun\nBr\u00e4vo\t120\tShotgun\n")
        << QString::fromUtf8("Row 2 of the pasted text (for class 2 \"Scout\"), column \"Class "
                             "Name\": \"Br\u00e4vo\" cannot be stored: it holds the character "
                             "\"\u00e4\", which a class file cannot carry: only seven-bit "
                             "(ASCII) characters read back unchanged.");
    QTest::newRow("only a header") << head
                                   << "The pasted text holds no class below its line of "
                                      "columns.";
    QTest::newRow("nothing") << QString()
                             << "There is nothing to paste: the clipboard holds no "
                                "text.";
    // The store's refusal comes after every cell was converted: still nothing lands.
    QTest::newRow("class number taken")
        << QStringLiteral("Max Armor\tClass Num\n7\t1\n8\t5\n")
        << "Class 2 (\"Scout\"): \"Class Num\" cannot take \"5\": another row already has this "
           "value.";
}

void TestOverview::pasteRefusedWhole()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    OverviewFixture f;
    QVERIFY(f.open());
    QVERIFY(squad(f));
    QVERIFY(f.openOverview(QStringLiteral("Alpha")));
    const QStringList before = dump(f, QStringLiteral("Alpha"));
    // The helper makes the Class Num cell of class 1 current. The texts without a line of captions
    // start from there.
    f.select({1, 2});
    QGuiApplication::clipboard()->setText(text);
    f.d.expectMessage(message);
    QTest::mouseClick(f.button("btPaste"), Qt::LeftButton);
    QVERIFY(f.d.allUsed());
    // Compares the whole configuration, as rows before the refused one may have been fit to store.
    QCOMPARE(dump(f, QStringLiteral("Alpha")), before);
    // The table must not show values from a paste that was taken back. Class 1 keeps its armor of
    // 100.
    QCOMPARE(f.shown(1, QStringLiteral("max_armor")), QStringLiteral("100"));
}

void TestOverview::pasteBlockAsASpreadsheetDoes_data()
{
    QTest::addColumn<QList<int>>("selected"); // the first one's cell is the current one
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names"); // class_name of classes 1 to 5 afterwards
    QTest::addColumn<QStringList>("models");
    const QStringList names{"Grunt", "Scout", "Heavy Gunner", "Sniper", "Medic"};
    const QStringList models{"male", "female", "cyborg", "male", "medusa"};
    // Only class 2 is selected, yet two rows and two columns are filled: the block spreads down
    // and right from the current cell, to class 3 and the model name.
    QTest::newRow("two by two from the current cell")
        << QList<int>{2} << "class_name"
        << "Alpha\tandroid\nBravo\tfemale\n"
        << QStringList{"Grunt", "Alpha", "Bravo", "Sniper", "Medic"}
        << QStringList{"male", "android", "female", "male", "medusa"};
    // One cell goes into each selected class, also when the classes are not next to each other,
    // and into the current column alone.
    QTest::newRow("one value fills the selection")
        << QList<int>{1, 3, 5} << "model_name"
        << "android" << names << QStringList{"android", "female", "android", "male", "android"};
    // The row is two cells wide and fills the name and the model of both selected classes. Class 4
    // is the current one here, and class 2 must be filled all the same.
    QTest::newRow("one row fills the selection")
        << QList<int>{4, 2} << "class_name"
        << "Twin\tandroid" << QStringList{"Grunt", "Twin", "Heavy Gunner", "Twin", "Medic"}
        << QStringList{"male", "android", "cyborg", "android", "medusa"};
    // Two rows for two selected classes, but a block goes by position: it starts at current class
    // 4 and runs on to class 5. Class 1 is selected and keeps "male".
    QTest::newRow("a block down from the current class, not the selection")
        << QList<int>{4, 1} << "model_name"
        << "one\ntwo" << names << QStringList{"male", "female", "cyborg", "one", "two"};
}

void TestOverview::pasteBlockAsASpreadsheetDoes()
{
    QFETCH(QList<int>, selected);
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QFETCH(QStringList, models);
    OverviewFixture f;
    QVERIFY(f.open());
    QVERIFY(squad(f));
    QVERIFY(f.openOverview(QStringLiteral("Alpha")));
    // The helper makes the first class of the list current, so the order of the numbers in a data
    // row matters.
    f.select(selected, column);
    QGuiApplication::clipboard()->setText(text);
    QApplication::setActiveWindow(f.overview.get());
    f.table()->setFocus();
    QTest::keySequence(f.table(), QKeySequence::Paste);
    QStringList storedNames, storedModels;
    for (int n = 1; n <= 5; ++n) {
        storedNames << f.stored(n, QStringLiteral("class_name")).toString();
        storedModels << f.stored(n, QStringLiteral("model_name")).toString();
    }
    // All five classes are read back, so a value that landed in a class outside the target shows
    // as well.
    QCOMPARE(storedNames, names);
    QCOMPARE(storedModels, models);
    settle();
    // The model is updated with the store, so the table shows the pasted text without being opened
    // again.
    QCOMPARE(f.shown(selected.first(), column), f.stored(selected.first(), column).toString());
    QCOMPARE(f.d.messages, QStringList());
}

void TestOverview::pasteSwappingClassNumbersLands()
{
    OverviewFixture f;
    QVERIFY(f.open());
    QVERIFY(squad(f));
    QVERIFY(f.openOverview(QStringLiteral("Alpha")));
    // Three classes turn their numbers round, and one of them its armor too.
    f.select({1, 2, 3});
    // Class 1 becomes 2, 2 becomes 3 and 3 becomes 1 with armor 55. Each new number is still held
    // by another class of the paste, so writing the rows one after the other would fail on the
    // first.
    QGuiApplication::clipboard()->setText(
        QStringLiteral("Class Num\tMax Armor\n2\t100\n3\t100\n1\t55\n"));
    QTest::mouseClick(f.button("btPaste"), Qt::LeftButton);
    QCOMPARE(f.d.messages, QStringList());
    QCOMPARE(f.stored(1, QStringLiteral("class_name")).toString(), QStringLiteral("Heavy Gunner"));
    QCOMPARE(f.stored(1, QStringLiteral("max_armor")).toInt(), 55);
    QCOMPARE(f.stored(2, QStringLiteral("class_name")).toString(), QStringLiteral("Grunt"));
    QCOMPARE(f.stored(3, QStringLiteral("class_name")).toString(), QStringLiteral("Scout"));
    // All five classes are back in the range 1 to 5, so none was lost or left on a number used on
    // the way.
    QCOMPARE(f.datValue(QStringLiteral("select count(*) from classdef where package_name = "
                                       "'Alpha' and class_num between 1 and 5"))
                 .toInt(),
             5);
    settle();
    // The table follows as well: a lookup by the new number finds the row of the class that took
    // it.
    QCOMPARE(f.shown(1, QStringLiteral("class_name")), QStringLiteral("Heavy Gunner"));

    // Swapped onto a number a class outside the paste holds: refused whole, nothing moved.
    const QStringList before = dump(f, QStringLiteral("Alpha"));
    f.select({1, 2});
    // After the first paste the numbers 3 and 5 belong to Scout and Medic, neither of them
    // selected, so waiting for them to become free does not help.
    QGuiApplication::clipboard()->setText(QStringLiteral("Class Num\n3\n5\n"));
    f.d.expectMessageContaining({"Class Num", "another row already has this value"});
    QTest::mouseClick(f.button("btPaste"), Qt::LeftButton);
    QVERIFY(f.d.allUsed());
    QCOMPARE(dump(f, QStringLiteral("Alpha")), before);
    // The lowest number is still 1, so no class was left on a number below the valid ones when the
    // paste was undone.
    QCOMPARE(f.datValue(QStringLiteral("select min(class_num) from classdef")).toInt(), 1);
}

void TestOverview::followsOtherProgramsChanges()
{
    OverviewFixture f;
    QVERIFY(f.open());
    QVERIFY(squad(f));
    QVERIFY(f.openOverview(QStringLiteral("Alpha")));
    QString error;
    // A connection of its own to the same store plays the other program. A write through the
    // fixture's connection would not show that changes from outside are noticed.
    const std::unique_ptr<store::Connection> other =
        store::Connection::open(f.m->datPath(), store::schema::Store::Config, &error);
    QVERIFY2(other, qPrintable(error));
    auto otherWrites = [&](const QString& sql) {
        QSqlQuery q(other->db());
        return q.exec(sql);
    };
    // Sets the current cell and two selected rows whose fate after the reread is checked below.
    f.select({2, 4}, QStringLiteral("max_health"));
    QVERIFY(otherWrites(QStringLiteral("update classdef set max_health = 42 where class_num = 2")));
    QVERIFY(otherWrites(QStringLiteral("insert into classdef (package_name, class_num, "
                                       "class_name) values ('Alpha', 6, 'Added')")));
    // The change is noticed without any action in the window, at a time the test does not control,
    // so it waits up to 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(f.shown(2, QStringLiteral("max_health")), QStringLiteral("42"),
                              20000);
    QTRY_COMPARE_WITH_TIMEOUT(f.model()->rowCount(), 6, 20000);
    // The selection and the current cell stay on their classes.
    QCOMPARE(f.table()->currentIndex(), f.cell(2, QStringLiteral("max_health")));
    QCOMPARE(f.table()->selectionModel()->selectedRows().size(), 2);
    QVERIFY(
        f.table()->selectionModel()->isRowSelected(f.cell(4, QStringLiteral("class_num")).row()));

    // A cell being typed is not taken away: the change shows once it is stored.
    QSignalSpy resets(f.model(), &QAbstractItemModel::modelReset);
    auto* field = qobject_cast<QLineEdit*>(f.openEditorOn(f.cell(3, QStringLiteral("class_name"))));
    QVERIFY(field);
    field->selectAll();
    typeText(field, QStringLiteral("Typed"));
    QVERIFY(otherWrites(QStringLiteral("update classdef set max_health = 43 where class_num = 5")));
    auto* status = f.overview->findChild<QStatusBar*>(QStringLiteral("statusBar"));
    QVERIFY(status);
    // The message shows that the change was noticed and held back. Without waiting for it, the
    // missing reset would prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT(
        status->currentMessage().startsWith(QStringLiteral("Another program changed")), 20000);
    QCOMPARE(resets.size(), 0);
    // Compares the pointer, so it must be the same editor, not a new one opened on the cell with
    // the text put back.
    QCOMPARE(f.table()->indexWidget(f.cell(3, QStringLiteral("class_name"))), field);
    QCOMPARE(field->text(), QStringLiteral("Typed"));
    QTest::keyClick(field, Qt::Key_Return);
    // Storing the typed cell lets the delayed reread go ahead, and the other program's value
    // appears.
    QTRY_COMPARE_WITH_TIMEOUT(f.shown(5, QStringLiteral("max_health")), QStringLiteral("43"),
                              20000);
    // The reread comes after the commit and must bring back the stored "Typed", not the name from
    // before.
    QCOMPARE(f.stored(3, QStringLiteral("class_name")).toString(), QStringLiteral("Typed"));
    QCOMPARE(f.shown(3, QStringLiteral("class_name")), QStringLiteral("Typed"));
    QCOMPARE(f.d.messages, QStringList());
}

void TestOverview::rereadKeepsTheCurrentClassInView_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("classNum");
    QTest::addColumn<QString>("change");
    // Touches class 2 only, so rows keep their places and just the reread itself can move the
    // table.
    const QString one = QStringLiteral("update classdef set max_health = 42 where class_num = 2");
    // Rows above it gone: the class moves up out of where the table stood.
    const QString above = QStringLiteral("delete from classdef where class_num < 300");
    // Far below the first classes the overview reads: found only once every class is read.
    QTest::newRow("selected, far down") << true << 900 << one;
    QTest::newRow("current alone, far down") << false << 900 << one;
    QTest::newRow("current alone, near the top") << false << 30 << one;
    // 299 classes go. Class 900 moves from row 899 to row 600, and class 600 in the next data row
    // from row 599 to row 300, so an old scroll position shows other classes.
    QTest::newRow("selected, the rows above deleted") << true << 900 << above;
    QTest::newRow("current alone, the rows above deleted") << false << 600 << above;
}

// Read anew after another program's change, the table is back on the current class, which
// stays current, wherever it is in the configuration.
void TestOverview::rereadKeepsTheCurrentClassInView()
{
    QFETCH(bool, selected);
    QFETCH(int, classNum);
    QFETCH(QString, change);
    OverviewFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {}));
    // Makes classes 1 to 1000 in one statement, named C1 to C1000. Adding them one by one would
    // take a round trip each.
    QVERIFY(f.dat(QStringLiteral("with recursive n(k) as (select 1 union all select k + 1 from n "
                                 "where k < 1000) insert into classdef (package_name, class_num, "
                                 "class_name) select 'Alpha', k, 'C' || k from n")));
    QVERIFY(f.openOverview(QStringLiteral("Alpha")));
    // The class looked up next can be number 900, which has no row until the slices up to it have
    // been read.
    QTRY_VERIFY_WITH_TIMEOUT(f.model()->isComplete(), 20000);
    const QModelIndex at = f.cell(classNum, QStringLiteral("max_health"));
    // Without a selection the cell is made current through the selection model with NoUpdate,
    // since the view's own setCurrentIndex would select the row too.
    if (selected)
        f.select({classNum}, QStringLiteral("max_health"));
    else
        f.table()->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    f.table()->scrollTo(at);
    // Confirms the starting point: the class is in view before the change, so the check at the end
    // tests the reread and not the setup.
    QVERIFY(f.table()->viewport()->rect().intersects(f.table()->visualRect(at)));

    QString error;
    const std::unique_ptr<store::Connection> other =
        store::Connection::open(f.m->datPath(), store::schema::Store::Config, &error);
    QVERIFY2(other, qPrintable(error));
    // Set up before the write, so a reread that happens quickly is not missed.
    QSignalSpy resets(f.model(), &QAbstractItemModel::modelReset);
    QSqlQuery q(other->db());
    QVERIFY(q.exec(change));
    // Both conditions are needed. The model is complete before the reread starts, and right after
    // the reset it may hold only the first classes.
    QTRY_VERIFY_WITH_TIMEOUT(!resets.isEmpty() && f.model()->isComplete(), 20000);
    const QModelIndex now = f.cell(classNum, QStringLiteral("max_health"));
    QVERIFY(now.isValid());
    QCOMPARE(f.table()->currentIndex(), now);
    QVERIFY2(f.table()->viewport()->rect().intersects(f.table()->visualRect(now)),
             "the current class is out of view");
    // Works both ways: a selected row stays selected, and a class that was merely current does not
    // become selected by the reread.
    QCOMPARE(f.table()->selectionModel()->isRowSelected(now.row()), selected);
    QCOMPARE(f.d.messages, QStringList());
}

void TestOverview::exportTakesTheSuffixOfTheFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    // The suffix of the chosen filter is added only to a name that has none. "classes" becomes
    // "classes.csv", while "classes.txt" stays as typed under the same filter.
    QTest::newRow("CSV chosen") << "classes"
                                << "CSV Files (*.csv)"
                                << "classes.csv";
    QTest::newRow("all files chosen") << "classes"
                                      << "All Files (*)"
                                      << "classes";
    QTest::newRow("a suffix of its own") << "classes.txt"
                                         << "CSV Files (*.csv)"
                                         << "classes.txt";
}

void TestOverview::exportTakesTheSuffixOfTheFilter()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    OverviewFixture f;
    QVERIFY(f.open());
    QVERIFY(squad(f));
    QVERIFY(f.openOverview(QStringLiteral("Alpha")));
    f.d.answerSaveFile(f.dir.filePath(typed), filter);
    QTest::mouseClick(f.button("btExportCsv"), Qt::LeftButton);
    QVERIFY(f.d.allUsed());
    const QString path = f.dir.filePath(written);
    QVERIFY(f.dir.readFile(written).startsWith("Class Num,Class Name,"));
    // Lists each file in the folder whose name starts with "classes", so a second file under the
    // name as typed would be seen too.
    QCOMPARE(QDir(f.dir.path()).entryList({QStringLiteral("classes*")}), QStringList{written});
    // Where the file went, in the status bar.
    auto* status = f.overview->findChild<QStatusBar*>(QStringLiteral("statusBar"));
    QCOMPARE(status->currentMessage(),
             QStringLiteral("CSV file written to ") + QDir::toNativeSeparators(path));
    // A chart saved from the Balance tab is named there too.
    f.overview->findChild<QTabWidget*>(QStringLiteral("tabOverview"))
        ->setCurrentWidget(f.overview->findChild<QWidget*>(QStringLiteral("tabBalance")));
    auto* balance = f.overview->findChild<gui::BalanceCharts*>(QStringLiteral("balance"));
    QVERIFY(balance);
    // Goes through the same rule with a picture filter: "chart" is written and reported as
    // "chart.png".
    f.d.answerSaveFile(f.dir.filePath(QStringLiteral("chart")),
                       QStringLiteral("PNG Picture (*.png)"));
    QTest::mouseClick(balance->findChild<QPushButton*>(QStringLiteral("btSaveChart")),
                      Qt::LeftButton);
    QVERIFY(f.d.allUsed());
    QCOMPARE(status->currentMessage(), QStringLiteral("Chart written to ") +
                                           QDir::toNativeSeparators(f.dir.filePath("chart.png")));
}

void TestOverview::placeAndSortKeptPerUser()
{
    OverviewFixture f;
    QVERIFY(f.open());
    QVERIFY(squad(f));
    QVERIFY(f.openOverview(QStringLiteral("Alpha")));
    // Sorted by health, falling: two clicks on its caption.
    QHeaderView* header = f.table()->horizontalHeader();
    const int health = f.column(QStringLiteral("max_health"));
    // Brought to the front so that its caption is in view. The point to click is worked out after
    // the move, since moving changes the section's position.
    header->moveSection(header->visualIndex(health), 0);
    const QPoint caption(header->sectionViewportPosition(health) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, caption);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, caption);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    f.overview->resize(900, 520);
    f.overview->move(40, 30);
    // Read back from the window and not taken from the numbers above, as a window manager may
    // place or size it differently.
    const QRect place = f.overview->geometry();
    // Leaves the window as Escape does. The test of the columns uses close() instead, so between
    // them both ways out are seen to keep the settings.
    f.overview->reject();
    QVERIFY(!f.overview->isVisible());

    QVERIFY(f.openOverview(QStringLiteral("Alpha")));
    header = f.table()->horizontalHeader();
    // A logical column, not the position shown. The health column was moved to the front, and the
    // two would differ.
    QCOMPARE(header->sortIndicatorSection(), health);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // Falling health is 250, 120, 100, 10, 9, which belong to classes 3, 5, 1, 4 and 2. The rows
    // themselves are sorted, not just the arrow on the header.
    QCOMPARE(columnTexts(f.proxy(), f.column(QStringLiteral("class_num"))),
             QStringList({"3", "5", "1", "4", "2"}));
    QCOMPARE(f.overview->geometry(), place);
    // Kept for the user, never in the data directory's kivo.ini.
    QVERIFY(!QFileInfo::exists(f.dir.filePath(QStringLiteral("kivo.ini"))));
}

void TestOverview::blueAndChartsFollowThePalette_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light") << QPalette(QColor(0xef, 0xef, 0xef));
    QPalette dark(QColor(0x31, 0x36, 0x3b));
    dark.setColor(QPalette::Base, QColor(0x23, 0x26, 0x29));
    dark.setColor(QPalette::Text, QColor(0xfc, 0xfc, 0xfc));
    dark.setColor(QPalette::WindowText, QColor(0xfc, 0xfc, 0xfc));
    // Copied before a link colour is set, so the two dark palettes differ in that colour alone.
    QPalette darkBlue = dark;
    darkBlue.setColor(QPalette::Link, QColor(0x1d, 0x99, 0xf3));
    dark.setColor(QPalette::Link, QColor(0, 0, 0xff)); // a dark palette that keeps a dark blue
    QTest::newRow("dark with a link colour of its own") << darkBlue;
    QTest::newRow("dark with the light palette's blue") << dark;
}

void TestOverview::blueAndChartsFollowThePalette()
{
    QFETCH(QPalette, palette);
    const QPalette before = QApplication::palette();
    // Set before the windows are made, so they take their colours from this palette from the
    // start.
    QApplication::setPalette(palette);
    // The palette belongs to the whole application. The guard puts it back even when a failed
    // check leaves the test early, or later tests would run in these colours.
    const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    OverviewFixture f;
    QVERIFY(f.open());
    QVERIFY(squad(f));
    QVERIFY(f.openOverview(QStringLiteral("Alpha")));
    QVERIFY(f.openEditor(QStringLiteral("Alpha")));
    const QList<QLabel*> blue = {f.overview->findChild<QLabel*>(QStringLiteral("lblConfig")),
                                 f.editor->findChild<QLabel*>(QStringLiteral("Label31")),
                                 f.editor->findChild<QLabel*>(QStringLiteral("Label32"))};
    // One label of the overview and two of the class editor, all held to the same rule.
    for (QLabel* label : blue) {
        QVERIFY(label);
        const QColor text = label->palette().color(QPalette::WindowText);
        const QColor window = label->palette().color(QPalette::Window);
        QCOMPARE(window, palette.color(QPalette::Window));
        // Blue, and as readable on the window as text needs to be.
        QVERIFY2(text.hslHue() >= 190 && text.hslHue() <= 250, qPrintable(text.name()));
        // Relative luminance as WCAG defines it, from 0 for black to 1 for white. Each channel is
        // made linear first, as equal steps in an sRGB value are not equal steps in light.
        const auto luminance = [](const QColor& c) {
            auto ch = [](double v) {
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
        };
        const double lt = luminance(text), lw = luminance(window);
        // The lighter colour goes on top, so the ratio is at least 1 on light and dark windows
        // alike. Black on white gives (1 + 0.05) / (0 + 0.05) = 21; the limit of 4.5 is WCAG's for
        // normal text.
        const double ratio = (std::max(lt, lw) + 0.05) / (std::min(lt, lw) + 0.05);
        QVERIFY2(
            ratio >= 4.5,
            qPrintable(QStringLiteral("%1 on %2: %3").arg(text.name(), window.name()).arg(ratio)));
    }
    // The charts in the window's colours.
    f.overview->findChild<QTabWidget*>(QStringLiteral("tabOverview"))
        ->setCurrentWidget(f.overview->findChild<QWidget*>(QStringLiteral("tabBalance")));
    auto* balance = f.overview->findChild<gui::BalanceCharts*>(QStringLiteral("balance"));
    QVERIFY(balance);
    QChart* chart = balance->chart();
    QVERIFY(chart);
    QCOMPARE(chart->backgroundBrush().color(), palette.color(QPalette::Base));
    // Without this the loop below would pass on a chart that has no axes.
    QVERIFY(!chart->axes().isEmpty());
    for (QAbstractAxis* axis : chart->axes())
        QCOMPARE(axis->labelsColor(), palette.color(QPalette::Text));
}

void TestOverview::tabText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QStringList>>("rows");
    // The line end after the last row closes that row and does not begin an empty one. The next
    // case gives the same rows without it.
    QTest::newRow("plain") << "a\tb\nc\td\n" << QList<QStringList>{{"a", "b"}, {"c", "d"}};
    QTest::newRow("CR LF, no last line end")
        << "a\tb\r\nc\td" << QList<QStringList>{{"a", "b"}, {"c", "d"}};
    // A tab separates two cells even when both are empty, so the first line is two empty cells,
    // and the second an empty cell and "x".
    QTest::newRow("empty cells") << "\t\n\tx\n" << QList<QStringList>{{"", ""}, {"", "x"}};
    // Inside quotes a tab or line break is part of the cell, and a doubled quote stands for one.
    // The CR LF within the last cell is kept as it is.
    QTest::newRow("quoted tab, quote and line break")
        << "\"a\tb\"\t\"say \"\"hi\"\"\"\t\"two\r\nlines\"\n"
        << QList<QStringList>{{"a\tb", "say \"hi\"", "two\r\nlines"}};
    // A quote opens a quoted cell only at the cell's start. Later on it is an ordinary character,
    // as in a size given in inches.
    QTest::newRow("quote inside a cell is kept") << "6\" gun\tx\n"
                                                 << QList<QStringList>{{"6\" gun", "x"}};
    // An empty line in the middle is a row with one empty cell. Dropping it would shift the rows
    // below onto other classes.
    QTest::newRow("empty line inside") << "a\n\nb\n" << QList<QStringList>{{"a"}, {""}, {"b"}};
}

void TestOverview::tabText()
{
    QFETCH(QString, text);
    QFETCH(QList<QStringList>, rows);
    QList<QStringList> read;
    QString error;
    // Parsed with its error text at hand, so a case that fails to parse says why.
    KIVO_VERIFY_OK(model::overview::parseTabText(text, &read, &error), error);
    QCOMPARE(read, rows);
    // What Copy writes reads back the same.
    KIVO_VERIFY_OK(model::overview::parseTabText(model::overview::tabText(rows), &read, &error),
                   error);
    QCOMPARE(read, rows);
}

void TestOverview::guardedCell_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell"); // as Copy and the CSV file carry it
    // A cell that a spreadsheet would read as a formula gets a single quote in front and so
    // arrives as text. The rows that follow do the same for the other leading characters that need
    // it.
    QTest::newRow("formula") << "=HYPERLINK(\"http://x\")"
                             << "'=HYPERLINK(\"http://x\")";
    QTest::newRow("plus") << "+cmd|' /C calc'!A0"
                          << "'+cmd|' /C calc'!A0";
    QTest::newRow("minus") << "-5"
                           << "'-5";
    QTest::newRow("at") << "@SUM(A1)"
                        << "'@SUM(A1)";
    QTest::newRow("tab") << "\t=1"
                         << "'\t=1";
    QTest::newRow("carriage return") << "\r=1"
                                     << "'\r=1";
    // A leading quote alone is no reason for a guard: what counts is the character after it, and
    // "B" starts no formula.
    QTest::newRow("a name that begins with a quote") << "'Brien"
                                                     << "'Brien";
    // Looks like a text that is guarded already. It gets one more quote, so that taking one off
    // later gives back "'=1" and not "=1".
    QTest::newRow("a quote before a formula") << "'=1"
                                              << "''=1";
    QTest::newRow("two quotes before a formula") << "''-1"
                                                 << "'''-1";
    // Quotes with nothing after them are left alone in both directions, so taking the guard off
    // does not shorten them.
    QTest::newRow("only quotes") << "''"
                                 << "''";
    // Only the start of the text matters; signs further in are left as they are, as is a sign
    // after a blank in the next case.
    QTest::newRow("a sign inside") << "Heavy-Gunner = 2"
                                   << "Heavy-Gunner = 2";
    QTest::newRow("a blank before") << " =1"
                                    << " =1";
    QTest::newRow("empty") << ""
                           << "";
}

void TestOverview::guardedCell()
{
    QFETCH(QString, text);
    QFETCH(QString, cell);
    // The two functions have to undo each other for each text here, or copying and pasting a class
    // would change its names.
    QCOMPARE(model::overview::guardedCell(text), cell);
    QCOMPARE(model::overview::unguardedCell(cell), text);
}

void TestOverview::formulasReachASpreadsheetAsText()
{
    OverviewFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1, 2}));
    QVERIFY(f.addConfig(QStringLiteral("Beta"), {1, 2}));
    // A weapon's name can begin with a sign as well, so names shown for slots need the guard too,
    // not only the texts stored in the class.
    QVERIFY(f.ref(QStringLiteral("update weapon set w_name = '-Laser-' where w_id = 3")));
    QVERIFY(f.dat(QStringLiteral("update classdef set class_name = ?, model_name = ?, skin_name1 = "
                                 "?, skin_name2 = ?, max_health = -5, w2 = 3 where package_name = "
                                 "'Alpha' and class_num = 1"),
                  {QStringLiteral("=HYPERLINK(\"http://evil\")"), QStringLiteral("+cmd|x"),
                   QStringLiteral("@SUM(1)"), QStringLiteral("-rf")}));
    // One name that needs no guard although it begins with a quote, and one that looks guarded
    // already. Both must survive the way out and back.
    QVERIFY(f.dat(QStringLiteral("update classdef set class_name = ?, model_name = ? where "
                                 "package_name = 'Alpha' and class_num = 2"),
                  {QStringLiteral("'Brien"), QStringLiteral("'=quoted")}));
    QVERIFY(f.openOverview(QStringLiteral("Alpha")));
    const QStringList shown = {"class_num",  "class_name", "model_name", "skin_name1",
                               "skin_name2", "max_health", "w2"};
    // Hides the columns not under test, which also leaves them out of the file and the copied
    // text, so the expected lines stay short.
    for (const QString& name : storeNames(f.model()))
        if (!shown.contains(name))
            f.table()->horizontalHeader()->hideSection(f.column(name));

    // Texts get the guard, the number does not.
    const QString path = f.dir.filePath(QStringLiteral("classes.csv"));
    f.d.answerFile(path);
    QTest::mouseClick(f.button("btExportCsv"), Qt::LeftButton);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Health -5 is a number and stays bare, while the text "-rf" becomes "'-rf". The guard goes on
    // before the CSV quoting, so the first name has it inside the quotes.
    QCOMPARE(
        QString::fromUtf8(file.readAll()),
        QStringLiteral("Class Num,Class Name,Model Name,Red Skin,Blue Skin,Max Health,Weapon "
                       "2\r\n"
                       "1,\"'=HYPERLINK(\"\"http://evil\"\")\",'+cmd|x,'@SUM(1),'-rf,-5,'-Laser-"
                       "\r\n"
                       "2,'Brien,''=quoted,grunt,grunt,100,(none: 0)\r\n"));

    f.select({1, 2});
    QTest::mouseClick(f.button("btCopy"), Qt::LeftButton);
    // Takes the second line, the one after the captions, which is class 1.
    QCOMPARE(QGuiApplication::clipboard()->text().section(QLatin1Char('\n'), 1, 1),
             QStringLiteral("1\t\"'=HYPERLINK(\"\"http://evil\"\")\"\t'+cmd|x\t'@SUM(1)\t'-rf\t"
                            "-5\t'-Laser-"));

    // Pasted onto other classes, the guard comes off and every text is what it was.
    const QStringList alpha = dump(f, QStringLiteral("Alpha"));
    QVERIFY(f.openOverview(QStringLiteral("Beta")));
    f.select({1, 2});
    QTest::mouseClick(f.button("btPaste"), Qt::LeftButton);
    QCOMPARE(f.d.messages, QStringList());
    QCOMPARE(dump(f, QStringLiteral("Beta")), alpha);
    QCOMPARE(f.stored(2, QStringLiteral("class_name"), QStringLiteral("Beta")).toString(),
             QStringLiteral("'Brien"));
    QCOMPARE(f.stored(2, QStringLiteral("model_name"), QStringLiteral("Beta")).toString(),
             QStringLiteral("'=quoted"));
}

void TestOverview::exportCsv()
{
    OverviewFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1, 2, 3}));
    // The name holds a comma and quotes, the two characters that make a CSV cell need quoting.
    QVERIFY(f.dat(QStringLiteral("update classdef set class_name = ? where class_num = 1"),
                  {QStringLiteral("Gunner, \"Big\"")}));
    QVERIFY(f.dat(QStringLiteral("update classdef set class_name = ?, i1 = 1, i2 = 1 where "
                                 "class_num = 2"),
                  {QStringLiteral("Émile")}));
    // Class 3 is then "C3" with model "cyborg". Neither contains an "e", so the filter below hides
    // it, while the other two match through "male".
    QVERIFY(f.dat(QStringLiteral("update classdef set model_name = 'cyborg' where class_num = 3")));
    QVERIFY(f.openOverview(QStringLiteral("Alpha")));
    // Only the classes shown, in the order shown.
    QTest::keyClicks(f.overview->findChild<QLineEdit*>(QStringLiteral("fldFilter")),
                     QStringLiteral("e"));
    f.table()->sortByColumn(f.column("class_name"), Qt::DescendingOrder);
    QHeaderView* header = f.table()->horizontalHeader();
    // Of the 29 columns, 25 are hidden, which leaves class number, name, model and items for the
    // file.
    for (const char* hide : {"w2",          "w3",        "w4",         "w5",         "w6",
                             "w7",          "w8",        "w9",         "w10",        "g1",
                             "g2",          "g3",        "specials",   "decoyskin",  "max_health",
                             "max_armor",   "max_speed", "maxbullets", "maxshells",  "maxrockets",
                             "maxgrenades", "maxcells",  "maxslugs",   "skin_name1", "skin_name2"})
        header->hideSection(f.column(QLatin1String(hide)));
    // Moved to the front in the table, so the file has to follow the order shown and not that of
    // the model.
    header->moveSection(header->visualIndex(f.column("items")), 0);

    const QString path = f.dir.filePath(QStringLiteral("classes.csv"));
    f.d.answerFile(path);
    QTest::mouseClick(f.button("btExportCsv"), Qt::LeftButton);
    QCOMPARE(f.d.fileFilters, QStringList{QStringLiteral("CSV Files (*.csv);;All Files (*)")});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Class 2 comes first because the table is sorted by falling name. The items cell is quoted
    // for its comma, class 1 has no items and begins with an empty cell, and lines end in CR LF.
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QStringLiteral("Items,Class Num,Class Name,Model Name\r\n"
                            "\"Silencer, Rebreather\",2,Émile,male\r\n"
                            ",1,\"Gunner, \"\"Big\"\"\",male\r\n"));
    QCOMPARE(f.d.busyDepth, 0);

    // A file that cannot be written is told, and nothing appears.
    const QString missing = f.dir.filePath(QStringLiteral("no such folder/classes.csv"));
    // The folder does not exist, so the file cannot be created there. The system's own reason
    // follows the text checked below.
    f.d.answerFile(missing);
    f.d.expectMessageContaining({QStringLiteral("The CSV file %1 could not be written: ")
                                     .arg(QDir::toNativeSeparators(missing))});
    QTest::mouseClick(f.button("btExportCsv"), Qt::LeftButton);
    QVERIFY(f.d.allUsed());
    QVERIFY(!QFileInfo::exists(missing));
}

void TestOverview::problemsList()
{
    OverviewFixture f;
    QVERIFY(f.open());
    QVERIFY(squad(f));
    // One problem of each kind on different classes: a weapon that is not in the list for class 2,
    // a limit of zero for class 4.
    QVERIFY(f.dat(QStringLiteral("update classdef set w6 = 99 where class_num = 2")));
    QVERIFY(f.dat(QStringLiteral("update classdef set maxcells = 0 where class_num = 4")));
    // Two abilities whose identifiers sum beyond 32 bits (the last two rows now): the mask's
    // problem names its first flag, which the Special column shows.
    QVERIFY(f.ref(QStringLiteral("update special set s_id = s_id + 2000000000 where s_id <= 2")));
    QVERIFY(f.dat(QStringLiteral("update classdef set s5 = 1, s6 = 1 where class_num = 3")));
    QVERIFY(f.addConfig(QStringLiteral("Empty"), {}));
    QVERIFY(f.openOverview(QStringLiteral("Alpha")));
    QStringList problems = f.problems();
    QVERIFY2(problems.contains(QStringLiteral("2 w6")), qPrintable(problems.join(", ")));
    QVERIFY2(problems.contains(QStringLiteral("4 maxcells")), qPrintable(problems.join(", ")));
    auto* list = f.overview->findChild<QListView*>(QStringLiteral("lstProblems"));
    // The helper lists the problems in the order of the view, so the position found there is the
    // row here.
    const QModelIndex cells =
        list->model()->index(int(problems.indexOf(QStringLiteral("4 maxcells"))), 0);
    QCOMPARE(cells.data().toString(),
             QStringLiteral("Class 4 \"Sniper\": Cells is 0; a limit must be above zero."));

    // Choosing a problem selects its cell, also when the filter hid the class.
    QTest::keyClicks(f.overview->findChild<QLineEdit*>(QStringLiteral("fldFilter")),
                     QStringLiteral("Grunt"));
    // Setting the current row in the list is enough to jump to the cell; no click or Enter is
    // needed.
    list->setCurrentIndex(
        list->model()->index(int(problems.indexOf(QStringLiteral("4 maxcells"))), 0));
    const QModelIndex current = f.table()->currentIndex();
    QCOMPARE(current, f.cell(4, QStringLiteral("maxcells")));
    QVERIFY(f.table()->selectionModel()->isRowSelected(current.row()));
    // The filter was cleared to bring the class back, so all five rows are shown again.
    QCOMPARE(f.proxy()->rowCount(), 5);
    QVERIFY2(problems.contains(QStringLiteral("3 s1")), qPrintable(problems.join(", ")));
    // A single flag has no column in the table, so a problem with s1 leads to the column that
    // stands for the whole set.
    list->setCurrentIndex(list->model()->index(int(problems.indexOf(QStringLiteral("3 s1"))), 0));
    QCOMPARE(f.table()->currentIndex(), f.cell(3, QStringLiteral("specials")));

    // An edit that mends a problem takes it off the list; one that makes one adds it.
    f.type(4, QStringLiteral("maxcells"), QStringLiteral("40"));
    // Class 2 is Scout already. The second class of that name makes a problem for both, which the
    // list must show for class 1 and class 2.
    f.type(1, QStringLiteral("class_name"), QStringLiteral("Scout"));
    problems = f.problems();
    QVERIFY(!problems.contains(QStringLiteral("4 maxcells")));
    QVERIFY(problems.contains(QStringLiteral("2 w6")));
    QVERIFY(problems.contains(QStringLiteral("2 class_name")));
    QVERIFY(problems.contains(QStringLiteral("1 class_name")));

    // A configuration without classes opens, empty, and says so.
    QVERIFY(f.openOverview(QStringLiteral("Empty")));
    QCOMPARE(f.proxy()->rowCount(), 0);
    // The one entry is about the configuration itself, as there is no class it could belong to.
    QCOMPARE(f.problems().size(), 1);
    QCOMPARE(f.datValue(QStringLiteral("select count(*) from classdef where package_name = "
                                       "'Empty'"))
                 .toInt(),
             0);
}

void TestOverview::problemsMatchTheCheckInGroups_data()
{
    // Renumbered in the table after it was read, a class keeps its row: the rows are then
    // out of number order, and the names' lists go by number.
    QTest::addColumn<bool>("renumbered");
    QTest::newRow("as read") << false;
    QTest::newRow("a class renumbered in the table") << true;
}

void TestOverview::problemsMatchTheCheckInGroups()
{
    QFETCH(bool, renumbered);
    OverviewFixture f;
    QVERIFY(f.open());
    // Names shared by classes far apart in number, numbers below zero and zero, a limit of
    // zero, an empty slot, slots of 0 (no problem) beside one no enabled weapon has, and a
    // configuration name no class file can carry (as an earlier version took it).
    const QString config = QStringLiteral("Équipe");
    // Created under a plain name and then renamed directly in the store, key included, since the
    // key is derived from the name and is what the name is compared by.
    QVERIFY(f.addConfig(QStringLiteral("Equipe"), {-4, 0, 1, 2, 3, 7, 9}));
    QVERIFY(f.dat(QStringLiteral("update package set package_name = ?, package_key = ?"),
                  {config, store::nameKey(config)}));
    const struct
    {
        int num;
        const char* name;
    } names[] = {{-4, "Scout"}, {0, "Medic"}, {1, "Scout"}, {2, "Grunt"},
                 {3, "Medic"},  {7, "Scout"}, {9, "Zed"}};
    // Scout is shared by -4, 1 and 7 and Medic by 0 and 3, so classes of one name are not
    // neighbours and have to be gathered across the whole configuration.
    for (const auto& n : names)
        QVERIFY(f.dat(QStringLiteral("update classdef set class_name = ? where class_num = ?"),
                      {QLatin1String(n.name), n.num}));
    // An empty slot is a problem and so is a limit of zero, and classes 0 and 7 have both.
    QVERIFY(f.dat(QStringLiteral("update classdef set maxshells = 0, w3 = null where "
                                 "class_num in (0, 7)")));
    // 42 is no enabled weapon and is a problem; the zeros in w5 and g2 are a deliberate "none" and
    // are not.
    QVERIFY(f.dat(QStringLiteral("update classdef set w4 = 42, w5 = 0, g2 = 0 where "
                                 "class_num = 3")));
    // The problems of the classes the table read: the configuration read once for both.
    model::lint::References refs;
    QString error;
    KIVO_VERIFY_OK(model::lint::readReferences(*f.m->RefDB, &refs, &error), error);
    // Does what the window does, without the window: opens the table's model, reads all slices and
    // derives the problems from its rows. False means the shared error text says why.
    const auto ofTable = [&](const QString& name, QList<model::overview::Problem>* out) {
        model::OverviewModel table;
        if (!table.open(*f.m->DatDB, *f.m->RefDB, f.m->datPath(), name, &error) ||
            !table.readAll(&error))
            return false;
        // Class -4 sits in the first row and becomes 11, the highest number, without moving. Its
        // row stays first, so a list built in row order would differ from one built by number.
        if (renumbered && table.rowCount() > 0 &&
            !table.setCells({{table.rowOfClass(-4), model::overview::indexOf(u"class_num"),
                              QStringLiteral("11")}},
                            &error))
            return false;
        *out = model::overview::problems(name, table.rows(), refs);
        return true;
    };
    QList<model::overview::Problem> expected, found;
    // The table goes first because it may renumber a class in the store. The check of the store
    // then reads the configuration with that change, and both describe the same classes.
    KIVO_VERIFY_OK(ofTable(config, &found), error);
    KIVO_VERIFY_OK(
        model::lint::checkConfiguration(*f.m->DatDB, *f.m->RefDB, config, &expected, &error),
        error);
    // Makes sure there is something to compare, as two empty lists would be equal as well.
    QVERIFY(expected.size() > 8);
    // Compares order as well as content, so the window and the command line name the same problems
    // in the same sequence.
    QCOMPARE(found, expected);
    // Shows that the renumbering was stored in the case that asks for it and did not happen in the
    // other.
    QCOMPARE(
        f.datValue(QStringLiteral("select count(*) from classdef where class_num = 11")).toInt(),
        renumbered ? 1 : 0);
    QStringList slotProblems;
    // Keeps the slots only. The columns for limits and names begin with other letters, and classes
    // 0, 3 and 7 keep their numbers in both cases, so the same list is expected.
    for (const model::overview::Problem& p : found)
        if (p.column.startsWith('w') || p.column.startsWith('g'))
            slotProblems << QStringLiteral("%1 %2").arg(p.classNum).arg(p.column);
    QCOMPARE(slotProblems, QStringList({"0 w3", "3 w4", "7 w3"}));

    // A configuration without classes.
    QVERIFY(f.addConfig(QStringLiteral("Empty"), {}));
    KIVO_VERIFY_OK(model::lint::checkConfiguration(*f.m->DatDB, *f.m->RefDB,
                                                   QStringLiteral("Empty"), &expected, &error),
                   error);
    // Also runs with renumbering asked for. The row count is checked in the lambda before it looks
    // for class -4, which this configuration does not have.
    KIVO_VERIFY_OK(ofTable(QStringLiteral("Empty"), &found), error);
    QCOMPARE(found, expected);
}

void TestOverview::manyClassesReadInSlices()
{
    OverviewFixture f;
    QVERIFY(f.open());
    const int count = 20000;
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {}));
    // 7919 and 1000 share no factor, so the remainders take each value from 0 to 999 equally
    // often, 20 times in 20000 classes. For k = 1 it is 919. Neighbours differ widely, so sorting
    // has real work to do.
    QVERIFY(f.dat(QStringLiteral("with recursive n(k) as (select 1 union all select k + 1 from n "
                                 "where k < ?) insert into classdef (package_name, class_num, "
                                 "class_name, max_health) select 'Alpha', k, 'C' || k, "
                                 "(k * 7919) % 1000 from n"),
                  {count}));
    QVERIFY(f.openOverview(QStringLiteral("Alpha")));
    // The window shows before every class is read; an edit meanwhile is stored.
    QVERIFY(!f.model()->isComplete());
    // Checks that the rows are missing too, and not only that the flag says so.
    QVERIFY(f.model()->rowCount() < count);
    // Class 2 is among the first classes read, so it can be edited while the rest is on its way.
    f.type(2, QStringLiteral("max_armor"), QStringLiteral("7"));
    QCOMPARE(f.stored(2, QStringLiteral("max_armor")).toInt(), 7);
    // A class of the first screen given a number past the ones read shows once.
    f.type(3, QStringLiteral("class_num"), QString::number(count + 5));
    QCOMPARE(f.stored(count + 5, QStringLiteral("class_name")).toString(), QStringLiteral("C3"));
    // Each turn lets the queued reading take another step. The limit on turns keeps a reading that
    // never finishes from hanging the test.
    for (int turn = 0; turn < 1000 && !f.model()->isComplete(); ++turn)
        QCoreApplication::processEvents();
    QVERIFY(f.model()->isComplete());
    // Still 20000: the renumbered class was not added a second time when its new number was read.
    QCOMPARE(f.proxy()->rowCount(), count);
    // Nothing is left under the old number, so the class moved and was not copied.
    QCOMPARE(f.model()->rowOfClass(3), -1);
    QCOMPARE(f.shown(count + 5, QStringLiteral("class_name")), QStringLiteral("C3"));
    QCOMPARE(f.shown(count, QStringLiteral("class_name")), QStringLiteral("C%1").arg(count));
    // The edit made during the reading survives it: the later slices did not put an older value
    // back.
    QCOMPARE(f.shown(2, QStringLiteral("max_armor")), QStringLiteral("7"));
    // Sorted once all classes are there, so the extremes 999 and 0 at the two ends are those of
    // the whole configuration and not of the first slice.
    f.table()->sortByColumn(f.column("max_health"), Qt::DescendingOrder);
    QCOMPARE(f.proxy()->index(0, f.column("max_health")).data().toString(), QStringLiteral("999"));
    QCOMPARE(f.proxy()->index(count - 1, f.column("max_health")).data().toString(),
             QStringLiteral("0"));
}

namespace {

// The round trips to the server made until the table's first paint.
class FirstPaint : public QObject
{
public:
    // Takes the count at the first paint only, since trips is negative until then. It returns
    // false so that the event goes on to the table and is painted as usual.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && trips < 0)
            trips = qint64(store::server::roundTrips());
        return false;
    }
    // -1 stands for no paint so far, as 0 could be a real count.
    qint64 trips = -1;
};

} // namespace

void TestOverview::firstScreenInThreeRoundTrips()
{
    OverviewFixture f;
    QVERIFY(f.open());
    // Asks the open store where it is. With a file there are no round trips, and the numbers would
    // say nothing.
    if (!store::server::isServer(f.m->DatDB->path()))
        QSKIP("the round trips are those of a server");
    // More classes than the first screen reads, so the rest is still to come when it shows.
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {}));
    QVERIFY(f.dat(QStringLiteral("with recursive n(k) as (select 1 union all select k + 1 from n "
                                 "where k < 600) insert into classdef (package_name, class_num, "
                                 "class_name) select 'Alpha', k, 'C' || k from n")));
    // Does the steps of openOverview by hand, as the filter has to be on the table before loading
    // starts, and settling the loop would run more than the first paint needs.
    f.m->CurrentConfig = QStringLiteral("Alpha");
    f.overview = std::make_unique<gui::frmOverview>(*f.m);
    FirstPaint paint;
    f.table()->viewport()->installEventFilter(&paint);
    // The counter runs on from the setup above, so only the difference counts. Making the window
    // falls outside it.
    const qint64 before = qint64(store::server::roundTrips());
    QVERIFY(f.overview->Form_Load());
    f.overview->show();
    QTRY_VERIFY_WITH_TIMEOUT(paint.trips >= 0, kivotest::kProgramDeadlineMs);
    // The reference lists, the first classes, and listening for other programs' changes.
    QVERIFY2(paint.trips - before <= 3, qPrintable(QString::number(paint.trips - before)));
    QVERIFY(f.model()->rowCount() > 0);
    QCOMPARE(f.shown(1, QStringLiteral("class_name")), QStringLiteral("C1"));
    // The other classes arrive after the first paint, outside the three round trips, and all 600
    // are there in the end.
    QTRY_VERIFY_WITH_TIMEOUT(f.model()->isComplete(), kivotest::kProgramDeadlineMs);
    QCOMPARE(f.proxy()->rowCount(), 600);
}

void TestOverview::columnsKeptPerUser()
{
    OverviewFixture f;
    QVERIFY(f.open());
    QVERIFY(squad(f));
    // Starts from the default layout, so the positions checked below come from this test's own
    // changes.
    QSettings().remove(QStringLiteral("overview/columns"));
    QVERIFY(f.openOverview(QStringLiteral("Alpha")));
    QHeaderView* header = f.table()->horizontalHeader();
    const int armor = f.column("max_armor");
    const int w5 = f.column("w5");
    // Takes a position as shown, not a logical column: w5 goes right after the class number.
    header->moveSection(header->visualIndex(w5), 1);
    header->resizeSection(armor, 173);
    f.overview->close();
    QVERIFY(!f.overview->isVisible());

    QVERIFY(f.openOverview(QStringLiteral("Alpha")));
    header = f.table()->horizontalHeader();
    // logicalIndex turns a shown position back into the model's column, so this asks which column
    // the user sees second. The class number must still be first.
    QCOMPARE(header->logicalIndex(1), w5);
    QCOMPARE(header->logicalIndex(0), f.column("class_num"));
    QCOMPARE(header->sectionSize(armor), 173);
    // Copy follows the columns as shown.
    f.select({1});
    QTest::mouseClick(f.button("btCopy"), Qt::LeftButton);
    QVERIFY(QGuiApplication::clipboard()->text().startsWith(
        QStringLiteral("Class Num\tWeapon 5\tClass Name\t")));
    f.overview->close();
}

void TestOverview::everyButtonHasAnAccessKey()
{
    OverviewFixture f;
    QVERIFY(f.open());
    QVERIFY(squad(f));
    QVERIFY(f.openOverview(QStringLiteral("Alpha")));
    // Set for Selected opens its dialog only for a selection, and its label and value depend on
    // the current column.
    f.select({1}, QStringLiteral("max_armor"));
    // Checked while the dialog is open, since both windows exist only then.
    f.d.onWindow([&](QWidget* w) {
        // The windows' keys, each once in its window.
        for (QWidget* window : {static_cast<QWidget*>(f.overview.get()), w}) {
            QStringList keys;
            // Direct children only, so buttons inside the tabs, such as those of the charts, are
            // not counted here.
            for (QPushButton* b :
                 window->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
                // The character after the ampersand is the access key. The text must have one and
                // something after it, so a trailing ampersand fails too.
                const qsizetype amp = b->text().indexOf(QLatin1Char('&'));
                QVERIFY2(amp >= 0 && amp + 1 < b->text().size(), qPrintable(b->objectName()));
                keys << b->text().mid(amp + 1, 1).toLower();
            }
            // A label with a buddy passes its key on to that field, so it shares the same set of
            // letters with the buttons. Labels without a buddy have no key to check.
            for (QLabel* l : window->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
                if (l->buddy())
                    keys << l->text().mid(l->text().indexOf(QLatin1Char('&')) + 1, 1).toLower();
            // A set keeps each letter once, so it is smaller than the list as soon as two controls
            // share a key. Letters were lowered first, because Alt+S and Alt+s are the same key.
            const QSet<QString> unique(keys.begin(), keys.end());
            QCOMPARE(unique.size(), keys.size());
        }
        // The dialog is modal, and the click that opened it returns only once it is closed.
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btCancel")), Qt::LeftButton);
    });
    QTest::mouseClick(f.button("btSetSelected"), Qt::LeftButton);
    QVERIFY(f.d.allUsed());
}

// A class changed by kivo-cli set shows who changed it and when, read with the class on a move:
// in the class editor and in the overview alike; a class the journal has no record of shows
// none.
void TestOverview::lastChangeShownOnAMove()
{
    OverviewFixture f;
    QVERIFY(f.open());
    QVERIFY(f.addConfig(QStringLiteral("Alpha"), {1, 2, 3}));
    // A separate process changes class 2 in the fixture's data folder, which leaves one record in
    // the journal. The SQL of the other tests writes to the table directly.
    const kivotest::RunResult set = kivotest::runKivoCli(
        {QStringLiteral("--data-dir"), f.dir.path(), QStringLiteral("set"), QStringLiteral("Alpha"),
         QStringLiteral("2"), QStringLiteral("max_health=150")});
    QVERIFY2(set.code == 0, qPrintable(set.describe()));
    QSqlQuery q(f.m->DatDB->db());
    // The newest record is the one just made. Name and time are read from it, so the test depends
    // neither on the user running it nor on the clock.
    QVERIFY(q.exec(QStringLiteral("select changed_by, changed_at from journal order by id desc")));
    QVERIFY(q.next());
    const QString who = q.value(0).toString();
    const QDateTime when = QDateTime::fromString(q.value(1).toString(), Qt::ISODate).toUTC();
    QVERIFY(!who.isEmpty() && when.isValid());
    // Built to the minute and in UTC, as the label shows it, so the time zone of the machine makes
    // no difference.
    const QString expected = QStringLiteral("Last changed by %1, %2 UTC")
                                 .arg(who, when.toString(QStringLiteral("yyyy-MM-dd HH:mm")));

    QVERIFY(f.openEditor(QStringLiteral("Alpha")));
    auto* editorLabel = f.child<QLabel>(QStringLiteral("lblLastChange"));
    QVERIFY(editorLabel);
    QCOMPARE(f.text(QStringLiteral("Text1")), QStringLiteral("1"));
    // Class 1 was not changed through the journal, so its label is empty and shows no placeholder.
    QCOMPARE(editorLabel->text(), QString());
    f.click("btnNext");
    // The new health and the label are read on the same move, so the label belongs to the values
    // on screen.
    QCOMPARE(f.text(QStringLiteral("fldHealth")), QStringLiteral("150"));
    QCOMPARE(editorLabel->text(), expected);
    f.click("btnNext");
    // Moving on to class 3 must clear the text, or class 2's change would appear to be that of
    // class 3.
    QCOMPARE(editorLabel->text(), QString());
    // Closed before the overview opens, so the label checked next is filled by the overview alone.
    QVERIFY(f.editor->close());
    f.editor.reset();

    QVERIFY(f.openOverview(QStringLiteral("Alpha")));
    auto* table = f.overview->findChild<QTableView*>(QStringLiteral("tblClasses"));
    auto* overviewLabel = f.overview->findChild<QLabel*>(QStringLiteral("lblLastChange"));
    QVERIFY(table && overviewLabel);
    const int row = f.overview->model()->rowOfClass(2);
    QVERIFY(row >= 0);
    // Making the cell current is enough; the row need not be selected. The row is the model's and
    // is mapped to the one the table shows.
    table->setCurrentIndex(f.overview->proxy()->mapFromSource(f.overview->model()->index(row, 0)));
    QCOMPARE(overviewLabel->text(), expected);
    table->setCurrentIndex(f.overview->proxy()->mapFromSource(
        f.overview->model()->index(f.overview->model()->rowOfClass(1), 0)));
    // Back on a class without a record the label is empty again, as in the class editor.
    QCOMPARE(overviewLabel->text(), QString());
}

KIVO_TEST_MAIN_GUI(TestOverview)
#include "tst_overview.moc"
