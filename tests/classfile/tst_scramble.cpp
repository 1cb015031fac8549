/*
 * Checks a byte-shifting line encoding and the splitting of a line, scrambled or plain, into
 * thirty word slots. The encoding tests expect codes 0x20 to 0x7F to move up by 0x80 while lower
 * codes stay put, and then expect decoding to restore the line. The split tests pass each line
 * through two splitters, one reading it as given and one reading its unscrambled form, and hold
 * both to a single expected list. Small helpers build the thirty-entry lists that these
 * comparisons need.
 */
#include "TestMain.h"

#include "model/classfile/Scramble.h"

#include <algorithm>

namespace {

// Every seven-bit code once, control characters included.
QByteArray allSevenBit()
{
    // The position of each byte equals its value, NUL at index 0 included, which lets
    // codesMeetTheConstraints use the index as the character code.
    QByteArray all;
    for (int c = 0; c < 0x80; ++c)
        all.append(char(c));
    return all;
}

// Copies the slots into a list so that QCOMPARE can check them all at once. Slots count from 1, so
// slot k lands at list index k - 1.
QByteArrayList wordsOf(const model::LineWords& words)
{
    QByteArrayList out;
    for (int k = 1; k <= model::LineWords::kCount; ++k)
        out << words[k];
    return out;
}

// Thirty entries: the given words first, the rest empty.
QByteArrayList padded(QByteArrayList words)
{
    // A list that already has thirty or more entries comes back as it is; nothing is cut off.
    while (words.size() < model::LineWords::kCount)
        words << QByteArray();
    return words;
}

// Gives "w1", "w2" and so on, so a lost or shifted word shows up as a wrong number in the
// comparison.
QByteArrayList numberedWords(int count)
{
    QByteArrayList words;
    for (int k = 1; k <= count; ++k)
        words << "w" + QByteArray::number(k);
    return words;
}

} // namespace

// Qt Test finds the private slots through the meta-object and feeds each test from the slot of the
// same name ending in _data. As the class is declared in a .cpp file, its moc output has to be
// included at the end.
class TestScramble : public QObject
{
    Q_OBJECT

private slots:
    void scrambleLine_data();
    void scrambleLine();
    void codesMeetTheConstraints();
    void unscrambleLine_data();
    void unscrambleLine();
    void canScramble_data();
    void canScramble();
    void splitWords_data();
    void splitWords();
    void splitWordsClearsEarlierWords();
    void wordIndexOutsideTheArrayIsEmpty();
};

void TestScramble::scrambleLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("protect");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray mixed = "Team Alpha\t1 -2 [x]";
    QTest::newRow("unprotected: unchanged") << mixed << false << mixed;
    QTest::newRow("unprotected: high bytes unchanged")
        << QByteArray("\xE9\x80\xFF") << false << QByteArray("\xE9\x80\xFF");
    QTest::newRow("empty stays empty") << QByteArray() << true << QByteArray();
    QTest::newRow("tab stays a tab") << QByteArray("\t") << true << QByteArray("\t");
    QTest::newRow("control characters kept")
        << QByteArray("\x01\x1F", 2) << true << QByteArray("\x01\x1F", 2);
    // Blank is the lowest code that moves: 0x20 + 0x80 = 0xA0.
    QTest::newRow("blank shifted") << QByteArray(" ") << true << QByteArray("\xA0");
    QTest::newRow("printable shifted") << QByteArray("A0~") << true << QByteArray("\xC1\xB0\xFE");
    // DEL is the highest code that moves: 0x7F + 0x80 = 0xFF, which still fits in one byte.
    QTest::newRow("DEL shifted") << QByteArray("\x7F") << true << QByteArray("\xFF");
    QTest::newRow("words and tab")
        << QByteArray("a b\tc") << true << QByteArray("\xE1\xA0\xE2\t\xE3");
}

