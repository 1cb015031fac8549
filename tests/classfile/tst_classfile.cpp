#include "Check.h"
#include "TestMain.h"

#include "model/classfile/ClassFile.h"
#include "model/classfile/ClassFileInput.h"
#include "model/classfile/Scramble.h"
#include "model/classfile/Show.h"

#include <QBuffer>
#include <QRandomGenerator>

#include <cstring>
#include <functional>

namespace {

using store::classrecord::Values;
using Edit = std::function<void(Values&)>;

// The ammunition columns in file order.
const QStringList kAmmo = {"maxbullets",  "maxshells", "maxrockets",
                           "maxgrenades", "maxcells",  "maxslugs"};

// Sets columns as the editor's fields give them: a number, a text, or no value (an invalid
// QVariant).
void set(Values& r, const QList<QPair<QString, QVariant>>& values)
{
    for (const auto& [column, v] : values) {
        store::classrecord::Value& value = r.named(column);
        if (!v.isValid())
            value.setNull();
        else if (v.typeId() == QMetaType::QString)
            value.setText(v.toString());
        else
            value.setNumber(v.toLongLong());
    }
}

// Sets the flag columns prefix1 .. prefixCount, ticking the listed positions.
void setFlags(Values& r, const char* prefix, int count, const QList<int>& ticked)
{
    for (int k = 1; k <= count; ++k)
        r.named(QLatin1String(prefix) + QString::number(k)).setNumber(ticked.contains(k));
}

QList<int> upTo(int count)
{
    QList<int> all;
    for (int k = 1; k <= count; ++k)
        all << k;
    return all;
}

// The class of the format's worked example.
Values heavyGunner()
{
    Values r;
    set(r, {{"class_name", "Heavy Gunner"},
            {"model_name", "male"},
            {"skin_name1", "gunner_r"},
            {"skin_name2", "gunner_b"},
            {"decoyskin", 2},
            {"max_armor", 100},
            {"max_speed", 300},
            {"max_health", 150}});
    const int weapons[] = {2, 3, 5, 6, 7, 8, 9, 10, 11};
    for (int s = 2; s <= 10; ++s)
        set(r, {{QStringLiteral("w%1").arg(s), weapons[s - 2]}});
    for (int s = 1; s <= 3; ++s)
        set(r, {{QStringLiteral("g%1").arg(s), s}});
    const int ammo[] = {200, 50, 50, 50, 200, 50};
    for (int a = 0; a < 6; ++a)
        set(r, {{kAmmo[a], ammo[a]}});
    setFlags(r, "s", 21, {1, 3}); // identifiers 1 and 4
    setFlags(r, "i", 9, {2});     // identifier 2
    return r;
}

QList<qint64> powersOfTwo(int count)
{
    QList<qint64> ids;
    for (int n = 0; n < count; ++n)
        ids << (qint64(1) << n);
    return ids;
}

QByteArray withEnds(const QByteArrayList& lines, const QByteArray& end = "\r\n")
{
    QByteArray out;
    for (const QByteArray& l : lines)
        out += l + end;
    return out;
}

const QByteArrayList kHeader = {"V3 0", "Team Alpha"};

// A well-formed record, class line first.
QByteArrayList recordLines(const QByteArray& name)
{
    return {"[" + name + "]", "male gunner_r gunner_b 2", "1 2 3 5 6 7 8 9 10 11",
            "1 2 3",          "100 300 150  5  2",        "200 50 50 50 200 50"};
}

// The same record under another class line.
QByteArrayList classLine(const QByteArray& line, QByteArrayList record)
{
    record[0] = line;
    return record;
}

QByteArray writeFile(const QList<Values>& records, bool protect)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    model::ClassFileWriter writer(&buffer, protect);
    QString error;
    if (!writer.writeHeader("0", "Team Alpha", &error))
        qWarning() << error;
    for (const Values& r : records)
        if (!writer.writeRecord(r, powersOfTwo(8), powersOfTwo(21), &error))
            qWarning() << error;
    return buffer.data();
}

QString className(const model::ClassRecord& r)
{
    return r.values.named(u"class_name").text();
}

// A record as readable "field=value" entries, so a failed comparison shows the field.
QStringList describe(const model::ClassRecord& rec)
{
    const Values& r = rec.values;
    const auto text = [&](const QString& column) { return r.named(column).text(); };
    const auto number = [&](const QString& column) {
        const store::classrecord::Value& v = r.named(column);
        return v.isNull() ? QStringLiteral("null") : QString::number(v.number());
    };
    const auto bits = [&](const char* prefix, int count) {
        QString s;
        for (int k = 1; k <= count; ++k)
            s += r.named(QLatin1String(prefix) + QString::number(k)).number() ? u'1' : u'0';
        return s;
    };
    QStringList d = {"class=" + text("class_name"), "model=" + text("model_name"),
                     "skin1=" + text("skin_name1"), "skin2=" + text("skin_name2"),
                     "decoy=" + number("decoyskin")};
    for (int k = 1; k <= 10; ++k)
        d << QStringLiteral("w%1=%2").arg(k).arg(number(QStringLiteral("w%1").arg(k)));
    for (int k = 1; k <= 3; ++k)
        d << QStringLiteral("g%1=%2").arg(k).arg(number(QStringLiteral("g%1").arg(k)));
    d << "armor=" + number("max_armor") << "speed=" + number("max_speed")
      << "health=" + number("max_health");
    for (int k = 0; k < 6; ++k)
        d << QStringLiteral("ammo%1=%2").arg(k + 1).arg(number(kAmmo[k]));
    d << "items=" + bits("i", 9) << "specials=" + bits("s", 21);
    return d;
}

struct ReadResult
{
    QList<model::ClassRecord> records;
    bool failed = false;
    QString error;
};

ReadResult readAll(QIODevice* device)
{
    ReadResult result;
    model::ClassFileReader reader(device);
    model::ClassFileReader::Step step;
    model::ClassRecord record;
    while ((step = reader.next(&record, &result.error)) == model::ClassFileReader::Step::Record)
        result.records << record;
    result.failed = step == model::ClassFileReader::Step::Error;
    // Once finished, the reader keeps its answer.
    QString again;
    if (reader.next(&record, &again) != step || again != result.error)
        result.failed = true, result.error = "answer changed after the end: " + again;
    return result;
}

ReadResult readBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readAll(&buffer);
}

QStringList namesAndLines(const QList<model::ClassRecord>& records)
{
    QStringList out;
    for (const model::ClassRecord& r : records)
        out << QStringLiteral("%1@%2").arg(className(r)).arg(r.line);
    return out;
}

// Hands out its bytes one at a time, so every line end falls on a read boundary.
class TrickleDevice : public QIODevice
{
public:
    explicit TrickleDevice(QByteArray bytes) : m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_pos == m_bytes.size() || maxSize == 0)
            return 0;
        *data = m_bytes[m_pos++];
        return 1;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qsizetype m_pos = 0;
};

// Gives `good` bytes, then fails like a disk that went away.
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(QByteArray good, OpenMode mode) : m_good(std::move(good))
    {
        open(mode | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_pos < m_good.size()) {
            const qint64 n = qMin<qint64>(maxSize, m_good.size() - m_pos);
            memcpy(data, m_good.constData() + m_pos, size_t(n));
            m_pos += n;
            return n;
        }
        setErrorString("Input/output error");
        return -1;
    }
    qint64 writeData(const char*, qint64) override
    {
        setErrorString("No space left on device");
        return -1;
    }

private:
    QByteArray m_good;
    qsizetype m_pos = 0;
};

} // namespace

