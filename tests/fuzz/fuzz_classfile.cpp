// libFuzzer target: the class file reader on any bytes, delivered in chunks of any size and
// with a read failure at any point, and under a line limit small enough for the fuzzer's
// inputs to reach, plus the word splitter and the unscrambler on the same bytes. It must never
// crash, hang or trip a sanitizer, and it checks what must hold for every input: an error
// stays the same error, line numbers only grow, words hold no blank, a line over the limit
// ends the reading with an error and a file without one reads as without a limit.
#include "model/classfile/ClassFile.h"
#include "model/classfile/Scramble.h"

#include <QBuffer>
#include <QIODevice>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void expect(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_classfile: %s\n", what);
        std::abort();
    }
}

// A sequential device that hands out at most `chunk` bytes per read and, when `failAt` is
// not negative, fails once that many bytes have been read: the reader must cope with line
// ends split across reads and with a device that breaks mid-file.
class ChunkedDevice : public QIODevice
{
public:
    ChunkedDevice(QByteArray data, qint64 chunk, qint64 failAt)
        : m_data(std::move(data)), m_chunk(chunk), m_failAt(failAt)
    {
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        if (m_failAt >= 0 && m_pos >= m_failAt) {
            setErrorString(QStringLiteral("injected read failure"));
            return -1;
        }
        qint64 n = qMin(qMin(max, m_chunk), qint64(m_data.size()) - m_pos);
        if (m_failAt >= 0)
            n = qMin(n, m_failAt - m_pos);
        if (n <= 0)
            return 0;
        memcpy(out, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_chunk;
    qint64 m_failAt;
    qint64 m_pos = 0;
};

// Reads every record; returns the number read and checks the reader's promises.
int readAll(QIODevice* device, QString* finalError, qsizetype maxLine = model::kMaxLineBytes)
{
    model::ClassFileReader reader(device, maxLine);
    model::ClassRecord rec;
    int records = 0;
    int lastLine = 0;
    // Every record takes six lines, so no input can yield more records than it has bytes.
    for (int guard = 0; guard < 1 << 20; ++guard) {
        QString error;
        const model::ClassFileReader::Step step = reader.next(&rec, &error);
        expect(reader.lineNumber() >= lastLine, "line numbers went backwards");
        lastLine = reader.lineNumber();
        if (step == model::ClassFileReader::Step::Record) {
            ++records;
            expect(rec.line >= 3 && rec.line <= reader.lineNumber(),
                   "a record's class line lies outside the lines read");
            continue;
        }
        if (step == model::ClassFileReader::Step::Error) {
            expect(!error.isEmpty(), "an error without a message");
            QString again;
            expect(reader.next(&rec, &again) == model::ClassFileReader::Step::Error &&
                       again == error,
                   "a later call gave another answer than the error");
            *finalError = error;
        } else {
            expect(reader.next(&rec, nullptr) == model::ClassFileReader::Step::End,
                   "a later call after the end gave more");
        }
        return records;
    }
    expect(false, "the reader did not come to an end");
    return records;
}

// The longest line of the bytes, without its line end, as the reader splits them.
qsizetype longestLine(const QByteArray& bytes)
{
    qsizetype longest = 0, run = 0;
    for (const char c : bytes) {
        run = c == '\r' || c == '\n' ? 0 : run + 1;
        longest = qMax(longest, run);
    }
    return longest;
}

void checkWords(const QByteArray& line)
{
    const QByteArray plain = model::UnscrambleLine(line);
    expect(plain.size() == line.size(), "unscrambling changed the length");
    expect(model::UnscrambleLine(plain) == plain, "unscrambling twice changed the line again");
    int bad = -1;
    if (model::canScramble(plain, &bad))
        expect(model::UnscrambleLine(model::ScrambleLine(plain, true)) == plain,
               "scrambling did not undo unscrambling");
    else
        expect(bad >= 0 && bad < plain.size(), "canScramble named no byte");
    model::LineWords words;
    model::SplitWords(line, words);
    qsizetype total = 0;
    for (int k = 1; k <= model::LineWords::kCount; ++k) {
        expect(!words[k].contains(' '), "a word holds a blank");
        total += words[k].size();
    }
    expect(total <= plain.size(), "the words hold more than the line");
    expect(words[0].isEmpty() && words[model::LineWords::kCount + 1].isEmpty(),
           "a word outside 1 to 30 is not empty");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The input is the file itself, so the seed corpus holds plain class files; how the bytes
    // arrive is derived from them.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < size; ++i)
        sum = sum * 31 + data[i];

    // The whole input at once, as a file opens.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QString wholeError;
    const int whole = readAll(&buffer, &wholeError);

    // The same bytes in small pieces must read the same.
    const qint64 chunk = 1 + qint64(sum % 16);
    {
        ChunkedDevice device(bytes, chunk, -1);
        device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        QString error;
        expect(readAll(&device, &error) == whole && error == wholeError,
               "reading in pieces gave another result than reading at once");
    }
    // A device that fails part way must end in an error, after no more than it had read.
    {
        const qint64 failAt = qint64((sum >> 4) % (std::uint32_t(size) + 1));
        ChunkedDevice device(bytes, chunk, failAt);
        device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        QString error;
        expect(readAll(&device, &error) <= whole, "a failing device gave more records");
        // The device never reports its end, so finishing without an error would be a
        // failure taken for success.
        expect(!error.isEmpty(), "a read failure was not reported");
    }

    // A small limit: what no line passes reads as without one; a line past it is refused.
    {
        const qsizetype limit = 1 + qsizetype((sum >> 12) % 64);
        QBuffer limited;
        limited.setData(bytes);
        limited.open(QIODevice::ReadOnly);
        QString error;
        const int records = readAll(&limited, &error, limit);
        if (longestLine(bytes) <= limit)
            expect(records == whole && error == wholeError,
                   "a limit that no line reaches changed the result");
        else
            expect(records <= whole && !error.isEmpty(), "a line past the limit was not refused");
    }

    for (const QByteArray& line : bytes.split('\n'))
        checkWords(line);
    return 0;
}
