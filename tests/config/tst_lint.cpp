/*
 * Runs the configuration check on stores opened by a new fixture for each data row and compares
 * the whole problem list, order included, with the lines the row expects. addTeam writes a sound
 * configuration of two classes, the row's SQL then spoils it in the configuration store or the
 * reference store, and lintOf turns the outcome into comparable text. A second table feeds in
 * values that both the check and the export must turn down, and requires the export's error to
 * contain the caption and text the check gave. The last test asks for a configuration that does
 * not exist.
 */
#include "Check.h"
#include "StoreFixture.h"
#include "StoreSql.h"
#include "TestMain.h"

#include "model/app/Stores.h"
#include "model/classfile/Export.h"
#include "model/config/ConfigCommands.h"
#include "model/editor/Lint.h"

// The problems of a configuration read from a real store: each kind of problem alone on an
// otherwise sound configuration, so a check that fires too often shows as well as one that
// never fires.
class TestLint : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    // Qt Test finds the table for problems() by the _data suffix, so the two names have to change
    // together; the same holds for the pair below.
    void problems_data();
    void problems();
    void refusedAsTheExportRefuses_data();
    void refusedAsTheExportRefuses();
    void missingConfiguration();

private:
    bool addTeam(const QString& name);
    QStringList lintOf(const QString& name);
    // Holds both stores for the length of one data row. addTeam and lintOf use it without a test
    // for null, so they may be called only between init and cleanup.
    std::unique_ptr<StoreFixture> f;
};

void TestLint::init()
{
    f = std::make_unique<StoreFixture>();
    QString error;
    KIVO_VERIFY_OK(f->open(&error), error);
}

void TestLint::cleanup()
{
    // Lets go of the stores as soon as the row ends instead of when the next init replaces the
    // fixture; after the last row no init follows.
    f.reset();
}

// A sound configuration: two classes whose slots hold the stock weapons and grenades, every
// other column at the table's defaults.
bool TestLint::addTeam(const QString& name)
{
    store::Connection& dat = f->dat();
    QString error;
    // The class rows inserted below refer to the configuration by its name, so it is created
    // first.
    if (!model::config::newConfig(dat, name, &error)) {
        qWarning() << error;
        return false;
    }
    // The position decides the class number: Scout becomes 1 and Heavy 2, and the expected lines
    // count on that. Each slot holds the identifier equal to its own number (w2 holds 2, g3 holds
    // 3), so disabling weapon 9 hits exactly w9 of both classes. The insert leaves out w1, which
    // keeps its default.
    const QStringList classes = {"Scout", "Heavy"};
    for (int k = 0; k < classes.size(); ++k)
        if (!exec(dat,
                  "insert into classdef (package_name, class_num, class_name, w2, w3, w4, w5, "
                  "w6, w7, w8, w9, w10, g1, g2, g3) values (?, ?, ?, 2, 3, 4, 5, 6, 7, 8, 9, 10, "
                  "1, 2, 3)",
                  {name, k + 1, classes[k]}))
            return false;
    return true;
}

// One line a problem: class number, class name, field, column, text.
QStringList TestLint::lintOf(const QString& name)
{
    QList<model::lint::Problem> problems;
    QString error;
    // A check that fails comes back as one "error:" line, which no row expects. Returning an empty
    // list instead would let the rows without problems pass.
    if (!model::lint::checkConfiguration(f->dat(), f->ref(), name, &problems, &error))
        return {"error: " + error};
    QStringList out;
    // The number is filled in first and the four texts in a single call. That call replaces its
    // places in one pass, so a percent sign and digit inside a name or text is not taken for
    // another place.
    for (const model::lint::Problem& p : problems)
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(p.classNum)
                   .arg(p.className, p.field, p.column, p.text);
    return out;
}

