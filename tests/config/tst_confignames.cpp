/*
 * Checks which configuration names the store accepts, how a rename carries classes along, and how
 * names are compared and sorted. Tests fill a temporary store, put names in through the core
 * functions or the kivo-cli program, and compare the resulting configurations and class counts
 * with what a data row or a fixed list expects. Refusals are compared word for word, so a changed
 * message in the core must be changed here as well. Stores opened in the test process are given up
 * before kivo-cli runs on the same directory, and opened anew to read what it wrote.
 */
#include "Check.h"
#include "Fixtures.h"
#include "ProgramRun.h"
#include "StoreFixture.h"
#include "StoreSql.h"
#include "TempDataDir.h"
#include "TestMain.h"
#include "model/app/Stores.h"
#include "model/classfile/Import.h"
#include "model/config/ConfigCommands.h"
#include "store/Database.h"
#include "store/NameKey.h"

#include "store/Journal.h"

#include <QSqlQuery>

#include <functional>

namespace {

using Run = kivotest::RunResult;

// Puts --data-dir ahead of the command, so every run works on the test's temporary store. The
// caller checks the exit code (code), standard output (out) and standard error (err) of the
// result.
Run kivoCli(const QString& dataDir, const QStringList& args)
{
    return kivotest::runKivoCli(QStringList{QStringLiteral("--data-dir"), dataDir} + args);
}

// The configurations in list order, each with the number of classes that name it exactly
// (counted here: a file's store would count those of another case of A-Z too), and the
// classes that name none of them.
QStringList contents(store::Connection& dat)
{
    QStringList names;
    QString error;
    // A failed read gives the error text as the sole entry, so the caller's comparison fails and
    // shows the reason.
    if (!model::config::configNames(dat, &names, &error))
        return {error};
    QHash<QString, int> classes;
    QSqlQuery q(dat.db());
    // The classes of a configuration the journal keeps deleted are no one's.
    q.exec(QStringLiteral("select package_name from classdef where ") +
           store::journal::liveClasses());
    while (q.next())
        ++classes[q.value(0).toString()];
    QStringList out;
    // take() removes the count it returns, so after this loop the hash holds just the names no
    // configuration matched. A configuration without classes is missing from the hash and gets the
    // default 0, as in "Spare (0)".
    for (const QString& n : names)
        out << QStringLiteral("%1 (%2)").arg(n).arg(classes.take(n));
    // Leftovers become entries of their own, so a rename or delete that strands classes changes
    // the list and fails a comparison with the expected one. With more than one, their order is
    // that of the hash and not fixed.
    for (auto it = classes.cbegin(); it != classes.cend(); ++it)
        out << QStringLiteral("classes of no configuration: %1 (%2)").arg(it.key()).arg(*it);
    return out;
}

// A name as an earlier version stored it, which took any Windows-1252 text: the classes of
// `from` move to it, as that version's import would have put them.
bool storeAsEarlierVersion(store::Connection& dat, const QString& from, const QString& name)
{
    // Writes the tables directly, because the core refuses such names. The new row comes first,
    // then the classes move, then the old row goes, so the classes have a configuration row at
    // each step. The chain stops at the first statement that fails.
    return exec(dat,
                QStringLiteral("insert into package (package_name, package_key) values (?, ?)"),
                {name, store::nameKey(name)}) &&
           exec(dat, QStringLiteral("update classdef set package_name = ? where package_name = ?"),
                {name, from}) &&
           exec(dat, QStringLiteral("delete from package where package_name = ?"), {from});
}

// Builds the expected message independently of the core. The code is passed as upper-case hex text
// of at least four digits, and the position counts from 1: for "Zoë" they are "00EB" and 3.
QString refusal(const QString& what, const QString& code, int position)
{
    return QStringLiteral("A configuration name cannot hold %1 (U+%2, character %3 of the name): "
                          "the class file carries the name as one line of seven-bit (ASCII) "
                          "text.")
        .arg(what, code)
        .arg(position);
}

QString character(const QString& c)
{
    return QStringLiteral("the character \"%1\"").arg(c);
}

// The configuration fill() imports the class file into; copies are made from it.
const QString kSource = QStringLiteral("Source");
// An empty configuration, used as the one to rename and as a name already taken.
const QString kSpare = QStringLiteral("Spare");

} // namespace