Q_DECLARE_METATYPE(Edit)

class TestClassFile : public QObject
{
    Q_OBJECT

private slots:
    void plainShowIsTheLines_data();
    void plainShowIsTheLines();
    void workedExamplePlain();
    void scrambledFormHasTheSameLines();
    void buildMask_data();
    void buildMask();
    void limitsLine_data();
    void limitsLine();
    void headerRefusals_data();
    void headerRefusals();
    void recordRefusals_data();
    void recordRefusals();
    void oneLineLimitForWriterAndReader_data();
    void oneLineLimitForWriterAndReader();
    void writeFailureReportsTheDevice();

    void roundTrip_data();
    void roundTrip();
    void everyColumnInItsWord();
    void recordStarts_data();
    void recordStarts();
    void lineEnds_data();
    void lineEnds();
    void lineLimit_data();
    void lineLimit();
    void values_data();
    void values();
    void badNumbers_data();
    void badNumbers();
    void readFailureReportsTheDevice();
    void readsOnDemand();
    void survivesArbitraryInput();
};

void TestClassFile::workedExamplePlain()
{
    const QByteArray expected = "V3 0\r\n"
                                "Team Alpha\r\n"
                                "\r\n"
                                "[Heavy Gunner]\r\n"
                                "male gunner_r gunner_b 2\r\n"
                                "1 2 3 5 6 7 8 9 10 11\r\n"
                                "1 2 3\r\n"
                                "100 300 150  5  2\r\n"
                                "200 50 50 50 200 50\r\n";
    QCOMPARE(writeFile({heavyGunner()}, false), expected);
}

void TestClassFile::scrambledFormHasTheSameLines()
{
    const QByteArrayList plain = writeFile({heavyGunner(), heavyGunner()}, false).split('\n');
    const QByteArrayList scrambled = writeFile({heavyGunner(), heavyGunner()}, true).split('\n');
    QCOMPARE(scrambled.size(), plain.size());
    QCOMPARE(scrambled.size(), 17); // 2 header lines, 2 x 7 record lines, nothing after the last
    QVERIFY(scrambled.last().isEmpty());
    for (qsizetype i = 0; i + 1 < scrambled.size(); ++i) {
        QVERIFY2(scrambled[i].endsWith('\r'), qPrintable(QString::number(i + 1)));
        const QByteArray s = scrambled[i].chopped(1);
        const QByteArray p = plain[i].chopped(1);
        QCOMPARE(model::UnscrambleLine(s), p);
        if (!p.isEmpty()) {
            QVERIFY(s != p);
            QVERIFY(!s.contains(' '));
        }
    }
    QVERIFY(scrambled[2] == "\r" && scrambled[9] == "\r"); // separator lines stay empty
}

void TestClassFile::buildMask_data()
{
    QTest::addColumn<QList<int>>("ticked"); // positions 1..count
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<qint64>>("ids");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("mask");

    QTest::newRow("nothing ticked") << QList<int>{} << 8 << powersOfTwo(8) << true << 0;
    QTest::newRow("2nd and 4th of 1,2,4,8")
        << QList<int>{2, 4} << 8 << QList<qint64>{1, 2, 4, 8} << true << 10;
    QTest::newRow("tick without a reference row adds nothing")
        << QList<int>{1, 3} << 8 << QList<qint64>{1, 2} << true << 1;
    QTest::newRow("positions past count ignored")
        << QList<int>{1, 9} << 8 << powersOfTwo(9) << true << 1;
    QTest::newRow("identifiers other than powers of two")
        << QList<int>{1, 2} << 8 << QList<qint64>{3, 5} << true << 8;
    QTest::newRow("all 21 abilities")
        << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}
        << 21 << powersOfTwo(21) << true << (1 << 21) - 1;
    QTest::newRow("negative sum") << QList<int>{1, 2} << 8 << QList<qint64>{-8, 3} << true << -5;
    QTest::newRow("largest 32-bit value")
        << QList<int>{1, 2} << 8 << QList<qint64>{1 << 30, (1 << 30) - 1} << true
        << std::numeric_limits<qint32>::max();
    QTest::newRow("smallest 32-bit value")
        << QList<int>{1} << 8 << QList<qint64>{std::numeric_limits<qint32>::min()} << true
        << std::numeric_limits<qint32>::min();
    QTest::newRow("2^30 + 2^30 overflows")
        << QList<int>{1, 2} << 8 << QList<qint64>{1 << 30, 1 << 30} << false << 0;
    QTest::newRow("below the 32-bit range")
        << QList<int>{1, 2} << 8 << QList<qint64>{std::numeric_limits<qint32>::min(), -1} << false
        << 0;
    QTest::newRow("back in range does not undo an overflow")
        << QList<int>{1, 2} << 8 << QList<qint64>{qint64(1) << 31, -2} << false << 0;
}

void TestClassFile::buildMask()
{
    QFETCH(QList<int>, ticked);
    QFETCH(int, count);
    QFETCH(QList<qint64>, ids);
    QFETCH(bool, ok);
    QFETCH(int, mask);
    bool flags[32] = {};
    for (int p : ticked)
        flags[p - 1] = true;
    qint32 result = 12345;
    QCOMPARE(model::buildMask(flags, count, ids, &result), ok);
    if (ok)
        QCOMPARE(result, mask);
}

void TestClassFile::limitsLine_data()
{
    QTest::addColumn<QList<qint64>>("itemIds");
    QTest::addColumn<QList<qint64>>("specialIds");
    QTest::addColumn<QByteArray>("expected");

    // The first item and the first ability are ticked.
    QTest::newRow("zero masks") << QList<qint64>{} << QList<qint64>{}
                                << QByteArray("100 300 150  0  0");
    QTest::newRow("positive masks")
        << QList<qint64>{16} << QList<qint64>{1 << 20} << QByteArray("100 300 150  1048576  16");
    QTest::newRow("negative item mask")
        << QList<qint64>{-2} << QList<qint64>{5} << QByteArray("100 300 150  5 -2");
    QTest::newRow("negative special mask")
        << QList<qint64>{0} << QList<qint64>{-7} << QByteArray("100 300 150 -7  0");
    QTest::newRow("smallest 32-bit mask")
        << QList<qint64>{std::numeric_limits<qint32>::min()} << QList<qint64>{}
        << QByteArray("100 300 150  0 -2147483648");
}

void TestClassFile::limitsLine()
{
    QFETCH(QList<qint64>, itemIds);
    QFETCH(QList<qint64>, specialIds);
    QFETCH(QByteArray, expected);
    Values r = heavyGunner();
    setFlags(r, "i", 9, {1});
    setFlags(r, "s", 21, {1});
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString error;
    KIVO_VERIFY_OK(
        model::ClassFileWriter(&buffer, false).writeRecord(r, itemIds, specialIds, &error), error);
    QCOMPARE(buffer.data().split('\n').value(5), expected + '\r');
}

