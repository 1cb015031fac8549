/*
 * Runs the export and import of class files against stores in a fresh data directory and checks
 * the bytes, the rows and the error texts. The byte helpers build expected or hand-made files line
 * by line; the Stores fixture fills the configuration and reference stores, runs both directions
 * and reads the rows back. Tests of success compare the outcome with a value worked out
 * beforehand. Tests of refusal keep a snapshot of the rows or an earlier file, provoke the error
 * and compare again, so that a half-done import or a damaged target shows.
 */
#include "Check.h"
#include "Fixtures.h"
#include "ServerRefusal.h"
#include "StoreFixture.h"
#include "StoreSql.h"
#include "TestMain.h"
#include "TestServer.h"

#include "base/Progress.h"
#include "model/app/Stores.h"
#include "model/classfile/ClassFileInput.h"
#include "model/classfile/Export.h"
#include "model/classfile/Import.h"
#include "model/classfile/Scramble.h"
#include "model/config/ConfigCommands.h"
#include "store/ClassRecord.h"
#include "store/Database.h"
#include "store/Journal.h"
#include "store/NameKey.h"
#include "store/Schema.h"
#include "store/SqliteHandle.h"

#include <QBuffer>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <cstring>

namespace {

using Values = QVariantMap;

// The class of the format's worked example.
Values heavyGunner()
{
    // The column w1 is left out on purpose: the weapons line of the file begins with a fixed 1,
    // whatever the class holds. The flags give the two masks of the limits line: s1 and s3 make 1
    // + 4 = 5, i2 makes 2.
    Values v = {{"class_name", "Heavy Gunner"},
                {"model_name", "male"},
                {"skin_name1", "gunner_r"},
                {"skin_name2", "gunner_b"},
                {"decoyskin", 2},
                {"max_armor", 100},
                {"max_speed", 300},
                {"max_health", 150},
                {"maxbullets", 200},
                {"maxshells", 50},
                {"maxrockets", 50},
                {"maxgrenades", 50},
                {"maxcells", 200},
                {"maxslugs", 50},
                {"g1", 1},
                {"g2", 2},
                {"g3", 3},
                {"s1", 1},
                {"s3", 1},
                {"i2", 1}};
    // Number 4 is skipped, so from w4 on a column holds one more than its own number: k = 2 sets
    // w4 to 5 and k = 8 sets w10 to 11. A writer that put the column's number in place of its
    // value would show.
    const int weapons[] = {2, 3, 5, 6, 7, 8, 9, 10, 11};
    for (int k = 0; k < 9; ++k)
        v[QStringLiteral("w%1").arg(k + 2)] = weapons[k];
    return v;
}

// Two header lines, then one record of seven: an empty line, the bracketed name, model and skins,
// weapons, grenades, limits with both masks, and ammunition. Tests rely on these positions: mid(0,
// 2) is the header alone, index 7 the limits line. A number that is not negative has a blank where
// its minus sign would stand, hence the double blanks before the masks.
const QByteArrayList kWorkedExample = {"V3 0",
                                       "Team Alpha",
                                       "",
                                       "[Heavy Gunner]",
                                       "male gunner_r gunner_b 2",
                                       "1 2 3 5 6 7 8 9 10 11",
                                       "1 2 3",
                                       "100 300 150  5  2",
                                       "200 50 50 50 200 50"};

// Builds the bytes of a file from its lines. Each line goes through ScrambleLine by itself and the
// line end is added afterwards, so the CR LF pairs stay readable in both forms and a line keeps
// its number whether protect is set or not.
QByteArray fileOf(const QByteArrayList& lines, bool protect)
{
    QByteArray out;
    for (const QByteArray& l : lines)
        out += model::ScrambleLine(l, protect) + "\r\n";
    return out;
}

// A well-formed record with the given class line.
QByteArrayList record(const QByteArray& classLine)
{
    return {"",      classLine,           "male gunner_r gunner_b 2", "1 2 3 5 6 7 8 9 10 11",
            "1 2 3", "100 300 150  5  2", "200 50 50 50 200 50"};
}

// A progress sink that asks for cancellation at a chosen report and remembers the reports it got,
// so that a test can check both the moment of the cancel and the figures passed.
class CancelAt : public base::Progress
{
public:
    // Reports are counted from 1. With 0 the very first report would already cancel, since 1 < 0
    // is false; a test that wants no cancel must pass no CancelAt at all.
    explicit CancelAt(int call) : m_call(call) {}
    bool advance(qint64 done, qint64 total) override
    {
        calls << qMakePair(done, total);
        // The report is stored before the comparison, so it counts itself: with m_call = 2 the
        // first call gives 1 < 2 and goes on, the second gives 2 < 2 and cancels.
        return calls.size() < m_call;
    }
    QList<QPair<qint64, qint64>> calls;

private:
    int m_call;
};

// A fresh data directory with both stores open.
class Stores : public StoreFixture
{
public:
    // A constructor cannot use QVERIFY to fail the test, so a failed open is logged here and
    // leaves its mark in the checks that follow.
    Stores()
    {
        QString error;
        if (!open(&error))
            qWarning() << error;
    }

    // Creates the configuration by the program's own command, so the name has to pass its rules.
    // The helpers return bool because QVERIFY leaves its function with a bare return and belongs
    // in the test itself.
    bool addConfig(const QString& name)
    {
        QString error;
        return model::config::newConfig(dat(), name, &error);
    }

    // A name as an earlier version stored it, which took any Windows-1252 text.
    bool addStoredConfig(const QString& name)
    {
        // Inserting into the table directly goes round the checks of newConfig. The key column has
        // to be filled by hand with nameKey, as the row would otherwise lack the form of the name
        // that goes with it.
        QSqlQuery q(dat().db());
        q.prepare(QStringLiteral("insert into package (package_name, package_key) values (?, ?)"));
        q.addBindValue(name);
        q.addBindValue(store::nameKey(name));
        return q.exec();
    }

    // Inserts a class row straight into the table, leaving columns that are not in values to their
    // defaults. The values must not contain package_name or class_num, which are added here and
    // would then be listed twice.
    bool addClass(const QString& config, int classNum, const Values& values)
    {
        // Names and parameters grow in step, so the k-th question mark belongs to the k-th column.
        // The column names are spliced into the statement as they are and must be real columns;
        // the values are bound.
        QStringList columns = {"package_name", "class_num"};
        QVariantList params = {config, classNum};
        for (auto it = values.begin(); it != values.end(); ++it) {
            columns << it.key();
            params << it.value();
        }
        QStringList marks;
        for (qsizetype k = 0; k < columns.size(); ++k)
            marks << "?";
        return exec(dat(),
                    QStringLiteral("insert into classdef (%1) values (%2)")
                        .arg(columns.join(", "), marks.join(", ")),
                    params);
    }

