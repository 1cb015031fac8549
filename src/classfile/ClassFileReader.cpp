#include "classfile/ClassFile.h"
#include "classfile/ClassFileText.h"

#include "app/Cp1252.h"
#include "app/MessageText.h"
#include "classfile/Scramble.h"

#include <QIODevice>

#include <cmath>
#include <limits>
#include <optional>

using namespace classfile::detail;

namespace {

constexpr qint64 kReadChunk = 64 * 1024;

// Converts the numeric words of one line; the first problem is kept and later words are
// skipped.
class NumberReader
{
public:
    explicit NumberReader(int line) : m_line(line) {}

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }

    // A 16-bit signed column: nearest whole number, ties to even.
    QVariant whole16(const QByteArray& word, const FieldName& field)
    {
        const std::optional<double> v = parse(word, field);
        if (!v)
            return {};
        const double r = std::nearbyint(*v);
        if (!(r >= std::numeric_limits<qint16>::min() && r <= std::numeric_limits<qint16>::max()))
            return outOfRange(word, field, std::numeric_limits<qint16>::min(),
                              std::numeric_limits<qint16>::max());
        return int(r);
    }

    // A mask: the largest integer not above the number, as a 32-bit signed value.
    QVariant mask32(const QByteArray& word, const FieldName& field)
    {
        const std::optional<double> v = parse(word, field);
        if (!v)
            return {};
        const double r = std::floor(*v);
        if (!(r >= std::numeric_limits<qint32>::min() && r <= std::numeric_limits<qint32>::max()))
            return outOfRange(word, field, std::numeric_limits<qint32>::min(),
                              std::numeric_limits<qint32>::max());
        return qint32(r);
    }

private:
    // An optional sign, digits and an optional fraction; empty is no value. Overflow gives an
    // infinity, which the range checks reject.
    std::optional<double> parse(const QByteArray& word, const FieldName& field)
    {
        if (!ok() || word.isEmpty())
            return std::nullopt;
        qsizetype i = 0;
        if (word[0] == '+' || word[0] == '-')
            ++i;
        qsizetype digits = 0;
        for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i)
            ++digits;
        const bool whole = i == word.size();
        if (i < word.size() && word[i] == '.') {
            for (++i; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i)
                ++digits;
        }
        if (digits == 0 || i != word.size()) {
            m_error = QStringLiteral("Line %1: \"%2\" is not a number (%3).")
                          .arg(m_line)
                          .arg(msgtext::shown(word), field.text());
            return std::nullopt;
        }
        // Whole numbers of up to nine digits, what class files hold, are exact without the
        // general conversion.
        if (whole && digits <= 9) {
            qint32 v = 0;
            for (qsizetype k = word.size() - digits; k < word.size(); ++k)
                v = v * 10 + (word[k] - '0');
            return double(word[0] == '-' ? -v : v);
        }
        bool converted = false;
        const double v = word.toDouble(&converted);
        return converted ? v : std::numeric_limits<double>::infinity();
    }

    QVariant outOfRange(const QByteArray& word, const FieldName& field, qint64 low, qint64 high)
    {
        m_error = QStringLiteral("Line %1: %2 is out of range for %3 (%4 to %5).")
                      .arg(m_line)
                      .arg(msgtext::shown(word), field.text())
                      .arg(low)
                      .arg(high);
        return {};
    }

    int m_line;
    QString m_error;
};

// The class name of a class line: the last character is dropped unseen, as the closing
// bracket.
QString className(const QByteArray& classLine)
{
    return cp1252::decode(QByteArray::fromRawData(classLine.constData() + 1,
                                                  qMax<qsizetype>(0, classLine.size() - 2)));
}

QString endsInsideRecord(int line, const QString& className)
{
    return QStringLiteral("Line %1: the file ends inside the record of class \"%2\"; a class "
                          "line is followed by five lines.")
        .arg(line)
        .arg(msgtext::shown(className));
}

template <std::size_t N> void decodeBits(const QVariant& mask, std::array<bool, N>& flags)
{
    const auto bits = mask.isNull() ? 0u : quint32(mask.toInt());
    for (std::size_t n = 0; n < N; ++n)
        flags[n] = (bits >> n) & 1u;
}

} // namespace