void TestClassFile::headerRefusals_data()
{
    QTest::addColumn<QString>("modId");
    QTest::addColumn<QString>("configName");
    QTest::addColumn<bool>("protect");
    QTest::addColumn<QByteArray>("expected"); // bytes written, or nothing when refused
    QTest::addColumn<QString>("error");

    QTest::newRow("plain") << "0"
                           << " Team  Alpha " << false << QByteArray("V3 0\r\n Team  Alpha \r\n")
                           << QString();
    QTest::newRow("scrambled") << "7"
                               << "A b" << true
                               << QByteArray("\xD6\xB3\xA0\xB7\r\n\xC1\xA0\xE2\r\n") << QString();
    const QString sevenBit = QString::fromUtf8(", which a class file cannot carry: only seven-bit "
                                               "(ASCII) characters read back unchanged.");
    // The reader takes 128 off every byte above 127 of a plain file, as the mod does.
    QTest::newRow("plain refuses the upper half")
        << "0" << QString::fromUtf8("Caf\u00e9 \u20ac") << false << QByteArray()
        << QString::fromUtf8("The Config Name holds the character \"\u00e9\"") + sevenBit;
    QTest::newRow("scrambled refuses the upper half")
        << QString::fromUtf8("\u00e9") << "Team" << true << QByteArray()
        << QString::fromUtf8("The Mod ID holds the character \"\u00e9\"") + sevenBit;
    QTest::newRow("no Windows-1252 byte")
        << "0" << QString::fromUtf8("Team \u2603") << false << QByteArray()
        << QString::fromUtf8("The Config Name holds the character \"\u2603\"") + sevenBit;
    QTest::newRow("control character escaped in the message")
        << "0" << QString::fromUtf8("Team\u0085") << false << QByteArray()
        << QString::fromUtf8("The Config Name holds the character \"\\x85\"") + sevenBit;
    QTest::newRow("tab carried as it is") << "0"
                                          << "Team\tAlpha" << true
                                          << QByteArray("\xD6\xB3\xA0\xB0\r\n\xD4\xE5\xE1\xED\t"
                                                        "\xC1\xEC\xF0\xE8\xE1\r\n")
                                          << QString();
    QTest::newRow("configuration line past the line limit")
        << "0" << QString(model::kMaxLineBytes + 1, 'x') << false << QByteArray()
        << "The configuration line would be longer than 1048576 bytes, more than a class file "
           "carries.";
    QTest::newRow("line break") << "0"
                                << "Team\nAlpha" << false << QByteArray()
                                << "The Config Name holds a line break, which a class file "
                                   "cannot carry.";
}

void TestClassFile::headerRefusals()
{
    QFETCH(QString, modId);
    QFETCH(QString, configName);
    QFETCH(bool, protect);
    QFETCH(QByteArray, expected);
    QFETCH(QString, error);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString message;
    QCOMPARE(model::ClassFileWriter(&buffer, protect).writeHeader(modId, configName, &message),
             error.isEmpty());
    QCOMPARE(message, error);
    QCOMPARE(buffer.data(), expected);
}

void TestClassFile::recordRefusals_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("protect");
    QTest::addColumn<QString>("error");

    const QString e = QString::fromUtf8("\u00e9");
    const QString sevenBit = QString::fromUtf8(", which a class file cannot carry: only seven-bit "
                                               "(ASCII) characters read back unchanged.");
    QTest::newRow("scrambled: Model Name")
        << Edit([e](Values& r) {
               set(r, {{"model_name", e}});
           })
        << true
        << QString::fromUtf8("Class \"Heavy Gunner\": the Model Name holds the character "
                             "\"\u00e9\"") +
               sevenBit;
    QTest::newRow("scrambled: Weapon 5")
        << Edit([e](Values& r) {
               set(r, {{"w5", "4" + e}});
           })
        << true
        << QString::fromUtf8("Class \"Heavy Gunner\": the Weapon 5 holds the character "
                             "\"\u00e9\"") +
               sevenBit;
    QTest::newRow("scrambled: class name named as it is")
        << Edit([e](Values& r) {
               set(r, {{"class_name", "Ca" + e}});
           })
        << true
        << QString::fromUtf8("Class \"Ca\u00e9\": the Class Name holds the character \"\u00e9\"") +
               sevenBit;
    QTest::newRow("plain: the upper half refused as well")
        << Edit([e](Values& r) {
               set(r, {{"model_name", e}});
           })
        << false
        << QString::fromUtf8("Class \"Heavy Gunner\": the Model Name holds the character "
                             "\"\u00e9\"") +
               sevenBit;
    QTest::newRow("plain: Slugs without a byte")
        << Edit([](Values& r) {
               set(r, {{"maxslugs", QString::fromUtf8("5\u2603")}});
           })
        << false
        << QString::fromUtf8("Class \"Heavy Gunner\": the Slugs holds the character "
                             "\"\u2603\"") +
               sevenBit;
    QTest::newRow("character outside the BMP named whole")
        << Edit([](Values& r) {
               set(r, {{"skin_name2", QString::fromUtf8("b\U0001F600")}});
           })
        << false
        << QString::fromUtf8("Class \"Heavy Gunner\": the Blue Skin holds the character "
                             "\"\U0001F600\"") +
               sevenBit;
    QTest::newRow("class name escaped and cut in the message")
        << Edit([e](Values& r) {
               set(r, {{"class_name", "\x1b[2J" + QString(300, 'n') + e}});
           })
        << false
        << QString::fromUtf8("Class \"\\x1b[2J") + QString(252, 'n') +
               QString::fromUtf8("\u2026\": the Class Name holds the control character \\x1b, "
                                 "which a class file cannot carry.");
    // The reader refuses them in a record's lines: a tab would be part of a word.
    QTest::newRow("tab in Model Name, scrambled")
        << Edit([](Values& r) {
               set(r, {{"model_name", "male\tr"}});
           })
        << true
        << "Class \"Heavy Gunner\": the Model Name holds the control character \\t, which a "
           "class file cannot carry.";
    QTest::newRow("tab in the class name, plain")
        << Edit([](Values& r) {
               set(r, {{"class_name", "Heavy\tGunner"}});
           })
        << false
        << "Class \"Heavy\\tGunner\": the Class Name holds the control character \\t, which a "
           "class file cannot carry.";
    QTest::newRow("DEL in Red Skin")
        << Edit([](Values& r) {
               set(r, {{"skin_name1", "gunner\x7f"}});
           })
        << false
        << "Class \"Heavy Gunner\": the Red Skin holds the control character \\x7f, which a "
           "class file cannot carry.";
    QTest::newRow("model line past the line limit")
        << Edit([](Values& r) {
               set(r, {{"model_name", QString(model::kMaxLineBytes / 2, 'm')},
                       {"skin_name1", QString(model::kMaxLineBytes / 2, 's')}});
           })
        << true
        << "Class \"Heavy Gunner\": its model line would be longer than 1048576 bytes, more "
           "than a class file carries.";
    QTest::newRow("line break in Red Skin")
        << Edit([](Values& r) {
               set(r, {{"skin_name1", "a\rb"}});
           })
        << false
        << "Class \"Heavy Gunner\": the Red Skin holds a line break, which a class file "
           "cannot carry.";
    const QString moves = " is empty, so the words after it on its line would move up one place "
                          "when the class file is read; give it a value.";
    QTest::newRow("blank inside Model Name")
        << Edit([](Values& r) {
               set(r, {{"model_name", "big male"}});
           })
        << true
        << "Class \"Heavy Gunner\": the Model Name holds a blank, which would split it into two "
           "words of its line in a class file.";
    QTest::newRow("empty weapon slot between two others") << Edit([](Values& r) {
        set(r, {{"w5", {}}});
    }) << false << "Class \"Heavy Gunner\": the Weapon 5" + moves;
    QTest::newRow("empty skin before the decoy skin") << Edit([](Values& r) {
        set(r, {{"skin_name2", QString()}});
    }) << true << "Class \"Heavy Gunner\": the Blue Skin" + moves;
    QTest::newRow("empty first grenade keeps its place") << Edit([](Values& r) {
        set(r, {{"g1", {}}});
    }) << false << QString();
    QTest::newRow("empty last ammunition limits keep their places") << Edit([](Values& r) {
        set(r, {{"maxcells", {}}, {"maxslugs", {}}});
    }) << true << QString();
    QTest::newRow("item mask out of range")
        << Edit([](Values& r) { setFlags(r, "i", 8, upTo(8)); }) << false
        << "Class \"Heavy Gunner\": the identifiers of the ticked items add up to more than "
           "a 32-bit signed number can hold.";
    QTest::newRow("special mask out of range")
        << Edit([](Values& r) { setFlags(r, "s", 21, upTo(21)); }) << true
        << "Class \"Heavy Gunner\": the identifiers of the ticked special abilities add up to "
           "more than a 32-bit signed number can hold.";
}

