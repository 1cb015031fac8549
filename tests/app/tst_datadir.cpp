// Resolving the data directory reads the disk and never changes it; only a command that
// writes makes the folder.
#include "Check.h"
#include "TempDataDir.h"
#include "TestMain.h"
#include "base/DataDir.h"

#include <QDir>
#include <QFileInfo>

class TestDataDir : public QObject
{
    Q_OBJECT
private slots:
    void prepareCreatesNothing_data();
    void prepareCreatesNothing();
    void createMakesTheFolder();
};

// Each row is a path and the message expected for it, where @ stands for the temporary folder,
// whose path is known only when the test runs.
void TestDataDir::prepareCreatesNothing_data()
{
    QTest::addColumn<QString>("relative"); // under a fresh folder holding the file "file"
    QTest::addColumn<QString>("error");    // the start of the message; empty when accepted
    QTest::newRow("existing folder") << ""
                                     << "";
    QTest::newRow("missing folder") << "mymdo"
                                    << "";
    QTest::newRow("missing folders") << "a/b/c"
                                     << "";
    QTest::newRow("a file in the way") << "file"
                                       << "The data directory @/file cannot be created";
    // Here the obstacle is the parent, not the path itself, so the message has to name both:
    // @/file/data that was asked for and @/file that blocks it.
    QTest::newRow("under a file")
        << "file/data"
        << "The data directory @/file/data cannot be created: @/file is not a "
           "directory";
}

void TestDataDir::prepareCreatesNothing()
{
    QFETCH(QString, relative);
    QFETCH(QString, error);
    TempDataDir dir;
    QVERIFY(dir.writeFile(QStringLiteral("file"), "x"));
    const QString path = relative.isEmpty() ? dir.path() : dir.filePath(relative);
    const base::datadir::Choice choice = base::datadir::choose(path);
    QCOMPARE(choice.path, QDir::cleanPath(path));
    QCOMPARE(choice.source, QStringLiteral("--data-dir"));

    QString why;
    const bool ok = base::datadir::prepare(choice, &why);
    // Compared before the replace below, which changes error in place.
    QCOMPARE(ok, error.isEmpty());
    if (!ok) {
        const QString expected = error.replace(QLatin1Char('@'), dir.path());
        // The row fixes only the start of the message; the hint naming the option is checked
        // separately.
        QVERIFY2(why.startsWith(expected), qPrintable(why));
        QVERIFY2(why.contains(QLatin1String("--data-dir DIR")), qPrintable(why));
    }
    // The file written above must be the sole entry, hidden ones included: for a/b/c, a folder a
    // left behind by prepare() would show up here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList{QStringLiteral("file")});
}

void TestDataDir::createMakesTheFolder()
{
    TempDataDir dir;
    const QString nested = dir.filePath(QStringLiteral("a/b"));
    QString why;
    KIVO_VERIFY_OK(base::datadir::create(nested, &why), why);
    QVERIFY(QFileInfo(nested).isDir());
    KIVO_VERIFY_OK(base::datadir::create(nested, &why), why); // already there
    QVERIFY(dir.writeFile(QStringLiteral("file"), "x"));
    // A folder cannot be made below a regular file, so create() must fail and name the path it was
    // asked for.
    QVERIFY(!base::datadir::create(dir.filePath(QStringLiteral("file/c")), &why));
    QVERIFY2(why.contains(dir.filePath(QStringLiteral("file/c"))), qPrintable(why));
}

KIVO_TEST_MAIN_CORE(TestDataDir)
#include "tst_datadir.moc"
