#include "classfile/ClassFile.h"

#include "app/Cp1252.h"
#include "classfile/Scramble.h"

#include <QIODevice>

#include <cmath>
#include <limits>
#include <optional>

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
constexpr qint64 kReadChunk = 64 * 1024;

void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

// The name of a field in a message ("Weapon 3"), put together only when a message needs it:
// formatting it for every field of every record cost more than the field's own work.
class FieldName
{
public:
    FieldName(const char* text, int number = 0) : m_text(text), m_number(number) {}

    QString text() const
    {
        const QString name = QLatin1String(m_text);
        return m_number == 0 ? name : name + QLatin1Char(' ') + QString::number(m_number);
    }

private:
    const char* m_text;
    int m_number; // 0: the name has no number
};

// ---------------------------------------------------------------------------------------------
// Writing

// The character to name in a message; a character outside the BMP is a surrogate pair.
QString characterAt(const QString& text, qsizetype i)
{
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return text.mid(i, 2);
    return text.mid(i, 1);
}

// Turns the fields of one header or record into bytes, refusing what the chosen form cannot
// carry. Messages name the class of the record, or none for the header.
class FieldEncoder
{
public:
    FieldEncoder(bool protect, const QString* className)
        : m_protect(protect), m_className(className)
    {
    }

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }

    // Appends the bytes of text to out; nothing once a field was refused.
    void append(QByteArray& out, const QString& text, const FieldName& field)
    {
        if (!ok() || appendSevenBit(out, text))
            return;
        QChar bad;
        if (!cp1252::encode(text, &m_bytes, &bad)) {
            refuse(field, QStringLiteral("holds the character \"%1\", which has no Windows-1252 "
                                         "byte and cannot be written to a class file.")
                              .arg(characterAt(text, text.indexOf(bad))));
            return;
        }
        // A line break inside a value would split its line and shift every line after it.
        if (m_bytes.contains('\r') || m_bytes.contains('\n')) {
            refuse(field, QStringLiteral("holds a line break, which a class file cannot carry."));
            return;
        }
        int badIndex = 0;
        if (m_protect && !canScramble(m_bytes, &badIndex)) {
            // Every character encoded to one byte, so the byte's index is the character's.
            refuse(field, QStringLiteral("holds the character \"%1\", which a scrambled class "
                                         "file cannot carry; use Save Unprotected for a plain "
                                         "file.")
                              .arg(text.at(badIndex)));
            return;
        }
        out += m_bytes;
    }

private:
    // Seven-bit text is its own Windows-1252 bytes, and each of them can be scrambled, so
    // only a line break can refuse it: the text of nearly every field, copied without the
    // general encoder. False, with out as it was, for any other text.
    static bool appendSevenBit(QByteArray& out, const QString& text)
    {
        const qsizetype at = out.size();
        out.resize(at + text.size());
        char* d = out.data() + at;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= 0x80 || u == '\r' || u == '\n') {
                out.resize(at);
                return false;
            }
            *d++ = char(u);
        }
        return true;
    }

    void refuse(const FieldName& field, const QString& what)
    {
        const QString subject = m_className ? QStringLiteral("Class \"%1\": the ").arg(*m_className)
                                            : QStringLiteral("The ");
        m_error = subject + field.text() + QLatin1Char(' ') + what;
    }

    bool m_protect;
    const QString* m_className;
    QByteArray m_bytes;
    QString m_error;
};

// A blank or "-", then the digits of the magnitude.
void appendSignPosition(QByteArray& out, qint32 v)
{
    out += v < 0 ? '-' : ' ';
    out += QByteArray::number(std::abs(qint64(v)));
}

// ---------------------------------------------------------------------------------------------
// Reading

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
                          .arg(cp1252::decode(word), field.text());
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
                      .arg(cp1252::decode(word), field.text())
                      .arg(low)
                      .arg(high);
        return {};
    }

    int m_line;
    QString m_error;
};

template <std::size_t N> void decodeBits(const QVariant& mask, std::array<bool, N>& flags)
{
    const auto bits = mask.isNull() ? 0u : quint32(mask.toInt());
    for (std::size_t n = 0; n < N; ++n)
        flags[n] = (bits >> n) & 1u;
}

