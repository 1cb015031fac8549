#include "Fixtures.h"
#include "TempDataDir.h"
#include "TestMain.h"

#include "app/Module1.h"
#include "classfile/Export.h"
#include "classfile/Scramble.h"
#include "cli/CliCommands.h"
#include "store/Database.h"

#include <QDir>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

struct Result
{
    int code = -1;
    QString out;
    QString err;
};

Result cli(const QStringList& args)
{
    Result r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.code = runCli(QStringList{"kivo-cli"} + args, out, err);
    out.flush();
    err.flush();
    return r;
}

QStringList withDir(QStringList args, const TempDataDir& dir)
{
    for (QString& a : args)
        a.replace("@DIR", dir.path());
    return args;
}

// Every row of the configuration store and the settings file, to see that nothing changed.
QStringList snapshot(const TempDataDir& dir)
{
    QStringList out{QString::fromLatin1(dir.readFile("kivo.ini"))};
    QString error;
    const auto c = Connection::open(dir.filePath("kivo_dat.mdb"), schema::Store::Config, &error);
    if (!c)
        return out << error;
    for (const char* table : {"package", "classdef"}) {
        QSqlQuery q(c->db());
        q.exec(QStringLiteral("select * from %1 order by id").arg(table));
        while (q.next()) {
            QStringList row{table};
            for (int k = 0; k < q.record().count(); ++k)
                row << (q.isNull(k) ? "null" : q.value(k).toString());
            out << row.join('|');
        }
    }
    return out;
}

// A data directory holding configuration Alpha, imported from the worked example.
bool withAlpha(const TempDataDir& dir)
{
    const Result r =
        cli({"--data-dir", dir.path(), "import", fixturePath("team_alpha.class"), "Alpha"});
    if (r.code != 0)
        qWarning() << r.err;
    return r.code == 0;
}

QByteArray scrambledFile(const QByteArrayList& lines)
{
    QByteArray out;
    for (const QByteArray& l : lines)
        out += ScrambleLine(l, true) + "\r\n";
    return out;
}

QString cliProgram()
{
    const QString fromCtest = qEnvironmentVariable("KIVO_CLI");
    return fromCtest.isEmpty() ? QStringLiteral(KIVO_CLI_BUILT) : fromCtest;
}

} // namespace

class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void help();
    void wrongCommandLine_data();
    void wrongCommandLine();
    void failures_data();
    void failures();
    void listImportCheck();
    void show();
    void exportMatchesEditor_data();
    void exportMatchesEditor();
    void modid();
    void copyAndDelete();
    void where();
    void process_data();
    void process();
};

void TestCli::help()
{
    const Result r = cli({"--help"});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    for (const char* text :
         {"list", "export NAME FILE [--plain]", "import FILE NAME", "show FILE", "check FILE",
          "modid [NEW]", "copy SOURCE NEW", "delete NAME", "where", "--data-dir DIR",
          "KIVO_DATA_DIR", "program's own directory", "per-user data directory"})
        QVERIFY2(r.out.contains(QLatin1String(text)), text);
}

void TestCli::wrongCommandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("reason");

    QTest::newRow("no command") << QStringList{"--data-dir", "@DIR"} << "no command given.";
    QTest::newRow("unknown command")
        << QStringList{"--data-dir", "@DIR", "lsit"} << "unknown command 'lsit'.";
    QTest::newRow("extra argument") << QStringList{"--data-dir", "@DIR", "list", "Alpha"}
                                    << "unexpected argument 'Alpha' (kivo-cli list).";
    QTest::newRow("export without file")
        << QStringList{"--data-dir", "@DIR", "export", "Alpha"}
        << "export is missing FILE (kivo-cli export NAME FILE [--plain]).";
    QTest::newRow("import without anything") << QStringList{"--data-dir", "@DIR", "import"}
                                             << "import is missing FILE (kivo-cli import FILE "
                                                "NAME).";
    QTest::newRow("modid with two values") << QStringList{"--data-dir", "@DIR", "modid", "a", "b"}
                                           << "unexpected argument 'b' (kivo-cli modid [NEW]).";
    QTest::newRow("unknown option")
        << QStringList{"--data-dir", "@DIR", "--force", "list"} << "Unknown option 'force'.";
    QTest::newRow("plain with import")
        << QStringList{"--data-dir", "@DIR", "import", "a.class", "A", "--plain"}
        << "--plain applies to export only.";
    QTest::newRow("empty data directory")
        << QStringList{"--data-dir", "", "list"} << "--data-dir needs a directory.";
    QTest::newRow("data directory without value")
        << QStringList{"list", "--data-dir"} << "Missing value after '--data-dir'.";
}