void TestClassFile::recordRefusals()
{
    QFETCH(Edit, edit);
    QFETCH(bool, protect);
    QFETCH(QString, error);
    Values r = heavyGunner();
    edit(r);
    // Identifiers whose sum passes the 32-bit range only when all are ticked.
    const QList<qint64> big = {qint64(1) << 30, qint64(1) << 30, 1, 2, 4, 8, 16, 32};
    QList<qint64> specials = powersOfTwo(21);
    specials[20] = qint64(1) << 31;

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    model::ClassFileWriter writer(&buffer, protect);
    QString message;
    QVERIFY(writer.writeHeader("0", "Team Alpha", &message));
    const QByteArray header = buffer.data();
    QCOMPARE(writer.writeRecord(r, big, specials, &message), error.isEmpty());
    QCOMPARE(message, error);
    if (!error.isEmpty()) {
        QCOMPARE(buffer.data(), header); // nothing of the refused record
        // The writer stays usable for the next record.
        QVERIFY(writer.writeRecord(heavyGunner(), big, specials, &message));
        QCOMPARE(buffer.data().count('\n'), 2 + 7);
    } else {
        QCOMPARE(buffer.data().count('\n'), 2 + 7);
    }
}

void TestClassFile::oneLineLimitForWriterAndReader_data()
{
    QTest::addColumn<qsizetype>("length"); // of the model line, without its line end
    QTest::newRow("exactly the limit") << model::kMaxLineBytes;
    QTest::newRow("one byte past the limit") << model::kMaxLineBytes + 1;
}

// The writer refuses exactly the lines that the reader refuses, at the real limit: a file
// the export wrote always reads back.
void TestClassFile::oneLineLimitForWriterAndReader()
{
    QFETCH(qsizetype, length);
    const bool fits = length <= model::kMaxLineBytes;
    // The model name fills the line up to " gunner_r gunner_b 2", 20 bytes.
    const QByteArray model(length - 20, 'm');
    QByteArrayList lines = kHeader + QByteArrayList{""} + recordLines("Heavy Gunner");
    lines[4] = model + " gunner_r gunner_b 2";
    const QByteArray file = withEnds(lines);

    Values r = heavyGunner();
    set(r, {{"model_name", QString::fromLatin1(model)}});
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    model::ClassFileWriter writer(&buffer, false);
    QString message;
    QVERIFY(writer.writeHeader("0", "Team Alpha", &message));
    QCOMPARE(writer.writeRecord(r, powersOfTwo(8), powersOfTwo(21), &message), fits);
    QCOMPARE(buffer.data(), fits ? file : withEnds(kHeader));

    const ReadResult read = readBytes(file);
    QCOMPARE(read.failed, !fits);
    if (fits) {
        QCOMPARE(read.records.size(), 1);
        QCOMPARE(read.records[0].values.named(u"model_name").text().size(), model.size());
    } else {
        QCOMPARE(message, QString("Class \"Heavy Gunner\": its model line would be longer than "
                                  "1048576 bytes, more than a class file carries."));
        QCOMPARE(read.error,
                 QString("Line 5 is longer than 1048576 bytes, more than a class file holds."));
    }
}

void TestClassFile::writeFailureReportsTheDevice()
{
    FailingDevice device({}, QIODevice::WriteOnly);
    model::ClassFileWriter writer(&device, true);
    QString error;
    QVERIFY(!writer.writeHeader("0", "Team Alpha", &error));
    QCOMPARE(error, QString("No space left on device"));
    error.clear();
    QVERIFY(!writer.writeRecord(heavyGunner(), powersOfTwo(8), powersOfTwo(21), &error));
    QCOMPARE(error, QString("No space left on device"));
}

void TestClassFile::roundTrip_data()
{
    QTest::addColumn<bool>("protect");
    QTest::newRow("plain") << false;
    QTest::newRow("scrambled") << true;
}

// Whatever the form, the reader gives back what the writer was given.
void TestClassFile::roundTrip()
{
    QFETCH(bool, protect);
    Values odd = heavyGunner();
    set(odd, {{"class_name", " [Odd]  Name "},
              {"w2", -2},
              {"w3", 0},
              {"w4", 32767},
              {"w5", -32768},
              {"w6", 4},
              {"w7", {}},
              {"w8", {}},
              {"w9", {}},
              {"w10", {}},
              {"g1", {}},
              {"g2", 9},
              {"g3", {}}});
    setFlags(odd, "s", 21, {21});
    setFlags(odd, "i", 8, upTo(8));
    for (int a = 0; a < 6; ++a)
        set(odd, {{kAmmo[a], a == 5 ? -1 : 0}});
    Values unnamed = heavyGunner();
    set(unnamed, {{"class_name", QString()}});

    const ReadResult read = readBytes(writeFile({heavyGunner(), odd, unnamed}, protect));
    QVERIFY2(!read.failed, qPrintable(read.error));
    QCOMPARE(read.records.size(), 3);
    QCOMPARE(namesAndLines(read.records),
             QStringList({"Heavy Gunner@4", " [Odd]  Name @11", "@18"}));

    QStringList gunner = {"class=Heavy Gunner",
                          "model=male",
                          "skin1=gunner_r",
                          "skin2=gunner_b",
                          "decoy=2",
                          "w1=1",
                          "w2=2",
                          "w3=3",
                          "w4=5",
                          "w5=6",
                          "w6=7",
                          "w7=8",
                          "w8=9",
                          "w9=10",
                          "w10=11",
                          "g1=1",
                          "g2=2",
                          "g3=3",
                          "armor=100",
                          "speed=300",
                          "health=150",
                          "ammo1=200",
                          "ammo2=50",
                          "ammo3=50",
                          "ammo4=50",
                          "ammo5=200",
                          "ammo6=50",
                          "items=010000000",
                          "specials=101000000000000000000"};
    QCOMPARE(describe(read.records[0]), gunner);
    // Empty slots at the end of a line stay empty; the grenade line starts with a blank, so
    // its word 1 is empty. (An empty word between two others is refused by the writer.)
    QStringList oddExpected = {"class= [Odd]  Name ",
                               "model=male",
                               "skin1=gunner_r",
                               "skin2=gunner_b",
                               "decoy=2",
                               "w1=1",
                               "w2=-2",
                               "w3=0",
                               "w4=32767",
                               "w5=-32768",
                               "w6=4",
                               "w7=null",
                               "w8=null",
                               "w9=null",
                               "w10=null",
                               "g1=null",
                               "g2=9",
                               "g3=null",
                               "armor=100",
                               "speed=300",
                               "health=150",
                               "ammo1=0",
                               "ammo2=0",
                               "ammo3=0",
                               "ammo4=0",
                               "ammo5=0",
                               "ammo6=-1",
                               "items=111111110",
                               "specials=000000000000000000001"};
    QCOMPARE(describe(read.records[1]), oddExpected);
    gunner[0] = "class=";
    QCOMPARE(describe(read.records[2]), gunner);
}