const char* const kAmmoFields[6] = {
    "Bullets", "Shells", "Rockets", "Grenades", "Cells", "Slugs",
};

} // namespace

bool buildMask(const bool* ticked, int count, const QList<qint64>& ids, qint32* mask)
{
    qint32 sum = 0;
    for (int n = 0; n < count && n < ids.size(); ++n) {
        if (!ticked[n])
            continue;
        const double next = std::nearbyint(double(ids[n]) + double(sum));
        if (!(next >= std::numeric_limits<qint32>::min() &&
              next <= std::numeric_limits<qint32>::max()))
            return false;
        sum = qint32(next);
    }
    *mask = sum;
    return true;
}

// =============================================================================================

ClassFileWriter::ClassFileWriter(QIODevice* device, bool protectOutput)
    : m_device(device), m_protect(protectOutput)
{
}

bool ClassFileWriter::writeHeader(const QString& modId, const QString& configName, QString* error)
{
    FieldEncoder field(m_protect, nullptr);
    QByteArray bytes = QByteArrayLiteral("V3 ");
    field.append(bytes, modId, "Mod ID");
    bytes += kLineEnd;
    field.append(bytes, configName, "Config Name");
    bytes += kLineEnd;
    if (!field.ok()) {
        setError(error, field.error());
        return false;
    }
    // Line ends are control characters, which scrambling keeps: the lines scramble as one.
    return writeBytes(ScrambleLine(bytes, m_protect), error);
}

bool ClassFileWriter::writeRecord(const RecordText& r, const QList<qint64>& itemIds,
                                  const QList<qint64>& specialIds, QString* error)
{
    qint32 itemMask = 0;
    qint32 specialMask = 0;
    const bool itemsFit = buildMask(r.items.data(), int(r.items.size()), itemIds, &itemMask);
    const bool specialsFit =
        buildMask(r.specials.data(), int(r.specials.size()), specialIds, &specialMask);

    FieldEncoder field(m_protect, &r.className);
    QByteArray& bytes = m_record; // its buffer is kept from record to record
    bytes.resize(0);
    bytes += kLineEnd; // the separator line is empty
    bytes += '[';
    field.append(bytes, r.className, "Class Name");
    bytes += ']';
    bytes += kLineEnd;
    field.append(bytes, r.modelName, "Model Name");
    bytes += ' ';
    field.append(bytes, r.skinName1, "Red Skin");
    bytes += ' ';
    field.append(bytes, r.skinName2, "Blue Skin");
    bytes += ' ';
    field.append(bytes, r.decoySkin, "Decoy Skin #");
    bytes += kLineEnd;
    bytes += '1'; // weapon 1
    for (std::size_t k = 0; k < r.weapons.size(); ++k) {
        bytes += ' ';
        field.append(bytes, r.weapons[k], FieldName("Weapon", int(k) + 2));
    }
    bytes += kLineEnd;
    for (std::size_t k = 0; k < r.grenades.size(); ++k) {
        if (k > 0)
            bytes += ' ';
        field.append(bytes, r.grenades[k], FieldName("Grenade", int(k) + 1));
    }
    bytes += kLineEnd;
    field.append(bytes, r.maxArmor, "Max Armor");
    bytes += ' ';
    field.append(bytes, r.maxSpeed, "Max Speed");
    bytes += ' ';
    field.append(bytes, r.maxHealth, "Max Health");
    bytes += ' ';
    appendSignPosition(bytes, specialMask);
    bytes += ' ';
    appendSignPosition(bytes, itemMask);
    bytes += kLineEnd;
    for (std::size_t k = 0; k < r.ammo.size(); ++k) {
        if (k > 0)
            bytes += ' ';
        field.append(bytes, r.ammo[k], kAmmoFields[k]);
    }
    bytes += kLineEnd;
    if (!field.ok()) {
        setError(error, field.error());
        return false;
    }

    const auto rangeError = [&](const char* what) {
        setError(error, QStringLiteral("Class \"%1\": the identifiers of the ticked %2 add up to "
                                       "more than a 32-bit signed number can hold.")
                            .arg(r.className, QLatin1String(what)));
        return false;
    };
    if (!itemsFit)
        return rangeError("items");
    if (!specialsFit)
        return rangeError("special abilities");
    // Line ends are control characters, which scrambling keeps: the lines scramble as one.
    return writeBytes(ScrambleLine(bytes, m_protect), error);
}

