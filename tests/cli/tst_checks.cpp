/*
 * Drives the compiled kivo-cli through lint and diff on a fresh data directory for each table row,
 * and compares the exit code, the output bytes and the start of standard error. init() fills the
 * directory by importing class files through the program; a row then adds a file or changes stored
 * rows, and run() starts the program on the result. Exit code 0 stands for nothing found, 1 for
 * findings and 2 for trouble, and a run with trouble must print no findings. The configuration
 * tests also hold diff against itself: two configurations must differ as the files exported from
 * them do.
 */
#include "Check.h"
#include "Fixtures.h"
#include "ProgramRun.h"
#include "StoreFixture.h"
#include "StoreSql.h"
#include "TempDataDir.h"
#include "TestMain.h"
#include "TestServer.h"

#include "model/app/Stores.h"
#include "model/classfile/Scramble.h"
#include "model/config/ConfigCommands.h"
#include "model/editor/ClassCommands.h"
#include "store/Recordset.h"

#include <QFileInfo>

// kivo-cli lint and diff as a script sees them: the real program, its exit code, its
// standard output and the start of its standard error.
namespace {

using Run = kivotest::RunResult;

// kivo-cli on the data directory, run from inside it; @DIR in an argument is its path.
Run run(const TempDataDir& dir, QStringList args, const QByteArray& input = {})
{
    for (QString& a : args)
        a.replace("@DIR", dir.path());
    kivotest::RunOptions options;
    options.input = input;
    // Rows name files such as b.class and gone.class without a folder, so the program has to start
    // where writeFile() put them. A message that repeats such a name then stays free of the
    // temporary path.
    options.workingDirectory = dir.path();
    // The data directory comes first, so a row can give a --data-dir of its own after it, as the
    // lint row with @DIR/bad does; that row counts on the later one being used.
    return kivotest::runKivoCli(QStringList{"--data-dir", dir.path()} + args, options);
}

// Ends every line, the last one too, with CR LF. The flag goes to ScrambleLine for each line, so
// one list of lines gives both the plain and the scrambled form of the same file.
QByteArray classFile(const QByteArrayList& lines, bool scrambled = false)
{
    QByteArray out;
    for (const QByteArray& l : lines)
        out += model::ScrambleLine(l, scrambled) + "\r\n";
    return out;
}

// The worked example's class, and a second one.
const QByteArrayList kHeavy = {
    "",      "[Heavy Gunner]",    "male gunner_r gunner_b 2", "1 2 3 5 6 7 8 9 10 11",
    "1 2 3", "100 300 150  5  2", "200 50 50 50 200 50"};
// The entries are, in order, the blank line before the record, the class line, the model with its
// skins and decoy, ten weapons, three grenades, a line of armor, speed, health and flags, and the
// ammunition. The last two numbers of the sixth entry are bit sets: the 5 of kHeavy is 4 + 1,
// Special 1 and 3, and its 2 is Item 2, while the zeros here set none.
const QByteArrayList kScout = {
    "",      "[Scout]",         "female athena athena 0", "1 2 2 2 2 2 2 2 2 2",
    "1 1 1", "50 400 80  0  0", "100 20 5 10 50 5"};

// The two lines before the first class: the version with the Mod ID 0, and the team. Tests append
// records with + and rely on each record bringing its own leading blank line.
QByteArrayList header()
{
    return {"V3 0", "Team Alpha"};
}

} // namespace

// Qt Test calls init() and cleanup() around every row of a _data() table, so no row sees what
// another has stored or written. Rows may therefore reuse the name b.class and change the
// configurations freely.
class TestChecks : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void diff_data();
    void diff();
    void diffOfConfigurations_data();
    void diffOfConfigurations();
    void lint_data();
    void lint();
    void outputThatCannotBeWrittenIsTrouble_data();
    void outputThatCannotBeWrittenIsTrouble();

private:
    // Made anew in init() and dropped in cleanup(). The paths handed to the program come from it,
    // so it has to outlive the runs of a row.
    std::unique_ptr<TempDataDir> dir;
};