void TestCli::wrongCommandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, reason);

    TempDataDir dir;
    const Result r = cli(withDir(args, dir));
    QCOMPARE(r.code, 2);
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err.section('\n', 0, 0), "kivo-cli: " + reason);
    QVERIFY(r.err.contains("Usage: kivo-cli [--data-dir DIR] COMMAND"));
    // Nothing was created: the stores are opened only for a sound command line.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestCli::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("file"); // written to @DIR/in.class when not null
    QTest::addColumn<QString>("message"); // the start of the one line after "kivo-cli: "

    const QByteArray badRecord = "V3 0\r\nT\r\nx\r\n\r\n";
    QTest::newRow("delete a missing configuration")
        << QStringList{"delete", "Nobody"} << QByteArray()
        << "There is no configuration named 'Nobody'.";
    QTest::newRow("export a missing configuration")
        << QStringList{"export", "Nobody", "@DIR/out.class"} << QByteArray()
        << "There is no configuration named 'Nobody'.";
    QTest::newRow("export where no file can be made")
        << QStringList{"export", "Alpha", "@DIR/no/such/dir/out.class"} << QByteArray()
        << "The class file @DIR/no/such/dir/out.class cannot be written: ";
    QTest::newRow("import under a name in use")
        << QStringList{"import", "@DIR/in.class", "ALPHA"} << scrambledFile({"V3 0", "T"})
        << "A configuration named 'ALPHA' already exists.";
    QTest::newRow("import a bad record")
        << QStringList{"import", "@DIR/in.class", "New"} << badRecord << "Bad Class Record: x";
    QTest::newRow("check a bad record")
        << QStringList{"check", "@DIR/in.class"} << badRecord << "Bad Class Record: x";
    QTest::newRow("check a missing file") << QStringList{"check", "@DIR/none.class"} << QByteArray()
                                          << "The class file @DIR/none.class cannot be read: ";
    QTest::newRow("show a missing file") << QStringList{"show", "@DIR/none.class"} << QByteArray()
                                         << "The class file @DIR/none.class cannot be read: ";
    QTest::newRow("copy onto a name in use")
        << QStringList{"copy", "Alpha", "alpha"} << QByteArray()
        << "A configuration named 'alpha' already exists.";
    QTest::newRow("Mod ID without a byte") << QStringList{"modid", "Ā"} << QByteArray()
                                           << "The Mod ID cannot hold the character \"Ā\"";
    QTest::newRow("empty Mod ID") << QStringList{"modid", ""} << QByteArray()
                                  << "The Mod ID cannot be empty.";
    QTest::newRow("data directory is a file")
        << QStringList{"--data-dir", "@DIR/in.class", "list"} << QByteArray("not a directory")
        << "The data directory @DIR/in.class cannot be created";
}

void TestCli::failures()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, file);
    QFETCH(QString, message);

    TempDataDir dir;
    QVERIFY(withAlpha(dir));
    QVERIFY(cli({"--data-dir", dir.path(), "modid", "Mod"}).code == 0);
    if (!file.isNull())
        QVERIFY(dir.writeFile("in.class", file));
    const QStringList before = snapshot(dir);
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);

    if (!args.contains("--data-dir"))
        args = QStringList{"--data-dir", "@DIR"} + args;
    const Result r = cli(withDir(args, dir));
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.startsWith("kivo-cli: " + message.replace("@DIR", dir.path())),
             qPrintable(r.err));
    QVERIFY2(r.err.endsWith('\n') && r.err.count('\n') == 1, qPrintable(r.err));
    QCOMPARE(snapshot(dir), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), files);
}

