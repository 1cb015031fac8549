/*
 * Tests the balance charts from stored class rows to the bars, marks, labels, tooltips and saved
 * pictures they lead to. Most tests take one path: addClasses writes rows into a fresh store, SQL
 * updates shape the odd cases, ClassTable loads them, and a BalanceCharts set on that table or on
 * a sorting proxy over it is read back through the helpers at the top. Expected values come from a
 * separate query of the store or from the number pattern addClasses writes. The order matters: the
 * SQL updates come before the load, so that the table holds them. The last tests run the command
 * line program on the same data directory and check its output, exit code and files.
 */
#include "Check.h"
#include "ProgramRun.h"
#include "ScriptedDialogs.h"
#include "StoreFixture.h"
#include "StoreSql.h"
#include "TempDataDir.h"
#include "TestMain.h"

#include "gui/app/Module1.h"
#include "gui/editor/BalanceCharts.h"
#include "gui/editor/ChartRender.h"
#include "gui/editor/ClassTable.h"
#include "model/config/ConfigCommands.h"
#include "store/ClassRecord.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFileInfo>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QValueAxis>
#include <QXmlStreamReader>

// The balance charts on the real widget, offscreen: what the series hold is read back and
// set against the store, and the pictures are read as XML or compared byte for byte.
namespace {

// Both column lists are matched by position, with the captions in seriesHoldStoredValues_data and
// with the column order of the insert in addClasses. A reordering here has to be made in both
// places.
const QStringList kLimitColumns = {"max_health", "max_armor", "max_speed"};
const QStringList kAmmoColumns = {"maxbullets",  "maxshells", "maxrockets",
                                  "maxgrenades", "maxcells",  "maxslugs"};

// Takes the place of a column in the class record as its column in ClassTable.
// followsFilterSortAndEdits checks that the two agree, by asking the table's header for the name
// at the place of max_health.
int column(const char* name)
{
    return store::classrecord::indexOf(QString::fromLatin1(name));
}

// Keeps the sets in drawing order, which barsOf loses because its map sorts by label; the order of
// the captions is therefore checked with this one.
QStringList setLabelsOf(QChart* chart)
{
    QStringList out;
    for (QAbstractSeries* s : chart->series())
        if (auto* bars = qobject_cast<QBarSeries*>(s))
            for (QBarSet* set : bars->barSets())
                out << set->label();
    return out;
}

// The bars of the chart: per bar set (its label), the values in category order.
QMap<QString, QList<qreal>> barsOf(QChart* chart)
{
    // Keyed by label, so two sets of one label would show as one entry, the later replacing the
    // earlier. A label the chart lacks gives an empty list through QMap::value, which then fails
    // the comparison.
    QMap<QString, QList<qreal>> out;
    for (QAbstractSeries* s : chart->series())
        if (auto* bars = qobject_cast<QBarSeries*>(s))
            for (QBarSet* set : bars->barSets()) {
                QList<qreal> values;
                for (int i = 0; i < set->count(); ++i)
                    values << set->at(i);
                out[set->label()] = values;
            }
    return out;
}

// Bar charts name their classes on a QBarCategoryAxis, the weapons chart on a QCategoryAxis, so
// both are tried and the first match wins. With neither on the chart the list is empty, the same
// answer as for an axis without classes.
QStringList categoriesOf(QChart* chart)
{
    for (QAbstractAxis* a : chart->axes(Qt::Horizontal)) {
        if (auto* bar = qobject_cast<QBarCategoryAxis*>(a))
            return bar->categories();
        if (auto* cat = qobject_cast<QCategoryAxis*>(a))
            return cat->categoriesLabels();
    }
    return {};
}

// The marks of the weapons chart as "class label/weapon label".
QStringList marksOf(QChart* chart)
{
    // A mark's coordinates are places in the two label lists: a point at (0, 3) is the first class
    // with the fourth weapon row. QStringList::value gives an empty text for a place out of range,
    // so a stray mark shows up as a wrong name and does not crash the test.
    const QStringList classes = categoriesOf(chart);
    QStringList arms;
    for (QAbstractAxis* a : chart->axes(Qt::Vertical))
        if (auto* cat = qobject_cast<QCategoryAxis*>(a))
            arms = cat->categoriesLabels();
    QStringList out;
    for (QAbstractSeries* s : chart->series())
        if (auto* marks = qobject_cast<QScatterSeries*>(s))
            for (const QPointF& p : marks->points())
                out << classes.value(int(p.x())) + '/' + arms.value(int(p.y()));
    // Sorted because the order of series and points says nothing about what is carried; the
    // expected list is sorted the same way.
    out.sort();
    return out;
}

// Every text of an SVG file; empty with a failure when it does not parse.
QStringList svgTexts(const QByteArray& svg, bool* parsed)
{
    // Reads on until the end or the first error. Texts found before an error are still returned,
    // so callers check parsed before they rely on the list.
    QXmlStreamReader xml(svg);
    QStringList texts;
    while (!xml.atEnd()) {
        xml.readNext();
        // IncludeChildElements joins the text of nested elements into one string; by default
        // readElementText raises an error when it meets a child element.
        if (xml.isStartElement() && xml.name() == QLatin1String("text"))
            texts << xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    }
    *parsed = !xml.hasError();
    return texts;
}

} // namespace