// Every value the file carries differs from the others, so a column written into or read
// from another's word shows.
void TestClassFile::everyColumnInItsWord()
{
    Values r;
    set(r, {{"package_name", "Not written"},
            {"class_num", 99},
            {"class_name", "Distinct"},
            {"model_name", "m1"},
            {"skin_name1", "r2"},
            {"skin_name2", "b3"},
            {"decoyskin", 4},
            {"w1", 11}, // the file always says 1
            {"max_armor", 31},
            {"max_speed", 32},
            {"max_health", 33}});
    for (int s = 2; s <= 10; ++s)
        set(r, {{QStringLiteral("w%1").arg(s), 10 + s}});
    for (int s = 1; s <= 3; ++s)
        set(r, {{QStringLiteral("g%1").arg(s), 20 + s}});
    for (int a = 0; a < 6; ++a)
        set(r, {{kAmmo[a], 41 + a}});
    setFlags(r, "s", 21, {2, 5, 21});
    setFlags(r, "i", 9, {1, 4, 8, 9}); // the ninth is never written
    const QByteArrayList lines = {"V3 0",
                                  "Team Alpha",
                                  "",
                                  "[Distinct]",
                                  "m1 r2 b3 4",
                                  "1 12 13 14 15 16 17 18 19 20",
                                  "21 22 23",
                                  "31 32 33  1048594  137",
                                  "41 42 43 44 45 46"};
    const QByteArray file = withEnds(lines);
    QCOMPARE(writeFile({r}, false), file);

    // Bit 8 of the item mask, which the writer never sets, comes back as i9.
    QByteArrayList withNinth = lines;
    withNinth[7] = "31 32 33  1048594  393";
    const ReadResult read = readBytes(withEnds(withNinth));
    QVERIFY2(!read.failed, qPrintable(read.error));
    QCOMPARE(read.records.size(), 1);
    QCOMPARE(describe(read.records[0]), QStringList({"class=Distinct",
                                                     "model=m1",
                                                     "skin1=r2",
                                                     "skin2=b3",
                                                     "decoy=4",
                                                     "w1=1",
                                                     "w2=12",
                                                     "w3=13",
                                                     "w4=14",
                                                     "w5=15",
                                                     "w6=16",
                                                     "w7=17",
                                                     "w8=18",
                                                     "w9=19",
                                                     "w10=20",
                                                     "g1=21",
                                                     "g2=22",
                                                     "g3=23",
                                                     "armor=31",
                                                     "speed=32",
                                                     "health=33",
                                                     "ammo1=41",
                                                     "ammo2=42",
                                                     "ammo3=43",
                                                     "ammo4=44",
                                                     "ammo5=45",
                                                     "ammo6=46",
                                                     "items=100100011",
                                                     "specials=010010000000000000001"}));
    // The columns the file does not carry are left alone.
    QVERIFY(read.records[0].values.named(u"package_name").isNull());
    QVERIFY(read.records[0].values.named(u"class_num").isNull());
}