void TestLint::problems_data()
{
    QTest::addColumn<QStringList>("dat");   // statements on the configuration store
    QTest::addColumn<QStringList>("ref");   // and on the reference store
    QTest::addColumn<QStringList>("lines"); // the problems, as lintOf writes them

    // What the class file carries, and that no enabled row has it.
    const QString unknown = "; the class file carries %1, which no enabled %2 has.";
    // The base of the table: the other rows' expectations hold only if the untouched configuration
    // yields no problem.
    QTest::newRow("sound") << QStringList{} << QStringList{} << QStringList{};
    // A new class holds the table's defaults: 0, no weapon, in every chosen slot.
    QTest::newRow("classes as new ones are")
        << QStringList{"delete from classdef",
                       "insert into classdef (package_name, class_num, class_name) values "
                       "('Team', 1, 'Class # 1')",
                       "insert into classdef (package_name, class_num, class_name) values "
                       "('Team', 2, 'Class # 2')"}
        << QStringList{} << QStringList{};
    // Zero stands for an empty slot and is not looked up among the weapons: even a disabled weapon
    // with identifier 0 does not make w4 = 0 a problem.
    QTest::newRow("slot at 0 while a weapon 0 is disabled")
        << QStringList{"update classdef set w4 = 0, g3 = 0 where class_num = 1"}
        << QStringList{"insert into weapon (w_id, w_name, zn_enabled) values (0, 'Nothing', 0)"}
        << QStringList{};
    // The problem belongs to no class, so the number is 0 and class name, field and column are
    // empty, which leaves four bars in a row. The classes of 'Other' stay in the table and must
    // not count.
    QTest::newRow("no class") << QStringList{"delete from classdef"} << QStringList{}
                              << QStringList{"0||||The configuration has no class."};
    // The text expands to "holds 77; the class file carries 77, which no enabled weapon has."
    QTest::newRow("weapon that does not exist")
        << QStringList{"update classdef set w3 = 77 where class_num = 2"} << QStringList{}
        << QStringList{"2|Heavy|Weapon 3|w3|holds 77" + unknown.arg("77", "weapon")};
    QTest::newRow("weapon disabled")
        << QStringList{} << QStringList{"update weapon set zn_enabled = 0 where w_id = 9"}
        << QStringList{"1|Scout|Weapon 9|w9|holds 9" + unknown.arg("9", "weapon"),
                       "2|Heavy|Weapon 9|w9|holds 9" + unknown.arg("9", "weapon")};
    // Zero is accepted slot by slot, not just in a class whose slots are all still at their
    // defaults.
    QTest::newRow("weapon 0 among chosen ones")
        << QStringList{"update classdef set w10 = 0 where class_num = 1"} << QStringList{}
        << QStringList{};
    // A negative number gets no special treatment as an empty slot, as 0 does; it is reported like
    // any other unknown identifier.
    QTest::newRow("negative grenade")
        << QStringList{"update classdef set g2 = -1 where class_num = 2"} << QStringList{}
        << QStringList{"2|Heavy|Grenade 2|g2|holds -1" + unknown.arg("-1", "grenade")};
    // Null counts as not enabled. Grenade 2 sits in g2 of both classes, so one changed reference
    // row gives two problems.
    QTest::newRow("grenade disabled by null")
        << QStringList{} << QStringList{"update grenade set zn_enabled = null where g_id = 2"}
        << QStringList{"1|Scout|Grenade 2|g2|holds 2" + unknown.arg("2", "grenade"),
                       "2|Heavy|Grenade 2|g2|holds 2" + unknown.arg("2", "grenade")};
    // Null is not the same as 0 here: 0 passes as a choice, while null is reported, with a text of
    // its own.
    QTest::newRow("grenade slot empty")
        << QStringList{"update classdef set g1 = null where class_num = 1"} << QStringList{}
        << QStringList{"1|Scout|Grenade 1|g1|holds no grenade."};
    // The fixed first weapon is written as 1 whatever it holds.
    QTest::newRow("weapon 1 not checked")
        << QStringList{"update classdef set w1 = 99"} << QStringList{} << QStringList{};
    QTest::newRow("same name")
        << QStringList{"update classdef set class_name = 'Scout'"} << QStringList{}
        << QStringList{"1|Scout|Class Name|class_name|is the name of class 2 as well.",
                       "2|Scout|Class Name|class_name|is the name of class 1 as well."};
    // The added class is number 7, not 3, so the expected texts show class numbers and not
    // positions in the list. The insert names no package and gives 'Other' a class 7 too, which
    // the check on 'Team' must not see.
    QTest::newRow("same name thrice")
        << QStringList{"insert into classdef (package_name, class_num, class_name, w2, w3, w4, "
                       "w5, w6, w7, w8, w9, w10, g1, g2, g3) select package_name, 7, "
                       "'Scout', w2, w3, w4, w5, w6, w7, w8, w9, w10, g1, g2, g3 from classdef "
                       "where class_num = 1",
                       "update classdef set class_name = 'Scout'"}
        << QStringList{}
        << QStringList{"1|Scout|Class Name|class_name|is the name of classes 2 and 7 as well.",
                       "2|Scout|Class Name|class_name|is the name of classes 1 and 7 as well.",
                       "7|Scout|Class Name|class_name|is the name of classes 1 and 2 as well."};
    // Names that differ in case are two names, as the class file carries them.
    QTest::newRow("names differing in case")
        << QStringList{"update classdef set class_name = 'scout' where class_num = 2"}
        << QStringList{} << QStringList{};
    QTest::newRow("empty class name")
        << QStringList{"update classdef set class_name = null where class_num = 1"} << QStringList{}
        << QStringList{"1||Class Name|class_name|is empty."};
    // An empty string is reported just as null is in the row above, and two empty names are not
    // compared with each other.
    QTest::newRow("two empty class names are no shared name")
        << QStringList{"update classdef set class_name = ''"} << QStringList{}
        << QStringList{"1||Class Name|class_name|is empty.", "2||Class Name|class_name|is empty."};
    // Class 2 is changed first but listed second: problems are ordered by class number, then by
    // column, whatever order the statements ran in.
    QTest::newRow("limits zero and negative")
        << QStringList{"update classdef set max_health = 0, maxcells = -5 where class_num = 2",
                       "update classdef set max_speed = -1 where class_num = 1"}
        << QStringList{}
        << QStringList{"1|Scout|Max Speed|max_speed|is -1; a limit must be above zero.",
                       "2|Heavy|Max Health|max_health|is 0; a limit must be above zero.",
                       "2|Heavy|Cells|maxcells|is -5; a limit must be above zero."};
    // One is the smallest value that passes, tried on all the limit columns at once; zero, in the
    // row above, is the first that fails.
    QTest::newRow("every limit at one")
        << QStringList{"update classdef set max_health = 1, max_armor = 1, max_speed = 1, "
                       "maxbullets = 1, maxshells = 1, maxrockets = 1, maxgrenades = 1, "
                       "maxcells = 1, maxslugs = 1"}
        << QStringList{} << QStringList{};
    // A value a store may hold and a class file can only carry by moving the words after it.
    QTest::newRow("limit without value")
        << QStringList{"update classdef set max_armor = null where class_num = 1"} << QStringList{}
        << QStringList{"1|Scout|Max Armor|max_armor|has no value; a limit must be above zero."};
    // A null limit with more words after it on its line is reported once, for the words that would
    // move up, and not a second time for failing to be above zero.
    QTest::newRow("limit without value before others")
        << QStringList{"update classdef set max_speed = null where class_num = 1"} << QStringList{}
        << QStringList{"1|Scout|Max Speed|max_speed|is empty, so the words after it on its line "
                       "would move up one place when the class file is read; give it a value."};
    QTest::newRow("skin with a blank and an empty one")
        << QStringList{"update classdef set skin_name1 = 'dark red' where class_num = 1",
                       "update classdef set skin_name2 = '' where class_num = 2"}
        << QStringList{}
        << QStringList{"1|Scout|Red Skin|skin_name1|holds a blank, which would split it into "
                       "two words of its line in a class file.",
                       "2|Heavy|Blue Skin|skin_name2|is empty, so the words after it on its line "
                       "would move up one place when the class file is read; give it a value."};
    // The first word may be empty: the line then starts with its blank and keeps its places.
    QTest::newRow("empty first word")
        << QStringList{"update classdef set model_name = null where class_num = 1"} << QStringList{}
        << QStringList{};
    // The class line is not split into words: blanks are fine there.
    QTest::newRow("class name with blanks")
        << QStringList{"update classdef set class_name = ' Heavy  Gunner ' where class_num = 2"}
        << QStringList{} << QStringList{};
    // The two raised identifiers add up to 1073741824 + 1073741825 = 2147483649, two more than the
    // largest 32-bit signed number, 2147483647. The sum belongs to no single flag, so the problem
    // is filed under the first one, i1.
    QTest::newRow("item mask beyond 32 bits")
        << QStringList{"update classdef set i7 = 1, i8 = 1 where class_num = 2"}
        << QStringList{"update item set i_id = 1073741824 where i_id = 64",
                       "update item set i_id = 1073741825 where i_id = 128"}
        << QStringList{"2|Heavy|Item Mask|i1|is the sum of the ticked rows' identifiers, which "
                       "is more than a 32-bit signed number can hold."};
    // The ninth item flag is never written, so it adds nothing to the mask.
    QTest::newRow("ninth item flag not summed")
        << QStringList{"update classdef set i8 = 1, i9 = 1"}
        << QStringList{"update item set i_id = 1073741824 where i_id = 128",
                       "insert into item (i_id, i_name, zn_enabled) values (1073741825, 'x', 1)"}
        << QStringList{};
    // The statement sets the columns in another order than the one expected back. The class name
    // is emptied as well, so it is blank in all three lines.
    QTest::newRow("several problems of one class in column order")
        << QStringList{"update classdef set maxslugs = 0, class_name = '', w2 = 50 "
                       "where class_num = 1"}
        << QStringList{}
        << QStringList{"1||Class Name|class_name|is empty.",
                       "1||Slugs|maxslugs|is 0; a limit must be above zero.",
                       "1||Weapon 2|w2|holds 50" + unknown.arg("50", "weapon")};
}

