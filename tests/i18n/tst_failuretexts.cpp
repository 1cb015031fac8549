// The messages of the layers below the windows, as a window shows them, in the language of
// the run: ctest runs this program with LANG=de_DE.UTF-8 (KIVO_TEST_LANGUAGE=de) and with
// LC_ALL=C (en). Each failure is a real one (a file that is no class file, an export onto a
// store, a store of an older version that holds what a later one adds); the text expected is
// made of the translation file's pieces as the program puts them together, so a piece left
// bare, put together otherwise or missing from the translation fails here.
#include "GuiFixture.h"
#include "ProgramRun.h"
#include "TestMain.h"
#include "base/DataDir.h"
#include "base/MessageText.h"
#include "gui/config/frmConfig.h"
#include "model/classfile/Export.h"
#include "model/config/ConfigCommands.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QSqlQuery>
#include <QXmlStreamReader>

namespace {

bool german()
{
    return qEnvironmentVariable("KIVO_TEST_LANGUAGE") == QLatin1String("de");
}

// Every finished German entry of the translation file, by context and source.
const QHash<QPair<QString, QString>, QString>& germanEntries()
{
    static const QHash<QPair<QString, QString>, QString> entries = [] {
        QHash<QPair<QString, QString>, QString> out;
        QFile in(QStringLiteral(KIVO_TS_DE));
        if (!in.open(QIODevice::ReadOnly))
            return out;
        QXmlStreamReader r(&in);
        QString context, source;
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement())
                continue;
            if (r.name() == QLatin1String("name"))
                context = r.readElementText();
            else if (r.name() == QLatin1String("source"))
                source = r.readElementText();
            else if (r.name() == QLatin1String("translation") &&
                     r.attributes().value(QLatin1String("type")).isEmpty())
                // A plural entry's forms are elements of their own: read past them.
                out.insert({context, source},
                           r.readElementText(QXmlStreamReader::IncludeChildElements));
        }
        return out;
    }();
    return entries;
}

// A piece of a message as this run shows it: the German of the translation file, or the
// English source. A piece the file lacks shows as such, so the comparison names it.
QString tx(const char* context, const char* source)
{
    const QString src = QString::fromUtf8(source);
    if (!german())
        return src;
    return germanEntries().value({QString::fromLatin1(context), src},
                                 QStringLiteral("(no German for \"%1\")").arg(src));
}

const char* const kClassfile = "model::classfile";

} // namespace

class tst_failuretexts : public QObject
{
    Q_OBJECT
private slots:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void importShows_data();
    void importShows();
    void exportShows_data();
    void exportShows();
    void startShows_data();
    void startShows();
    void dataDirectory();
    void cliStaysEnglish();

private:
    // The main window on the fixture's stores; the messages it shows are in f.d->messages.
    std::unique_ptr<gui::frmConfig> mainWindow();

    GuiFixture f;
};

std::unique_ptr<gui::frmConfig> tst_failuretexts::mainWindow()
{
    auto w = std::make_unique<gui::frmConfig>(*f.m);
    f.m->MainForm = w.get();
    if (!w->Form_Load())
        return nullptr;
    return w;
}