ClassFileLines::ClassFileLines(QIODevice* device, qsizetype maxLine)
    : m_device(device), m_maxLine(maxLine)
{
}

bool ClassFileLines::refill()
{
    if (m_deviceEnd)
        return false;
    if (m_buffer.size() != kReadChunk)
        m_buffer.resize(kReadChunk);
    const qint64 n = m_device->read(m_buffer.data(), kReadChunk);
    if (n <= 0) {
        m_deviceEnd = true;
        m_pos = m_end = 0;
        if (n < 0) {
            m_deviceFailed = true;
            m_error = m_device->errorString();
        }
        return false;
    }
    m_pos = 0;
    m_end = n;
    return true;
}

bool ClassFileLines::moreLines()
{
    // A final line end does not open another line, so any byte left means another line.
    return !failed() && (m_pos < m_end || refill());
}

ClassFileLines::Read ClassFileLines::readLine(QByteArray* line)
{
    line->resize(0); // keeps the buffer for the next line, where clear() would free it
    if (failed())
        return Read::Error;
    for (;;) {
        if (m_pos == m_end && !refill()) {
            if (m_deviceFailed)
                return Read::Error;
            if (line->isEmpty())
                return Read::End;
            ++m_lineNumber; // a last line without a line end
            m_lineEnded = false;
            return Read::Line;
        }
        const char* begin = m_buffer.constData() + m_pos;
        const char* end = m_buffer.constData() + m_end;
        const char* stop = begin;
        // Most bytes lie above both line end codes, so one comparison settles them.
        while (stop != end &&
               (static_cast<unsigned char>(*stop) > '\r' || (*stop != '\r' && *stop != '\n')))
            ++stop;
        if (line->size() + (stop - begin) > m_maxLine) {
            m_error = QStringLiteral("Line %1 is longer than %2 bytes, more than a class file "
                                     "holds.")
                          .arg(m_lineNumber + 1)
                          .arg(m_maxLine);
            return Read::Error;
        }
        line->append(begin, stop - begin);
        m_pos += stop - begin;
        if (stop == end)
            continue;
        ++m_pos;
        ++m_lineNumber;
        m_lineEnded = true;
        // CR LF is one line end, also when the LF arrives with the next chunk.
        if (*stop == '\r' && (m_pos < m_end || refill()) && m_buffer[m_pos] == '\n')
            ++m_pos;
        return m_deviceFailed ? Read::Error : Read::Line;
    }
}

ClassFileReader::ClassFileReader(QIODevice* device, qsizetype maxLine) : m_lines(device, maxLine) {}

ClassFileReader::Read ClassFileReader::readLine(QByteArray* line)
{
    const Read r = m_lines.readLine(line);
    if (r == Read::Error) {
        m_readError = m_lines.error();
        return r;
    }
    if (r == Read::End)
        return r;
    // A file cut inside its last line ("50" become "5", a word gone) would otherwise read
    // as a whole one.
    if (!m_lines.lineEnded()) {
        m_readError = QStringLiteral("Line %1: the file ends without a line end after its last "
                                     "line, so it may be cut short. If it is complete, add a "
                                     "line end at its end.")
                          .arg(m_lines.lineNumber());
        return Read::Error;
    }
    // 0x80 to 0x9F unscramble to control characters, which neither form of a class file
    // carries: such a byte is not of a class file.
    for (const char c : *line) {
        if ((static_cast<unsigned char>(c) & 0xE0) == 0x80) {
            const auto b = static_cast<unsigned char>(c);
            m_readError = QStringLiteral("Line %1: the byte 0x%2 unscrambles to the control "
                                         "character 0x%3, which a class file does not carry.")
                              .arg(m_lines.lineNumber())
                              .arg(uint(b), 2, 16, QLatin1Char('0'))
                              .arg(uint(b - kScrambleOffset), 2, 16, QLatin1Char('0'));
            return Read::Error;
        }
    }
    return r;
}