    // Replaces the rows of a reference table by rows with the given identifiers, which is how a
    // test decides the amount a ticked flag adds to a mask.
    bool setReferenceIds(const QString& table, const QList<qint64>& ids)
    {
        // The columns are named after the first letter of the table: "item" gives i_id and i_name,
        // "special" gives s_id and s_name. A table that does not follow this pattern cannot be
        // filled here.
        const QString prefix = table.left(1);
        // The rows already there have to go first, or their identifiers would mix with the ones of
        // the test.
        if (!exec(ref(), "delete from " + table))
            return false;
        for (qint64 id : ids)
            if (!exec(ref(),
                      QStringLiteral("insert into %1 (%2_id, %2_name) values (?, ?)")
                          .arg(table, prefix),
                      {id, QStringLiteral("id %1").arg(id)}))
                return false;
        return true;
    }

    // The class rows of a configuration in class number order, every column but the key.
    QList<Values> classes(const QString& config)
    {
        QList<Values> out;
        QSqlQuery q(dat().db());
        // The condition from the journal module limits the result to live rows, and the order by
        // class number lets tests address the classes by index.
        q.prepare("select * from classdef where package_name = ? and " +
                  store::journal::liveClasses() + " order by class_num");
        q.addBindValue(config);
        // A failed query is logged and gives an empty list, so tests check the size or the names
        // before they index into the result.
        if (!q.exec())
            qWarning() << q.lastError().text();
        while (q.next()) {
            Values v;
            // Going through the schema's list of columns, and not through the record, leaves out
            // the row's own id, which would differ between a class and its imported copy.
            for (const QString& c : store::schema::classColumns())
                v[c] = q.value(c);
            out << v;
        }
        return out;
    }

    // Every row of the configuration store, to see that nothing changed.
    QStringList snapshot()
    {
        // One string per row, the table name first, in the order of the ids. Unlike classes(),
        // this takes the rows without a filter and with their ids, so a row that was deleted and
        // inserted again would show as a change too.
        QStringList out;
        for (const char* table : {"package", "classdef"}) {
            QSqlQuery q(dat().db());
            if (!q.exec(QStringLiteral("select * from %1 order by id").arg(table)))
                qWarning() << q.lastError().text();
            // Qt builds the record anew at each call, a field for every column: once, not per
            // value.
            const int columns = q.record().count();
            while (q.next()) {
                // A null is spelled out, as toString() would turn it into the same empty text as
                // an empty string and hide a change from one to the other.
                QStringList row{table};
                for (int k = 0; k < columns; ++k)
                    row << (q.isNull(k) ? "null" : q.value(k).toString());
                out << row.join('|');
            }
        }
        return out;
    }

    // Exports with the Mod ID of the fixture's model. A caller that passes error expects to look
    // at the text itself; without it a failure is logged, so that a bare QVERIFY still leaves the
    // reason in the output.
    bool exportTo(const QString& config, const QString& path, bool protect,
                  QString* error = nullptr, base::Progress* progress = nullptr,
                  int* classes = nullptr)
    {
        QString why;
        model::classfile::ExportRequest r{config, m->ModID, protect, path};
        // As the editor and kivo-cli name it: on a server no store's folder holds kivo.ini.
        if (!m->Server.isEmpty())
            r.settingsFile = m->iniPath();
        const bool ok = model::classfile::exportConfiguration(dat(), ref(), r, progress, classes,
                                                              error ? error : &why);
        if (!ok && !error)
            qWarning() << why;
        return ok;
    }

    // For imports that should succeed: the reason of a failure goes to the log and not to the
    // caller. Tests that expect a refusal call importClassFile directly to get at its text.
    bool importFrom(const QString& path, const QString& config, int* classes = nullptr)
    {
        QString why;
        int n = 0;
        if (!model::classfile::importClassFile(dat(), path, config, nullptr, classes ? classes : &n,
                                               &why)) {
            qWarning() << why;
            return false;
        }
        return true;
    }
};

// Takes one column as text, in the order of the rows. Comparing the list checks the number of rows
// and their order at once; a null comes out as an empty string.
QStringList names(const QList<Values>& rows, const QString& column)
{
    QStringList out;
    for (const Values& v : rows)
        out << v[column].toString();
    return out;
}

// Gives the numbers, counted from 1, of the flags that are set: with prefix "i", a row holding i2
// and i4 gives {2, 4}. A null counts as not set.
QList<int> setFlags(const Values& row, const QString& prefix, int count)
{
    QList<int> out;
    for (int n = 1; n <= count; ++n)
        if (row[prefix + QString::number(n)].toInt() != 0)
            out << n;
    return out;
}

} // namespace

// QtTest runs each private slot as a test and calls the slot of the same name ending in _data
// first to get its table. A test with a table runs once per row, and each run builds its own
// Stores, so no row sees what another one left.
class TestExchange : public QObject
{
    Q_OBJECT

private slots:
    void workedExample_data();
    void workedExample();
    void masks_data();
    void masks();
    void plainAndScrambledImportAlike();
    void roundTrip_data();
    void roundTrip();
    void everyColumnComesBackToItself();
    void classNumberOrderWhateverTheStorageOrder();
    void textBeyondSevenBits_data();
    void textBeyondSevenBits();
    void upperHalfFromElsewhere();
    void exportNeverReplacesAStore_data();
    void exportNeverReplacesAStore();
    void importFromADevice();
    void refusedImport_data();
    void refusedImport();
    void cancelledImport();
    void tooManyClasses();
    void storeRefusesARow();
    void refusedExport_data();
    void refusedExport();
    void exportOfAConfigurationDeletedMeanwhile();
};

// The requested name varies in case while the expected second line stays "Team Alpha": the lookup
// ignores case and the file carries the name as it is stored.
void TestExchange::workedExample_data()
{
    QTest::addColumn<bool>("protect");
    QTest::addColumn<bool>("withClass");
    QTest::addColumn<QString>("requestedName");

    QTest::newRow("plain") << false << true << "Team Alpha";
    QTest::newRow("scrambled, name in other case") << true << true << "TEAM ALPHA";
    QTest::newRow("no classes, plain") << false << false << "Team Alpha";
    QTest::newRow("no classes, scrambled") << true << false << "team alpha";
}