// Qt Test runs init before and cleanup after each row of each test, so no test sees the classes of
// another. A slot whose name ends in _data supplies the rows for the slot of the same name without
// that ending.
class TestCharts : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void seriesHoldStoredValues_data();
    void seriesHoldStoredValues();
    void weaponMarksFollowSlots();
    void followsFilterSortAndEdits();
    void pagesPastFortyClasses();
    void clickEmitsClass_data();
    void clickEmitsClass();
    void toolTipNamesTheWholeClass();
    void shownChartLabelsEveryClassAndRow_data();
    void shownChartLabelsEveryClassAndRow();
    void savedSvgNamesEveryClass_data();
    void savedSvgNamesEveryClass();
    void savedNameTakesTheSuffixOfTheFilter_data();
    void savedNameTakesTheSuffixOfTheFilter();
    void saveRefusals_data();
    void saveRefusals();
    void cliDrawsTheWindowsPicture_data();
    void cliDrawsTheWindowsPicture();
    void cliDrawsOnePage_data();
    void cliDrawsOnePage();
    void cliWithoutItsChartProgram();

private:
    bool addClasses(const QString& config, int count);
    QVariant stored(const QString& config, int classNum, const QString& column);
    // The data directory, the module and the table are made anew in init. The scripted dialogs are
    // a plain member that lives through all the tests, so the pointer the module holds to them
    // stays valid.
    std::unique_ptr<TempDataDir> dir;
    std::unique_ptr<gui::Module1> m;
    ScriptedDialogs d;
    std::unique_ptr<gui::ClassTable> table;
};

// The stores are placed in the directory and the dialogs attached before openStores runs. The
// dialogs outlive the single test, so they are cleared at the end, when the opening is done, and
// each test starts with its own script.
void TestCharts::init()
{
    dir = std::make_unique<TempDataDir>();
    m = std::make_unique<gui::Module1>(dir->path());
    kivotest::placeStores(*m);
    m->ui = &d;
    QString error;
    KIVO_VERIFY_OK(m->openStores(&error), error);
    table = std::make_unique<gui::ClassTable>();
    d.clear();
}

// Takes things down in the reverse order of init: the table that was loaded from the stores, then
// the module that holds them open, and last the directory they lie in.
void TestCharts::cleanup()
{
    table.reset();
    m.reset();
    dir.reset();
}