// Qt Test runs the private slots in the order declared, initTestCase first, and calls a test once
// for each row of its _data function. Each call makes its own temporary directory, so rows cannot
// disturb one another. A Q_OBJECT class defined in a .cpp file needs the .moc include at the end.
class TestConfigNames : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void namesEnterOnlyWhenAClassFileCanCarryThem_data();
    void namesEnterOnlyWhenAClassFileCanCarryThem();
    void renameCarriesTheClassesUnderTheNameRules_data();
    void renameCarriesTheClassesUnderTheNameRules();
    void namesOfEarlierVersionsStayUntilRenamed();
    void namesAreUniqueAndSortedWithoutRegardToCase();

private:
    // A store with "Source" (the fixture's classes) and "Spare" (none).
    bool fill(const QString& dataDir, QStringList* listed);
    // Path of the fixture, set once in initTestCase().
    QString m_classFile;
    // Number of classes in the fixture, as reported by the import in fill(); 0 until that has run.
    int m_classes = 0;
};

// A failure here keeps Qt Test from running the test functions, so a missing KIVO_CLI shows up as
// one clear failure and not as many failed program runs.
void TestConfigNames::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("KIVO_CLI"), "KIVO_CLI must name the kivo-cli to test");
    m_classFile = fixturePath(QStringLiteral("team_alpha.class"));
}

// Builds the starting store through the core's own import and creation. Its Stores object ends
// with the call, so callers open the store themselves. listed is written on success only; on
// failure the reason goes to the log, since the caller sees just false.
bool TestConfigNames::fill(const QString& dataDir, QStringList* listed)
{
    model::Stores m(dataDir);
    kivotest::placeStores(m);
    QString error;
    // The chain stops at the first failing step, so error still holds that step's message when it
    // is logged.
    if (!m.openStores(&error) ||
        !model::classfile::importClassFile(*m.DatDB, m_classFile, kSource, nullptr, &m_classes,
                                           &error) ||
        !model::config::newConfig(*m.DatDB, kSpare, &error)) {
        qWarning() << error;
        return false;
    }
    *listed = contents(*m.DatDB);
    return true;
}

void TestConfigNames::namesEnterOnlyWhenAClassFileCanCarryThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal"); // what the message says; empty when accepted
    QTest::newRow("plain") << "Team Beta"
                           << "";
    // Accepted names are looked up exactly as given, so this row also fails if the blanks at
    // either end are trimmed.
    QTest::newRow("blanks and apostrophes") << " O'Brien's "
                                            << "";
    // The apostrophe is absent here because the row above covers it.
    QTest::newRow("every seven-bit sign") << "!#$%&()*+,-./:;<=>?@[\\]^_`{|}~\""
                                          << "";
    // The rule of the export: a class file carries seven-bit text alone.
    QTest::newRow("Latin letter") << QString::fromUtf8("Zo\u00eb")
                                  << refusal(character(QString::fromUtf8("\u00eb")), "00EB", 3);
    // Three digits precede the sign, hence position 4.
    QTest::newRow("Windows-1252 sign")
        << QString::fromUtf8("100\u20ac")
        << refusal(character(QString::fromUtf8("\u20ac")), "20AC", 4);
    QTest::newRow("Greek") << QString::fromUtf8("\u03a9mega")
                           << refusal(character(QString::fromUtf8("\u03a9")), "03A9", 1);
    // QString holds this sign as two code units, D83D and DE00. The message must give the whole
    // code point 1F600 and not its first half.
    QTest::newRow("beyond the 16-bit range")
        << QString::fromUtf8("ok \U0001F600")
        << refusal(character(QString::fromUtf8("\U0001F600")), "1F600", 4);
    // Named escaped, so the message cannot turn its own text around.
    QTest::newRow("format character")
        << QString::fromUtf8("ab\u202ecd") << refusal(character("\\u202e"), "202E", 3);
    // Being seven-bit is not enough: this row and the next four hold ASCII control characters,
    // which are refused too. Line break and carriage return have wordings of their own, the others
    // share one.
    QTest::newRow("line break") << "Team\nBeta" << refusal("a line break", "000A", 5);
    QTest::newRow("carriage return") << "Team\r" << refusal("a carriage return", "000D", 5);
    QTest::newRow("tab") << "a\tb" << refusal("a control character", "0009", 2);
    QTest::newRow("escape sequence") << "\x1b[2J" << refusal("a control character", "001B", 1);
    QTest::newRow("delete") << "ab\x7f" << refusal("a control character", "007F", 3);
    // Built from a QChar because a lone byte 81 in a string literal is not valid UTF-8 and would
    // not arrive as U+0081.
    QTest::newRow("byte Windows-1252 leaves undefined")
        << QString(QChar(0x81)) << refusal("a control character", "0081", 1);
}