// Configuration Alpha is the worked example; Duo holds its class and a second one.
void TestChecks::init()
{
    dir = std::make_unique<TempDataDir>();
    // duo.class holds two classes and the file duo just the first of them. The configuration Duo
    // comes from duo.class, so comparing it with the file duo finds one class too many. That tells
    // a path from a configuration name: were duo read as the name, both sides would be equal.
    QVERIFY(dir->writeFile("duo.class", classFile(header() + kHeavy + kScout)));
    QVERIFY(dir->writeFile("duo", classFile(header() + kHeavy)));
    // Both imports go through the program itself, so a broken import fails here, with the
    // program's own words from describe(), and not as a puzzling difference later.
    const Run alpha = run(*dir, {"import", fixturePath("team_alpha.class"), "Alpha"});
    QVERIFY2(alpha.code == 0, qPrintable(alpha.describe()));
    const Run duo = run(*dir, {"import", "duo.class", "Duo"});
    QVERIFY2(duo.code == 0, qPrintable(duo.describe()));
}

void TestChecks::cleanup()
{
    dir.reset();
}

// Each row gives an optional b.class, the arguments and the three things a script sees. A
// differing field is one line of position, class name in A, field, A's value and B's value,
// separated by tabs; a class without a partner has its position, its name and the side it is on.
// The output is compared byte for byte, so the order of the fields counts as well.
void TestChecks::diff_data()
{
    QTest::addColumn<QByteArray>("fileB"); // written as b.class when not empty
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("errStart");

    QByteArrayList changed = kHeavy;
    // The last number is a bit set over the items: 10 is 8 + 2, so items 4 and 2. Alpha has 2, so
    // just Item 4 changes, from 0 to 1, and Item 2 gives no line.
    changed[5] = "100 320 150  5  10"; // speed, and items 2 and 4 instead of 2
    // Without its fourth word the model line has no decoy skin. That reads as an empty value and
    // not as 0, so the expected line ends in a tab with nothing after it.
    changed[2] = "male gunner_r gunner_b";

    QTest::newRow("a configuration and its file")
        << QByteArray() << QStringList{"diff", "Alpha", fixturePath("team_alpha.class")} << 0
        << QByteArray() << QByteArray();
    QTest::newRow("configuration names in any case")
        << QByteArray() << QStringList{"diff", "alpha", "ALPHA"} << 0 << QByteArray()
        << QByteArray();
    // The header is not compared; the scrambled form reads as the plain one.
    QTest::newRow("plain and scrambled file, other header")
        << classFile(QByteArrayList{"V3 MOD7", "Elsewhere"} + kHeavy, true)
        << QStringList{"diff", fixturePath("team_alpha.class"), "b.class"} << 0 << QByteArray()
        << QByteArray();
    QTest::newRow("fields that differ")
        << classFile(header() + changed) << QStringList{"diff", "Alpha", "b.class"} << 1
        << QByteArray("1\tHeavy Gunner\tDecoy Skin #\t2\t\n"
                      "1\tHeavy Gunner\tMax Speed\t300\t320\n"
                      "1\tHeavy Gunner\tItem 4\t0\t1\n")
        << QByteArray();
    QTest::newRow("a class only in B") << QByteArray() << QStringList{"diff", "Alpha", "Duo"} << 1
                                       << QByteArray("2\tScout\tonly in B\n") << QByteArray();
    // A is Heavy Gunner and Scout, B is Scout alone. Position 1 pairs Heavy Gunner with Scout, so
    // many fields are listed although A holds an equal Scout further on, and position 2 has no
    // partner left. Fields equal in both, such as Weapon 1, Weapon 2 and Grenade 1, give no line.
    QTest::newRow("a class only in A, matched by position")
        << classFile(header() + kScout) << QStringList{"diff", "duo.class", "b.class"} << 1
        << QByteArray("1\tHeavy Gunner\tClass Name\tHeavy Gunner\tScout\n"
                      "1\tHeavy Gunner\tModel Name\tmale\tfemale\n"
                      "1\tHeavy Gunner\tRed Skin\tgunner_r\tathena\n"
                      "1\tHeavy Gunner\tBlue Skin\tgunner_b\tathena\n"
                      "1\tHeavy Gunner\tDecoy Skin #\t2\t0\n"
                      "1\tHeavy Gunner\tMax Health\t150\t80\n"
                      "1\tHeavy Gunner\tMax Armor\t100\t50\n"
                      "1\tHeavy Gunner\tMax Speed\t300\t400\n"
                      "1\tHeavy Gunner\tBullets\t200\t100\n"
                      "1\tHeavy Gunner\tShells\t50\t20\n"
                      "1\tHeavy Gunner\tRockets\t50\t5\n"
                      "1\tHeavy Gunner\tGrenades\t50\t10\n"
                      "1\tHeavy Gunner\tCells\t200\t50\n"
                      "1\tHeavy Gunner\tSlugs\t50\t5\n"
                      "1\tHeavy Gunner\tWeapon 3\t3\t2\n"
                      "1\tHeavy Gunner\tWeapon 4\t5\t2\n"
                      "1\tHeavy Gunner\tWeapon 5\t6\t2\n"
                      "1\tHeavy Gunner\tWeapon 6\t7\t2\n"
                      "1\tHeavy Gunner\tWeapon 7\t8\t2\n"
                      "1\tHeavy Gunner\tWeapon 8\t9\t2\n"
                      "1\tHeavy Gunner\tWeapon 9\t10\t2\n"
                      "1\tHeavy Gunner\tWeapon 10\t11\t2\n"
                      "1\tHeavy Gunner\tGrenade 2\t2\t1\n"
                      "1\tHeavy Gunner\tGrenade 3\t3\t1\n"
                      "1\tHeavy Gunner\tItem 2\t1\t0\n"
                      "1\tHeavy Gunner\tSpecial 1\t1\t0\n"
                      "1\tHeavy Gunner\tSpecial 3\t1\t0\n"
                      "2\tScout\tonly in A\n")
        << QByteArray();
    // A file of another source may carry another first weapon; the export always writes 1.
    QTest::newRow("first weapon of another source")
        << classFile(header() + QByteArrayList{"", "[Heavy Gunner]", "male gunner_r gunner_b 2",
                                               "4 2 3 5 6 7 8 9 10 11", "1 2 3",
                                               "100 300 150  5  2", "200 50 50 50 200 50"})
        << QStringList{"diff", "Alpha", "b.class"} << 1
        << QByteArray("1\tHeavy Gunner\tWeapon 1\t1\t4\n") << QByteArray();
    // A tab is no word of a class file: the file is refused, as check and import refuse it.
    QTest::newRow("a tab in the file")
        << classFile(header() + QByteArrayList{"", "[Heavy\tGunner]", "male gunner_r gunner_b 2",
                                               "1 2 3 5 6 7 8 9 10 11", "1 2 3",
                                               "100 300 150  5  2", "200 50 50 50 200 50"})
        << QStringList{"diff", "b.class", "Alpha"} << 2 << QByteArray()
        << QByteArray("kivo-cli: Line 4: the class line \"[Heavy\\tGunner]\" holds the control "
                      "character \\t, which a class file does not carry.\n");
    QTest::newRow("a file of another version")
        << QByteArray("V2 0\r\nTeam\r\n") << QStringList{"diff", "Alpha", "b.class"} << 2
        << QByteArray()
        << QByteArray("kivo-cli: Line 1: \"V2 0\" begins a class file of version 2; only "
                      "version 3 (\"V3\") can be read.\n");
    // diff() imports b.class as Empty before the run, so the configuration has the same zero
    // classes as the file. Two sides without classes are equal: the code is 0 and not 2.
    QTest::newRow("an empty configuration and a file without classes")
        << classFile(header()) << QStringList{"diff", "b.class", "Empty"} << 0 << QByteArray()
        << QByteArray();
    // A path that exists is a file whatever its name; a name ending in .class is a file even
    // when it does not exist.
    QTest::newRow("existing file without the extension")
        << QByteArray() << QStringList{"diff", "Duo", "duo"} << 1
        << QByteArray("2\tScout\tonly in A\n") << QByteArray();
    // The expected text stops at the colon; the reason that follows it is left open.
    QTest::newRow("missing file") << QByteArray() << QStringList{"diff", "Alpha", "gone.class"} << 2
                                  << QByteArray()
                                  << QByteArray("kivo-cli: The class file gone.class cannot be "
                                                "read: ");
    QTest::newRow("no such configuration")
        << QByteArray() << QStringList{"diff", "Nobody", "Alpha"} << 2 << QByteArray()
        << QByteArray("kivo-cli: There is no configuration named 'Nobody'.\n");
    // After a blank line a class line in brackets has to follow. The word stray is none, which
    // makes the record bad. The same three entries break a file at a chosen place in rows below.
    QTest::newRow("broken file") << classFile(header() + QByteArrayList{"", "stray", ""})
                                 << QStringList{"diff", "Alpha", "b.class"} << 2 << QByteArray()
                                 << QByteArray("kivo-cli: Bad Class Record: ");
    // The sides are read class by class together: what either finds wrong is told as if each
    // were read whole before the other, the first side's trouble first, and a side that breaks
    // after differences were found prints none of them.
    QTest::newRow("a class only in A, configurations")
        << QByteArray() << QStringList{"diff", "Duo", "Alpha"} << 1
        << QByteArray("2\tScout\tonly in A\n") << QByteArray();
    // Alpha has one class, which differs from the first of b.class, and the fault comes after
    // Scout. Two kinds of findings exist by then, a changed Heavy Gunner and an extra Scout, yet
    // the expected output is empty: the program has to hold its lines back until both sides are
    // read to the end.
    QTest::newRow("B breaks after A has ended")
        << classFile(header() + changed + kScout + QByteArrayList{"", "stray", ""})
        << QStringList{"diff", "Alpha", "b.class"} << 2 << QByteArray()
        << QByteArray("kivo-cli: Bad Class Record: ");
    QTest::newRow("A breaks after B has ended")
        << classFile(header() + changed + kScout + QByteArrayList{"", "stray", ""})
        << QStringList{"diff", "b.class", "Alpha"} << 2 << QByteArray()
        << QByteArray("kivo-cli: Bad Class Record: ");
    // gone.class does not exist, which could be told at once, while b.class goes wrong only after
    // its first class. The message must still be the one about b.class, since that is side A.
    QTest::newRow("both sides broken: A's trouble is told")
        << classFile(header() + kScout + QByteArrayList{"", "stray", ""})
        << QStringList{"diff", "b.class", "gone.class"} << 2 << QByteArray()
        << QByteArray("kivo-cli: Bad Class Record: ");
    // The same order where B is a configuration that does not exist: the fault behind the second
    // class of A is told, not the missing name.
    QTest::newRow("B cannot be opened, A breaks late")
        << classFile(header() + kHeavy + kScout + QByteArrayList{"", "stray", ""})
        << QStringList{"diff", "b.class", "Nobody"} << 2 << QByteArray()
        << QByteArray("kivo-cli: Bad Class Record: ");
    // Each run gets the file duo as its standard input, Heavy Gunner alone, so the Scout of Duo is
    // left over on side B.
    QTest::newRow("a file on standard input")
        << QByteArray() << QStringList{"diff", "-", "Duo"} << 1
        << QByteArray("2\tScout\tonly in B\n") << QByteArray();
    QTest::newRow("standard input on both sides")
        << QByteArray() << QStringList{"diff", "-", "-"} << 2 << QByteArray()
        << QByteArray("kivo-cli: Standard input (-) can be one side of diff only.\n");
    // One argument compares with the server's copy (tst_transfer), which needs a server.
    if (!testserver::active())
        QTest::newRow("one argument, no server")
            << QByteArray() << QStringList{"diff", "Alpha"} << 2 << QByteArray()
            << QByteArray("kivo-cli: diff A alone compares the configuration A with its copy "
                          "on the server: give --server URI or set KIVO_SERVER, or give B.");
}