void TestClassFile::recordStarts_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("records"); // name@line
    QTest::addColumn<QString>("error");

    const QByteArrayList a = recordLines("A");
    const QByteArrayList b = recordLines("B");
    // The header: "V3", then a blank and the Mod ID or nothing; the second line must be there.
    const QString notAClassFile = "Line 1: \"%1\" is not how a class file begins (\"V3\" and the "
                                  "Mod ID), so this is not a class file.";
    const QString otherVersion = "Line 1: \"%1\" begins a class file of version %2; only version "
                                 "3 (\"V3\") can be read.";
    QTest::newRow("empty file") << QByteArray() << QStringList()
                                << "The file is empty, so it is not a class file: a class file "
                                   "begins with \"V3\" and the Mod ID.";
    QTest::newRow("one line")
        << withEnds({"V3 0"}) << QStringList()
        << "Line 1: the file ends after its first line, so it may be cut short; a class file "
           "holds the configuration's name on its second line.";
    QTest::newRow("one line of text")
        << withEnds({"hello"}) << QStringList() << notAClassFile.arg("hello");
    QTest::newRow("one line of text without a line end")
        << QByteArray("hello") << QStringList() << notAClassFile.arg("hello");
    QTest::newRow("an HTML page") << withEnds({"<!DOCTYPE html>", "<html><body>", "[x]",
                                               "</body></html>"},
                                              "\n")
                                  << QStringList() << notAClassFile.arg("<!DOCTYPE html>");
    QTest::newRow("empty first line")
        << withEnds(QByteArrayList{""} + kHeader) << QStringList()
        << "Line 1 is empty, so this is not a class file: a class file begins with \"V3\" and "
           "the Mod ID.";
    QTest::newRow("another version")
        << withEnds({"V9 9", "Team"}) << QStringList() << otherVersion.arg("V9 9", "9");
    QTest::newRow("another version, scrambled, without a Mod ID")
        << withEnds({model::ScrambleLine("V2", true), model::ScrambleLine("Team", true)})
        << QStringList() << otherVersion.arg("V2", "2");
    QTest::newRow("a version with a point")
        << withEnds({"V3.1 0", "Team"}) << QStringList() << otherVersion.arg("V3.1 0", "3.1");
    QTest::newRow("no blank after V3")
        << withEnds({"V3x 0", "Team"}) << QStringList() << notAClassFile.arg("V3x 0");
    QTest::newRow("a tab for the blank after V3")
        << withEnds({"V3\t0", "Team"}) << QStringList() << notAClassFile.arg("V3\\t0");
    QTest::newRow("lower case") << withEnds({"v3 0", "Team"}) << QStringList()
                                << notAClassFile.arg("v3 0");
    QTest::newRow("first line cut") << QByteArray("V3 0") << QStringList()
                                    << "Line 1: the file ends without a line end after its last "
                                       "line, so it may be cut short. If it is complete, add a "
                                       "line end at its end.";
    QTest::newRow("V3 without a Mod ID") << withEnds({"V3", "Team"}) << QStringList() << QString();
    // The reader does not use the header's words: a tab there moves nothing.
    QTest::newRow("tabs in the header lines")
        << withEnds(QByteArrayList{"V3 a\tb", "Team\tAlpha", ""} + recordLines("A"))
        << QStringList{"A@4"} << QString();
    QTest::newRow("header only") << withEnds(kHeader) << QStringList() << QString();
    QTest::newRow("header and an empty third line")
        << withEnds(kHeader + QByteArrayList{""}) << QStringList() << QString();
    QTest::newRow("only empty lines after the header")
        << withEnds(kHeader + QByteArrayList{"", "", "", ""}) << QStringList() << QString();
    QTest::newRow("one record") << withEnds(kHeader + QByteArrayList{""} + a) << QStringList{"A@4"}
                                << QString();
    QTest::newRow("record right after the header") << withEnds(kHeader + a + QByteArrayList{""} + b)
                                                   << QStringList{"A@3", "B@10"} << QString();
    QTest::newRow("empty lines between and after records")
        << withEnds(kHeader + QByteArrayList{"", "", ""} + a + QByteArrayList{"", "", ""} + b +
                    QByteArrayList{"", "", "", ""})
        << QStringList{"A@6", "B@15"} << QString();
    QTest::newRow("records without separators")
        << withEnds(kHeader + a + b) << QStringList{"A@3", "B@9"} << QString();
    QTest::newRow("bad record start") << withEnds(kHeader + QByteArrayList{"", "x"} + a)
                                      << QStringList() << "Bad Class Record: x";
    QTest::newRow("bad start after a record")
        << withEnds(kHeader + QByteArrayList{""} + a + QByteArrayList{"", "x", ""})
        << QStringList{"A@4"} << "Bad Class Record: x";
    QTest::newRow("line of blanks is a bad start")
        << withEnds(kHeader + QByteArrayList{"  ", ""}) << QStringList() << "Bad Class Record:   ";
    QTest::newRow("bad start shown unscrambled")
        << withEnds(kHeader + QByteArrayList{model::ScrambleLine("Not a class", true), ""})
        << QStringList() << "Bad Class Record: Not a class";
    QTest::newRow("last line never examined: bad line")
        << withEnds(kHeader + QByteArrayList{""} + a + QByteArrayList{"", "x"})
        << QStringList{"A@4"} << QString();
    QTest::newRow("class line as the last line opens a record it does not hold")
        << withEnds(kHeader + QByteArrayList{""} + a + QByteArrayList{"[B]"}) << QStringList{"A@4"}
        << "Line 10: the file ends inside the record of class \"B\", so it may be cut short; a "
           "class line is followed "
           "by five lines.";
    QTest::newRow("class line as the third and last line")
        << withEnds(kHeader + QByteArrayList{"[B]"}) << QStringList()
        << "Line 3: the file ends inside the record of class \"B\", so it may be cut short; a "
           "class line is followed "
           "by five lines.";
    const QString cut = "the file ends without a line end after its last line, so it may be "
                        "cut short. If it is complete, add a line end at its end.";
    QTest::newRow("no line end after the last value line")
        << withEnds(kHeader + QByteArrayList{""} + a).chopped(2) << QStringList()
        << "Line 9: " + cut;
    QTest::newRow("no line end after the last empty line")
        << withEnds(kHeader + QByteArrayList{""} + a + QByteArrayList{"", "x"}).chopped(2)
        << QStringList{"A@4"} << "Line 11: " + cut;
    QTest::newRow("no line end after the configuration line")
        << withEnds(kHeader).chopped(2) << QStringList() << "Line 2: " + cut;
    QTest::newRow("CR alone, no final line end")
        << withEnds(kHeader + QByteArrayList{""} + a, "\r").chopped(1) << QStringList()
        << "Line 9: " + cut;
    QTest::newRow("byte that unscrambles to a control character")
        << withEnds(kHeader + QByteArrayList{"", "[A]", "male a b \x89"}) << QStringList()
        << "Line 5: the byte 0x89 unscrambles to the control character 0x09, which a class "
           "file does not carry.";
    QTest::newRow("such a byte in the configuration line")
        << withEnds({"V3 0", "Team \x80"}) << QStringList()
        << "Line 2: the byte 0x80 unscrambles to the control character 0x00, which a class "
           "file does not carry.";
    QTest::newRow("third line is the last: bad line not reported")
        << withEnds(kHeader + QByteArrayList{"x"}) << QStringList() << QString();
    QTest::newRow("empty name") << withEnds(kHeader + recordLines("")) << QStringList{"@3"}
                                << QString();
    // A class line ends in its bracket; a blank after it would end the name in "]".
    const QString noBracket = "Line %1: the class line \"%2\" does not end in \"]\"; a class line "
                              "is \"[\", the class name and \"]\", with nothing after it.";
    QTest::newRow("bracket alone")
        << withEnds(kHeader + classLine("[", a)) << QStringList() << noBracket.arg(3).arg("[");
    QTest::newRow("other closing character")
        << withEnds(kHeader + classLine("[A)", a)) << QStringList() << noBracket.arg(3).arg("[A)");
    QTest::newRow("blank after the bracket")
        << withEnds(kHeader + a + QByteArrayList{""} + classLine("[B] ", b)) << QStringList{"A@3"}
        << noBracket.arg(10).arg("[B] ");
    QTest::newRow("blank after the bracket, scrambled")
        << withEnds(kHeader + QByteArrayList{model::ScrambleLine("[B] ", true)} + b.mid(1))
        << QStringList() << noBracket.arg(3).arg("[B] ");
    // A control character in a record's line, a tab above all, is refused with its line.
    const QString control = "Line %1: the %2 \"%3\" holds the control character %4, which a "
                            "class file does not carry%5.";
    const QString words = "; a blank separates its words";
    const auto withLine = [&](int k, const QByteArray& line) {
        QByteArrayList l = a;
        l[k] = line;
        return withEnds(kHeader + QByteArrayList{""} + l);
    };
    QTest::newRow("tab in the model line")
        << withLine(1, "male\tr grunt grunt 0") << QStringList()
        << control.arg(5).arg("model line", "male\\tr grunt grunt 0", "\\t", words);
    QTest::newRow("tab for a blank in a number line")
        << withLine(3, "1\t2 3") << QStringList()
        << control.arg(7).arg("grenade line", "1\\t2 3", "\\t", words);
    QTest::newRow("tab at the end of the ammunition line")
        << withLine(5, "200 50 50 50 200 50\t") << QStringList()
        << control.arg(9).arg("ammunition line", "200 50 50 50 200 50\\t", "\\t", words);
    QTest::newRow("tab in a scrambled line")
        << withEnds(kHeader + QByteArrayList{""} +
                    QByteArrayList{a[0], model::ScrambleLine("m\ts", true)} + a.mid(2))
        << QStringList() << control.arg(5).arg("model line", "m\\ts", "\\t", words);
    QTest::newRow("DEL in the limits line")
        << withLine(4, "100 300 150  5  2\x7f") << QStringList()
        << control.arg(8).arg("limits line", "100 300 150  5  2\\x7f", "\\x7f", words);
    QTest::newRow("escape in the class line")
        << withLine(0, "[A\x1b[2J]") << QStringList()
        << control.arg(4).arg("class line", "[A\\x1b[2J]", "\\x1b", QString());
    QTest::newRow("tab in the second record")
        << withEnds(kHeader + a + QByteArrayList{""} + classLine("[B\tC]", b)) << QStringList{"A@3"}
        << control.arg(10).arg("class line", "[B\\tC]", "\\t", QString());
    QTest::newRow("file ends after one value line")
        << withEnds(kHeader + QByteArrayList{""} + a.mid(0, 2)) << QStringList()
        << "Line 4: the file ends inside the record of class \"A\", so it may be cut short; a "
           "class line is followed "
           "by five lines.";
    QTest::newRow("file ends after four value lines")
        << withEnds(kHeader + a + QByteArrayList{""} + b.mid(0, 5)) << QStringList{"A@3"}
        << "Line 10: the file ends inside the record of class \"B\", so it may be cut short; a "
           "class line is followed "
           "by five lines.";
}

void TestClassFile::recordStarts()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, records);
    QFETCH(QString, error);
    const ReadResult read = readBytes(file);
    QCOMPARE(namesAndLines(read.records), records);
    QCOMPARE(read.error, error);
    QCOMPARE(read.failed, !error.isEmpty());
}

void TestClassFile::lineEnds_data()
{
    QTest::addColumn<QByteArray>("file");

    const QByteArrayList lines =
        kHeader + QByteArrayList{""} + recordLines("A") + QByteArrayList{"", ""} + recordLines("B");
    QTest::newRow("CR LF") << withEnds(lines, "\r\n");
    QTest::newRow("LF") << withEnds(lines, "\n");
    QTest::newRow("CR") << withEnds(lines, "\r");
    QByteArray mixed;
    for (qsizetype i = 0; i < lines.size(); ++i)
        mixed += lines[i] + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    QTest::newRow("mixed") << mixed;
}