// Sends one name through each way in and expects the same verdict from all. The ways share one
// store, so each success is undone before the next way starts.
void TestConfigNames::namesEnterOnlyWhenAClassFileCanCarryThem()
{
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    TempDataDir dir;
    QStringList before;
    QVERIFY(fill(dir.path(), &before));
    {
        // The store is open only within this block; the kivo-cli runs below start after m is gone.
        const auto m = kivotest::storesAt(dir.path());
        QString error;
        KIVO_VERIFY_OK(m->openStores(&error), error);
        store::Connection& dat = *m->DatDB;
        int classes = 0;

        // The ways in of the core: New, Make Copy, Rename and the import; each taken back.
        struct Way
        {
            // Label shown when a check on this way fails.
            QString what;
            std::function<bool(QString*)> run;
            // Classes expected under the new name: all of the fixture's for copy and import, 0 for
            // a new configuration and for the renamed Spare.
            int classes;
            std::function<bool(QString*)> undo;
        };
        // Captures by reference, like the lambdas below, so none of them may outlive this block.
        const auto remove = [&](QString* e) { return model::config::deleteConfig(dat, name, e); };
        const QList<Way> ways = {
            {"new", [&](QString* e) { return model::config::newConfig(dat, name, e); }, 0, remove},
            {"copy",
             [&](QString* e) { return model::config::copyConfig(dat, kSource, name, nullptr, e); },
             m_classes, remove},
            {"rename",
             [&](QString* e) { return model::config::renameConfig(dat, kSpare, name, e); }, 0,
             [&](QString* e) { return model::config::renameConfig(dat, name, kSpare, e); }},
            {"import",
             [&](QString* e) {
                 return model::classfile::importClassFile(dat, m_classFile, name, nullptr, &classes,
                                                          e);
             },
             m_classes, remove},
        };
        for (const Way& way : ways) {
            // Clears what an earlier way left, so the message compared below can only come from
            // this one.
            error.clear();
            const bool ok = way.run(&error);
            // Fails both when a bad name is let in and when a good one is refused.
            QVERIFY2(ok == refusal.isEmpty(), qPrintable(way.what + QLatin1String(": ") + error));
            if (ok) {
                QVERIFY2(
                    contents(dat).contains(QStringLiteral("%1 (%2)").arg(name).arg(way.classes)),
                    qPrintable(way.what));
                KIVO_VERIFY_OK(way.undo(&error), error);
            } else {
                QCOMPARE(error, refusal);
            }
            // Holds after an undone success and after a refusal alike: a refused name must leave
            // no trace in the store.
            QCOMPARE(contents(dat), before);
        }
    }

    // The command line: the same rule, one line on standard error, exit code 1.
    const QList<QPair<QStringList, QStringList>> commands = {
        {{"import", m_classFile, name}, {"delete", name}},
        {{"copy", kSource, name}, {"delete", name}},
        {{"rename", kSpare, name}, {"rename", name, kSpare}},
    };
    for (const auto& [args, undo] : commands) {
        const Run r = kivoCli(dir.path(), args);
        if (refusal.isEmpty()) {
            QVERIFY2(r.code == 0, qPrintable(r.err));
            QVERIFY(kivoCli(dir.path(), undo).code == 0);
        } else {
            QCOMPARE(r.code, 1);
            // The whole of standard error is compared, so any extra line fails the test.
            QCOMPARE(r.err, QStringLiteral("kivo-cli: ") + refusal + QLatin1Char('\n'));
        }
    }
    // After all runs the list must be the starting one again, whether the commands were undone or
    // refused.
    const Run list = kivoCli(dir.path(), {QStringLiteral("list")});
    QCOMPARE(list.code, 0);
    QCOMPARE(list.out, kSource + QLatin1Char('\n') + kSpare + QLatin1Char('\n'));
}

