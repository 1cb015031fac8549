// The language the programs speak, by the locale they are started in: ctest runs this
// program with LANG=de_DE.UTF-8 (KIVO_TEST_LANGUAGE=de), with LC_ALL=C over a German LANG and
// LANGUAGE (KIVO_TEST_LANGUAGE=en), and with LANG=en_US.UTF-8 and LANGUAGE=de:en (de). The
// translations are installed as the program installs them, from the locale (the test main
// does it before any test).
#include "GuiFixture.h"
#include "TestMain.h"
#include "gui/config/frmConfig.h"
#include "model/config/ConfigCommands.h"

#include <QAbstractButton>
#include <QListView>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

bool german()
{
    return qEnvironmentVariable("KIVO_TEST_LANGUAGE") == QLatin1String("de");
}

// The text a user of this run should see for a source text: its German translation as the
// translation file holds it, or the source.
QString expected(const QString& context, const QString& source)
{
    if (!german())
        return source;
    QFile in(QStringLiteral(KIVO_TS_DE));
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("(no %1)").arg(in.fileName());
    // A plural entry holds its forms as child elements, which must not stop the reading.
    QXmlStreamReader r(&in);
    QString inContext;
    bool found = false;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == QLatin1String("name"))
            inContext = r.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (r.name() == QLatin1String("source"))
            found = inContext == context &&
                    r.readElementText(QXmlStreamReader::IncludeChildElements) == source;
        else if (found && r.name() == QLatin1String("translation"))
            return r.readElementText(QXmlStreamReader::IncludeChildElements);
    }
    return QStringLiteral("(no translation of %1)").arg(source);
}

struct Run
{
    int exitCode = -1;
    QByteArray out, err;
};

Run run(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace

class tst_language : public QObject
{
    Q_OBJECT
private slots:
    void mainWindow_data();
    void mainWindow();
    void qtDialogs();
    void numbersInTheCLocale();
    void listOrder();
    void programHelp();
    void cliStaysEnglish_data();
    void cliStaysEnglish();
};

void tst_language::mainWindow_data()
{
    QTest::addColumn<QString>("control"); // empty for the window itself
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::newRow("title") << QString() << "gui::frmConfig"
                           << "ZN Kivorra (KIVO) - Version 1.4";
    QTest::newRow("New") << "btNew"
                         << "gui::frmConfig"
                         << "&New";
    QTest::newRow("Overview") << "btOverview"
                              << "gui::frmConfig"
                              << "&Overview...";
    QTest::newRow("Import") << "btImport"
                            << "gui::frmConfig"
                            << "&Import from Class File...";
    QTest::newRow("File menu") << "mnuFile"
                               << "gui::frmConfig"
                               << "&File";
    QTest::newRow("Edit menu") << "mnuEdit"
                               << "gui::frmConfig"
                               << "Edi&t";
}

void tst_language::mainWindow()
{
    QFETCH(QString, control);
    QFETCH(QString, context);
    QFETCH(QString, source);
    GuiFixture f;
    QVERIFY(f.openStores());
    gui::frmConfig main(*f.m);
    QVERIFY(main.Form_Load());
    QString shown = main.windowTitle();
    if (auto* b = main.findChild<QAbstractButton*>(control); b && !control.isEmpty())
        shown = b->text();
    else if (auto* menu = main.findChild<QMenu*>(control); menu && !control.isEmpty())
        shown = menu->title();
    else
        QVERIFY2(control.isEmpty(), qPrintable(control));
    QCOMPARE(shown, expected(context, source));
    if (german() && source != QLatin1String("ZN Kivorra (KIVO) - Version 1.4"))
        QVERIFY(shown != source); // the translation is one, not the English copied
}

void tst_language::qtDialogs()
{
    // Qt's own buttons speak the windows' language (qtbase's translation).
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    if (german())
        QCOMPARE(cancel, QStringLiteral("Abbrechen"));
    else
        QCOMPARE(cancel, QStringLiteral("Cancel"));
}

void tst_language::numbersInTheCLocale()
{
    // The fields and files take and show numbers alike in every language.
    QCOMPARE(QLocale().toString(1234567), QStringLiteral("1234567"));
    QCOMPARE(QLocale().toString(1234.5, 'f', 1), QStringLiteral("1234.5"));
    bool ok = false;
    QCOMPARE(QLocale().toDouble(QStringLiteral("2.5"), &ok), 2.5);
    QVERIFY(ok);
}

void tst_language::listOrder()
{
    // The store's order of names (by their characters, case folded), not a language's, which
    // would pass over the hyphen and put "ab" before "a-c".
    GuiFixture f;
    QVERIFY(f.openStores());
    QString error;
    for (const QString& name : {QStringLiteral("Zeta"), QStringLiteral("ab"), QStringLiteral("a-c"),
                                QStringLiteral("Beta")})
        QVERIFY2(model::config::newConfig(*f.m->DatDB, name, &error), qPrintable(error));
    gui::frmConfig main(*f.m);
    QVERIFY(main.Form_Load());
    auto* list = main.findChild<QListView*>(QStringLiteral("classlist"));
    QStringList shown;
    for (int i = 0; i < list->model()->rowCount(); ++i)
        shown << list->model()->index(i, 0).data().toString();
    QCOMPARE(shown, (QStringList{QStringLiteral("a-c"), QStringLiteral("ab"),
                                 QStringLiteral("Beta"), QStringLiteral("Zeta")}));
}

void tst_language::programHelp()
{
    // The program itself, started in this locale: its help is the first text it shows.
    const Run r = run(qEnvironmentVariable("KIVO_BIN"), {QStringLiteral("--help")},
                      QProcessEnvironment::systemEnvironment());
    QCOMPARE(r.exitCode, 0);
    const QString text = QString::fromUtf8(r.out);
    const QString description =
        expected(QStringLiteral("gui::Main"),
                 QStringLiteral("KIVO, the class editor of a Quake2 modification."));
    QVERIFY2(text.contains(description), qPrintable(text));
}

void tst_language::cliStaysEnglish_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("help") << QStringList{QStringLiteral("--help")};
    QTest::newRow("a file not there")
        << QStringList{QStringLiteral("check"), QStringLiteral("no-such.class")};
    QTest::newRow("a wrong command") << QStringList{QStringLiteral("frobnicate")};
    QTest::newRow("list") << QStringList{QStringLiteral("list")};
}

void tst_language::cliStaysEnglish()
{
    // kivo-cli prints what scripts read: the same in this locale as in C.
    QFETCH(QStringList, args);
    QTemporaryDir data;
    QVERIFY(data.isValid());
    QProcessEnvironment here = QProcessEnvironment::systemEnvironment();
    here.insert(QStringLiteral("KIVO_DATA_DIR"), data.path());
    QProcessEnvironment c = here;
    c.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    const QString cli = qEnvironmentVariable("KIVO_CLI");
    const Run inC = run(cli, args, c);
    const Run inHere = run(cli, args, here);
    QVERIFY(inC.exitCode >= 0);
    QCOMPARE(inHere.exitCode, inC.exitCode);
    QCOMPARE(inHere.out, inC.out);
    QCOMPARE(inHere.err, inC.err);
    QVERIFY(!(inC.out + inC.err).isEmpty() || args.first() == QLatin1String("list"));
}

KIVO_TEST_MAIN_GUI(tst_language)
#include "tst_language.moc"