void TestCli::listImportCheck()
{
    TempDataDir dir;
    const QString d = dir.path();
    QCOMPARE(cli({"--data-dir", d, "list"}).out, QString());

    QByteArray two = scrambledFile({"V3 0", "Two"});
    for (const char* name : {"[First]", "[Second]"})
        two += scrambledFile({"", name, "male a b 0", "1 0 0 0 0 0 0 0 0 0", "0 0 0",
                              "100 300 100  0  0", "1 2 3 4 5 6"});
    QVERIFY(dir.writeFile("two.class", two));
    QVERIFY(dir.writeFile("none.class", "V3 0\r\nNone\r\n"));

    const QString alpha = fixturePath("team_alpha.class");
    QCOMPARE(cli({"check", alpha}).out, "1 class\n");
    QCOMPARE(cli({"check", dir.filePath("two.class")}).out, "2 classes\n");
    QCOMPARE(cli({"check", dir.filePath("none.class")}).out, "0 classes\n");

    QCOMPARE(cli({"--data-dir", d, "import", alpha, "beta"}).out,
             "Imported 1 class into 'beta'.\n");
    QCOMPARE(cli({"--data-dir", d, "import", dir.filePath("two.class"), "Alpha"}).out,
             "Imported 2 classes into 'Alpha'.\n");
    QCOMPARE(cli({"--data-dir", d, "import", dir.filePath("none.class"), "Gamma"}).out,
             "Imported 0 classes into 'Gamma'.\n");
    const Result list = cli({"--data-dir", d, "list"});
    QCOMPARE(list.code, 0);
    QCOMPARE(list.out, "Alpha\nbeta\nGamma\n");
}