// Compares whole files byte for byte, including blanks and line ends, since a file that merely
// imports again could still differ from the format.
void TestExchange::workedExample()
{
    QFETCH(bool, protect);
    QFETCH(bool, withClass);
    QFETCH(QString, requestedName);

    Stores s;
    QVERIFY(s.addConfig("Team Alpha"));
    if (withClass)
        QVERIFY(s.addClass("Team Alpha", 4, heavyGunner()));
    const QString path = s.dir.filePath("alpha.class");
    // Starts at a value that no export reports, so a count that was not written at all is told
    // apart from a count of 0.
    int classes = -1;
    QString error;
    KIVO_VERIFY_OK(s.exportTo(requestedName, path, protect, &error, nullptr, &classes), error);
    QCOMPARE(classes, withClass ? 1 : 0);

    const QByteArray written = s.dir.readFile("alpha.class");
    // The class is stored under number 4, yet the expected lines hold no trace of it: the position
    // in the file is what the format keeps.
    const QByteArrayList lines = withClass ? kWorkedExample : kWorkedExample.mid(0, 2);
    QCOMPARE(written, fileOf(lines, protect));
    // The sample file on disk ties the constant above to bytes kept outside this source, so an
    // error made alike in fileOf and in the writer does not pass unseen.
    if (withClass && !protect) {
        QFile fixture(fixturePath("team_alpha.class"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        QCOMPARE(written, fixture.readAll());
    }
}

// A ticked flag adds the identifier of its reference row to the mask, and the reader takes the
// mask apart bit by bit. The two agree only as long as the n-th identifier is 2 to the power n -
// 1; the rows cover that case and several departures from it.
void TestExchange::masks_data()
{
    QTest::addColumn<QList<qint64>>("itemIds");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QByteArray>("limitsLine");
    QTest::addColumn<QList<int>>("imported");

    // Flags 2 and 4 add identifiers 2 and 8, so the mask is 10. Its bits 1 and 3 lead back to the
    // same two flags.
    QTest::newRow("powers of two") << QList<qint64>{1, 2, 4, 8} << QList<int>{2, 4}
                                   << QByteArray("100 300 150  0  10") << QList<int>{2, 4};
    // There are two item rows, so the tick at 3 has no identifier to add: the mask is 1 and flag 3
    // is lost on the way.
    QTest::newRow("flag without its item row") << QList<qint64>{1, 2} << QList<int>{1, 3}
                                               << QByteArray("100 300 150  0  1") << QList<int>{1};
    // The reader maps a bit to the column of its position, not to the row it came from.
    QTest::newRow("identifier out of its position")
        << QList<qint64>{1, 2, 8} << QList<int>{3} << QByteArray("100 300 150  0  8")
        << QList<int>{4};
    // The ninth row exists with identifier 256, yet the mask stays 1 instead of 257.
    QTest::newRow("ninth flag never written")
        << QList<qint64>{1, 2, 4, 8, 16, 32, 64, 128, 256} << QList<int>{1, 9}
        << QByteArray("100 300 150  0  1") << QList<int>{1};
    // 1 + -4 gives -3, whose low nine bits in two's complement are 1 1111 1101. Just bit 1 is
    // clear, so the import sets flags 1 to 9 except 2, among them the ninth, which the writer
    // leaves out. The minus sign takes the place of the second blank.
    QTest::newRow("negative sum") << QList<qint64>{1, -4} << QList<int>{1, 2}
                                  << QByteArray("100 300 150  0 -3")
                                  << QList<int>{1, 3, 4, 5, 6, 7, 8, 9};
}

// Checks both halves separately: the limits line as written, then the flags that come back from
// it. No special flag is set, so the first mask is 0 in each row.
void TestExchange::masks()
{
    QFETCH(QList<qint64>, itemIds);
    QFETCH(QList<int>, ticked);
    QFETCH(QByteArray, limitsLine);
    QFETCH(QList<int>, imported);

    Stores s;
    QVERIFY(s.setReferenceIds("item", itemIds));
    Values v = {{"max_armor", 100}, {"max_speed", 300}, {"max_health", 150}};
    for (int n : ticked)
        v[QStringLiteral("i%1").arg(n)] = 1;
    QVERIFY(s.addConfig("Masks"));
    QVERIFY(s.addClass("Masks", 1, v));

    const QString path = s.dir.filePath("masks.class");
    QVERIFY(s.exportTo("Masks", path, false));
    // Splitting at the line feed leaves the carriage return on each line, which is why the
    // expected line gets one appended. Index 7 is the limits line of the first record.
    const QByteArrayList lines = s.dir.readFile("masks.class").split('\n');
    QCOMPARE(lines.value(7), limitsLine + '\r');

    QVERIFY(s.importFrom(path, "Back"));
    const QList<Values> back = s.classes("Back");
    QCOMPARE(back.size(), 1);
    // Looks at nine flags although eight can be written, because a negative mask sets the ninth as
    // well.
    QCOMPARE(setFlags(back[0], "i", 9), imported);
}

// Two exports of the same classes, one in each form, have to give equal rows after import. The
// check that the files differ comes first, since equal files would make the comparison worthless.
void TestExchange::plainAndScrambledImportAlike()
{
    Stores s;
    QVERIFY(s.addConfig("Source"));
    QVERIFY(s.addClass("Source", 1, heavyGunner()));
    // A class chosen for its awkward values: brackets and outer blanks within the name, a negative
    // skin number, the highest special flag and a limit of 0. The name has to survive although the
    // class line puts brackets of its own around it.
    Values scout = {{"class_name", " [Scout] "},
                    {"model_name", "female"},
                    {"decoyskin", -3},
                    {"w5", 9},
                    {"g2", 4},
                    {"max_speed", 450},
                    {"s21", 1},
                    {"s6", 1},
                    {"i8", 1},
                    {"maxslugs", 0}};
    QVERIFY(s.addClass("Source", 2, scout));

    QVERIFY(s.exportTo("Source", s.dir.filePath("plain.class"), false));
    QVERIFY(s.exportTo("Source", s.dir.filePath("scrambled.class"), true));
    QVERIFY(s.dir.readFile("plain.class") != s.dir.readFile("scrambled.class"));
    QVERIFY(s.importFrom(s.dir.filePath("plain.class"), "Plain"));
    QVERIFY(s.importFrom(s.dir.filePath("scrambled.class"), "Scrambled"));

    QList<Values> plain = s.classes("Plain");
    QList<Values> scrambled = s.classes("Scrambled");
    QCOMPARE(plain.size(), 2);
    // The configuration name is the one column meant to differ between the two imports.
    for (Values& v : plain)
        v.remove("package_name");
    for (Values& v : scrambled)
        v.remove("package_name");
    QCOMPARE(plain, scrambled);
    QCOMPARE(names(plain, "class_name"), QStringList({"Heavy Gunner", " [Scout] "}));
}

void TestExchange::roundTrip_data()
{
    QTest::addColumn<bool>("protect");
    QTest::newRow("plain") << false;
    QTest::newRow("scrambled") << true;
}

// Exports three classes, imports them under another name and compares each column, after applying
// to the expected rows the losses the format is known to have.
void TestExchange::roundTrip()
{
    QFETCH(bool, protect);

    Stores s;
    QVERIFY(s.addConfig("A"));
    // Stored out of order and with gaps; one class with the defaults of a new class.
    Values tenth = heavyGunner();
    tenth["class_name"] = "Tenth";
    tenth["w1"] = 5;                 // the file always says 1
    tenth["i9"] = 1;                 // the file never carries it
    tenth["decoyskin"] = QVariant(); // last word of its line: read back as no value
    QVERIFY(s.addClass("A", 10, tenth));
    QVERIFY(s.addClass("A", 3, {{"class_name", "Third"}}));
    Values seventh = heavyGunner();
    seventh["class_name"] = QVariant(); // written as "[]", read back as no name
    // The two ends of the signed 16-bit range, to see that neither the writer nor the reader
    // narrows them.
    seventh["max_health"] = -32768;
    seventh["maxcells"] = 32767;
    for (int n = 1; n <= 21; ++n)
        seventh[QStringLiteral("s%1").arg(n)] = n > 6 ? 1 : 0; // no special row: not written
    QVERIFY(s.addClass("A", 7, seventh));
    // Read back from the store instead of kept from the maps above, so the columns left to their
    // defaults are part of the expectation.
    const QList<Values> before = s.classes("A");

    const QString path = s.dir.filePath("a.class");
    int exported = 0, imported = 0;
    QString error;
    KIVO_VERIFY_OK(s.exportTo("A", path, protect, &error, nullptr, &exported), error);
    QVERIFY(s.importFrom(path, "B", &imported));
    QCOMPARE(exported, 3);
    QCOMPARE(imported, 3);

    // The export must leave its source untouched.
    QCOMPARE(s.classes("A"), before);
    QList<Values> expected = before;
    // Turns the source rows into what the import should give. The classes numbered 3, 7 and 10
    // become 1, 2 and 3, as the reader counts records and knows nothing of the gaps.
    for (int k = 0; k < expected.size(); ++k) {
        Values& v = expected[k];
        v["package_name"] = "B";
        v["class_num"] = k + 1;
        v["w1"] = 1;
        v["i9"] = 0;
        for (int n = 7; n <= 21; ++n)
            v[QStringLiteral("s%1").arg(n)] = 0;
    }
    const QList<Values> after = s.classes("B");
    // This also settles that there are three rows before the loop below indexes into them. The
    // middle name is empty because a null went out as "[]".
    QCOMPARE(names(after, "class_name"), QStringList({"Third", "", "Tenth"}));
    for (int k = 0; k < expected.size(); ++k)
        for (const QString& c : store::schema::classColumns())
            QVERIFY2(after[k][c] == expected[k][c],
                     qPrintable(QStringLiteral("class %1, %2: %3, expected %4")
                                    .arg(k + 1)
                                    .arg(c, after[k][c].toString(), expected[k][c].toString())));
}

// Through export and import every column carries a value that no other column of the class
// holds, and every flag a pattern over the classes that no other flag has: a column bound,
// selected, written, read or inserted in another's place shows.
void TestExchange::everyColumnComesBackToItself()
{
    Stores s;
    QList<qint64> powers;
    // Identifiers 1, 2, 4 up to 1048576, one bit for each of the 21 special flags, so that each of
    // them can pass through the mask.
    for (int n = 0; n < 21; ++n)
        powers << (qint64(1) << n);
    QVERIFY(s.setReferenceIds("special", powers)); // a row for every special flag
    QVERIFY(s.addConfig("Source"));

    const QStringList columns = store::schema::classColumns();
    QStringList flags;
    for (const QString& c : columns)
        if (store::schema::classdef().column(c)->kind == store::schema::Kind::Flag && c != "i9")
            flags << c;
    // Eight item flags and 21 special ones. With 29 flags five classes are enough, as five bits
    // tell 31 patterns apart besides all zeros; more flags than that would need a sixth class.
    QCOMPARE(flags.size(), 8 + 21);
    QList<Values> expected;
    // Class c holds bit c - 1 of a flag's number, counted from 1. The flag at index 4 has number
    // 5, binary 00101, and so is set in classes 1 and 3. Starting from 1 keeps a flag from being
    // clear in all five, where a lost column would go unnoticed.
    for (int c = 1; c <= 5; ++c) {
        Values v;
        for (int k = 0; k < columns.size(); ++k) {
            const QString& name = columns[k];
            const store::schema::Kind kind = store::schema::classdef().column(name)->kind;
            if (name == "package_name" || name == "class_num")
                continue;
            // Texts contain the class and the column name, numbers are 1000 * c + k with k the
            // column's index, so a value found in the wrong place tells where it came from.
            if (kind == store::schema::Kind::Text)
                v[name] = QStringLiteral("c%1_%2").arg(c).arg(name);
            else if (kind == store::schema::Kind::Flag)
                v[name] = ((flags.indexOf(name) + 1) >> (c - 1)) & 1;
            else
                v[name] = 1000 * c + k;
        }
        v["i9"] = 1;
        // The row is stored before the changes below, which turn the same map into the expected
        // import. Moving them above this line would test the wrong source.
        QVERIFY(s.addClass("Source", 2 * c, v)); // renumbered 1, 2, 3 ... by the import
        v["package_name"] = "Back";
        v["class_num"] = c;
        v["w1"] = 1; // the file always says 1
        v["i9"] = 0; // and never carries it
        // A column the file does not carry takes its default (an SQL literal).
        for (const store::classrecord::Field& f : store::classrecord::fields())
            if (f.file.line == store::classrecord::Line::None && f.name != "package_name" &&
                f.name != "class_num")
                v[f.name] = QString(f.defaultValue).remove('\'');
        expected << v;
    }

    const QString path = s.dir.filePath("distinct.class");
    QVERIFY(s.exportTo("Source", path, true));
    QVERIFY(s.importFrom(path, "Back"));
    const QList<Values> back = s.classes("Back");
    QCOMPARE(back.size(), expected.size());
    // Compared as text, because the defaults filled in above are strings taken from SQL literals
    // while the store returns numbers for numeric columns.
    for (int k = 0; k < back.size(); ++k)
        for (const QString& c : columns)
            QVERIFY2(back[k][c].toString() == expected[k][c].toString(),
                     qPrintable(QStringLiteral("class %1, %2: %3, expected %4")
                                    .arg(k + 1)
                                    .arg(c, back[k][c].toString(), expected[k][c].toString())));
}

// Stored last class first, with statistics that tell the store the configuration is the
// whole table: a store that reads the rows as they lie (a server's sequential scan) gives
// them in storage order unless asked. The file follows the class numbers all the same.
void TestExchange::classNumberOrderWhateverTheStorageOrder()
{
    Stores s;
    QVERIFY(s.addConfig("Many"));
    constexpr int kClasses = 200;
    {
        // One transaction for the 200 inserts spares a commit per row. The block around it ends
        // before the export, so the transaction object is gone by then.
        store::WriteTransaction tx(s.dat());
        QString error;
        KIVO_VERIFY_OK(tx.begin(&error), error);
        // Counting down gives C200 the lowest row id, so the order of storage is the exact reverse
        // of the order wanted.
        for (int n = kClasses; n >= 1; --n)
            QVERIFY(s.addClass("Many", n, {{"class_name", QStringLiteral("C%1").arg(n)}}));
        KIVO_VERIFY_OK(tx.commit(&error), error);
    }
    QSqlQuery analyze(s.dat().db()); // a statement no server prepares
    QVERIFY2(analyze.exec("analyze classdef"), qPrintable(analyze.lastError().text()));

    QVERIFY(s.exportTo("Many", s.dir.filePath("many.class"), false));
    QStringList written, expected;
    // Class lines are the ones starting with a bracket. For "[C12]" the closing bracket is at
    // index 4, so three characters from index 1 give "C12". The expected list would also expose a
    // sort by text, which puts 10 before 2.
    for (const QByteArray& line : s.dir.readFile("many.class").split('\n'))
        if (line.startsWith('['))
            written << QString::fromLatin1(line.mid(1, line.indexOf(']') - 1));
    for (int n = 1; n <= kClasses; ++n)
        expected << QStringLiteral("C%1").arg(n);
    QCOMPARE(written, expected);
}

// One row for each place a text can enter the file from: two names and a skin of a class, the
// configuration name and the Mod ID. The messages name the field and, for a class field, the
// class.
void TestExchange::textBeyondSevenBits_data()
{
    QTest::addColumn<QString>("column"); // a classdef column, "config" or "modid"
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message"); // after "The class file PATH cannot be written: "

    // The reason is the same in each row, so it is kept once and the rows spell out just the part
    // before it.
    const QString tail = QString::fromUtf8(", which a class file cannot carry: only seven-bit "
                                           "(ASCII) characters read back unchanged.");
    QTest::newRow("class name") << "class_name" << QString::fromUtf8("Ch\u00e2teau")
                                << QString::fromUtf8("Class \"Ch\u00e2teau\": the Class Name "
                                                     "holds the character \"\u00e2\"") +
                                       tail;
    QTest::newRow("model name") << "model_name" << QString::fromUtf8("j\u00fcrgen")
                                << QString::fromUtf8("Class \"Heavy Gunner\": the Model Name "
                                                     "holds the character \"\u00fc\"") +
                                       tail;
    QTest::newRow("euro sign in a skin")
        << "skin_name1" << QString::fromUtf8("red\u20ac")
        << QString::fromUtf8("Class \"Heavy Gunner\": the Red Skin holds the character "
                             "\"\u20ac\"") +
               tail;
    QTest::newRow("configuration name")
        << "config" << QString::fromUtf8("\u00c9quipe")
        << QString::fromUtf8("The Config Name holds the character \"\u00c9\"") + tail;
    QTest::newRow("Mod ID") << "modid" << QString::fromUtf8("Mod\u00e9")
                            << QString::fromUtf8("The Mod ID holds the character \"\u00e9\"") +
                                   tail;
}

void TestExchange::textBeyondSevenBits()
{
    // The reader takes 128 off every byte above 127 (as the mod does), so neither form may
    // carry such a character: "Ch\u00e2teau" would come back as "Chbteau".
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, message);

    Stores s;
    const QString config = column == "config" ? value : QStringLiteral("Team");
    // No way in takes such a name now: it is one an earlier version stored.
    QVERIFY(column == "config" ? s.addStoredConfig(config) : s.addConfig(config));
    Values v = heavyGunner();
    // "config" and "modid" are no columns of the class, so for those two rows the second class
    // stays the plain example and the character sits in the header lines alone.
    if (v.contains(column))
        v[column] = value;
    // A sound class comes first, so when the fault is in a class the export meets it after one
    // that could be written. That makes the checks on the target below count.
    QVERIFY(s.addClass(config, 1, heavyGunner()));
    QVERIFY(s.addClass(config, 2, v));
    if (column == "modid")
        s.m->ModID = value;
    QVERIFY(QDir(s.dir.path()).mkdir("out"));
    const QString path = s.dir.filePath("out/team.class");
    const QByteArray earlier = "an earlier export\r\n";
    // The target exists beforehand and must keep its bytes: a refused export may not cost the user
    // the file of an earlier one.
    for (const bool protect : {false, true}) {
        QVERIFY(s.dir.writeFile("out/team.class", earlier));
        QString error;
        QVERIFY(!s.exportTo(config, path, protect, &error));
        QCOMPARE(error, QStringLiteral("The class file %1 cannot be written: ")
                                .arg(QDir::toNativeSeparators(path)) +
                            message);
        QCOMPARE(s.dir.readFile("out/team.class"), earlier);
        // The export has a folder of its own, away from the store files, so the listing can be
        // exact. Hidden files are included to catch a temporary file left behind.
        QCOMPARE(QDir(s.dir.filePath("out")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"team.class"});
    }
}

void TestExchange::upperHalfFromElsewhere()
{
    // A plain file from another program may hold such bytes: they read shifted down, as the
    // mod reads them; those that would become control characters are refused.
    Stores s;
    // 0xE2 less 128 is 0x62, a "b", and 0xE9 less 128 is 0x69, an "i": hence "Chbteau" and "Cafi".
    QVERIFY(s.dir.writeFile(
        "shifted.class",
        fileOf(QByteArrayList{"V3 0", "T"} + record("[Ch\xe2teau]") + record("[Caf\xe9]"), false)));
    QVERIFY(s.importFrom(s.dir.filePath("shifted.class"), "Shifted"));
    QCOMPARE(names(s.classes("Shifted"), "class_name"), QStringList({"Chbteau", "Cafi"}));

    QVERIFY(s.dir.writeFile(
        "control.class",
        fileOf(QByteArrayList{"V3 0", "T"} + record("[One]") + record("[Caf\xe9 \x80]"), false)));
    const QStringList before = s.snapshot();
    int classes = -1;
    QString error;
    QVERIFY(!model::classfile::importClassFile(s.dat(), s.dir.filePath("control.class"), "Control",
                                               nullptr, &classes, &error));
    QCOMPARE(error, QString("Line 11: the byte 0x80 unscrambles to the control character 0x00, "
                            "which a class file does not carry."));
    QCOMPARE(s.snapshot(), before);
}

// The store files, their journals and the settings file, reached by plain path, by link and by a
// path with a detour. The third column is the wording with which the message names the target.
void TestExchange::exportNeverReplacesAStore_data()
{
    QTest::addColumn<QString>("target"); // in the data directory
    QTest::addColumn<QString>("link");   // when set, the export goes through this link to it
    QTest::addColumn<QString>("what");

    QTest::newRow("configuration store") << "kivo_dat.mdb"
                                         << ""
                                         << "the configuration store";
    QTest::newRow("reference store by a link") << "kivo_ref.mdb"
                                               << "out/ref.class"
                                               << "the reference store";
    QTest::newRow("write-ahead log") << "kivo_dat.mdb-wal"
                                     << ""
                                     << "a journal file of the "
                                        "configuration store";
    QTest::newRow("shared memory file by a link") << "kivo_ref.mdb-shm"
                                                  << "out/shm.class"
                                                  << "a journal file of the reference store";
    QTest::newRow("rollback journal") << "kivo_dat.mdb-journal"
                                      << ""
                                      << "a journal file of the configuration store";
    // The folder "out" has to exist for this path to resolve; the test creates it before the
    // export. The message repeats the path as it was given, not its shortened form.
    QTest::newRow("configuration store by another spelling") << "out/../kivo_dat.mdb"
                                                             << ""
                                                             << "the configuration store";
    QTest::newRow("settings file") << "kivo.ini"
                                   << ""
                                   << "the settings file kivo.ini";
    QTest::newRow("settings file by a link") << "kivo.ini"
                                             << "out/ini.class"
                                             << "the settings file kivo.ini";
}

void TestExchange::exportNeverReplacesAStore()
{
    // What Save As... and kivo-cli export both call: the stores stay whole.
    QFETCH(QString, target);
    QFETCH(QString, link);
    QFETCH(QString, what);
    // On a server the two rows about the settings file still apply, as that file is named in the
    // request and not found by way of a store.
    if (testserver::active() && !target.contains(QLatin1String("kivo.ini")))
        QSKIP("the stores are no files on a server");

    Stores s;
    QVERIFY(s.addConfig("Team"));
    QVERIFY(s.addClass("Team", 1, heavyGunner()));
    // Known bytes to compare afterwards. They are written before the contents are read below, as
    // the rows aimed at the settings file need something that could be lost.
    QVERIFY(s.dir.writeFile("kivo.ini", "\"Mod\"\r\n"));
    QVERIFY(QDir(s.dir.path()).mkdir("out"));
    QString path = s.dir.filePath(target);
    if (!link.isEmpty()) {
        // The link is created under the name in the column and points to the target; from here on
        // the export sees the link's path, and the message has to quote that one.
        QVERIFY(QFile::link(path, s.dir.filePath(link)));
        path = s.dir.filePath(link);
    }
    // Read by the target's name and not by path, so that in the rows with a link it is the real
    // file that is compared.
    const QByteArray before = s.dir.readFile(target);
    const QStringList rows = s.snapshot();

    for (const bool protect : {false, true}) {
        QString error;
        QVERIFY(!s.exportTo("Team", path, protect, &error));
        QCOMPARE(error, QStringLiteral("The class file %1 cannot be written: it is %2, which an "
                                       "export never replaces.")
                            .arg(QDir::toNativeSeparators(path), what));
    }
    // The store's own connections keep writing its journal files; a class file is not there.
    if (target.contains('-'))
        QVERIFY(!s.dir.readFile(target).contains(model::ScrambleLine("V3 ", true)) &&
                !s.dir.readFile(target).contains("V3 Mod"));
    else
        QCOMPARE(s.dir.readFile(target), before);
    // Even if the bytes of a file look right, the rows have to be readable and unchanged.
    QCOMPARE(s.snapshot(), rows);
    // An export that replaced the link by a file of its own would leave the target whole and still
    // be wrong, so the link must still be a link.
    QCOMPARE(QFileInfo(path).isSymLink(), !link.isEmpty());
}

void TestExchange::importFromADevice()
{
    // Standard input for kivo-cli: a device already open, read as a file would be.
    Stores s;
    // The buffers are declared before the inputs that point to them and so outlive them. Each is
    // opened by the test, as a standard input would already be open.
    QBuffer in;
    in.setData(fileOf(kWorkedExample, true));
    in.open(QIODevice::ReadOnly);
    model::classfile::ClassFileInput input(&in, "(standard input)");
    int classes = 0;
    QString error;
    KIVO_VERIFY_OK(
        model::classfile::importClassFile(s.dat(), input, "Piped", nullptr, &classes, &error),
        error);
    QCOMPARE(classes, 1);
    QCOMPARE(names(s.classes("Piped"), "class_name"), QStringList{"Heavy Gunner"});

    // Cutting two bytes takes the CR LF off the ninth and last line. Its text is complete, but a
    // missing line end counts as a file cut short and the import is refused.
    QBuffer cut;
    cut.setData(fileOf(kWorkedExample, false).chopped(2));
    cut.open(QIODevice::ReadOnly);
    model::classfile::ClassFileInput cutInput(&cut, "(standard input)");
    const QStringList before = s.snapshot();
    QVERIFY(
        !model::classfile::importClassFile(s.dat(), cutInput, "Cut", nullptr, &classes, &error));
    QVERIFY2(error.startsWith("Line 9: the file ends without a line end"), qPrintable(error));
    QCOMPARE(s.snapshot(), before);
}

// Each row holds a file, or the lack of one, with the name to import into and the error to expect.
// Where exact is false only the start of the message is fixed, such as the line number.
void TestExchange::refusedImport_data()
{
    QTest::addColumn<QByteArray>("bytes"); // a null array: no file at all
    QTest::addColumn<bool>("directory");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message"); // %1 is the file's path
    QTest::addColumn<bool>("exact");      // else message is the start of the error

    const QByteArrayList header = {"V3 0", "Team Alpha"};
    // A file without fault, for the rows in which the name is what gets refused.
    const QByteArray good = fileOf(header + record("[One]") + record("[Two]"), false);

    // The quoted text is the line found where a bracketed name should be, without a line number.
    QTest::newRow("bad record first")
        << fileOf(header + QByteArrayList{"", "x", "more", ""}, false) << false << "New"
        << "Bad Class Record: x" << true;
    QTest::newRow("bad record after good ones")
        << fileOf(header + record("[One]") + record("[Two]") + QByteArrayList{"", "oops", ""}, true)
        << false << "New"
        << "Bad Class Record: oops" << true;
    // A line of two blanks is not taken for an empty line but for a class line, and quoted as
    // such: the message ends in three blanks, one of its own and two from the file.
    QTest::newRow("line of blanks")
        << fileOf(header + record("[One]") + QByteArrayList{"  ", ""}, false) << false << "New"
        << "Bad Class Record:   " << true;
    QByteArrayList badNumber = header + record("[One]") + record("[Two]");
    badNumber[11] = "male gunner_r gunner_b two";
    QTest::newRow("not a number") << fileOf(badNumber, false) << false << "New"
                                  << "Line 12: " << false;
    QByteArrayList outOfRange = header + record("[One]");
    outOfRange[5] = "1 2 40000 5 6 7 8 9 10 11";
    QTest::newRow("number out of range") << fileOf(outOfRange, true) << false << "New"
                                         << "Line 6: " << false;
    QTest::newRow("record cut short")
        << fileOf(header + record("[One]") + record("[Two]").mid(0, 4), false) << false << "New"
        << "Line 11: " << false;
    // The store holds "Existing": the clash is found regardless of case, and the message uses the
    // spelling asked for.
    QTest::newRow("name in use, other case") << good << false << "existing"
                                             << "A configuration named 'existing' already "
                                                "exists."
                                             << true;
    QTest::newRow("no name") << good << false << ""
                             << "The configuration to import into" << false;
    QTest::newRow("missing file") << QByteArray() << false << "New"
                                  << "The class file %1 cannot be read: " << false;
    QTest::newRow("directory") << QByteArray() << true << "New"
                               << "The class file %1 cannot be read: " << false;
}

// Checks for each kind of refusal that the error is right, the count is 0, the rows are as before
// and the store takes another import.
void TestExchange::refusedImport()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, directory);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(bool, exact);

    Stores s;
    QVERIFY(s.addConfig("Existing"));
    QVERIFY(s.addClass("Existing", 1, heavyGunner()));
    const QString path = s.dir.filePath("in.class");
    // A null array leaves the path empty, which is the missing file; an empty but non-null array
    // would have created a file of no bytes.
    if (!bytes.isNull())
        QVERIFY(s.dir.writeFile("in.class", bytes));
    if (directory)
        QVERIFY(QDir(s.dir.path()).mkdir("in.class"));
    // Filled in just where there is a marker, since QString::arg logs a warning when it finds
    // none.
    if (message.contains("%1"))
        message = message.arg(QDir::toNativeSeparators(path));
    const QStringList before = s.snapshot();

    // The refusal has to set the count to 0 itself; a count left alone would stay at -1.
    int classes = -1;
    QString error;
    QVERIFY(!model::classfile::importClassFile(s.dat(), path, name, nullptr, &classes, &error));
    if (exact)
        QCOMPARE(error, message);
    else
        QVERIFY2(error.startsWith(message), qPrintable(error));
    QCOMPARE(classes, 0);
    QCOMPARE(s.snapshot(), before);

    // The check reads as the import does: the same answer for what is wrong in the file.
    if (name == "New") {
        // checkClassFile takes no configuration name, so the rows about the name have no
        // counterpart here and are left out by the condition above.
        QString checkError;
        QVERIFY(!model::classfile::checkClassFile(path, &classes, &checkError));
        QCOMPARE(checkError, error);
    }
    // The store is free again: a sound import goes through afterwards.
    QVERIFY(s.dir.writeFile("good.class", fileOf(kWorkedExample, true)));
    QVERIFY(s.importFrom(s.dir.filePath("good.class"), "After"));
}