void TestChecks::diff()
{
    QFETCH(QByteArray, fileB);
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, errStart);
    // An empty fileB leaves b.class out altogether. The rows that name b.class each give bytes for
    // it.
    if (!fileB.isEmpty())
        QVERIFY(dir->writeFile("b.class", fileB));
    // With this Mod ID an export of Alpha would begin V3 MOD7, while the worked example's file
    // begins V3 0. The rows that expect code 0 thereby show that the Mod ID takes no part in the
    // comparison.
    QVERIFY(dir->writeFile("kivo.ini", "\"MOD7\"\r\n"));
    const Run empty = run(*dir, {"import", "b.class", "Empty"});
    Q_UNUSED(empty); // only the case that compares with Empty needs it

    const Run r = run(*dir, args, dir->readFile("duo"));
    QCOMPARE(r.code, code);
    QCOMPARE(r.outBytes, out);
    QVERIFY2(r.errBytes.startsWith(errStart), qPrintable(r.describe()));
    // startsWith() with an empty errStart accepts any text, so a message printed beside code 0 or
    // 1 would slip through without this check.
    if (code < 2)
        QCOMPARE(r.errBytes, QByteArray());
}

// Each row alters one or both of two equal configurations by SQL and gives the number of output
// lines, not their text. The text to compare with comes from a diff of the exported files.
void TestChecks::diffOfConfigurations_data()
{
    // Statements on the configuration store, whose P and Q start as the same 40 classes.
    QTest::addColumn<QStringList>("dat");
    QTest::addColumn<int>("code");
    // The number of line ends in the output. The 71 of the row with a gap comes from Q without its
    // class 5: positions 1 to 4 are equal, positions 5 to 39 pair class k with class k + 1 and
    // differ in name and speed, 35 times 2 lines, and the fortieth class of P is left over, 70 +
    // 1.
    QTest::addColumn<int>("lines");
    QTest::addColumn<QByteArray>("errStart");

    // Builds an update of Q's classes alone: %1 is the assignment and %2 the condition on the
    // class, so P keeps the imported values.
    const auto inQ = [](const QString& set, const QString& where) {
        return QStringLiteral("update classdef set %1 where package_name = 'Q' and %2")
            .arg(set, where);
    };
    QTest::newRow("equal") << QStringList{} << 0 << 0 << QByteArray();
    // Three classes with one changed field each, the armor from 100 to 7, give three lines.
    QTest::newRow("first, a middle and the last class")
        << QStringList{inQ("max_armor = 7", "class_num in (1, 20, 40)")} << 1 << 3 << QByteArray();
    // Class 2 gives three lines: the speed from 202 to 9, Weapon 3 from 3 to 0, and Item 2, which
    // 1 - i2 turns from 1 to 0. The new name of class 39 adds the fourth.
    QTest::newRow("several fields, and a name")
        << QStringList{inQ("max_speed = 9, w3 = 0, i2 = 1 - i2", "class_num = 2"),
                       inQ("class_name = 'Other'", "class_num = 39")}
        << 1 << 4 << QByteArray();
    // P ends at class 37, so Q's classes 38, 39 and 40 make three lines; the armor of the last
    // shared class is the fourth.
    QTest::newRow("classes only in B")
        << QStringList{"delete from classdef where package_name = 'P' and class_num > 37",
                       inQ("max_armor = 7", "class_num = 37")}
        << 1 << 4 << QByteArray();
    QTest::newRow("classes only in A")
        << QStringList{"delete from classdef where package_name = 'Q' and class_num > 38"} << 1 << 2
        << QByteArray();
    QTest::newRow("A empty") << QStringList{"delete from classdef where package_name = 'P'"} << 1
                             << 40 << QByteArray();
    // Positions, not numbers, match the classes: after a gap every later class is compared
    // with the next one's.
    QTest::newRow("a gap in B's numbers")
        << QStringList{"delete from classdef where package_name = 'Q' and class_num = 5"} << 1 << 71
        << QByteArray();
    // A class the export refuses is refused even where both sides hold it unchanged.
    QTest::newRow("a value the export refuses on both sides")
        << QStringList{"update classdef set model_name = 'a b' where class_num = 30",
                       inQ("max_armor = 7", "class_num = 2")}
        << 2 << 0 << QByteArray("kivo-cli: The class file of 'P' cannot be written: Class");
    // The fault sits in the last class, after 39 equal ones, and still gives code 2. Both sides
    // hold it, as the update names no configuration, and the message speaks of P, the first side.
    QTest::newRow("a name the export refuses on both sides")
        << QStringList{"update classdef set class_name = 'x\ty' where class_num = 40"} << 2 << 0
        << QByteArray("kivo-cli: The class file of 'P' cannot be written: Class");
}

