#include "Fixtures.h"
#include "TempDataDir.h"
#include "TestMain.h"
#include "TestServer.h"
#include "model/app/Stores.h"
#include "model/classfile/Import.h"
#include "model/config/ConfigCommands.h"
#include "store/Database.h"

#include <QProcess>
#include <QSqlQuery>

namespace {

struct Run
{
    int code = -1;
    QString out;
    QString err;
};

Run cli(const QString& dataDir, const QStringList& args)
{
    QProcess p;
    p.start(qEnvironmentVariable("KIVO_CLI"),
            QStringList{QStringLiteral("--data-dir"), dataDir} + args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The configurations and how many classes each has, in list order.
QStringList contents(Connection& dat)
{
    QStringList names;
    QString error;
    if (!config::configNames(dat, &names, &error))
        return {error};
    QStringList out;
    for (const QString& n : names) {
        QSqlQuery q(dat.db());
        q.prepare(QStringLiteral("select count(*) from classdef where package_name = ?"));
        q.addBindValue(n);
        q.exec();
        q.next();
        out << QStringLiteral("%1 (%2)").arg(n).arg(q.value(0).toInt());
    }
    return out;
}

const QString kSource = QStringLiteral("Source");

} // namespace

class TestConfigNames : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void namesEnterOnlyWhenAClassFileCanCarryThem_data();
    void namesEnterOnlyWhenAClassFileCanCarryThem();
    void namesAreUniqueAndSortedWithoutRegardToCase();

private:
    QString m_classFile;
};

void TestConfigNames::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("KIVO_CLI"), "KIVO_CLI must name the kivo-cli to test");
    m_classFile = fixturePath(QStringLiteral("team_alpha.class"));
}

void TestConfigNames::namesEnterOnlyWhenAClassFileCanCarryThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("refusal"); // what the message says; empty when accepted
    const auto at = [](const QString& what, const QString& code, int position) {
        return QStringLiteral("A configuration name cannot hold %1 (U+%2, character %3 of the "
                              "name): the class file carries the name as one line of "
                              "Windows-1252 text.")
            .arg(what, code)
            .arg(position);
    };
    QTest::newRow("plain") << "Team Beta"
                           << "";
    QTest::newRow("blanks and apostrophes") << " O'Brien's "
                                            << "";
    QTest::newRow("Windows-1252 letters and signs")
        << QString::fromUtf8("Zo\u00eb \u0152uvre \u20ac\u2122 \u00ff") << "";
    QTest::newRow("line break") << "Team\nBeta" << at("a line break", "000A", 5);
    QTest::newRow("carriage return") << "Team\r" << at("a carriage return", "000D", 5);
    QTest::newRow("tab") << "a\tb" << at("a control character", "0009", 2);
    QTest::newRow("escape sequence") << "\x1b[2J" << at("a control character", "001B", 1);
    QTest::newRow("delete") << "ab\x7f" << at("a control character", "007F", 3);
    QTest::newRow("byte Windows-1252 leaves undefined")
        << QString(QChar(0x81)) << at("a control character", "0081", 1);
    QTest::newRow("Greek") << QString::fromUtf8("\u03a9mega")
                           << at("a character outside Windows-1252", "03A9", 1);
    QTest::newRow("beyond the 16-bit range")
        << QString::fromUtf8("ok \U0001F600") << at("a character outside Windows-1252", "1F600", 4);
}

void TestConfigNames::namesEnterOnlyWhenAClassFileCanCarryThem()
{
    QFETCH(QString, name);
    QFETCH(QString, refusal);
    TempDataDir dir;
    {
        model::Stores m(dir.path());
        m.Server = testserver::uri();
        QString error;
        QVERIFY(m.openStores(&error));
        Connection& dat = *m.DatDB;
        int classes = 0;
        QVERIFY(classfile::importClassFile(dat, m_classFile, kSource, nullptr, &classes, &error));
        const QStringList before = contents(dat);

        // The three ways in of the core: New, Make Copy and the import.
        const QList<std::pair<QString, std::function<bool(const QString&, QString*)>>> commands = {
            {QStringLiteral("new"),
             [&](const QString& n, QString* e) { return config::newConfig(dat, n, e); }},
            {QStringLiteral("copy"),
             [&](const QString& n, QString* e) {
                 return config::copyConfig(dat, kSource, n, nullptr, e);
             }},
            {QStringLiteral("import"),
             [&](const QString& n, QString* e) {
                 return classfile::importClassFile(dat, m_classFile, n, nullptr, &classes, e);
             }},
        };
        for (const auto& [what, run] : commands) {
            error.clear();
            const bool ok = run(name, &error);
            QVERIFY2(ok == refusal.isEmpty(), qPrintable(what + QLatin1String(": ") + error));
            if (ok) {
                QVERIFY(contents(dat).contains(
                    QStringLiteral("%1 (%2)").arg(name).arg(what == QLatin1String("new") ? 0 : 1)));
                QVERIFY(config::deleteConfig(dat, name, &error));
            } else {
                QCOMPARE(error, refusal);
            }
            QCOMPARE(contents(dat), before);
        }
    }

    // The command line: the same rule, one line on standard error, exit code 1.
    for (const QStringList& args : {QStringList{QStringLiteral("import"), m_classFile, name},
                                    QStringList{QStringLiteral("copy"), kSource, name}}) {
        const Run r = cli(dir.path(), args);
        if (refusal.isEmpty()) {
            QVERIFY2(r.code == 0, qPrintable(r.err));
            QVERIFY(cli(dir.path(), {QStringLiteral("delete"), name}).code == 0);
        } else {
            QCOMPARE(r.code, 1);
            QCOMPARE(r.err, QStringLiteral("kivo-cli: ") + refusal + QLatin1Char('\n'));
        }
    }
    const Run list = cli(dir.path(), {QStringLiteral("list")});
    QCOMPARE(list.code, 0);
    QCOMPARE(list.out, kSource + QLatin1Char('\n'));
}