// Classes whose every limit and slot differs from class to class and from column to column,
// so a value read from the wrong row or column shows.
bool TestCharts::addClasses(const QString& config, int count)
{
    QString error;
    // The configuration has to be there first, as the class rows carry its name in package_name. A
    // name can therefore be given to addClasses once per test.
    if (!model::config::newConfig(*m->DatDB, config, &error)) {
        qWarning() << error;
        return false;
    }
    for (int k = 1; k <= count; ++k) {
        // The list grows in the order of the insert's columns: 3 identifying values, 3 limits, 6
        // ammunition counts, 9 weapon slots and 3 grenade slots make the 24 placeholders. Adding a
        // column means changing the list, the names and the placeholders together.
        QVariantList values{config, k, QStringLiteral("Class %1").arg(k)};
        // Class 3 gets health 103, armor 203 and speed 303. The ranges of the columns stay apart
        // up to 100 classes; the tests with more read names, not values.
        for (int c = 0; c < kLimitColumns.size(); ++c)
            values << 100 * (c + 1) + k;
        // Class 3 gets 13 bullets, 23 shells and so on up to 63 slugs. These ranges stay apart
        // only up to 10 classes: with an eleventh, its 21 bullets would equal the 21 shells of
        // class 1.
        for (int c = 0; c < kAmmoColumns.size(); ++c)
            values << 10 * (c + 1) + k;
        // The stock weapons 2..10 and grenades 1..4, a different choice for each class.
        for (int s = 2; s <= 10; ++s)
            values << 2 + (k * s) % 9;
        // Class 1 gets grenades 3, 4 and 1, and toolTipNamesTheWholeClass relies on that 1 in its
        // third slot. Three successive remainders of 4 differ, so a class starts with three
        // different grenades. The weapon slots above can repeat: class 2 holds nine different
        // weapons, but class 3 holds only 8, 2 and 5, three times each.
        for (int s = 1; s <= 3; ++s)
            values << 1 + (k + s) % 4;
        if (!exec(*m->DatDB,
                  "insert into classdef (package_name, class_num, class_name, max_health, "
                  "max_armor, max_speed, maxbullets, maxshells, maxrockets, maxgrenades, "
                  "maxcells, maxslugs, w2, w3, w4, w5, w6, w7, w8, w9, w10, g1, g2, g3) values "
                  "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  values))
            return false;
    }
    return true;
}

// Asks the store directly, past the table and the charts, so that an error in either cannot hide
// in the expected value. The column name is pasted into the statement because SQL cannot bind one;
// only fixed names belong here. No row or a failed query gives an invalid QVariant, which converts
// to 0.
QVariant TestCharts::stored(const QString& config, int classNum, const QString& column)
{
    QSqlQuery q(m->DatDB->db());
    q.prepare(QStringLiteral("select %1 from classdef where package_name = ? and class_num = ?")
                  .arg(column));
    q.addBindValue(config);
    q.addBindValue(classNum);
    if (!q.exec() || !q.next())
        return {};
    return q.value(0);
}

// The columns and captions of a row belong together by position: max_armor is the second column
// and its set must be called Max Armor.
void TestCharts::seriesHoldStoredValues_data()
{
    QTest::addColumn<gui::charts::Kind>("kind");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("limits") << gui::charts::Kind::Limits << kLimitColumns
                            << QStringList{"Max Health", "Max Armor", "Max Speed"};
    QTest::newRow("ammo") << gui::charts::Kind::Ammo << kAmmoColumns
                          << QStringList{"Bullets",  "Shells", "Rockets",
                                         "Grenades", "Cells",  "Slugs"};
}

void TestCharts::seriesHoldStoredValues()
{
    QFETCH(gui::charts::Kind, kind);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, captions);
    QVERIFY(addClasses("Team", 5));
    QVERIFY(exec(*m->DatDB, "update classdef set class_name = ? where class_num = 4",
                 {"A very long class name indeed"}));
    // Two classes of one name keep a place each on the axis.
    QVERIFY(exec(*m->DatDB, "update classdef set class_name = 'Class 1' where class_num = 5"));
    // One null and one real zero, in different columns. Both are expected as a bar of 0, so that
    // the later bars of the set keep their places under their classes.
    QVERIFY(exec(*m->DatDB, "update classdef set max_armor = null, maxcells = 0 "
                            "where class_num = 2"));
    QString error;
    KIVO_VERIFY_OK(table->load(*m->DatDB, *m->RefDB, "Team", &error), error);

    gui::BalanceCharts charts(d);
    charts.setKind(kind);
    charts.setModel(table.get());
    const QMap<QString, QList<qreal>> bars = barsOf(charts.chart());
    // Compared as a list, so a missing, extra or misplaced set fails here before the values are
    // looked up by caption.
    QCOMPARE(setLabelsOf(charts.chart()), captions);
    for (int c = 0; c < columns.size(); ++c) {
        QList<qreal> expected;
        for (int k = 1; k <= 5; ++k)
            expected << stored("Team", k, columns[c]).toDouble(); // no value stands at 0
        QCOMPARE(bars.value(captions[c]), expected);
    }
    // The long name is cut after 15 characters and given an ellipsis. The fifth class, renamed to
    // Class 1, gets a number behind its name: QBarCategoryAxis holds each category once, so a
    // plain repeat would lose its place and shift the classes after it.
    QCOMPARE(categoriesOf(charts.chart()), (QStringList{"Class 1", "Class 2", "Class 3",
                                                        "A very long cla\u2026", "Class 1 (2)"}));
    QCOMPARE(charts.chart()->legend()->isVisible(), true);
    QVERIFY(!charts.chart()->axes(Qt::Vertical).first()->titleText().isEmpty());
    QCOMPARE(charts.chart()->axes(Qt::Horizontal).first()->titleText(), QStringLiteral("Class"));
}

void TestCharts::weaponMarksFollowSlots()
{
    QVERIFY(addClasses("Team", 3));
    // A slot without an enabled weapon still shows, under the text the table gives it; two
    // slots holding one weapon make one mark.
    QVERIFY(exec(*m->DatDB, "update classdef set w2 = 77, w3 = 5, w4 = 5 where class_num = 1"));
    // With one grenade in all three slots, each class must show a single grenade mark, not three
    // on top of each other.
    QVERIFY(exec(*m->DatDB, "update classdef set g1 = 1, g2 = 1, g3 = 1"));
    QString error;
    KIVO_VERIFY_OK(table->load(*m->DatDB, *m->RefDB, "Team", &error), error);

    gui::BalanceCharts charts(d);
    charts.setKind(gui::charts::Kind::Weapons);
    charts.setModel(table.get());

    // What the slots hold, read from the store by weapon name.
    QMap<qint64, QString> weaponNames;
    // All the weapons are read, so an identifier missing from this map is one the reference store
    // does not know, such as the 77 written above.
    QSqlQuery q(m->RefDB->db());
    QVERIFY(q.exec("select w_id, w_name from weapon"));
    while (q.next())
        weaponNames[q.value(0).toLongLong()] = q.value(1).toString();
    QStringList expected;
    for (int k = 1; k <= 3; ++k) {
        // A set, because slots that hold the same weapon share a mark. Class 1 has weapon 5 in w3
        // and w4 and so ends with eight weapon names for its nine slots; class 3 has only three.
        QSet<QString> held;
        for (int s = 2; s <= 10; ++s) {
            const qint64 id = stored("Team", k, QStringLiteral("w%1").arg(s)).toLongLong();
            held << weaponNames.value(id, QStringLiteral("%1 (no enabled weapon)").arg(id));
        }
        held << QStringLiteral("Hand Grenade");
        for (const QString& name : held)
            expected << QStringLiteral("Class %1/%2").arg(k).arg(name);
    }
    expected.sort();
    QCOMPARE(marksOf(charts.chart()), expected);

    // The weapons top down by identifier, then the grenades; the unknown one by its own.
    QStringList arms;
    for (QAbstractAxis* a : charts.chart()->axes(Qt::Vertical))
        arms = qobject_cast<QCategoryAxis*>(a)->categoriesLabels();
    // Weapon 2 comes first since class 1 holds it in w9, and 77 comes after the known weapons as
    // the highest identifier. The grenade row stays last although its own identifier is 1, so
    // weapons and grenades are not sorted as one list.
    QCOMPARE(arms.last(), QStringLiteral("Hand Grenade"));
    QCOMPARE(arms.at(arms.size() - 2), QStringLiteral("77 (no enabled weapon)"));
    QCOMPARE(arms.first(), weaponNames.value(2));
}

void TestCharts::followsFilterSortAndEdits()
{
    QVERIFY(addClasses("Team", 6));
    QString error;
    KIVO_VERIFY_OK(table->load(*m->DatDB, *m->RefDB, "Team", &error), error);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(table.get());
    // The proxy would sort by the display role by default; with the edit role it compares the
    // values that setData also writes.
    proxy.setSortRole(Qt::EditRole);
    gui::BalanceCharts charts(d);
    charts.setModel(&proxy);
    const int health = column("max_health");
    // Guards the helper column: if the table's columns ever differ in order from the class record,
    // this fails here and not as a puzzling sort further down.
    QCOMPARE(table->headerData(health, Qt::Horizontal, Qt::UserRole).toString(),
             QStringLiteral("max_health"));

    // QTRY_COMPARE keeps the event loop running while it waits, so a chart that redraws some time
    // after the model's signal passes too. The plain comparison after it counts on names and bars
    // changing together.
    proxy.sort(health, Qt::DescendingOrder);
    QTRY_COMPARE(categoriesOf(charts.chart()),
                 (QStringList{"Class 6", "Class 5", "Class 4", "Class 3", "Class 2", "Class 1"}));
    QCOMPARE(barsOf(charts.chart()).value("Max Health"),
             (QList<qreal>{106, 105, 104, 103, 102, 101}));

    proxy.setFilterKeyColumn(column("class_name"));
    // Keeps the names that end in 1, 3 or 5. With the sort still on, the proxy's rows 0, 1 and 2
    // are now Class 5, Class 3 and Class 1.
    proxy.setFilterRegularExpression("[135]$");
    QTRY_COMPARE(categoriesOf(charts.chart()), (QStringList{"Class 5", "Class 3", "Class 1"}));
    QCOMPARE(barsOf(charts.chart()).value("Max Speed"), (QList<qreal>{305, 303, 301}));

    // An edit through the table: the bar takes the value, and the sort moves the class.
    QVERIFY(proxy.setData(proxy.index(2, health), 999));
    QTRY_COMPARE(barsOf(charts.chart()).value("Max Health"), (QList<qreal>{999, 105, 103}));
    QCOMPARE(categoriesOf(charts.chart()), (QStringList{"Class 1", "Class 5", "Class 3"}));
    // A value that moves no class: the bar and the value axis follow it.
    QVERIFY(proxy.setData(proxy.index(1, column("max_speed")), 4321));
    QTRY_COMPARE(barsOf(charts.chart()).value("Max Speed"), (QList<qreal>{301, 4321, 303}));
    // This axis is looked up once and used again after the next edit, so the test also counts on
    // the chart keeping its value axis when an edit moves no class.
    auto* values = qobject_cast<QValueAxis*>(charts.chart()->axes(Qt::Vertical).first());
    QVERIFY(values && values->max() >= 4321);
    QVERIFY(proxy.setData(proxy.index(1, column("max_speed")), 305));
    QTRY_COMPARE(barsOf(charts.chart()).value("Max Speed"), (QList<qreal>{301, 305, 303}));
    // The axis must shrink again once the tall bar is gone; one that only grew would pass the
    // check before.
    QVERIFY(values->max() < 4321);
    // The new name still ends in 5. Any other ending would drop the class out of the filter and
    // not test the renaming.
    QVERIFY(proxy.setData(proxy.index(1, column("class_name")), "Renamed 5"));
    QTRY_COMPARE(categoriesOf(charts.chart()), (QStringList{"Class 1", "Renamed 5", "Class 3"}));

    // A weapon chosen for a slot moves its mark.
    charts.setKind(gui::charts::Kind::Weapons);
    QVERIFY(proxy.setData(proxy.index(0, column("w2")), 88));
    QTRY_VERIFY(marksOf(charts.chart()).contains("Class 1/88 (no enabled weapon)"));

    // An empty page must clear the names of the last one, and the page label must say so in words,
    // not with a range of zero classes.
    proxy.setFilterRegularExpression("nothing matches");
    QTRY_COMPARE(categoriesOf(charts.chart()), QStringList());
    QCOMPARE(charts.findChild<QLabel*>("lblPage")->text(), QStringLiteral("No classes"));
}

void TestCharts::pagesPastFortyClasses()
{
    QVERIFY(addClasses("Many", 90));
    QString error;
    KIVO_VERIFY_OK(table->load(*m->DatDB, *m->RefDB, "Many", &error), error);
    gui::BalanceCharts charts(d);
    charts.resize(1366, 700);
    charts.setModel(table.get());
    charts.show();
    QVERIFY(QTest::qWaitForWindowExposed(&charts));
    auto* next = charts.findChild<QPushButton*>("btNextPage");
    auto* previous = charts.findChild<QPushButton*>("btPreviousPage");
    auto* page = charts.findChild<QLabel*>("lblPage");
    QVERIFY(next && previous && page);
    // 90 classes fill pages of 40, 40 and 10.
    QCOMPARE(charts.pageCount(), 3);
    QCOMPARE(categoriesOf(charts.chart()).size(), gui::BalanceCharts::kPageSize);
    QCOMPARE(page->text(), QStringLiteral("Classes 1-40 of 90"));
    QVERIFY(!previous->isEnabled());

    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    // Two clicks lead from page 0 to page 2, whose first class is 2 * 40 + 1 = 81. The label
    // counts classes from 1, while page() counts pages from 0.
    QCOMPARE(page->text(), QStringLiteral("Classes 81-90 of 90"));
    QCOMPARE(categoriesOf(charts.chart()).first(), QStringLiteral("Class 81"));
    QCOMPARE(barsOf(charts.chart()).value("Max Health").size(), 10);
    QVERIFY(!next->isEnabled());

    // Fewer rows: the page that no longer exists gives way to the last one.
    table->setClasses({}, {}, {});
    // The emptied table leaves the charts on a page that is gone. They must fall back to page 0,
    // and the Next button is then hidden, not just disabled as on a last page.
    QTRY_COMPARE(page->text(), QStringLiteral("No classes"));
    QCOMPARE(charts.page(), 0);
    QVERIFY(next->isHidden());
}

// Pages and places count from 0 here: page 1 and place 3 are row 40 + 3 = 43 of the model.
void TestCharts::clickEmitsClass_data()
{
    QTest::addColumn<gui::charts::Kind>("kind");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("index"); // the class's place on its page
    QTest::newRow("a bar") << gui::charts::Kind::Limits << 0 << 2;
    QTest::newRow("a bar of the second page") << gui::charts::Kind::Ammo << 1 << 3;
    QTest::newRow("a mark") << gui::charts::Kind::Weapons << 0 << 4;
}

// The bar or mark under the mouse gives the model's row of its class: here the rows of a
// sorted proxy, whose row numbers differ from the table's.
void TestCharts::clickEmitsClass()
{
    QFETCH(gui::charts::Kind, kind);
    QFETCH(int, page);
    QFETCH(int, index);
    QVERIFY(addClasses("Team", 45));
    QString error;
    KIVO_VERIFY_OK(table->load(*m->DatDB, *m->RefDB, "Team", &error), error);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(table.get());
    proxy.setSortRole(Qt::EditRole);
    // Descending health turns the order round: row 0 is Class 45, and row r is Class 45 - r. A
    // click that reported the table's row in place of the proxy's would be caught.
    proxy.sort(column("max_health"), Qt::DescendingOrder);

    gui::BalanceCharts charts(d);
    charts.resize(1366, 700);
    charts.setKind(kind);
    charts.setModel(&proxy);
    // Comes after setModel, since the second page exists only once the charts know their 45 rows.
    charts.setPage(page);
    charts.show();
    QVERIFY(QTest::qWaitForWindowExposed(&charts));
    QChart* chart = charts.chart();
    // The signal must carry the row in the whole model. On the second page, place 3 alone would
    // name the wrong class.
    const int row = page * gui::BalanceCharts::kPageSize + index;

    QAbstractSeries* series = chart->series().first();
    QPointF value;
    if (kind == gui::charts::Kind::Weapons) {
        // A mark the class has: its first weapon slot's.
        const QString weapon = proxy.index(row, column("w2")).data().toString();
        QStringList arms;
        for (QAbstractAxis* a : chart->axes(Qt::Vertical))
            arms = qobject_cast<QCategoryAxis*>(a)->categoriesLabels();
        // A mark stands at the class's place on the page and the weapon's place among the row
        // labels. The check that follows matters because indexOf gives -1 for a label that is not
        // there.
        value = QPointF(index, arms.indexOf(weapon));
        QVERIFY(arms.contains(weapon));
    } else {
        // The middle of the group's second bar.
        auto* bars = qobject_cast<QBarSeries*>(series);
        // A group is centred on its class's whole number and barWidth wide, shared equally by the
        // sets, so the second bar's middle lies 1.5 bars from the left edge. With three sets that
        // is the whole number itself: 2 for place 2. With six sets it lies a quarter of barWidth
        // to the left. Half the bar's value as height keeps the click well inside the bar.
        const QList<QBarSet*> sets = bars->barSets();
        const qreal width = bars->barWidth() / sets.size();
        value = QPointF(index - bars->barWidth() / 2 + 1.5 * width, sets.at(1)->at(index) / 2);
    }
    // The point goes from axis values to the chart, to the scene and then to the viewport, which
    // is the widget that gets the click. The window must have been exposed before this, or the
    // layout that the mapping uses may not be final.
    const QPointF inChart = chart->mapToPosition(value, series);
    const QPoint inView = charts.view()->mapFromScene(chart->mapToScene(inChart));

    QSignalSpy clicked(&charts, &gui::BalanceCharts::classClicked);
    QTest::mouseClick(charts.view()->viewport(), Qt::LeftButton, {}, inView);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.first().first().toInt(), row);
    QCOMPARE(proxy.index(row, column("class_name")).data().toString(),
             QStringLiteral("Class %1").arg(45 - row)); // descending by health
}