void TestCli::show()
{
    TempDataDir dir;
    // Scrambled lines with each kind of line end, and a last line without one.
    const QByteArray bytes = ScrambleLine("V3 My Mod", true) + "\r\n" + ScrambleLine("Team", true) +
                             "\n\r\n" + ScrambleLine("[A b]", true) + "\r" +
                             ScrambleLine("1 2", true);
    QVERIFY(dir.writeFile("s.class", bytes));
    const Result r = cli({"show", dir.filePath("s.class")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out, "V3 My Mod\nTeam\n\n[A b]\n1 2\n");

    QFile fixture(fixturePath("team_alpha.class"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    QCOMPARE(cli({"show", fixture.fileName()}).out,
             QString::fromLatin1(fixture.readAll()).remove('\r'));
}

void TestCli::exportMatchesEditor_data()
{
    QTest::addColumn<bool>("plain");
    QTest::newRow("scrambled") << false;
    QTest::newRow("plain") << true;
}

void TestCli::exportMatchesEditor()
{
    QFETCH(bool, plain);

    TempDataDir dir;
    QVERIFY(withAlpha(dir));
    QCOMPARE(cli({"--data-dir", dir.path(), "modid", "My Mod"}).code, 0);
    QStringList args = {"--data-dir", dir.path(), "export", "alpha", dir.filePath("cli.class")};
    if (plain)
        args << "--plain";
    const Result r = cli(args);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("Exported 1 class from 'alpha' to %1.\n")
                        .arg(QDir::toNativeSeparators(dir.filePath("cli.class"))));

    // What the class editor's Save As... / Save Unprotected... write: the same function with
    // the stored Mod ID.
    Module1 m(dir.path());
    QString error;
    QVERIFY2(m.openStores(&error), qPrintable(error));
    m.ReadModID();
    QCOMPARE(m.ModID, "My Mod");
    const classfile::ExportRequest request{"Alpha", m.ModID, !plain, dir.filePath("editor.class")};
    QVERIFY2(classfile::exportConfiguration(*m.DatDB, *m.RefDB, request, nullptr, nullptr, &error),
             qPrintable(error));
    const QByteArray file = dir.readFile("cli.class");
    QCOMPARE(file, dir.readFile("editor.class"));
    QCOMPARE(file.left(11), ScrambleLine("V3 My Mod", !plain) + "\r\n");
}

void TestCli::modid()
{
    TempDataDir dir;
    const QString d = dir.path();
    QCOMPARE(cli({"--data-dir", d, "modid"}).out, "0\n");
    const Result set = cli({"--data-dir", d, "modid", " Blue, Team "});
    QCOMPARE(set.code, 0);
    QCOMPARE(dir.readFile("kivo.ini"), "\" Blue, Team \"\r\n");
    // Reading trims, as every start of the program does.
    QCOMPARE(cli({"--data-dir", d, "modid"}).out, "Blue, Team\n");

    // A settings file that cannot be replaced: the value is not saved, which is a failure.
    TempDataDir locked;
    QVERIFY(QDir(locked.path()).mkdir("kivo.ini"));
    const Result r = cli({"--data-dir", locked.path(), "modid", "New"});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.startsWith("kivo-cli: ") && r.err.count('\n') == 1, qPrintable(r.err));
    QVERIFY(QFileInfo(locked.filePath("kivo.ini")).isDir());
    QCOMPARE(cli({"--data-dir", locked.path(), "modid"}).out, "0\n");
}

void TestCli::copyAndDelete()
{
    TempDataDir dir;
    const QString d = dir.path();
    QVERIFY(withAlpha(dir));
    const Result copy = cli({"--data-dir", d, "copy", "Alpha", "Beta"});
    QCOMPARE(copy.code, 0);
    QCOMPARE(copy.err, QString());
    QVERIFY(cli({"--data-dir", d, "export", "Beta", dir.filePath("b.class"), "--plain"}).code == 0);
    QByteArray expected = dir.readFile("b.class");
    QFile fixture(fixturePath("team_alpha.class"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    QCOMPARE(expected, fixture.readAll().replace("Team Alpha", "Beta"));

    const Result del = cli({"--data-dir", d, "delete", "alpha"});
    QCOMPARE(del.code, 0);
    QCOMPARE(cli({"--data-dir", d, "list"}).out, "Beta\n");
    QVERIFY(!snapshot(dir).join('\n').contains("Alpha"));
}

void TestCli::where()
{
    TempDataDir dir;
    const QString shown = QDir::toNativeSeparators(dir.path());
    QCOMPARE(cli({"--data-dir", dir.path(), "where"}).out, shown + " (from --data-dir)\n");

    TempDataDir other;
    qputenv("KIVO_DATA_DIR", other.path().toLocal8Bit());
    const Result env = cli({"where"});
    const Result option = cli({"--data-dir", dir.path(), "where"});
    qunsetenv("KIVO_DATA_DIR");
    QCOMPARE(env.out, QDir::toNativeSeparators(other.path()) + " (from KIVO_DATA_DIR)\n");
    QCOMPARE(option.out, shown + " (from --data-dir)\n");

    QVERIFY(cli({"where"}).out.startsWith(
        QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) +
        " (from program directory"));
}

void TestCli::process_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("out"); // exactly, when not null
    QTest::addColumn<QByteArray>("errStart");

    QTest::newRow("help") << QStringList{"--help"} << 0 << QByteArray() << QByteArray();
    // Names leave as UTF-8 whatever the store holds.
    QTest::newRow("list") << QStringList{"--data-dir", "@DIR", "list"} << 0
                          << QByteArray("Alpha\nCaf\xc3\xa9\n") << QByteArray();
    QTest::newRow("failure") << QStringList{"--data-dir", "@DIR", "delete", "Nobody"} << 1
                             << QByteArray("")
                             << QByteArray("kivo-cli: There is no configuration named "
                                           "'Nobody'.\n");
    QTest::newRow("wrong command line")
        << QStringList{"--data-dir", "@DIR", "frobnicate"} << 2 << QByteArray("")
        << QByteArray("kivo-cli: unknown command 'frobnicate'.");
}

void TestCli::process()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, errStart);

    TempDataDir dir;
    QVERIFY(withAlpha(dir));
    QCOMPARE(
        cli({"--data-dir", dir.path(), "import", fixturePath("team_alpha.class"), "Café"}).code, 0);

    QProcess p;
    p.start(cliProgram(), withDir(args, dir));
    QVERIFY2(p.waitForFinished(30000), qPrintable(p.errorString()));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), code);
    const QByteArray stdoutBytes = p.readAllStandardOutput();
    const QByteArray stderrBytes = p.readAllStandardError();
    if (!out.isNull())
        QCOMPARE(stdoutBytes, out);
    QVERIFY2(stderrBytes.startsWith(errStart), stderrBytes.constData());
    if (code == 0)
        QCOMPARE(stderrBytes, QByteArray());
    if (code == 1)
        QCOMPARE(stderrBytes.count('\n'), 1);
    if (args.contains("--help"))
        QVERIFY(stdoutBytes.contains("export NAME FILE [--plain]"));
}

KIVO_TEST_MAIN_CORE(TestCli)
#include "tst_cli.moc"