void TestLint::problems()
{
    QFETCH(QStringList, dat);
    QFETCH(QStringList, ref);
    QFETCH(QStringList, lines);
    QVERIFY(addTeam("Team"));
    QVERIFY(addTeam("Other")); // problems of another configuration are not listed
    QVERIFY(exec(f->dat(), "update classdef set max_health = 0 where package_name = 'Other'"));
    // A statement that has no "where" and is not an insert is limited to 'Team': "delete from
    // classdef" becomes "delete from classdef where package_name = 'Team'". One with its own
    // "where" runs as written and may change 'Other' too, which the check on 'Team' does not list.
    for (const QString& sql : dat)
        QVERIFY(exec(f->dat(), sql.contains("where") || sql.startsWith("insert")
                                   ? sql
                                   : sql + " where package_name = 'Team'"));
    for (const QString& sql : ref)
        QVERIFY(exec(f->ref(), sql));
    QCOMPARE(lintOf("team"), lines); // the name as a user types it
}

void TestLint::refusedAsTheExportRefuses_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("caption");
    QTest::newRow("line break in a model") << "model_name"
                                           << "ma\nle"
                                           << "Model Name";
    QTest::newRow("carriage return in a name") << "class_name"
                                               << "Sc\rout"
                                               << "Class Name";
    QTest::newRow("blank in a skin") << "skin_name1"
                                     << "dark red"
                                     << "Red Skin";
    QTest::newRow("character without a byte")
        << "skin_name2" << QString::fromUtf8("gr\u03a9nt") << "Blue Skin";
    QTest::newRow("tab in a model") << "model_name"
                                    << "male\tr"
                                    << "Model Name";
    // A hex escape takes in all the hex digits that follow it; the 'o' ends \x1b here. A text
    // going on with a digit or a letter from a to f would have to be split into two literals.
    QTest::newRow("escape in a name") << "class_name"
                                      << "Sc\x1bout"
                                      << "Class Name";
}