void TestScramble::scrambleLine()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, protect);
    QFETCH(QByteArray, expected);
    const QByteArray out = model::ScrambleLine(line, protect);
    QCOMPARE(out, expected);
    QCOMPARE(out.size(), line.size());
}

// A reader with the same constants must read back what a writer scrambled, and read plain
// seven-bit files unchanged.
void TestScramble::codesMeetTheConstraints()
{
    const QByteArray plain = allSevenBit();
    const QByteArray scrambled = model::ScrambleLine(plain, true);
    for (int c = 0; c < plain.size(); ++c) {
        // Plain char may be signed, and a shifted byte such as 0xA0 would then be negative and
        // fail the threshold comparison.
        const auto s = static_cast<unsigned char>(scrambled[c]);
        // The lowest shifted code is 0xA0, so the threshold has to lie below that.
        if (c >= ' ')
            QVERIFY2(s > model::kUnscrambleThreshold, qPrintable(QString::number(c)));
        else
            QCOMPARE(int(s), c);
    }
    QCOMPARE(model::UnscrambleLine(scrambled), plain);
    QCOMPARE(model::UnscrambleLine(plain), plain);
}

void TestScramble::unscrambleLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("plain seven-bit unchanged") << allSevenBit() << allSevenBit();
    // Each high byte drops by 0x80, so 0xE1 becomes 0x61, 'a', while the tab stays as it is.
    QTest::newRow("scrambled words") << QByteArray("\xE1\xA0\xE2\t\xE3") << QByteArray("a b\tc");
    // A plain file's upper-half bytes come back shifted down, as the format says.
    QTest::newRow("plain upper half shifted down") << QByteArray("caf\xE9") << QByteArray("cafi");
}

void TestScramble::unscrambleLine()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, expected);
    QCOMPARE(model::UnscrambleLine(line), expected);
    // Implicit sharing makes this copy cheap, and the non-const data() call detaches it, so the
    // in-place decoding leaves line untouched.
    QByteArray inPlace = line;
    model::UnscrambleInPlace(inPlace.data(), inPlace.size());
    QCOMPARE(inPlace, expected);
}

// badIndex is the zero-based position of the first byte at or above 0x80, or -1 when the line has
// none.
void TestScramble::canScramble_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<int>("badIndex");

    QTest::newRow("empty") << QByteArray() << true << -1;
    QTest::newRow("all seven-bit") << allSevenBit() << true << -1;
    QTest::newRow("first byte 0x80") << QByteArray("\x80z") << false << 0;
    QTest::newRow("first of two high bytes") << QByteArray("ab\xE9\xFF") << false << 2;
}

void TestScramble::canScramble()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, expected);
    QFETCH(int, badIndex);
    // Starting at -1 lets the accepted rows pass whether the call leaves the index alone or sets
    // it to -1.
    int index = -1;
    QCOMPARE(model::canScramble(line, &index), expected);
    QCOMPARE(index, badIndex);
    // The index pointer is optional, and the answer must be the same without it.
    QCOMPARE(model::canScramble(line), expected);
}