void TestClassFile::lineEnds()
{
    QFETCH(QByteArray, file);
    const QStringList expected = {"A@4", "B@12"};
    const ReadResult whole = readBytes(file);
    QVERIFY2(!whole.failed, qPrintable(whole.error));
    QCOMPARE(namesAndLines(whole.records), expected);
    QCOMPARE(whole.records[1].values.named(u"maxslugs").number(), 50);

    TrickleDevice trickle(file);
    const ReadResult bytewise = readAll(&trickle);
    QVERIFY2(!bytewise.failed, qPrintable(bytewise.error));
    QCOMPARE(namesAndLines(bytewise.records), expected);
    for (qsizetype i = 0; i < expected.size(); ++i)
        QCOMPARE(describe(bytewise.records[i]), describe(whole.records[i]));
}

void TestClassFile::lineLimit_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");

    const QByteArrayList a = recordLines("A");
    QTest::newRow("every line within the limit")
        << withEnds(kHeader + QByteArrayList{""} + a) << QString();
    QTest::newRow("a line just at the limit")
        << withEnds(kHeader + QByteArrayList{"", "[" + QByteArray(38, 'n') + "]"} + a.mid(1))
        << QString();
    QTest::newRow("a line one past the limit")
        << withEnds(kHeader + QByteArrayList{"", "[" + QByteArray(39, 'n') + "]"} + a.mid(1))
        << "Line 4 is longer than 40 bytes, more than a class file holds.";
    QTest::newRow("no line end at all") << QByteArray(100, 'z')
                                        << "Line 1 is longer than 40 bytes, more than a class "
                                           "file holds.";
    QTest::newRow("past the limit in a value line")
        << withEnds(kHeader + QByteArrayList{"", "[A]", "male " + QByteArray(40, 's') + " b 2"})
        << "Line 5 is longer than 40 bytes, more than a class file holds.";
}

void TestClassFile::lineLimit()
{
    // A small limit stands for the real one, which no file of a test need reach.
    QFETCH(QByteArray, file);
    QFETCH(QString, error);
    for (const bool trickled : {false, true}) {
        QBuffer whole;
        whole.setData(file);
        whole.open(QIODevice::ReadOnly);
        TrickleDevice trickle(file);
        model::ClassFileReader reader(trickled ? static_cast<QIODevice*>(&trickle) : &whole, 40);
        model::ClassRecord rec;
        QString message;
        model::ClassFileReader::Step step;
        while ((step = reader.next(&rec, &message)) == model::ClassFileReader::Step::Record) {
        }
        QCOMPARE(message, error);
        QCOMPARE(step, error.isEmpty() ? model::ClassFileReader::Step::End
                                       : model::ClassFileReader::Step::Error);
    }
}

void TestClassFile::values_data()
{
    QTest::addColumn<QByteArrayList>("valueLines"); // model, weapon, grenade, limits, ammunition
    QTest::addColumn<QStringList>("expected");      // entries of describe() that must appear

    const QByteArrayList base = recordLines("A").mid(1);
    const auto with = [&](int k, const QByteArray& line) {
        QByteArrayList l = base;
        l[k] = line;
        return l;
    };
    QTest::newRow("bit 8 of the item mask sets i9")
        << with(3, "1 2 3  0  256") << QStringList{"items=000000001"};
    QTest::newRow("bits above the flags ignored")
        << with(3, "1 2 3  2097152  512")
        << QStringList{"items=000000000", "specials=000000000000000000000"};
    QTest::newRow("bit 20 sets s21")
        << with(3, "1 2 3  1048576  0") << QStringList{"specials=000000000000000000001"};
    QTest::newRow("negative masks set every flag")
        << with(3, "1 2 3 -1 -2147483648")
        << QStringList{"items=000000000", "specials=111111111111111111111"};
    QTest::newRow("masks floored")
        << with(3, "1 2 3 -0.5  5.9")
        << QStringList{"items=101000000", "specials=111111111111111111111"};
    QTest::newRow("largest mask") << with(3, "1 2 3  2147483647.9  0")
                                  << QStringList{"specials=111111111111111111111"};
    QTest::newRow("nearest whole number, ties to even")
        << with(1, "2.5 3.5 -2.5 0.5 1.5 +7 -0 0.49 .5 32766.5")
        << QStringList{"w1=2", "w2=4", "w3=-2", "w4=0", "w5=2",
                       "w6=7", "w7=0", "w8=0",  "w9=0", "w10=32766"};
    QTest::newRow("16-bit bounds")
        << with(2, "32767 -32768 -32768.5") << QStringList{"g1=32767", "g2=-32768", "g3=-32768"};
    QTest::newRow("first weapon word read as it is")
        << with(1, "7 2") << QStringList{"w1=7", "w2=2", "w3=null", "w10=null"};
    QTest::newRow("missing words are empty")
        << with(0, "male") << QStringList{"model=male", "skin1=", "skin2=", "decoy=null"};
    QTest::newRow("empty lines give no values")
        << QByteArrayList{"", "", "", "", ""}
        << QStringList{"model=",     "decoy=null",  "w1=null",         "g3=null",
                       "armor=null", "health=null", "items=000000000", "ammo6=null"};
    QTest::newRow("empty model name: other words stay in place")
        << with(0, " gunner_r gunner_b 2")
        << QStringList{"model=", "skin1=gunner_r", "skin2=gunner_b", "decoy=2"};
    QTest::newRow("empty first skin: later words move up")
        << with(0, "male  gunner_b 2")
        << QStringList{"model=male", "skin1=gunner_b", "skin2=2", "decoy=null"};
    QTest::newRow("words beyond those needed ignored")
        << with(4, "1 2 3 4 5 6 7 x y z") << QStringList{"ammo1=1", "ammo6=6"};
    QTest::newRow("scrambled value lines")
        << QByteArrayList{model::ScrambleLine("m s1 s2 -3", true), model::ScrambleLine("1 9", true),
                          model::ScrambleLine("4 5 6", true),
                          model::ScrambleLine("1 2 3  0  3", true),
                          model::ScrambleLine("1 2 3 4 5 6", true)}
        << QStringList{"model=m", "skin2=s2", "decoy=-3", "w2=9", "g3=6", "items=110000000"};
}

void TestClassFile::values()
{
    QFETCH(QByteArrayList, valueLines);
    QFETCH(QStringList, expected);
    const ReadResult read =
        readBytes(withEnds(kHeader + QByteArrayList{"[A]"} + valueLines + QByteArrayList{""}));
    QVERIFY2(!read.failed, qPrintable(read.error));
    QCOMPARE(read.records.size(), 1);
    const QStringList got = describe(read.records[0]);
    for (const QString& entry : expected)
        QVERIFY2(got.contains(entry), qPrintable(entry + " not in " + got.join(", ")));
}

