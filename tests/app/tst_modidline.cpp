// Reading the Mod ID from a hand-edited kivo.ini: whatever the file holds, the identifier
// comes from its first line and never carries a line break into a class file's header.
#include "TestMain.h"
#include "base/Settings.h"

class TestModIdLine : public QObject
{
    Q_OBJECT
private slots:
    void firstLineOnly_data();
    void firstLineOnly();
};

void TestModIdLine::firstLineOnly_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("unclosed quote, CR LF") << QByteArray("\"Rocket\r\nArena\"\r\n") << "Rocket";
    QTest::newRow("unclosed quote, LF") << QByteArray("\"Rocket\nArena\n") << "Rocket";
    QTest::newRow("unclosed quote, CR") << QByteArray("\"Rocket\rArena") << "Rocket";
    QTest::newRow("unclosed quote, one line") << QByteArray("  \"Rocket Arena  ") << "Rocket Arena";
    QTest::newRow("closing quote on a later line") << QByteArray("\"a\r\n\"b\"\r\n") << "a";
    QTest::newRow("quote alone") << QByteArray("\"\r\nX\r\n") << "";
    QTest::newRow("comma after an unclosed quote") << QByteArray("\"a,b\nc") << "a,b";
}

void TestModIdLine::firstLineOnly()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QString id = QStringLiteral("stale");
    QVERIFY(base::settings::parseModId(bytes, &id));
    QCOMPARE(id, expected);
    QVERIFY(!id.contains(QLatin1Char('\n')) && !id.contains(QLatin1Char('\r')));
}

KIVO_TEST_MAIN_CORE(TestModIdLine)
#include "tst_modidline.moc"