void TestExchange::cancelledImport()
{
    // 300 classes are just enough to pass the first report at 256 and still have some to go, so
    // the two cancels fall in the middle of the work and at its end.
    Stores s;
    QByteArrayList lines = {"V3 0", "Big"};
    for (int k = 0; k < 300; ++k)
        lines += record("[Class " + QByteArray::number(k) + "]");
    QVERIFY(s.dir.writeFile("big.class", fileOf(lines, true)));
    const QString path = s.dir.filePath("big.class");
    const qint64 size = QFileInfo(path).size();

    // The first report comes after 256 stored classes, the second at the end.
    for (int cancelAt : {1, 2}) {
        // The same configuration name serves both rounds and the full import after them. That
        // works only if a cancelled import leaves no configuration behind, even when the 300
        // classes had been stored.
        const QStringList before = s.snapshot();
        CancelAt progress(cancelAt);
        int classes = -1;
        QString error;
        QVERIFY(
            !model::classfile::importClassFile(s.dat(), path, "Big", &progress, &classes, &error));
        QVERIFY2(error.contains("cancelled"), qPrintable(error));
        QCOMPARE(s.snapshot(), before);
        // No report may follow the one that was answered with a cancel.
        QCOMPARE(progress.calls.size(), cancelAt);
        for (const auto& [done, total] : progress.calls) {
            // Progress is measured in bytes of the file, as the number of classes is not known
            // until the end is reached.
            QCOMPARE(total, size);
            QVERIFY(done > 0 && done <= total);
        }
    }
    base::NoProgress none;
    int classes = 0;
    QString error;
    KIVO_VERIFY_OK(model::classfile::importClassFile(s.dat(), path, "Big", &none, &classes, &error),
                   error);
    QCOMPARE(classes, 300);
    QCOMPARE(s.classes("Big").last()["class_num"].toInt(), 300);
}