void TestConfigNames::namesAreUniqueAndSortedWithoutRegardToCase()
{
    // Case counts for no letter of Windows-1252, and the list runs as people read names:
    // accented letters beside their plain ones, not after "zulu".
    TempDataDir dir;
    model::Stores m(dir.path());
    m.Server = testserver::uri();
    QString error;
    QVERIFY(m.openStores(&error));
    Connection& dat = *m.DatDB;
    const QStringList added = {
        QStringLiteral("zulu"),
        QString::fromUtf8("\u00c9mile"), // Émile
        QStringLiteral("alpha"),          QStringLiteral("Eve"), QStringLiteral("emile"),
        QString::fromUtf8("Zo\u00eb"),   // Zoë
        QString::fromUtf8("\u00c4rger"), // Ärger
        QStringLiteral("apple"),
        QString::fromUtf8("\u0152uvre"),  // Œuvre
        QString::fromUtf8("Stra\u00dfe"), // Straße
        QStringLiteral("Strasse 2"),
    };
    for (const QString& n : added)
        QVERIFY2(config::newConfig(dat, n, &error), qPrintable(n + QLatin1String(": ") + error));
    const QStringList order = {
        QStringLiteral("alpha"),         QStringLiteral("apple"),
        QString::fromUtf8("\u00c4rger"), QStringLiteral("emile"),
        QString::fromUtf8("\u00c9mile"), QStringLiteral("Eve"),
        QString::fromUtf8("\u0152uvre"), QString::fromUtf8("Stra\u00dfe"),
        QStringLiteral("Strasse 2"),     QString::fromUtf8("Zo\u00eb"),
        QStringLiteral("zulu"),
    };
    QStringList names;
    QVERIFY(config::configNames(dat, &names, &error));
    QCOMPARE(names, order);

    // The same names in other case are taken, whichever letters differ.
    for (const QString& other :
         {QString::fromUtf8("\u00e9MILE"), QString::fromUtf8("\u00e4RGER"),
          QString::fromUtf8("\u0153UVRE"), QString::fromUtf8("ZO\u00cb"), QStringLiteral("ZULU")}) {
        QVERIFY(!config::newConfig(dat, other, &error));
        QCOMPARE(error, config::nameInUse(other));
        QVERIFY(!config::copyConfig(dat, QStringLiteral("alpha"), other, nullptr, &error));
        QCOMPARE(error, config::nameInUse(other));
    }
    m.DatDB.reset();
    m.RefDB.reset();

    const Run refused =
        cli(dir.path(), {QStringLiteral("import"), m_classFile, QString::fromUtf8("\u00e9MILE")});
    QCOMPARE(refused.code, 1);
    QCOMPARE(refused.err, QStringLiteral("kivo-cli: ") +
                              config::nameInUse(QString::fromUtf8("\u00e9MILE")) +
                              QLatin1Char('\n'));
    // A name in other case finds the configuration it stands for.
    QCOMPARE(cli(dir.path(), {QStringLiteral("delete"), QString::fromUtf8("\u0153UVRE")}).code, 0);
    const Run list = cli(dir.path(), {QStringLiteral("list")});
    QCOMPARE(list.code, 0);
    QStringList expected = order;
    expected.removeAll(QString::fromUtf8("\u0152uvre"));
    QCOMPARE(list.out, expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

KIVO_TEST_MAIN_CORE(TestConfigNames)
#include "tst_confignames.moc"
