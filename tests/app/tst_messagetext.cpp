/*
 * Pins down how text is made fit for a message: control, format and separator characters and lone
 * surrogates become visible escapes, and base::msgtext::shown() also cuts after 256 characters and
 * adds an ellipsis. The table pairs each text with its expected form, which is checked against
 * shown() and, without the cut, against escaped(). The last test covers raw bytes, which are
 * decoded on the way.
 */
#include "TestMain.h"
#include "base/MessageText.h"

class TestMessageText : public QObject
{
    Q_OBJECT
private slots:
    void shown_data();
    void shown();
    void bytesAreCutBeforeTheyAreDecoded();
};

void TestMessageText::shown_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QString ellipsis(QChar(0x2026));
    QTest::newRow("plain text as it is") << "Team Alpha [1]"
                                         << "Team Alpha [1]";
    QTest::newRow("letters beyond ASCII as they are")
        << QString::fromUtf8("Ch\u00e2teau \u20ac \U0001F600")
        << QString::fromUtf8("Ch\u00e2teau \u20ac \U0001F600");
    QTest::newRow("a backslash as it is") << "C:\\mods"
                                          << "C:\\mods";
    QTest::newRow("tab, line feed, carriage return") << "a\tb\nc\rd"
                                                     << "a\\tb\\nc\\rd";
    QTest::newRow("terminal escape") << "\x1b[2J\x1b]0;owned\x07"
                                     << "\\x1b[2J\\x1b]0;owned\\x07";
    // The NUL is joined on as a QChar because a C string literal would be read as ending at it.
    QTest::newRow("NUL and DEL") << QString(QChar(0)) + "x\x7f"
                                 << "\\x00x\\x7f";
    QTest::newRow("C1 controls") << QString::fromUtf8("a\u0085b\u009b") << "a\\x85b\\x9b";
    // Format characters reverse or hide text: "exe.txt" shown as "txt.exe".
    QTest::newRow("direction override")
        << QString::fromUtf8("evil\u202etxt.exe") << "evil\\u202etxt.exe";
    QTest::newRow("zero-width and line separators")
        << QString::fromUtf8("a\u200bb\u2028c\u2029d") << "a\\u200bb\\u2028c\\u2029d";
    QTest::newRow("format character outside the BMP")
        << QString::fromUtf8("tag\U000E0041") << "tag\\U000e0041";
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "x"
                                    << "\\ud800x";
    QTest::newRow("just at the length") << QString(256, 'x') << QString(256, 'x');
    QTest::newRow("one past the length") << QString(257, 'x') << QString(256, 'x') + ellipsis;
    QTest::newRow("two gigabytes would be no longer")
        << QString(100000, 'n') << QString(256, 'n') + ellipsis;
    // 255 letters and two emoji are 257 characters but 259 UTF-16 units: the first emoji is the
    // 256th character and stays whole, the second is cut.
    QTest::newRow("a pair of surrogates counts once and is never split")
        << QString(255, 'x') + QString::fromUtf8("\U0001F600\U0001F600")
        << QString(255, 'x') + QString::fromUtf8("\U0001F600") + ellipsis;
    // Of 300 escape characters 256 stay, each written as the four characters \x1b, so the result
    // is 1024 characters and the ellipsis.
    QTest::newRow("escapes do not count toward the cut")
        << QString(300, '\x1b') << QString(256, QChar(0)).replace(QChar(0), "\\x1b") + ellipsis;
}

void TestMessageText::shown()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(base::msgtext::shown(text), expected);
    // Escaping alone escapes the same and never cuts.
    if (!expected.endsWith(QChar(0x2026)))
        QCOMPARE(base::msgtext::escaped(text), expected);
    else
        QCOMPARE(base::msgtext::escaped(text).left(expected.size() - 1), expected.chopped(1));
}

void TestMessageText::bytesAreCutBeforeTheyAreDecoded()
{
    // Class file bytes are Windows-1252: 0x80 is the euro sign, 0x81 has no letter.
    QCOMPARE(base::msgtext::shown(QByteArray("x\x80\x81\x1b")),
             QString::fromUtf8("x\u20ac\\x81\\x1b"));
    // A mebibyte of one letter must give the same 256 letters and ellipsis as a line just past the
    // limit.
    const QByteArray line(1024 * 1024, 'l');
    QCOMPARE(base::msgtext::shown(line), QString(256, 'l') + QChar(0x2026));
}

KIVO_TEST_MAIN_CORE(TestMessageText)
#include "tst_messagetext.moc"