// The highest class number is 32767, so a file of that many classes is sound and one more is
// refused.
void TestExchange::tooManyClasses()
{
    Stores s;
    QByteArray bytes = "V3 0\r\nHuge\r\n";
    // One record of seven lines, repeated as bytes; no header is included, which is why it can
    // also be appended once more for the second file.
    const QByteArray one = fileOf(record("[C]"), false);
    for (int k = 0; k < 32767; ++k)
        bytes += one;
    QVERIFY(s.dir.writeFile("full.class", bytes));
    QVERIFY(s.dir.writeFile("over.class", bytes + one));

    // The full file is only checked, not imported: that is enough to show that the limit itself is
    // still allowed.
    int classes = 0;
    QString error;
    KIVO_VERIFY_OK(model::classfile::checkClassFile(s.dir.filePath("full.class"), &classes, &error),
                   error);
    QCOMPARE(classes, 32767);

    // The expected line is that of the first class too many: 2 header lines, 32767 * 7 lines of
    // good records, then the empty line and the name, which makes 229373.
    const QStringList before = s.snapshot();
    QVERIFY(!model::classfile::importClassFile(s.dat(), s.dir.filePath("over.class"), "Huge",
                                               nullptr, &classes, &error));
    QVERIFY2(error.contains("32767"), qPrintable(error));
    QVERIFY2(error.startsWith(QStringLiteral("Line %1: ").arg(2 + 32767 * 7 + 2)),
             qPrintable(error));
    QCOMPARE(s.snapshot(), before);
}

