#include "TempDataDir.h"
#include "TestMain.h"
#include "app/Module1.h"
#include "app/Settings.h"

#include <QFile>

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void readModId_data();
    void readModId();
    void writeModId_data();
    void writeModId();
    void setModIdRefusesWhatTheFileCannotHold();
    void setModIdThatCannotBeSavedHoldsForTheRun();
};

void TestSettings::readModId_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no file") << false << QByteArray() << "0";
    QTest::newRow("empty file") << true << QByteArray() << "0";
    QTest::newRow("as written") << true << QByteArray("\"Rocket Arena\"\r\n") << "Rocket Arena";
    QTest::newRow("blanks inside the quotes") << true << QByteArray("\"  abc  \"\r\n") << "abc";
    QTest::newRow("blanks before the field") << true << QByteArray("   \"x1\"\r\n") << "x1";
    QTest::newRow("comma inside quotes") << true << QByteArray("\"a,b\"\r\n") << "a,b";
    QTest::newRow("quote inside") << true << QByteArray("\"ab\"cd\"\r\n") << "ab";
    QTest::newRow("unquoted up to comma") << true << QByteArray("  mod 7 , rest\r\n") << "mod 7";
    QTest::newRow("unquoted first line only") << true << QByteArray("first\nsecond\n") << "first";
    QTest::newRow("no line end") << true << QByteArray("\"z\"") << "z";
    QTest::newRow("single-byte text")
        << true << QByteArray("\"caf\xe9\"\r\n") << QString::fromUtf8("café");
}

void TestSettings::readModId()
{
    QFETCH(bool, present);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    TempDataDir dir;
    if (present)
        QVERIFY(dir.writeFile(QStringLiteral("kivo.ini"), bytes));
    Module1 m(dir.path());
    m.ModID = QStringLiteral("stale");
    m.ReadModID();
    QCOMPARE(m.ModID, expected);
}

void TestSettings::writeModId_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("plain") << "42" << QByteArray("\"42\"\r\n") << "42";
    QTest::newRow("blanks kept in the file, gone on reading")
        << "  my mod " << QByteArray("\"  my mod \"\r\n") << "my mod";
    QTest::newRow("comma survives") << "a,b" << QByteArray("\"a,b\"\r\n") << "a,b";
    QTest::newRow("quote written unescaped")
        << "say \"hi\"" << QByteArray("\"say \"hi\"\"\r\n") << "say";
    QTest::newRow("windows-1252") << QString::fromUtf8("é€") << QByteArray("\"\xe9\x80\"\r\n")
                                  << QString::fromUtf8("é€");
}

void TestSettings::writeModId()
{
    QFETCH(QString, id);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readBack);
    TempDataDir dir;
    Module1 m(dir.path());
    QString error;
    QCOMPARE(m.SetModID(id, &error), Module1::SetResult::Saved);
    QCOMPARE(m.ModID, id);
    QCOMPARE(dir.readFile(QStringLiteral("kivo.ini")), bytes);
    Module1 restarted(dir.path());
    restarted.ReadModID();
    QCOMPARE(restarted.ModID, readBack);
}

void TestSettings::setModIdRefusesWhatTheFileCannotHold()
{
    TempDataDir dir;
    QVERIFY(dir.writeFile(QStringLiteral("kivo.ini"), "\"old\"\r\n"));
    Module1 m(dir.path());
    m.ReadModID();
    QString error;
    QCOMPARE(m.SetModID(QString::fromUtf8("mod ☃"), &error), Module1::SetResult::Refused);
    QVERIFY2(error.contains(QString::fromUtf8("☃")), qPrintable(error));
    QCOMPARE(m.SetModID(QStringLiteral("two\nlines"), &error), Module1::SetResult::Refused);
    QVERIFY2(error.contains(QStringLiteral("line break")), qPrintable(error));
    QCOMPARE(m.ModID, QStringLiteral("old"));
    QCOMPARE(dir.readFile(QStringLiteral("kivo.ini")), QByteArray("\"old\"\r\n"));
}

void TestSettings::setModIdThatCannotBeSavedHoldsForTheRun()
{
    TempDataDir dir;
    // A directory where the file should be: it cannot be replaced.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("kivo.ini")));
    Module1 m(dir.path());
    QString error;
    QCOMPARE(m.SetModID(QStringLiteral("7"), &error), Module1::SetResult::NotSaved);
    QCOMPARE(m.ModID, QStringLiteral("7"));
    QVERIFY2(error.contains(QStringLiteral("could not be saved")), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("kivo.ini")), qPrintable(error));
}

KIVO_TEST_MAIN_CORE(TestSettings)
#include "tst_settings.moc"