// A configuration compared with another reads as the file exported from it.
void TestChecks::diffOfConfigurations()
{
    QFETCH(QStringList, dat);
    QFETCH(int, code);
    QFETCH(int, lines);
    QFETCH(QByteArray, errStart);
    // Forty copies of Heavy Gunner that differ in name and speed: class k is [Class k] with the
    // speed 200 + k. Two neighbours therefore differ in exactly two fields, on which the line
    // count of the row with a gap rests.
    QByteArrayList classes = header();
    for (int k = 1; k <= 40; ++k) {
        QByteArrayList c = kHeavy;
        c[1] = "[Class " + QByteArray::number(k) + "]";
        c[5] = "100 " + QByteArray::number(200 + k) + " 150  5  2";
        classes += c;
    }
    QVERIFY(dir->writeFile("forty.class", classFile(classes)));
    for (const char* name : {"P", "Q"}) {
        const Run r = run(*dir, {"import", "forty.class", name});
        QVERIFY2(r.code == 0, qPrintable(r.describe()));
    }
    {
        // The block ends the test's own connection before the program starts, so the program finds
        // the changed rows and no other connection open.
        const auto m = kivotest::storesAt(dir->path());
        QString error;
        KIVO_VERIFY_OK(m->openStores(&error), error);
        for (const QString& sql : dat)
            QVERIFY(exec(*m->DatDB, sql));
    }

    const Run r = run(*dir, {"diff", "P", "Q"});
    QCOMPARE(r.code, code);
    QCOMPARE(int(r.outBytes.count('\n')), lines);
    QVERIFY2(r.errBytes.startsWith(errStart), qPrintable(r.describe()));
    // A refused configuration cannot be exported, so there are no files to compare with. The line
    // count of 0 above has already shown that nothing was printed.
    if (code == 2)
        return;
    QCOMPARE(r.errBytes, QByteArray());
    for (const char* name : {"P", "Q"}) {
        const Run e = run(*dir, {"export", name, QString("@DIR/%1.class").arg(name), "--plain"});
        QVERIFY2(e.code == 0, qPrintable(e.describe()));
    }
    // The diff of the two files is the measure: the code and every output byte have to agree with
    // the comparison of the configurations, so the two ways of reading classes cannot drift apart
    // unnoticed.
    const Run files = run(*dir, {"diff", "@DIR/P.class", "@DIR/Q.class"});
    QCOMPARE(r.code, files.code);
    QCOMPARE(r.outBytes, files.outBytes);
}

