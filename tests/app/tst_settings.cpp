#include "Check.h"
#include "TempDataDir.h"
#include "TestMain.h"
#include "base/Settings.h"
#include "model/app/Stores.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void readModId_data();
    void readModId();
    void readModIdRefusesWhatIsNoSettingsFile_data();
    void readModIdRefusesWhatIsNoSettingsFile();
    void writeModId_data();
    void writeModId();
    void setModIdRefusesWhatTheFileCannotHold_data();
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
    // Written by an earlier version, which took Windows-1252.
    QTest::newRow("single-byte text")
        << true << QByteArray("\"caf\xe9\"\r\n") << QString::fromUtf8("café");
    // Saved by an editor that marks UTF-8.
    QTest::newRow("byte-order mark")
        << true << QByteArray("\xef\xbb\xbf\"ALPHA1\"\r\n") << "ALPHA1";
    QTest::newRow("byte-order mark, unquoted")
        << true << QByteArray("\xef\xbb\xbf  ALPHA1\n") << "ALPHA1";
    QTest::newRow("byte-order mark, UTF-8 text")
        << true << QByteArray("\xef\xbb\xbf\"caf\xc3\xa9\"\r\n") << QString::fromUtf8("café");
    QTest::newRow("byte-order mark alone") << true << QByteArray("\xef\xbb\xbf") << "0";
}

void TestSettings::readModId()
{
    QFETCH(bool, present);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    TempDataDir dir;
    if (present)
        QVERIFY(dir.writeFile(QStringLiteral("kivo.ini"), bytes));
    model::Stores m(dir.path());
    m.ModID = QStringLiteral("stale");
    QString readError;
    QVERIFY2(m.ReadModID(&readError), qPrintable(readError));
    QCOMPARE(m.ModID, expected);
}

void TestSettings::readModIdRefusesWhatIsNoSettingsFile_data()
{
    QTest::addColumn<QString>("kind");  // "fifo", "folder", or a file of that many bytes
    QTest::addColumn<QString>("error"); // %1 is the path; empty when the file is read
    QTest::newRow("named pipe") << "fifo"
                                << "%1 is a named pipe, not a settings file";
    QTest::newRow("folder") << "folder"
                            << "%1 is a folder, not a settings file";
    QTest::newRow("one byte past 64 KiB")
        << "65537"
        << "%1 is larger than 64 KiB, more than a settings file holds";
    QTest::newRow("64 KiB") << "65536" << QString();
}

void TestSettings::readModIdRefusesWhatIsNoSettingsFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    TempDataDir dir;
    const QString ini = dir.filePath(QStringLiteral("kivo.ini"));
    if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
    else if (kind == "folder")
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("kivo.ini")));
    else
        QVERIFY(dir.writeFile(QStringLiteral("kivo.ini"),
                              "\"big\"" + QByteArray(kind.toInt() - 5, ' ')));
    model::Stores m(dir.path());
    m.ModID = QStringLiteral("stale");
    QString message;
    QCOMPARE(m.ReadModID(&message), error.isEmpty());
    QCOMPARE(m.ModID, error.isEmpty() ? QStringLiteral("big") : QStringLiteral("0"));
    if (error.isEmpty())
        QCOMPARE(message, QString());
    else
        QVERIFY2(message.startsWith(error.arg(ini)), qPrintable(message));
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
}

void TestSettings::writeModId()
{
    QFETCH(QString, id);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readBack);
    TempDataDir dir;
    model::Stores m(dir.path());
    QString error;
    QCOMPARE(m.SetModID(id, &error), model::Stores::SetResult::Saved);
    QCOMPARE(m.ModID, id);
    QCOMPARE(dir.readFile(QStringLiteral("kivo.ini")), bytes);
    model::Stores restarted(dir.path());
    KIVO_VERIFY_OK(restarted.ReadModID(&error), error);
    QCOMPARE(restarted.ModID, readBack);
}

void TestSettings::setModIdRefusesWhatTheFileCannotHold_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("error");
    // A quote would end the field early: "a\"b" would come back as "a".
    QTest::newRow("double quote") << "say \"hi\""
                                  << "The Mod ID cannot hold a double quote (\"): kivo.ini keeps "
                                     "the identifier between quotes, so it would end there.";
    QTest::newRow("line break") << "two\nlines"
                                << "The Mod ID cannot hold a line break.";
    QTest::newRow("carriage return") << "two\rlines"
                                     << "The Mod ID cannot hold a line break.";
    // Read back as nothing.
    QTest::newRow("blanks only") << "   "
                                 << "The Mod ID cannot be blanks only.";
    // Every class file carries it in its first line, which takes seven-bit text alone.
    const QString sevenBit = QStringLiteral(", which a class file cannot carry: only seven-bit "
                                            "(ASCII) characters read back unchanged.");
    QTest::newRow("Windows-1252 letter")
        << QString::fromUtf8("caf\u00e9")
        << QString::fromUtf8("The Mod ID holds the character \"\u00e9\"") + sevenBit;
    QTest::newRow("no single byte") << QString::fromUtf8("mod \u2603")
                                    << QString::fromUtf8("The Mod ID holds the character "
                                                         "\"\u2603\"") +
                                           sevenBit;
    QTest::newRow("beyond 16 bits") << QString::fromUtf8("mod \U0001F600")
                                    << QString::fromUtf8("The Mod ID holds the character "
                                                         "\"\U0001F600\"") +
                                           sevenBit;
    QTest::newRow("longer than the file may be")
        << QString(64 * 1024 - 3, 'x') << "The Mod ID is longer than kivo.ini can hold (64 KiB).";
}

void TestSettings::setModIdRefusesWhatTheFileCannotHold()
{
    QFETCH(QString, id);
    QFETCH(QString, error);
    TempDataDir dir;
    QVERIFY(dir.writeFile(QStringLiteral("kivo.ini"), "\"old\"\r\n"));
    model::Stores m(dir.path());
    QString readError;
    QVERIFY2(m.ReadModID(&readError), qPrintable(readError));
    QString message;
    QCOMPARE(m.SetModID(id, &message), model::Stores::SetResult::Refused);
    QCOMPARE(message, error);
    QCOMPARE(m.ModID, QStringLiteral("old"));
    QCOMPARE(dir.readFile(QStringLiteral("kivo.ini")), QByteArray("\"old\"\r\n"));

    // The longest identifier that fits is taken and read back whole.
    const QString longest(64 * 1024 - 4, 'x');
    QCOMPARE(m.SetModID(longest, &message), model::Stores::SetResult::Saved);
    model::Stores restarted(dir.path());
    QVERIFY2(restarted.ReadModID(&readError), qPrintable(readError));
    QCOMPARE(restarted.ModID, longest);
}

void TestSettings::setModIdThatCannotBeSavedHoldsForTheRun()
{
    TempDataDir dir;
    // A directory where the file should be: it cannot be replaced.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("kivo.ini")));
    model::Stores m(dir.path());
    QString error;
    QCOMPARE(m.SetModID(QStringLiteral("7"), &error), model::Stores::SetResult::NotSaved);
    QCOMPARE(m.ModID, QStringLiteral("7"));
    QVERIFY2(error.contains(QStringLiteral("could not be saved")), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("kivo.ini")), qPrintable(error));
}

KIVO_TEST_MAIN_CORE(TestSettings)
#include "tst_settings.moc"