void TestConfigNames::renameCarriesTheClassesUnderTheNameRules_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("refusal");   // the message; empty when renamed
    // Given in list order, so a row also fixes where the new name sorts: "Team Gamma" comes after
    // Spare, "Alpha" before it. Refused rows leave it empty, as the store is then compared with
    // its earlier contents.
    QTest::addColumn<QStringList>("after"); // the configurations then; "N" for the classes
    const QString n = QStringLiteral("%1 (N)");
    QTest::newRow("a new name") << kSource << "Team Gamma"
                                << "" << QStringList{"Spare (0)", n.arg("Team Gamma")};
    // Old and new name differ in case alone, so the check for a taken name must not count the
    // configuration being renamed.
    QTest::newRow("only the case of its own name")
        << kSource << "SOURCE"
        << "" << QStringList{n.arg("SOURCE"), "Spare (0)"};
    QTest::newRow("the name typed in another case")
        << "source"
        << "Alpha"
        << "" << QStringList{n.arg("Alpha"), "Spare (0)"};
    QTest::newRow("blanks around it make another name")
        << kSource << " Source "
        << "" << QStringList{n.arg(" Source "), "Spare (0)"};
    // Renaming to the identical name succeeds and changes nothing.
    QTest::newRow("the name it has")
        << kSource << kSource << "" << QStringList{n.arg(kSource), "Spare (0)"};
    QTest::newRow("onto another configuration")
        << kSource << kSpare << model::config::nameInUse(kSpare) << QStringList{};
    // The message repeats the name as typed, "sPARE", not the stored "Spare".
    QTest::newRow("onto another configuration in another case")
        << kSource << "sPARE" << model::config::nameInUse("sPARE") << QStringList{};
    // Here the message names the configuration looked for, not the new name.
    QTest::newRow("no such configuration")
        << "Nobody"
        << "Somebody" << model::config::noSuchConfig("Nobody") << QStringList{};
    // Five letters come before the accented one, hence position 6.
    QTest::newRow("a name the class file cannot carry")
        << kSource << QString::fromUtf8("Sourc\u00e9")
        << refusal(character(QString::fromUtf8("\u00e9")), "00E9", 6) << QStringList{};
    QTest::newRow("no name") << kSource << ""
                             << "A configuration needs a name." << QStringList{};
}

void TestConfigNames::renameCarriesTheClassesUnderTheNameRules()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, refusal);
    QFETCH(QStringList, after);
    // The rows write the class count as N; this puts the number in. With 12 classes, "Alpha (N)"
    // would become "Alpha (12)".
    after.replaceInStrings(QStringLiteral("(N)"), QStringLiteral("(%1)").arg(m_classes));

    // In the core, on the store and its server alike.
    TempDataDir dir;
    QStringList before;
    QVERIFY(fill(dir.path(), &before));
    {
        model::Stores m(dir.path());
        kivotest::placeStores(m);
        QString error;
        KIVO_VERIFY_OK(m.openStores(&error), error);
        QCOMPARE(model::config::renameConfig(*m.DatDB, from, to, &error), refusal.isEmpty());
        // On success refusal is empty, so this also demands that a successful rename leaves no
        // message.
        QCOMPARE(error, refusal);
        QCOMPARE(contents(*m.DatDB), refusal.isEmpty() ? after : before);
    }

    // Through the real kivo-cli, on a store of its own.
    TempDataDir cliDir;
    QVERIFY(fill(cliDir.path(), &before));
    const Run r = kivoCli(cliDir.path(), {QStringLiteral("rename"), from, to});
    if (refusal.isEmpty()) {
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The program echoes both names as typed: renaming "source" to "Alpha" prints 'source',
        // although the store holds "Source".
        QCOMPARE(r.out, QStringLiteral("Renamed '%1' to '%2'.\n").arg(from, to));
    } else {
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, QStringLiteral("kivo-cli: ") + refusal + QLatin1Char('\n'));
    }
    // Opened only after the program has ended, to check what it wrote and not just what it
    // printed.
    model::Stores m(cliDir.path());
    kivotest::placeStores(m);
    QString error;
    KIVO_VERIFY_OK(m.openStores(&error), error);
    QCOMPARE(contents(*m.DatDB), refusal.isEmpty() ? after : before);
}