// A run of blanks after a word counts as one separator, and trailing blanks add no word. A leading
// run yields one empty first word, so "   ab" puts "ab" in slot 2.
void TestScramble::splitWords_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArrayList>("expected");

    QTest::newRow("empty line") << QByteArray() << padded({});
    QTest::newRow("blanks only") << QByteArray("     ") << padded({});
    QTest::newRow("two blanks between words") << QByteArray("ab  cd") << padded({"ab", "cd"});
    QTest::newRow("leading blank") << QByteArray(" ab  cd") << padded({"", "ab", "cd"});
    QTest::newRow("leading run of blanks counts once") << QByteArray("   ab") << padded({"", "ab"});
    QTest::newRow("trailing blanks") << QByteArray("ab cd   ") << padded({"ab", "cd"});
    QTest::newRow("tab is part of a word") << QByteArray("a\tb c") << padded({"a\tb", "c"});
    QTest::newRow("limits line with masks")
        << QByteArray("100 300 150  5 -2") << padded({"100", "300", "150", "5", "-2"});
    // The blanks arrive here as 0xA0, yet the expected words are plain, so SplitWords must both
    // recognise shifted blanks and decode the words.
    QTest::newRow("scrambled line")
        << model::ScrambleLine(" male  gunner_r 2", true) << padded({"", "male", "gunner_r", "2"});
    QTest::newRow("exactly 30 words") << numberedWords(30).join(' ') << numberedWords(30);
    QTest::newRow("30 words and trailing blanks")
        << numberedWords(30).join(' ') + "   " << numberedWords(30);
    QTest::newRow("words beyond the 30th ignored")
        << numberedWords(33).join(' ') << numberedWords(30);
    // The empty first word takes slot 1, so w1 to w29 fill slots 2 to 30 and no slot is left for
    // w30.
    QTest::newRow("leading blank, 30 words: the 30th is dropped")
        << " " + numberedWords(30).join(' ') << QByteArrayList{""} + numberedWords(29);

    // Lengths past a 16-bit count.
    const QByteArray longWord(40000, 'x');
    // 40000 is above 32767, the largest signed 16-bit value, so a counter of that type would fail
    // on this word.
    QTest::newRow("40000-character word") << longWord + " y" << padded({longWord, "y"});
    QTest::newRow("word after 40000 blanks")
        << "a" + QByteArray(40000, ' ') + "b" << padded({"a", "b"});
}

void TestScramble::splitWords()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArrayList, expected);
    model::LineWords words;
    model::SplitWords(line, words);
    QCOMPARE(wordsOf(words), expected);

    // The reader's split of the unscrambled line finds the same words, also when it asks
    // for fewer or for more than the line may hold.
    const QByteArray plain = model::UnscrambleLine(line);
    // The counts are 3, 30 and 35, and the array below is sized for the largest of them.
    for (int count : {3, model::LineWords::kCount, model::LineWords::kCount + 5}) {
        QByteArrayView views[model::LineWords::kCount + 5];
        // The marker shows which slots were written. Where a line has fewer words than asked for,
        // the unused slots up to the 30th must be set to empty, as a leftover marker would fail
        // the comparison.
        std::fill(std::begin(views), std::end(views), QByteArrayView("untouched"));
        model::SplitPlainWords(plain, views, count);
        QByteArrayList found;
        // Slots at or beyond count are filled from expected, so with a count of 3 the comparison
        // judges views[0] to views[2] alone.
        for (int k = 0; k < model::LineWords::kCount; ++k)
            found << (k < count ? views[k].toByteArray() : expected[k]);
        QCOMPARE(found, expected);
        for (int k = model::LineWords::kCount; k < count; ++k)
            QCOMPARE(views[k], QByteArrayView("untouched")); // never past the 30th word
    }
}

// Reuses one LineWords for thirty words, then two, then none. Each split must empty the slots it
// does not fill, or words from the earlier line would remain.
void TestScramble::splitWordsClearsEarlierWords()
{
    model::LineWords words;
    model::SplitWords(numberedWords(30).join(' '), words);
    QCOMPARE(words[30], QByteArray("w30"));
    model::SplitWords("a b", words);
    QCOMPARE(wordsOf(words), padded({"a", "b"}));
    model::SplitWords("", words);
    QCOMPARE(wordsOf(words), padded({}));
}

// Valid indexes run from 1 to 30, and the ones tried here lie outside at both ends. All thirty
// slots are filled first, so an empty result cannot come from an unused slot.
void TestScramble::wordIndexOutsideTheArrayIsEmpty()
{
    model::LineWords words;
    model::SplitWords(numberedWords(30).join(' '), words);
    QVERIFY(words[0].isEmpty());
    QVERIFY(words[31].isEmpty());
    QVERIFY(words[-1].isEmpty());
}

KIVO_TEST_MAIN_CORE(TestScramble)
#include "tst_scramble.moc"