void TestCharts::toolTipNamesTheWholeClass()
{
    QVERIFY(addClasses("Team", 3));
    const QString longName = "Demolitions Expert Extraordinaire";
    // The name is too long for the axis, so only the tooltip can show it whole. Grenade 2 in all
    // three slots makes sure this class has no hand grenade, for the "not carried" case at the
    // end.
    QVERIFY(exec(*m->DatDB,
                 "update classdef set class_name = ?, g1 = 2, g2 = 2, g3 = 2 "
                 "where class_num = 2",
                 {longName}));
    QString error;
    KIVO_VERIFY_OK(table->load(*m->DatDB, *m->RefDB, "Team", &error), error);
    gui::BalanceCharts charts(d);
    charts.resize(1000, 600);
    charts.setModel(table.get());
    charts.show();
    QVERIFY(QTest::qWaitForWindowExposed(&charts));
    QChart* chart = charts.chart();
    QVERIFY(!categoriesOf(chart).contains(longName));

    QAbstractSeries* series = chart->series().first();
    // Captures chart and series by reference. When both are set anew after the change of kind, the
    // same lambda maps into the weapons chart.
    const auto viewPoint = [&](QPointF value) {
        return charts.view()->mapFromScene(chart->mapToScene(chart->mapToPosition(value, series)));
    };
    // Over the bars, and below them where the name stands.
    const QString expected = longName + "\nMax Health: 102\nMax Armor: 202\nMax Speed: 302";
    // Place 1 is the second class, with 102, 202 and 302 from addClasses. A height of 50 lies
    // within all three bars; the next point lies 20 pixels under the zero line, among the names.
    QCOMPARE(charts.toolTipAt(viewPoint({1, 50})), expected);
    QCOMPARE(charts.toolTipAt(viewPoint({1, 0}) + QPoint(0, 20)), expected);
    QCOMPARE(charts.toolTipAt(viewPoint({0, 50})).section('\n', 0, 0), QStringLiteral("Class 1"));
    // Above the plot, and left of it, no class.
    QCOMPARE(charts.toolTipAt(QPoint(charts.view()->width() / 2, 2)), QString());
    // The first class's share of the axis begins at -0.5, so 10 pixels further left is outside the
    // plot.
    QCOMPARE(charts.toolTipAt(viewPoint({-0.5, 50}) - QPoint(10, 0)), QString());

    charts.setKind(gui::charts::Kind::Weapons);
    // The chart and its series are fetched again, as the ones from before the change of kind may
    // no longer be the shown ones.
    chart = charts.chart();
    series = chart->series().first();
    QStringList arms;
    for (QAbstractAxis* a : chart->axes(Qt::Vertical))
        arms = qobject_cast<QCategoryAxis*>(a)->categoriesLabels();
    const int hand = int(arms.indexOf("Hand Grenade"));
    QVERIFY(hand >= 0);
    // Class 1 has its hand grenade in the third slot, where addClasses put 1 + (1 + 3) % 4 = 1,
    // hence "Grenade 3".
    QCOMPARE(charts.toolTipAt(viewPoint({0, double(hand)})),
             QStringLiteral("Class 1\nHand Grenade: Grenade 3"));
    QCOMPARE(charts.toolTipAt(viewPoint({1, double(hand)})),
             longName + "\nHand Grenade: not carried");
}