void tst_failuretexts::importShows_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");

    QTest::newRow("not a class file")
        << QByteArray("name,value\r\nmodel,male\r\n")
        << tx(kClassfile, "Line 1: \"%1\" is not how a class file begins (\"V3\" and the Mod "
                          "ID), so this is not a class file.")
               .arg(QStringLiteral("name,value"));
    // The field is named by its caption, in the window's words.
    QTest::newRow("number out of range")
        << QByteArray("V3 0\r\nX\r\n\r\n[A]\r\nmale r b 1\r\n1 2 3 4 5 6 7 8 9 10\r\n1 2 3\r\n"
                      "100 300 150  0  0\r\n1 2 3 4 5 6\r\n\r\n[B]\r\nmale r b "
                      "99999\r\n1\r\n1\r\n1\r\n1\r\n")
        << tx(kClassfile, "Line %1: %2 is out of range for %3 (%4 to %5).")
               .arg(12)
               .arg(QStringLiteral("99999"), tx("model::captions", "Decoy Skin #"))
               .arg(-32768)
               .arg(32767);
    // The line is named too.
    QTest::newRow("a tab typed for a blank")
        << QByteArray("V3 0\r\nX\r\n\r\n[A]\r\nmale\tr b 1\r\n1 2\r\n1\r\n1 1 1  0  0\r\n"
                      "1 1 1 1 1 1\r\n")
        << tx(kClassfile, "Line %1: the %2 \"%3\" holds the control character %4, which a "
                          "class file does not carry%5.")
               .arg(5)
               .arg(tx(kClassfile, "model line"), QStringLiteral("male\\tr b 1"),
                    QStringLiteral("\\t"), tx(kClassfile, "; a blank separates its words"));
    QTest::newRow("last line cut short")
        << QByteArray("V3 0\r\nX\r\n\r\n[A]\r\nmale r b 1\r\n1 2 3 4 5 6 7 8 9 10\r\n1 2 3\r\n"
                      "100 300 150  0  0\r\n1 2 3 4 5 6")
        << tx(kClassfile, "Line %1: the file ends without a line end after its last line, so "
                          "it may be cut short. If it is complete, add a line end at its end.")
               .arg(9);
    QTest::newRow("a scrambled byte that is no character")
        << QByteArray("V3 0\r\nX\r\n\r\n[\x85]\r\n")
        << tx(kClassfile, "Line %1: the byte 0x%2 unscrambles to the control character 0x%3, "
                          "which a class file does not carry.")
               .arg(4)
               .arg(QStringLiteral("85"), QStringLiteral("05"));
}

void tst_failuretexts::importShows()
{
    // Import from Class File... in the main window, as a user does it.
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    QVERIFY(f.openStores());
    auto w = mainWindow();
    QVERIFY(w);
    QVERIFY(f.dir->writeFile(QStringLiteral("typed.class"), file));
    f.d->answerInput(QStringLiteral("Fresh"));
    f.d->answerFile(f.dir->filePath(QStringLiteral("typed.class")));
    f.d->allowMessages();
    auto* import = w->findChild<QPushButton*>(QStringLiteral("btImport"));
    QVERIFY(import);
    import->click();
    QCOMPARE(f.d->messages, QStringList{expected});
    bool found = true;
    QString error;
    QVERIFY(model::config::exists(*f.m->DatDB, QStringLiteral("Fresh"), &found, &error));
    QVERIFY(!found);
    if (german())
        QVERIFY(!expected.contains(QLatin1String("Line ")));
}

void tst_failuretexts::exportShows_data()
{
    QTest::addColumn<QString>("target"); // in the data directory
    QTest::addColumn<QString>("reason");

    QTest::newRow("onto the configuration store")
        << QStringLiteral("kivo_dat.mdb")
        << tx("base::FileWriter", "it is %1, which %2 never replaces.")
               .arg(tx(kClassfile, "the configuration store"), tx(kClassfile, "an export"));
    QTest::newRow("onto kivo.ini")
        << QStringLiteral("kivo.ini")
        << tx("base::FileWriter", "it is %1, which %2 never replaces.")
               .arg(tx(kClassfile, "the settings file kivo.ini"), tx(kClassfile, "an export"));
    QTest::newRow("onto a folder")
        << QStringLiteral("folder")
        << tx("base::FileWriter",
              "it is %1, not a file; %2 goes to a file, a named pipe or a character device")
               .arg(tx("base::durable", "a folder"), tx(kClassfile, "a class file"));
}

void tst_failuretexts::exportShows()
{
    // The export the class editor's Save As... runs, onto what it must not write.
    QFETCH(QString, target);
    QFETCH(QString, reason);
    QVERIFY(f.openStores());
    QString error;
    QVERIFY2(model::config::newConfig(*f.m->DatDB, QStringLiteral("Alpha"), &error),
             qPrintable(error));
    QVERIFY(QDir(f.dir->path()).mkdir(QStringLiteral("folder")));
    QVERIFY(f.dir->writeFile(QStringLiteral("kivo.ini"), "\"mod\"\r\n"));
    const QString path = f.dir->filePath(target);
    model::classfile::ExportRequest request;
    request.configName = QStringLiteral("Alpha");
    request.modId = QStringLiteral("mod");
    request.path = path;
    request.settingsFile = f.m->iniPath();
    const QByteArray before = QFileInfo(path).isFile() ? f.dir->readFile(target) : QByteArray();
    QVERIFY(!model::classfile::exportConfiguration(*f.m->DatDB, *f.m->RefDB, request, nullptr,
                                                   nullptr, &error));
    const QString expected =
        tx(kClassfile, "%1 cannot be written: %2")
            .arg(tx(kClassfile, "The class file %1").arg(base::msgtext::shownPath(path)), reason);
    QCOMPARE(error, expected);
    if (QFileInfo(path).isFile())
        QCOMPARE(f.dir->readFile(target), before);
}