void TestExchange::storeRefusesARow()
{
    // The store's own refusal of a row names the class line and gives the store's reason;
    // the store stays as it was and takes the next import.
    Stores s;
    // Both branches set up a refusal of the row named Two. The first record passes, so the import
    // fails with one class already inserted and has to undo it.
    if (testserver::active())
        QVERIFY(serverrefusal::add("kivo_dat", "refuse_two", "classdef", "new.class_name = 'Two'",
                                   "no Two here"));
    else
        QVERIFY(exec(s.dat(), "create trigger refuse_two before insert on classdef "
                              "when new.class_name = 'Two' begin select raise(abort, 'no Two "
                              "here'); end"));
    // Taken after the trigger is in place and before the import, so the comparison covers the
    // import alone.
    const QStringList before = s.snapshot();
    QVERIFY(s.dir.writeFile("in.class", fileOf(QByteArrayList{"V3 0", "T"} + record("[One]") +
                                                   record("[Two]") + record("[Three]"),
                                               true)));
    int classes = -1;
    QString error;
    QVERIFY(!model::classfile::importClassFile(s.dat(), s.dir.filePath("in.class"), "New", nullptr,
                                               &classes, &error));
    QCOMPARE(error, QString("Line 11: the class \"Two\" cannot be stored: no Two here"));
    QCOMPARE(classes, 0);
    QCOMPARE(s.snapshot(), before);

    // The refusal must be gone before the second import, which reads the very same file into the
    // very same name. It can succeed only if nothing of the first attempt remained.
    if (testserver::active())
        QVERIFY(serverrefusal::drop("kivo_dat", "refuse_two", "classdef"));
    else
        QVERIFY(exec(s.dat(), "drop trigger refuse_two"));
    QVERIFY(s.importFrom(s.dir.filePath("in.class"), "New", &classes));
    QCOMPARE(classes, 3);
}