// A row prepares the stores by its statements and then runs one command line. A finding has four
// fields, class number, class name, field and text. A control character in the name is printed
// escaped, so the tabs still separate the fields.
void TestChecks::lint_data()
{
    // Statements on the configuration store first; "new NAME" adds an empty configuration,
    // "add NAME N" N classes to it as Add Class does.
    QTest::addColumn<QStringList>("dat");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("errStart");

    // Has no where clause, so it reaches every class in the store, Alpha's too. Weapon 10 becomes
    // 10 in place of the 11 that lint reports, and the grenades become 1 to 3. Statements run in
    // order, so a row can break single values after this one.
    const QString sound = "update classdef set w2 = 2, w3 = 3, w4 = 4, w5 = 5, w6 = 6, w7 = 7, "
                          "w8 = 8, w9 = 9, w10 = 10, g1 = 1, g2 = 2, g3 = 3";
    QTest::newRow("no problem") << QStringList{sound} << QStringList{"lint", "Duo"} << 0
                                << QByteArray() << QByteArray();
    // The worked example's last weapon, 11, is no stock weapon.
    QTest::newRow("problems")
        << QStringList{sound, "update classdef set maxslugs = 0, class_name = 'Sc\tout' "
                              "where class_num = 2"}
        << QStringList{"lint", "duo"} << 1
        << QByteArray("2\tSc\\tout\tClass Name\tholds the control character \\t, which a "
                      "class file cannot carry.\n"
                      "2\tSc\\tout\tSlugs\tis 0; a limit must be above zero.\n")
        << QByteArray();
    // 0 is an empty slot; an identifier no enabled weapon has goes into the file as it is.
    QTest::newRow("a slot no enabled weapon has")
        << QStringList{sound, "update classdef set w5 = 42, w6 = 0, g1 = 0, g3 = 7 "
                              "where class_num = 1"}
        << QStringList{"lint", "Duo"} << 1
        << QByteArray("1\tHeavy Gunner\tWeapon 5\tholds 42; the class file carries 42, which "
                      "no enabled weapon has.\n"
                      "1\tHeavy Gunner\tGrenade 3\tholds 7; the class file carries 7, which no "
                      "enabled grenade has.\n")
        << QByteArray();
    // Classes made by Add Class must pass lint untouched, so a default value that lint objects to
    // fails here.
    QTest::newRow("ten new classes")
        << QStringList{"new Fresh", "add Fresh 10"} << QStringList{"lint", "Fresh"} << 0
        << QByteArray() << QByteArray();
    // A finding about the configuration as a whole has no class and no field: the first three
    // fields are empty and their tabs stay.
    QTest::newRow("no class") << QStringList{"new Bare"} << QStringList{"lint", "Bare"} << 1
                              << QByteArray("\t\t\tThe configuration has no class.\n")
                              << QByteArray();
    QTest::newRow("no such configuration")
        << QStringList{} << QStringList{"lint", "Nobody"} << 2 << QByteArray()
        << QByteArray("kivo-cli: There is no configuration named 'Nobody'.\n");
    QTest::newRow("no name") << QStringList{} << QStringList{"lint"} << 2 << QByteArray()
                             << QByteArray("kivo-cli: lint is missing NAME");
    // The later --data-dir points at a folder whose kivo_dat.mdb is plain text. Just the program's
    // prefix is expected, since the store is a file in one kind of run and a schema on the server
    // in the other.
    QTest::newRow("store that is no store")
        << QStringList{} << QStringList{"--data-dir", "@DIR/bad", "lint", "Duo"} << 2
        << QByteArray() << QByteArray("kivo-cli: ");
}