void TestCharts::shownChartLabelsEveryClassAndRow_data()
{
    QTest::addColumn<gui::charts::Kind>("kind");
    QTest::newRow("limits") << gui::charts::Kind::Limits;
    QTest::newRow("ammo") << gui::charts::Kind::Ammo;
    QTest::newRow("weapons") << gui::charts::Kind::Weapons;
}

// On screen, as in the saved picture, every class of the page has its name under it and
// every weapon's row its name beside it, the first and the last too.
void TestCharts::shownChartLabelsEveryClassAndRow()
{
    QFETCH(gui::charts::Kind, kind);
    QVERIFY(addClasses("Team", 50));
    QString error;
    QVERIFY2(table->load(*m->DatDB, *m->RefDB, "Team", &error), qPrintable(error));
    gui::BalanceCharts charts(d);
    // Rows closer than a label is high, as on a small screen.
    charts.resize(1160, 400);
    charts.setKind(kind);
    charts.setModel(table.get());
    charts.show();
    QVERIFY(QTest::qWaitForWindowExposed(&charts));

    // Reads the text items that are really visible in the scene. The axis would still list a label
    // that it had hidden for lack of room, so asking the axis alone would prove nothing.
    QStringList shown;
    for (QGraphicsItem* item : charts.view()->scene()->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
            shown << text->toPlainText();
    // Only the first 40 of the 50 classes are on the shown page. Their names are short enough not
    // to be cut.
    for (int k = 1; k <= gui::BalanceCharts::kPageSize; ++k)
        QVERIFY2(shown.contains(QStringLiteral("Class %1").arg(k)), qPrintable(QString::number(k)));
    if (kind != gui::charts::Kind::Weapons)
        return;
    QStringList rows;
    for (QAbstractAxis* axis : charts.chart()->axes(Qt::Vertical))
        if (auto* arms = qobject_cast<QCategoryAxis*>(axis))
            rows = arms->categoriesLabels();
    // Without this, a chart with no weapon rows would pass the loop below unchecked.
    QVERIFY(rows.size() > 2);
    for (const QString& row : rows)
        QVERIFY2(shown.contains(row), qPrintable(row));
}

void TestCharts::savedSvgNamesEveryClass_data()
{
    QTest::addColumn<gui::charts::Kind>("kind");
    QTest::addColumn<int>("classes");
    QTest::newRow("limits") << gui::charts::Kind::Limits << 44;
    QTest::newRow("ammo") << gui::charts::Kind::Ammo << 44;
    QTest::newRow("weapons") << gui::charts::Kind::Weapons << 44;
    // A picture of many classes is drawn in strips: no class is left out or drawn twice.
    QTest::newRow("limits, 430 classes") << gui::charts::Kind::Limits << 430;
    QTest::newRow("weapons, 430 classes") << gui::charts::Kind::Weapons << 430;
}

// Every class of the table is in the picture, also those past the shown page, and no group
// of the SVG file stands empty.
void TestCharts::savedSvgNamesEveryClass()
{
    QFETCH(gui::charts::Kind, kind);
    QFETCH(int, classes);
    QVERIFY(addClasses("Team", classes));
    // A name with characters that XML reserves: written unescaped it would break the file or
    // change the text. The reader turns the escapes back, so the plain name is expected.
    QVERIFY(exec(*m->DatDB, "update classdef set class_name = ? where class_num = 7",
                 {"Fast & <Loud>"}));
    QString error;
    KIVO_VERIFY_OK(table->load(*m->DatDB, *m->RefDB, "Team", &error), error);
    gui::BalanceCharts charts(d);
    charts.setKind(kind);
    charts.setModel(table.get());

    const QString path = dir->filePath("chart.svg");
    // The answer is queued before the click, because the file dialog is asked for while the click
    // is being handled.
    d.answerFile(path);
    QTest::mouseClick(charts.findChild<QPushButton*>("btSaveChart"), Qt::LeftButton);
    QVERIFY(d.allUsed());
    QCOMPARE(d.messages, QStringList());
    QCOMPARE(d.busyDepth, 0);
    QVERIFY(d.fileFilters.last().contains("*.svg") && d.fileFilters.last().contains("*.png"));

    bool parsed = false;
    const QByteArray svg = dir->readFile("chart.svg");
    const QStringList texts = svgTexts(svg, &parsed);
    QVERIFY(parsed);
    // Counting exactly one catches both a class left out and a class drawn twice where two strips
    // meet. The title is held to the same count, so it may not be repeated in each strip.
    for (int k = 1; k <= classes; ++k) {
        const QString name =
            k == 7 ? QStringLiteral("Fast & <Loud>") : QStringLiteral("Class %1").arg(k);
        QVERIFY2(texts.count(name) == 1, qPrintable(name));
    }
    QCOMPARE(texts.count(gui::charts::chartTitle(kind)), 1);
    const QRegularExpression emptyGroup(QStringLiteral("<g [^>]*>\\s*</g>"));
    QVERIFY(!emptyGroup.match(QString::fromUtf8(svg)).hasMatch());
}

void TestCharts::savedNameTakesTheSuffixOfTheFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("start");
    // The first bytes tell the format really written, whatever the file is called. In the PNG rows
    // the escape ends after 89, since P is no hexadecimal digit.
    QTest::newRow("SVG chosen") << "chart"
                                << "SVG Picture (*.svg)"
                                << "chart.svg" << QByteArray("<?xml");
    QTest::newRow("PNG chosen") << "chart"
                                << "PNG Picture (*.png)"
                                << "chart.png" << QByteArray("\x89PNG");
    // A suffix the user typed wins over the chosen filter, in the name and in the format.
    QTest::newRow("a suffix of its own") << "chart.png"
                                         << "SVG Picture (*.svg)"
                                         << "chart.png" << QByteArray("\x89PNG");
}