void tst_failuretexts::startShows_data()
{
    QTest::addColumn<QString>("broken");
    QTest::newRow("kivo.ini is a folder") << QStringLiteral("settings");
    QTest::newRow("a store of version 1 with the keys of version 2") << QStringLiteral("version");
}

void tst_failuretexts::startShows()
{
    // The main window's start, on a data directory a user left so.
    QFETCH(QString, broken);
    QVERIFY(f.openStores());
    QString expected;
    bool opens = true;
    if (broken == QLatin1String("settings")) {
        QVERIFY(QDir(f.dir->path()).mkdir(QStringLiteral("kivo.ini")));
        expected =
            tx("base::settings", "%1 is %2, not a settings file, so the Mod ID is not "
                                 "read from it; remove it or put a regular file there.")
                .arg(base::msgtext::shownPath(f.m->iniPath()), tx("base::durable", "a folder"));
    } else {
        // The keys an upgrade to version 2 makes are there, but the store says version 1:
        // it is refused, not upgraded a second time.
        QSqlQuery q(f.m->DatDB->db());
        QVERIFY(q.exec(QStringLiteral("PRAGMA user_version = 1")));
        opens = false;
        expected =
            tx("store::Database", "The store %1 cannot be opened: %2")
                .arg(base::msgtext::shownPath(f.m->datPath()),
                     tx("store::Database",
                        "%1; a store whose version does not match its tables is not upgraded. "
                        "It was left unchanged.")
                         .arg(tx("store::Migrations",
                                 "it records version %1, but it holds what version %2 adds (%3)")
                                  .arg(1)
                                  .arg(2)
                                  .arg(tx("store::Migrations",
                                          "row ids that are never given again"))));
    }
    f.restart();
    f.d->allowMessages();
    auto w = std::make_unique<gui::frmConfig>(*f.m);
    f.m->MainForm = w.get();
    QCOMPARE(w->Form_Load(), opens);
    QVERIFY(!f.d->messages.isEmpty());
    QCOMPARE(f.d->messages.first(), expected);
}

void tst_failuretexts::dataDirectory()
{
    // What the program shows before its window when the data directory cannot be used.
    QVERIFY(f.dir->writeFile(QStringLiteral("taken"), "x"));
    const QString path = f.dir->filePath(QStringLiteral("taken"));
    QString error;
    QVERIFY(!base::datadir::prepare({path, QStringLiteral("--data-dir")}, &error));
    QCOMPARE(error,
             tx("base::datadir", "The data directory %1 cannot be created: a file of that name "
                                 "is in the way; %2.")
                 .arg(base::msgtext::shownPath(path),
                      tx("base::datadir",
                         "choose another with --data-dir DIR or the KIVO_DATA_DIR variable")));
}

void tst_failuretexts::cliStaysEnglish()
{
    // The same reader's refusal from kivo-cli, in this run's locale: English, as scripts read
    // it.
    QVERIFY(f.dir->writeFile(QStringLiteral("typed.class"), "name,value\r\nmodel,male\r\n"));
    kivotest::RunOptions options;
    options.env << QStringLiteral("KIVO_DATA_DIR=") + f.dir->path();
    const kivotest::RunResult r = kivotest::runKivoCli(
        {QStringLiteral("check"), f.dir->filePath(QStringLiteral("typed.class"))}, options);
    QVERIFY2(r.ended(), qPrintable(r.describe()));
    QVERIFY(r.code != 0);
    const QString english =
        QStringLiteral("Line 1: \"name,value\" is not how a class file begins (\"V3\" and the Mod "
                       "ID), so this is not a class file.");
    QVERIFY2(r.err.contains(english), qPrintable(r.describe()));
    if (german())
        QVERIFY(!r.err.contains(tx(kClassfile, "Line 1: \"%1\" is not how a class file begins "
                                               "(\"V3\" and the Mod ID), so this is not a class "
                                               "file.")
                                    .arg(QStringLiteral("name,value"))));
}

KIVO_TEST_MAIN_GUI(tst_failuretexts)
#include "tst_failuretexts.moc"