void TestChecks::lint()
{
    QFETCH(QStringList, dat);
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, errStart);
    {
        const auto m = kivotest::storesAt(dir->path());
        QString error;
        KIVO_VERIFY_OK(m->openStores(&error), error);
        for (const QString& sql : dat) {
            // Two short commands stand beside the SQL. In "add Fresh 10", section() splits at
            // blanks: part 1 is the name and part 2 the count, so a name with a blank in it would
            // not work there.
            if (sql.startsWith("new ")) {
                KIVO_VERIFY_OK(model::config::newConfig(*m->DatDB, sql.mid(4), &error), error);
            } else if (sql.startsWith("add ")) {
                const QString name = sql.section(' ', 1, 1);
                store::Recordset rs(*m->DatDB, model::classes::classSource(), {name});
                KIVO_VERIFY_OK(rs.open(&error), error);
                for (int k = 1; k <= sql.section(' ', 2).toInt(); ++k)
                    KIVO_VERIFY_OK(model::classes::addClass(rs, name, k, &error), error);
            } else
                QVERIFY(exec(*m->DatDB, sql));
        }
    }
    // Made in each row, but just the row that gives @DIR/bad as its data directory looks there.
    QVERIFY(QDir(dir->path()).mkdir("bad"));
    QVERIFY(dir->writeFile("bad/kivo_dat.mdb", "not a store"));
    // On a server the stores are schemas there, whatever the data directory: the
    // configurations' schema is then one that is no store.
    if (testserver::active() && args.contains("@DIR/bad")) {
        RawServer raw;
        QVERIFY(raw.script("DROP SCHEMA kivo_dat CASCADE;\nCREATE SCHEMA kivo_dat;\n"
                           "CREATE TABLE kivo_dat.notes (line TEXT)"));
    }

    const Run r = run(*dir, args);
    QCOMPARE(r.code, code);
    QCOMPARE(r.outBytes, out);
    QVERIFY2(r.errBytes.startsWith(errStart), qPrintable(r.describe()));
    if (code < 2)
        QCOMPARE(r.errBytes, QByteArray());
}