void TestCharts::savedNameTakesTheSuffixOfTheFilter()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QFETCH(QByteArray, start);
    QVERIFY(addClasses("Team", 3));
    QString error;
    QVERIFY2(table->load(*m->DatDB, *m->RefDB, "Team", &error), qPrintable(error));
    gui::BalanceCharts charts(d);
    charts.setModel(table.get());
    QSignalSpy saved(&charts, &gui::BalanceCharts::chartSaved);
    d.answerSaveFile(dir->filePath(typed), filter);
    QTest::mouseClick(charts.findChild<QPushButton*>("btSaveChart"), Qt::LeftButton);
    QVERIFY(d.allUsed());
    QCOMPARE(d.messages, QStringList());
    QVERIFY(dir->readFile(written).startsWith(start));
    // The pattern leaves out the stores in the same directory. Exactly one match shows that
    // nothing was also written under the name as typed, without its suffix.
    QCOMPARE(QDir(dir->path()).entryList({QStringLiteral("chart*")}), QStringList{written});
    QCOMPARE(saved.size(), 1);
    // The signal must carry the final name with the added suffix, as the listeners only learn from
    // it what was written.
    QCOMPARE(saved.first().first().toString(), dir->filePath(written));
}

void TestCharts::saveRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("messageStart");
    QTest::newRow("another suffix") << "chart.jpg"
                                    << "The chart cannot be written to ";
    QTest::newRow("missing folder") << "gone/chart.png"
                                    << "The chart cannot be written to ";
}