void TestClassFile::badNumbers_data()
{
    QTest::addColumn<int>("valueLine"); // 0 model .. 4 ammunition; the file's line is 5 + this
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("error");

    QTest::newRow("armor not a number")
        << 3 << QByteArray("abc 300 150  0  0") << "Line 8: \"abc\" is not a number (Max Armor).";
    QTest::newRow("weapon out of range") << 1 << QByteArray("1 2 40000")
                                         << "Line 6: 40000 is out of range for Weapon 3 "
                                            "(-32768 to 32767).";
    QTest::newRow("rounds past the 16-bit range")
        << 2 << QByteArray("1 32767.5")
        << "Line 7: 32767.5 is out of range for Grenade 2 "
           "(-32768 to 32767).";
    QTest::newRow("decoy not a number")
        << 0 << QByteArray("male a b 2x") << "Line 5: \"2x\" is not a number (Decoy Skin #).";
    QTest::newRow("slugs out of range") << 4 << QByteArray("1 2 3 4 5 -40000")
                                        << "Line 9: -40000 is out of range for Slugs "
                                           "(-32768 to 32767).";
    QTest::newRow("exponent form")
        << 1 << QByteArray("1e3") << "Line 6: \"1e3\" is not a number (Weapon 1).";
    QTest::newRow("hexadecimal") << 1 << QByteArray("1 0x10")
                                 << "Line 6: \"0x10\" is not a number (Weapon 2).";
    QTest::newRow("sign alone") << 1 << QByteArray("-")
                                << "Line 6: \"-\" is not a number (Weapon 1).";
    QTest::newRow("point alone") << 1 << QByteArray("1 .")
                                 << "Line 6: \".\" is not a number (Weapon 2).";
    QTest::newRow("first problem of the line reported")
        << 3 << QByteArray("1 x 99999  0  0") << "Line 8: \"x\" is not a number (Max Speed).";
    QTest::newRow("special mask out of range")
        << 3 << QByteArray("1 2 3  2147483648  0")
        << "Line 8: 2147483648 is out of range for Special Mask (-2147483648 to 2147483647).";
    QTest::newRow("item mask floored below the range")
        << 3 << QByteArray("1 2 3  0 -2147483648.5")
        << "Line 8: -2147483648.5 is out of range for Item Mask (-2147483648 to 2147483647).";
    const QByteArray huge(400, '9');
    QTest::newRow("400 digits, cut in the message")
        << 4 << huge
        << "Line 9: " + QString(256, '9') + QChar(0x2026) +
               " is out of range for Bullets (-32768 to 32767).";
}

void TestClassFile::badNumbers()
{
    QFETCH(int, valueLine);
    QFETCH(QByteArray, line);
    QFETCH(QString, error);
    QByteArrayList lines = kHeader + QByteArrayList{""} + recordLines("A") + QByteArrayList{""};
    lines[4 + valueLine] = line;
    const ReadResult read = readBytes(withEnds(lines));
    QVERIFY(read.failed);
    QCOMPARE(read.error, error);
    QVERIFY(read.records.isEmpty());
}

void TestClassFile::readFailureReportsTheDevice()
{
    FailingDevice device(withEnds(kHeader + QByteArrayList{""} + recordLines("A")).left(40),
                         QIODevice::ReadOnly);
    const ReadResult read = readAll(&device);
    QVERIFY(read.failed);
    QCOMPARE(read.error, QString("Input/output error"));
}

// The reader takes what one record needs, not the whole file.
void TestClassFile::readsOnDemand()
{
    QByteArrayList lines = kHeader;
    for (int k = 0; k < 20000; ++k)
        lines << "" << recordLines("C" + QByteArray::number(k));
    QBuffer buffer;
    buffer.setData(withEnds(lines));
    buffer.open(QIODevice::ReadOnly);
    model::ClassFileReader reader(&buffer);
    model::ClassRecord record;
    QString error;
    QCOMPARE(reader.next(&record, &error), model::ClassFileReader::Step::Record);
    QCOMPARE(className(record), QString("C0"));
    QCOMPARE(reader.lineNumber(), 9);
    QVERIFY2(buffer.pos() < buffer.size() / 4, qPrintable(QString::number(buffer.pos())));
    int count = 1;
    while (reader.next(&record, &error) == model::ClassFileReader::Step::Record)
        ++count;
    QCOMPARE(count, 20000);
    QCOMPARE(className(record), QString("C19999"));
}

// Fragments of real records cut and shuffled: the reader must finish with an answer and
// hand out records in file order.
void TestClassFile::survivesArbitraryInput()
{
    const QByteArray good = withEnds(kHeader + QByteArrayList{""} + recordLines("A"));
    const QByteArrayList pieces = {"[",       "]",  " ",    "\r",   "\n", "\r\n",    "-",
                                   "9999999", ".5", "\xFF", "\x80", "\t", "[Z]\r\n", "\0"};
    QRandomGenerator random(20240611);
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = good;
        const int edits = random.bounded(1, 12);
        for (int e = 0; e < edits; ++e) {
            const auto at = random.bounded(bytes.size() + 1);
            if (random.bounded(3) == 0 && at < bytes.size())
                bytes.remove(at, random.bounded(1, 20));
            else
                bytes.insert(at, pieces[random.bounded(pieces.size())]);
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        model::ClassFileReader reader(&buffer);
        model::ClassRecord record;
        QString error;
        int previousLine = 0;
        model::ClassFileReader::Step step;
        while ((step = reader.next(&record, &error)) == model::ClassFileReader::Step::Record) {
            QVERIFY(record.line > previousLine);
            previousLine = record.line;
        }
        QVERIFY(step == model::ClassFileReader::Step::End || !error.isEmpty());
    }
}

// show into a file hands on the unscrambled bytes a chunk at a time: the same bytes as the
// lines with their line ends, and the same refusal of a line too long, wherever the chunks
// of 64 KiB cut the lines and their line ends.
void TestClassFile::plainShowIsTheLines_data()
{
    QTest::addColumn<QByteArray>("file");
    const QByteArray scrambled = model::ScrambleLine("V3 0", true);
    const qsizetype chunk = 64 * 1024;
    QTest::newRow("mixed line ends") << QByteArray("V3 0\r\nTeam\rA\n\nB\n\r\r\nlast");
    QTest::newRow("CR LF across a chunk")
        << QByteArray(chunk - 1, 'a') + "\r\n" + QByteArray(10, 'b') + "\r\n";
    QTest::newRow("CR at a chunk's end, then a line")
        << QByteArray(chunk - 1, 'a') + "\r" + QByteArray(10, 'b');
    QTest::newRow("a line over several chunks")
        << scrambled + "\r\n" + QByteArray(3 * chunk, char(0xC1)) + "\n" + scrambled;
    QTest::newRow("too long, after lines")
        << QByteArray("one\r\ntwo\n") + QByteArray(model::kMaxLineBytes + 1, 'x') + "\n";
    QTest::newRow("too long, the line at hand already over a chunk")
        << QByteArray(chunk + 5, 'y') + "\r\n" + QByteArray(model::kMaxLineBytes + 7, 'z');
    QTest::newRow("the longest line there may be")
        << QByteArray("a\r\n") + QByteArray(model::kMaxLineBytes, 'w') + "\r\nend\r\n";
    QTest::newRow("empty") << QByteArray();
}

void TestClassFile::plainShowIsTheLines()
{
    QFETCH(QByteArray, file);
    const auto show = [&](bool plain, QByteArray* out, QString* error) {
        QBuffer device(&file);
        device.open(QIODevice::ReadOnly);
        model::classfile::ClassFileInput in(&device, QStringLiteral("(test)"));
        if (plain)
            return model::classfile::showPlainClassFile(
                in,
                [&](QByteArrayView bytes) {
                    out->append(bytes);
                    return true;
                },
                error);
        return model::classfile::showClassFile(
            in,
            [&](QByteArrayView line, QByteArrayView lineEnd) {
                out->append(line);
                out->append(lineEnd);
                return true;
            },
            error);
    };
    QByteArray lines, plain;
    QString linesError, plainError;
    const bool linesOk = show(false, &lines, &linesError);
    const bool plainOk = show(true, &plain, &plainError);
    QCOMPARE(plainOk, linesOk);
    QCOMPARE(plainError, linesError);
    QCOMPARE(plain.size(), lines.size());
    QVERIFY(plain == lines);
}

KIVO_TEST_MAIN_CORE(TestClassFile)
#include "tst_classfile.moc"