// A value no class file can carry is named with the reason the export gives when it
// refuses the same configuration.
void TestLint::refusedAsTheExportRefuses()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, caption);
    QVERIFY(addTeam("Team"));
    // A placeholder can stand for a value but not for a column name, so the column goes into the
    // SQL text. Binding the value spares it any quoting, line breaks and control characters
    // included.
    QVERIFY(exec(f->dat(),
                 QStringLiteral("update classdef set %1 = ? where class_num = 2").arg(column),
                 {value}));

    QList<model::lint::Problem> problems;
    QString error;
    KIVO_VERIFY_OK(model::lint::checkConfiguration(f->dat(), f->ref(), "Team", &problems, &error),
                   error);
    // One bad value must give one problem. QCOMPARE leaves the test when it fails, so the lines
    // below can read the first entry.
    QCOMPARE(problems.size(), 1);
    QCOMPARE(problems[0].classNum, 2);
    QCOMPARE(problems[0].field, caption);
    QCOMPARE(problems[0].column, column);
    // With an empty text, the comparison with the export's error at the end would prove no more
    // than that the caption is in it.
    QVERIFY(!problems[0].text.isEmpty());

    model::classfile::ExportRequest request{"Team", "0", true, f->dir.filePath("out.class")};
    QVERIFY(!model::classfile::exportConfiguration(f->dat(), f->ref(), request, nullptr, nullptr,
                                                   &error));
    QVERIFY2(error.contains(caption + " " + problems[0].text), qPrintable(error));
}

void TestLint::missingConfiguration()
{
    // The list starts with one entry, so finding it empty at the end shows that the failed check
    // cleared it, not merely that it added nothing.
    QList<model::lint::Problem> problems{{}};
    QString error;
    QVERIFY(!model::lint::checkConfiguration(f->dat(), f->ref(), "Nobody", &problems, &error));
    QCOMPARE(error, QStringLiteral("There is no configuration named 'Nobody'."));
    QVERIFY(problems.isEmpty());
}

KIVO_TEST_MAIN_CORE(TestLint)
#include "tst_lint.moc"