void TestCharts::saveRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, messageStart);
    QVERIFY(addClasses("Team", 2));
    QString error;
    KIVO_VERIFY_OK(table->load(*m->DatDB, *m->RefDB, "Team", &error), error);
    gui::BalanceCharts charts(d);
    charts.setModel(table.get());
    const QString path = dir->filePath(name);
    d.answerFile(path);
    // The message is fixed up to the colon after the path; the reason behind it is left open, as
    // it differs between the two rows.
    d.expectMessageContaining({messageStart + QDir::toNativeSeparators(path) + ": "});
    charts.btSaveChart_Click();
    QVERIFY2(d.allUsed(), qPrintable(d.unused().join('\n')));
    QCOMPARE(d.messages.size(), 1);
    QVERIFY2(d.messages.first().startsWith(messageStart + QDir::toNativeSeparators(path) + ": "),
             qPrintable(d.messages.first()));
    // A refused save leaves no file behind, and the busy state must be ended on this way out as
    // well.
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(d.busyDepth, 0);

    // Cancel writes nothing and says nothing.
    d.answerFile(QString());
    charts.btSaveChart_Click();
    // Still the one message from the refusal above: an empty file name, the dialog's Cancel, added
    // none.
    QCOMPARE(d.messages.size(), 1);
}

void TestCharts::cliDrawsTheWindowsPicture_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("file");
    QTest::newRow("limits svg") << "limits"
                                << "chart.svg";
    // The suffix in capitals must be understood by the window and by the command line alike.
    QTest::newRow("ammo svg") << "ammo"
                              << "chart.SVG";
    QTest::newRow("weapons svg") << "weapons"
                                 << "chart.svg";
    QTest::newRow("limits png") << "limits"
                                << "chart.png";
}