// Reasons to refuse an export that come from the data, from the request or from the user. The last
// column lists pieces the message must contain, in whatever order.
void TestExchange::refusedExport_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QList<qint64>>("itemIds");
    QTest::addColumn<bool>("protect");
    QTest::addColumn<QString>("config");
    QTest::addColumn<int>("cancelAt"); // 0: never
    QTest::addColumn<QStringList>("mentions");

    const QList<qint64> stock = {1, 2, 4, 8, 16, 32, 64, 128};
    QTest::newRow("scrambled form cannot carry the character")
        << "Café" << stock << true << "Team" << 0 << QStringList{"Café", "\"é\"", "Class Name"};
    // U+0100 has no byte in Windows-1252, so the plain form cannot hold it either.
    QTest::newRow("no Windows-1252 byte")
        << "Ā-class" << stock << false << "Team" << 0 << QStringList{"\"Ā\"", "Class Name"};
    // Both ticked items together give 2147483649, two more than 2147483647, the top of the signed
    // 32-bit range. Each identifier would fit alone, so it is the sum that is refused.
    QTest::newRow("item mask past 32 bits") << "Heavy" << QList<qint64>{1073741824, 1073741825}
                                            << true << "Team" << 0 << QStringList{"Heavy", "items"};
    QTest::newRow("no such configuration") << "Heavy" << stock << true << "Nobody" << 0
                                           << QStringList{"There is no configuration named "
                                                          "'Nobody'."};
    QTest::newRow("cancelled") << "Heavy" << stock << true << "Team" << 1
                               << QStringList{"cancelled"};
}