ClassFileReader::Step ClassFileReader::fail(const QString& message, QString* error)
{
    m_state = State::Failed;
    m_error = message;
    setError(error, message);
    return Step::Error;
}

ClassFileReader::Step ClassFileReader::finish(QString* error)
{
    if (!m_readError.isEmpty())
        return fail(m_readError, error);
    if (m_lines.failed())
        return fail(m_lines.error(), error);
    m_state = State::Done;
    return Step::End;
}

ClassFileReader::Step ClassFileReader::next(ClassRecord* out, QString* error)
{
    switch (m_state) {
    case State::Done:
        return Step::End;
    case State::Failed:
        setError(error, m_error);
        return Step::Error;
    case State::Start: {
        // Lines 1 and 2 (version and mod identifier, configuration name) are not used.
        for (int k = 0; k < 3; ++k) {
            const Read r = readLine(&m_line);
            if (r != Read::Line)
                return finish(error);
        }
        m_candidate = UnscrambleLine(m_line);
        m_candidateLine = lineNumber();
        m_state = State::Running;
        break;
    }
    case State::Running:
        break;
    }

    for (;;) {
        if (m_needCandidate) {
            if (!moreLines())
                return finish(error);
            if (readLine(&m_line) != Read::Line)
                return finish(error);
            m_candidate = UnscrambleLine(m_line);
            m_candidateLine = lineNumber();
            m_needCandidate = false;
        }
        // The last line of the file is never examined as the start of a record; a class
        // line there, though, opens a record that the file does not hold.
        if (!moreLines()) {
            if (m_lines.failed() || m_candidate.isEmpty() || m_candidate.front() != '[')
                return finish(error);
            return fail(endsInsideRecord(m_candidateLine, className(m_candidate)), error);
        }
        m_needCandidate = true;
        if (m_candidate.isEmpty())
            continue;
        if (m_candidate.front() != '[')
            return fail(QStringLiteral("Bad Class Record: ") + msgtext::shown(m_candidate), error);
        return readRecord(out, error);
    }
}

ClassFileReader::Step ClassFileReader::readRecord(ClassRecord* out, QString* error)
{
    // Filled in place: every member is set below, and the values of the last record are
    // overwritten rather than built anew and moved.
    ClassRecord& rec = out ? *out : m_record;
    rec.line = m_candidateLine;
    rec.className = className(m_candidate);

    LineWords& words = m_words;
    for (int k = 0; k < 5; ++k) {
        const Read r = readLine(&m_line);
        if (r == Read::Error)
            return finish(error);
        if (r == Read::End)
            return fail(endsInsideRecord(rec.line, rec.className), error);
        SplitWords(m_line, words);
        NumberReader num(lineNumber());
        switch (k) {
        case 0: // model line
            rec.modelName = cp1252::decode(words[1]);
            rec.skinName1 = cp1252::decode(words[2]);
            rec.skinName2 = cp1252::decode(words[3]);
            rec.decoySkin = num.whole16(words[4], "Decoy Skin #");
            break;
        case 1: // weapon line
            for (int w = 0; w < 10; ++w)
                rec.weapons[w] = num.whole16(words[w + 1], FieldName("Weapon", w + 1));
            break;
        case 2: // grenade line
            for (int g = 0; g < 3; ++g)
                rec.grenades[g] = num.whole16(words[g + 1], FieldName("Grenade", g + 1));
            break;
        case 3: { // limits line
            rec.maxArmor = num.whole16(words[1], "Max Armor");
            rec.maxSpeed = num.whole16(words[2], "Max Speed");
            rec.maxHealth = num.whole16(words[3], "Max Health");
            decodeBits(num.mask32(words[4], "Special Mask"), rec.specials);
            decodeBits(num.mask32(words[5], "Item Mask"), rec.items);
            break;
        }
        case 4: // ammunition line
            for (int a = 0; a < 6; ++a)
                rec.ammo[a] = num.whole16(words[a + 1], kAmmoFields[a]);
            break;
        }
        if (!num.ok())
            return fail(num.error(), error);
    }
    return Step::Record;
}