void TestCharts::cliDrawsTheWindowsPicture()
{
    QFETCH(QString, kind);
    QFETCH(QString, file);
    QVERIFY(addClasses("Team", 12));
    QVERIFY(exec(*m->DatDB, "update classdef set class_name = 'Scout' where class_num = 3"));
    // Two classes called Scout, so both ways of drawing must also tell repeated names apart in the
    // same manner.
    QVERIFY(exec(*m->DatDB, "update classdef set class_name = 'Scout' where class_num = 4"));
    QString error;
    KIVO_VERIFY_OK(table->load(*m->DatDB, *m->RefDB, "Team", &error), error);
    gui::charts::Kind k;
    QVERIFY(gui::charts::kindFromName(kind, &k));
    gui::BalanceCharts charts(d);
    charts.setKind(k);
    charts.setModel(table.get());
    // The prefix goes in front so that the suffix, which decides the format, stays as the row
    // gives it.
    const QString fromWindow = dir->filePath("window-" + file);
    KIVO_VERIFY_OK(charts.saveChart(fromWindow, &error), error);

    const QString fromCli = dir->filePath("cli-" + file);
    // A separate process that reads the same data directory. The names were changed in the store
    // itself, not in the loaded table, so it sees the same classes as the window.
    const kivotest::RunResult r =
        kivotest::runKivoCli({"--data-dir", dir->path(), "chart", "Team", fromCli, "--kind", kind});
    QVERIFY2(r.code == 0, qPrintable(r.describe()));
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, QStringLiteral("Drew the %1 chart of 12 classes of 'Team' into %2.\n")
                        .arg(kind, QDir::toNativeSeparators(fromCli)));
    const QByteArray window = dir->readFile("window-" + file);
    // Keeps two empty or broken files from passing as equal.
    QVERIFY(window.size() > 1000);
    // Byte for byte, so a picture may hold nothing that changes from run to run or with its path,
    // such as the time of writing.
    QCOMPARE(dir->readFile("cli-" + file), window);
}

void TestCharts::cliDrawsOnePage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QStringList>("drawn");
    // --page counts from 1, unlike setPage, which counts from 0. The 44 classes make one full page
    // and one of 4. @FILE stands for the path, which is not known until the test runs.
    QTest::newRow("the first") << 1 << 0
                               << "Drew the limits chart of page 1 of 2 (classes 1-40) of 'Team' "
                                  "into @FILE.\n"
                               << QStringList{"Class 1", "Class 40"};
    QTest::newRow("the last, short") << 2 << 0
                                     << "Drew the limits chart of page 2 of 2 (classes 41-44) of "
                                        "'Team' into @FILE.\n"
                                     << QStringList{"Class 41", "Class 44"};
    QTest::newRow("past the last") << 3 << 1
                                   << "kivo-cli: There is no page 3 of 'Team': its 44 classes "
                                      "fill 2 pages of 40 classes.\n"
                                   << QStringList{};
}

// --page draws the window's page: its 40 classes at most, and no other.
void TestCharts::cliDrawsOnePage()
{
    QFETCH(int, page);
    QFETCH(int, code);
    QFETCH(QString, said);
    QFETCH(QStringList, drawn);
    QVERIFY(addClasses("Team", 44));
    const QString path = dir->filePath("page.svg");
    const kivotest::RunResult r =
        kivotest::runProgram(kivotest::cliProgram(), {"--data-dir", dir->path(), "chart", "Team",
                                                      path, "--page", QString::number(page)});
    QVERIFY2(r.code == code, qPrintable(r.describe()));
    said.replace("@FILE", QDir::toNativeSeparators(path));
    // A success speaks on the standard output, a refusal on the error output, and the file may
    // exist only after a success.
    QCOMPARE(code ? r.err : r.out, said);
    QCOMPARE(QFileInfo::exists(path), code == 0);
    if (code)
        return;
    bool parsed = false;
    const QStringList texts = svgTexts(dir->readFile("page.svg"), &parsed);
    QVERIFY(parsed);
    // Leaves only the class names, without the title and the axis texts. The exact count then
    // shows that no class of the other page was drawn, which looking for the first and last name
    // could not.
    QStringList classes = texts.filter(QRegularExpression("^Class \\d+$"));
    QCOMPARE(classes.size(), drawn.first() == "Class 1" ? 40 : 4);
    for (const QString& name : drawn)
        QVERIFY2(classes.contains(name), qPrintable(name));
}

// A kivo-cli copied away from the program that draws says where it looked.
void TestCharts::cliWithoutItsChartProgram()
{
    QVERIFY(addClasses("Team", 2));
    const QString alone = dir->filePath("alone");
    QVERIFY(QDir().mkpath(alone));
    // Only the program file is copied, so the folder holds nothing else. QFile::copy takes the
    // permissions along, which keeps the copy executable.
    QVERIFY(QFile::copy(kivotest::cliProgram(), alone + "/kivo-cli"));
    const kivotest::RunResult r = kivotest::runProgram(
        alone + "/kivo-cli", {"--data-dir", dir->path(), "chart", "Team", dir->filePath("c.svg")});
    QVERIFY2(r.code == 1, qPrintable(r.describe()));
    // The message must name the folder of the copy, not that of the original, since that is where
    // the drawing program is looked for.
    QCOMPARE(r.err,
             QStringLiteral("kivo-cli: The chart cannot be drawn: the program kivo-chart, which "
                            "draws it, is neither in %1 nor in its libexec folder.\n")
                 .arg(QDir::toNativeSeparators(alone)));
    QVERIFY(!QFileInfo::exists(dir->filePath("c.svg")));
}

// The class with Q_OBJECT is declared in this source file and not in a header, so the generated
// moc code has to be included after it.
KIVO_TEST_MAIN_GUI(TestCharts)
#include "tst_charts.moc"