void TestConfigNames::namesOfEarlierVersionsStayUntilRenamed()
{
    // An earlier version took "Château"; every export of it fails since. It stays listed and
    // readable, lint names it once, and Rename mends it.
    const QString old = QString::fromUtf8("Ch\u00e2teau");
    TempDataDir dir;
    QStringList before;
    QVERIFY(fill(dir.path(), &before));
    {
        model::Stores m(dir.path());
        kivotest::placeStores(m);
        QString error;
        KIVO_VERIFY_OK(m.openStores(&error), error);
        // The rest of the test needs a name that renameConfig would refuse, so it is put in behind
        // the core's back.
        QVERIFY(storeAsEarlierVersion(*m.DatDB, kSource, old));
        QCOMPARE(contents(*m.DatDB),
                 QStringList({QStringLiteral("%1 (%2)").arg(old).arg(m_classes), "Spare (0)"}));
    }
    const QString out = dir.filePath(QStringLiteral("out.class"));
    const QString beyond = QString::fromUtf8("the Config Name holds the character \"\u00e2\"");

    Run r = kivoCli(dir.path(), {QStringLiteral("list")});
    QCOMPARE(r.out, old + QStringLiteral("\nSpare\n"));
    r = kivoCli(dir.path(), {QStringLiteral("export"), old, out});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(beyond, Qt::CaseInsensitive), qPrintable(r.err));
    // A refused export must not leave a file behind, not even an empty one.
    QVERIFY(!QFile::exists(out));
    // Once for the configuration, not once for each of its classes.
    r = kivoCli(dir.path(), {QStringLiteral("lint"), old});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out.count(QStringLiteral("Config Name")), 1);
    QVERIFY2(r.out.contains(QString::fromUtf8("holds the character \"\u00e2\"")),
             qPrintable(r.out));
    // It is found by its key in any case, as every name is, and renamed with its classes.
    r = kivoCli(dir.path(), {QStringLiteral("rename"), QString::fromUtf8("CH\u00c2TEAU"),
                             QStringLiteral("Chateau")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Same configuration and same target path as the refused export; only the name has changed.
    r = kivoCli(dir.path(), {QStringLiteral("export"), QStringLiteral("Chateau"), out});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    r = kivoCli(dir.path(), {QStringLiteral("lint"), QStringLiteral("chateau")});
    // Exit codes 0 and 1 both pass, so other findings are tolerated; what counts is that the name
    // is no longer among them.
    QVERIFY2(r.code < 2 && !r.out.contains(QStringLiteral("Config Name")), qPrintable(r.out));
    r = kivoCli(dir.path(), {QStringLiteral("list")});
    QCOMPARE(r.out, QStringLiteral("Chateau\nSpare\n"));
    model::Stores m(dir.path());
    kivotest::placeStores(m);
    QString error;
    KIVO_VERIFY_OK(m.openStores(&error), error);
    // The class count shows that the classes followed the name through both moves.
    QCOMPARE(contents(*m.DatDB), QStringList({QStringLiteral("Chateau (%1)").arg(m_classes),
                                              QStringLiteral("Spare (0)")}));
}

void TestConfigNames::namesAreUniqueAndSortedWithoutRegardToCase()
{
    // Case counts for no letter, and the list runs as people read names: accented letters
    // (of names an earlier version stored) beside their plain ones, not after "zulu". The
    // order and the sameness are the keys' on both backends, whatever the server's locale
    // would say (it takes "Team™" for "Teamtm" and "ª" for "a", and puts "_" and "~" before
    // the digits).
    StoreFixture f;
    QString error;
    KIVO_VERIFY_OK(f.open(&error), error);
    store::Connection& dat = f.dat();
    // These are plain ASCII and can go in through newConfig, unlike the next group.
    for (const char* n : {"zulu", "alpha", "Eve", "emile", "apple", "Strasse", "Strasse 2",
                          "~tilde", "_under", "0zero", "Teamtm", "a"})
        QVERIFY2(model::config::newConfig(dat, QLatin1String(n), &error),
                 qPrintable(n + (": " + error)));
    // newConfig would refuse these, so the rows are inserted directly. The key must come from
    // nameKey(), as sorting and lookup rely on it.
    for (const char* n : {"\u00c9mile", "Zo\u00eb", "\u00c4rger", "\u0152uvre", "Stra\u00dfe",
                          "Team\u2122", "\u00aa"})
        QVERIFY2(exec(dat,
                      QStringLiteral("insert into package (package_name, package_key) values "
                                     "(?, ?)"),
                      {QString::fromUtf8(n), store::nameKey(QString::fromUtf8(n))}),
                 n);
    // Special letters sort by their plain spelling, and right after a plain twin: "Straße" reads
    // as "Strasse" and so stands between "Strasse" and "Strasse 2", and "Œuvre" sorts under "oe",
    // after "Eve". The twins are still separate names, since both are stored side by side.
    const QStringList order = {
        QStringLiteral("0zero"),
        QStringLiteral("_under"),
        QStringLiteral("a"),
        QString::fromUtf8("\u00aa"),
        QStringLiteral("alpha"),
        QStringLiteral("apple"),
        QString::fromUtf8("\u00c4rger"),
        QStringLiteral("emile"),
        QString::fromUtf8("\u00c9mile"),
        QStringLiteral("Eve"),
        QString::fromUtf8("\u0152uvre"),
        QStringLiteral("Strasse"),
        QString::fromUtf8("Stra\u00dfe"),
        QStringLiteral("Strasse 2"),
        QStringLiteral("Teamtm"),
        QString::fromUtf8("Team\u2122"),
        QString::fromUtf8("Zo\u00eb"),
        QStringLiteral("zulu"),
        QStringLiteral("~tilde"),
    };
    QStringList names;
    KIVO_VERIFY_OK(model::config::configNames(dat, &names, &error), error);
    QCOMPARE(names, order);

    // The same names in other case are taken, by every way in.
    for (const QString& other : {QStringLiteral("ZULU"), QStringLiteral("EVE"),
                                 QStringLiteral("sTRASSE"), QStringLiteral("~TILDE")}) {
        QVERIFY(!model::config::newConfig(dat, other, &error));
        QCOMPARE(error, model::config::nameInUse(other));
        QVERIFY(!model::config::copyConfig(dat, QStringLiteral("alpha"), other, nullptr, &error));
        QCOMPARE(error, model::config::nameInUse(other));
        QVERIFY(!model::config::renameConfig(dat, QStringLiteral("alpha"), other, &error));
        QCOMPARE(error, model::config::nameInUse(other));
    }
    // Both connections are given up before kivo-cli opens the same store; dat is not used past
    // this point.
    f.m->DatDB.reset();
    f.m->RefDB.reset();

    // The import must not slip its classes into the existing "apple" when given the name in
    // capitals.
    const Run refused = kivoCli(f.dir.path(), {QStringLiteral("import"), m_classFile, "APPLE"});
    QCOMPARE(refused.code, 1);
    QCOMPARE(refused.err,
             QStringLiteral("kivo-cli: ") + model::config::nameInUse("APPLE") + QLatin1Char('\n'));
    // A name in other case finds the configuration it stands for, accented letters too.
    QCOMPARE(
        kivoCli(f.dir.path(), {QStringLiteral("delete"), QString::fromUtf8("\u0153UVRE")}).code, 0);
    const Run list = kivoCli(f.dir.path(), {QStringLiteral("list")});
    QCOMPARE(list.code, 0);
    // Only the deleted name may be missing, which also shows that the refused calls and the
    // refused import added or renamed nothing.
    QStringList expected = order;
    expected.removeAll(QString::fromUtf8("\u0152uvre"));
    QCOMPARE(list.out, expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

KIVO_TEST_MAIN_CORE(TestConfigNames)
#include "tst_confignames.moc"