// Either command would otherwise exit with 1: lint reports Alpha's Weapon 10, which holds 11, and
// Duo has a Scout that Alpha lacks. A 2 can then be told apart from an ordinary finding.
void TestChecks::outputThatCannotBeWrittenIsTrouble_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("lint") << QStringList{"lint", "Alpha"};
    QTest::newRow("diff") << QStringList{"diff", "Alpha", "Duo"};
}

// What lint and diff found, lost on a full disk, is no finding: 2, not 1.
void TestChecks::outputThatCannotBeWrittenIsTrouble()
{
    QFETCH(QStringList, args);
    // The full disk is played by the Linux device /dev/full, where a write fails for lack of
    // space.
    if (!QFileInfo::exists("/dev/full"))
        QSKIP("no /dev/full");
    // Goes past run(), which has no way to send standard output elsewhere. The rows use
    // configuration names and no files, so the working directory does not matter.
    kivotest::RunOptions options;
    options.outputFile = "/dev/full";
    const Run r = kivotest::runKivoCli(QStringList{"--data-dir", dir->path()} + args, options);
    QVERIFY2(r.code == 2, qPrintable(r.describe()));
    QVERIFY2(r.err.startsWith("kivo-cli: standard output cannot be written"),
             qPrintable(r.describe()));
}

KIVO_TEST_MAIN_CORE(TestChecks)
#include "tst_checks.moc"