// Like the test of characters above, this keeps an earlier file at the target and expects it to
// survive, here for a wider set of reasons.
void TestExchange::refusedExport()
{
    QFETCH(QString, className);
    QFETCH(QList<qint64>, itemIds);
    QFETCH(bool, protect);
    QFETCH(QString, config);
    QFETCH(int, cancelAt);
    QFETCH(QStringList, mentions);

    Stores s;
    QVERIFY(s.setReferenceIds("item", itemIds));
    QVERIFY(s.addConfig("Team"));
    QVERIFY(s.addClass("Team", 1, {{"class_name", className}, {"i1", 1}, {"i2", 1}}));
    QVERIFY(QDir(s.dir.path()).mkdir("out"));
    const QString path = s.dir.filePath("out/team.class");
    const QByteArray earlier = "an earlier export\r\n";
    QVERIFY(s.dir.writeFile("out/team.class", earlier));

    // Built in each row but handed over only when cancelAt is not 0, because a CancelAt made with
    // 0 stops the export at its first report.
    CancelAt progress(cancelAt);
    QString error;
    QVERIFY(!s.exportTo(config, path, protect, &error, cancelAt ? &progress : nullptr));
    // An unknown configuration is reported without the path, so the row that asks for "Nobody" is
    // left out of this check.
    if (config == "Team")
        QVERIFY2(error.startsWith(QStringLiteral("The class file %1 cannot be written: ")
                                      .arg(QDir::toNativeSeparators(path))),
                 qPrintable(error));
    for (const QString& m : mentions)
        QVERIFY2(error.contains(m), qPrintable(error));
    QCOMPARE(s.dir.readFile("out/team.class"), earlier);
    // Nothing of the refused file stays behind.
    QCOMPARE(QDir(s.dir.filePath("out")).entryList(QDir::Files | QDir::Hidden),
             QStringList{"team.class"});
}

// Another program deletes the configuration after the export found its name and before it
// reads the first class: the file holds every class, or the export says the configuration is
// gone; never a file of no classes reported as written.
void TestExchange::exportOfAConfigurationDeletedMeanwhile()
{
    // A server store has no SQLite connection to hang the trace on.
    if (testserver::active())
        QSKIP("the moment is found by SQLite's statement trace, on the files");
    Stores s;
    QVERIFY(s.addConfig("Doomed"));
    for (int n = 1; n <= 3; ++n)
        QVERIFY(s.addClass("Doomed", n, {{"class_name", QStringLiteral("C%1").arg(n)}}));
    QString error;
    // A second connection to the same store plays the other program. Deleting over the export's
    // own connection would be part of its own work and show nothing about the overlap.
    auto other = store::Connection::open(s.dat().path(), store::schema::Store::Config, &error);
    QVERIFY2(other, qPrintable(error));

    // The first statement of the export that reads classes starts the deletion.
    struct Hook
    {
        // What the callback needs, passed to it by address. The connection is borrowed: the
        // pointer above still owns it.
        store::Connection* other;
        bool deleted = false;
        QString error;
    } hook{other.get(), false, {}};
    sqlite3* handle = store::sqliteHandle(s.dat().db(), &error);
    QVERIFY2(handle, qPrintable(error));
    // SQLite takes a plain function pointer here, so the lambda captures nothing and gets its data
    // through the context argument. For a statement event the third argument is the prepared
    // statement that is about to run.
    const auto trace = [](unsigned, void* context, void* statement, void*) {
        auto* h = static_cast<Hook*>(context);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        // The flag makes the deletion happen once, since the export may run more statements on
        // this table. A failed attempt leaves it false, with the reason kept in the hook.
        if (!h->deleted && sql && std::strstr(sql, "classdef"))
            h->deleted =
                model::config::deleteConfig(*h->other, QStringLiteral("Doomed"), &h->error);
        return 0;
    };
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, trace, &hook);
    int classes = -1;
    // The result is kept and not verified at once: a failing QVERIFY would leave the function with
    // the trace still set and pointing to a hook that no longer exists.
    const bool ok =
        s.exportTo("Doomed", s.dir.filePath("doomed.class"), false, &error, nullptr, &classes);
    // Removing the trace also has to come before the class rows are read below, as that query
    // names the same table and would call the hook again.
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);

    // Proves that the deletion took place during the export. Without it the test could pass with
    // the overlap never tried.
    QVERIFY2(hook.deleted, qPrintable(hook.error));
    QVERIFY(s.classes("Doomed").isEmpty());
    // Both outcomes are right, depending on whether the export still sees the rows as they were
    // before the deletion. What may not happen is success with fewer than three classes, or an
    // error that leaves a file.
    if (ok) {
        QCOMPARE(classes, 3);
        QCOMPARE(s.dir.readFile("doomed.class").count('['), 3);
    } else {
        QCOMPARE(error, model::config::noSuchConfig("Doomed"));
        QVERIFY(!QFile::exists(s.dir.filePath("doomed.class")));
    }
}

// The test class is declared with Q_OBJECT in a source file, so the code moc generates for it has
// to be included here, after the declaration.
KIVO_TEST_MAIN_CORE(TestExchange)
#include "tst_exchange.moc"