bool ClassFileWriter::writeBytes(const QByteArray& bytes, QString* error)
{
    if (m_device->write(bytes) != bytes.size()) {
        setError(error, m_device->errorString());
        return false;
    }
    return true;
}

// =============================================================================================

ClassFileReader::ClassFileReader(QIODevice* device) : m_device(device) {}

bool ClassFileReader::refill()
{
    if (m_deviceEnd)
        return false;
    if (m_buffer.size() != kReadChunk)
        m_buffer.resize(kReadChunk);
    const qint64 n = m_device->read(m_buffer.data(), kReadChunk);
    if (n <= 0) {
        m_deviceEnd = true;
        m_deviceFailed = n < 0;
        m_pos = m_end = 0;
        return false;
    }
    m_pos = 0;
    m_end = n;
    return true;
}

bool ClassFileReader::moreLines()
{
    // A final line end does not open another line, so any byte left means another line.
    return m_pos < m_end || refill();
}

ClassFileReader::Read ClassFileReader::readLine(QByteArray* line)
{
    line->resize(0); // keeps the buffer for the next line, where clear() would free it
    for (;;) {
        if (m_pos == m_end && !refill()) {
            if (m_deviceFailed)
                return Read::Error;
            if (line->isEmpty())
                return Read::End;
            ++m_lineNumber; // a last line without a line end
            return Read::Line;
        }
        const char* begin = m_buffer.constData() + m_pos;
        const char* end = m_buffer.constData() + m_end;
        const char* stop = begin;
        // Most bytes lie above both line end codes, so one comparison settles them.
        while (stop != end &&
               (static_cast<unsigned char>(*stop) > '\r' || (*stop != '\r' && *stop != '\n')))
            ++stop;
        line->append(begin, stop - begin);
        m_pos += stop - begin;
        if (stop == end)
            continue;
        ++m_pos;
        ++m_lineNumber;
        // CR LF is one line end, also when the LF arrives with the next chunk.
        if (*stop == '\r' && (m_pos < m_end || refill()) && m_buffer[m_pos] == '\n')
            ++m_pos;
        return m_deviceFailed ? Read::Error : Read::Line;
    }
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
    if (m_deviceFailed)
        return fail(m_device->errorString(), error);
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
        m_candidateLine = m_lineNumber;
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
            m_candidateLine = m_lineNumber;
            m_needCandidate = false;
        }
        // The last line of the file is never examined as the start of a record.
        if (!moreLines())
            return finish(error);
        m_needCandidate = true;
        if (m_candidate.isEmpty())
            continue;
        if (m_candidate.front() != '[')
            return fail(QStringLiteral("Bad Class Record: ") + cp1252::decode(m_candidate), error);
        return readRecord(out, error);
    }
}

ClassFileReader::Step ClassFileReader::readRecord(ClassRecord* out, QString* error)
{
    // Filled in place: every member is set below, and the values of the last record are
    // overwritten rather than built anew and moved.
    ClassRecord& rec = out ? *out : m_record;
    rec.line = m_candidateLine;
    // The last character is dropped unseen, as the closing bracket.
    rec.className = cp1252::decode(QByteArray::fromRawData(
        m_candidate.constData() + 1, qMax<qsizetype>(0, m_candidate.size() - 2)));

    LineWords& words = m_words;
    for (int k = 0; k < 5; ++k) {
        const Read r = readLine(&m_line);
        if (r == Read::Error)
            return finish(error);
        if (r == Read::End)
            return fail(QStringLiteral("Line %1: the file ends inside the record of class "
                                       "\"%2\"; a class line is followed by five lines.")
                            .arg(rec.line)
                            .arg(rec.className),
                        error);
        SplitWords(m_line, words);
        NumberReader num(m_lineNumber);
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
