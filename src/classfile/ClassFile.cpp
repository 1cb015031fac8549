#include "classfile/ClassFile.h"

#include "app/Cp1252.h"
#include "classfile/Scramble.h"

#include <QIODevice>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
constexpr qint64 kReadChunk = 64 * 1024;

void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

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
// carry. subject opens each message ("Class "X": the " or "The ").
class FieldEncoder
{
public:
    FieldEncoder(bool protect, QString subject) : m_protect(protect), m_subject(std::move(subject))
    {
    }

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }

    QByteArray operator()(const QString& text, const QString& field)
    {
        if (!ok())
            return {};
        QByteArray bytes;
        QChar bad;
        if (!cp1252::encode(text, &bytes, &bad)) {
            refuse(field, QStringLiteral("holds the character \"%1\", which has no Windows-1252 "
                                         "byte and cannot be written to a class file.")
                              .arg(characterAt(text, text.indexOf(bad))));
            return {};
        }
        // A line break inside a value would split its line and shift every line after it.
        if (bytes.contains('\r') || bytes.contains('\n')) {
            refuse(field, QStringLiteral("holds a line break, which a class file cannot carry."));
            return {};
        }
        int badIndex = 0;
        if (m_protect && !canScramble(bytes, &badIndex)) {
            // Every character encoded to one byte, so the byte's index is the character's.
            refuse(field, QStringLiteral("holds the character \"%1\", which a scrambled class "
                                         "file cannot carry; use Save Unprotected for a plain "
                                         "file.")
                              .arg(text.at(badIndex)));
            return {};
        }
        return bytes;
    }

private:
    void refuse(const QString& field, const QString& what)
    {
        m_error = m_subject + field + QLatin1Char(' ') + what;
    }

    bool m_protect;
    QString m_subject;
    QString m_error;
};

// A blank or "-", then the digits of the magnitude.
QByteArray signPosition(qint32 v)
{
    return QByteArray(v < 0 ? "-" : " ") + QByteArray::number(std::abs(qint64(v)));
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
    QVariant whole16(const QByteArray& word, const QString& field)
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
    QVariant mask32(const QByteArray& word, const QString& field)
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
    std::optional<double> parse(const QByteArray& word, const QString& field)
    {
        if (!ok() || word.isEmpty())
            return std::nullopt;
        qsizetype i = 0;
        if (word[0] == '+' || word[0] == '-')
            ++i;
        qsizetype digits = 0;
        for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i)
            ++digits;
        if (i < word.size() && word[i] == '.') {
            for (++i; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i)
                ++digits;
        }
        if (digits == 0 || i != word.size()) {
            m_error = QStringLiteral("Line %1: \"%2\" is not a number (%3).")
                          .arg(m_line)
                          .arg(cp1252::decode(word), field);
            return std::nullopt;
        }
        bool converted = false;
        const double v = word.toDouble(&converted);
        return converted ? v : std::numeric_limits<double>::infinity();
    }

    QVariant outOfRange(const QByteArray& word, const QString& field, qint64 low, qint64 high)
    {
        m_error = QStringLiteral("Line %1: %2 is out of range for %3 (%4 to %5).")
                      .arg(m_line)
                      .arg(cp1252::decode(word), field)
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

const QString kAmmoFields[6] = {
    QStringLiteral("Bullets"),  QStringLiteral("Shells"), QStringLiteral("Rockets"),
    QStringLiteral("Grenades"), QStringLiteral("Cells"),  QStringLiteral("Slugs"),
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
    FieldEncoder field(m_protect, QStringLiteral("The "));
    const QByteArray id = field(modId, QStringLiteral("Mod ID"));
    const QByteArray name = field(configName, QStringLiteral("Config Name"));
    if (!field.ok()) {
        setError(error, field.error());
        return false;
    }
    const QByteArray bytes =
        ScrambleLine("V3 " + id, m_protect) + kLineEnd + ScrambleLine(name, m_protect) + kLineEnd;
    return writeBytes(bytes, error);
}

bool ClassFileWriter::writeRecord(const RecordText& r, const QList<qint64>& itemIds,
                                  const QList<qint64>& specialIds, QString* error)
{
    FieldEncoder field(m_protect, QStringLiteral("Class \"%1\": the ").arg(r.className));
    const QByteArray className = field(r.className, QStringLiteral("Class Name"));
    const QByteArrayList model = {
        field(r.modelName, QStringLiteral("Model Name")),
        field(r.skinName1, QStringLiteral("Red Skin")),
        field(r.skinName2, QStringLiteral("Blue Skin")),
        field(r.decoySkin, QStringLiteral("Decoy Skin #")),
    };
    QByteArrayList weapons = {QByteArrayLiteral("1")};
    for (std::size_t k = 0; k < r.weapons.size(); ++k)
        weapons << field(r.weapons[k], QStringLiteral("Weapon %1").arg(k + 2));
    QByteArrayList grenades;
    for (std::size_t k = 0; k < r.grenades.size(); ++k)
        grenades << field(r.grenades[k], QStringLiteral("Grenade %1").arg(k + 1));
    const QByteArrayList limits = {
        field(r.maxArmor, QStringLiteral("Max Armor")),
        field(r.maxSpeed, QStringLiteral("Max Speed")),
        field(r.maxHealth, QStringLiteral("Max Health")),
    };
    QByteArrayList ammo;
    for (std::size_t k = 0; k < r.ammo.size(); ++k)
        ammo << field(r.ammo[k], kAmmoFields[k]);
    if (!field.ok()) {
        setError(error, field.error());
        return false;
    }

    qint32 itemMask = 0;
    qint32 specialMask = 0;
    const auto rangeError = [&](const char* what) {
        setError(error, QStringLiteral("Class \"%1\": the identifiers of the ticked %2 add up to "
                                       "more than a 32-bit signed number can hold.")
                            .arg(r.className, QLatin1String(what)));
        return false;
    };
    if (!buildMask(r.items.data(), int(r.items.size()), itemIds, &itemMask))
        return rangeError("items");
    if (!buildMask(r.specials.data(), int(r.specials.size()), specialIds, &specialMask))
        return rangeError("special abilities");

    QByteArray bytes = kLineEnd; // the separator line is empty and never scrambled
    const auto line = [&](const QByteArray& text) {
        bytes += ScrambleLine(text, m_protect);
        bytes += kLineEnd;
    };
    line('[' + className + ']');
    line(model.join(' '));
    line(weapons.join(' '));
    line(grenades.join(' '));
    line(limits.join(' ') + ' ' + signPosition(specialMask) + ' ' + signPosition(itemMask));
    line(ammo.join(' '));
    return writeBytes(bytes, error);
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
    line->clear();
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
        while (stop != end && *stop != '\r' && *stop != '\n')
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
        QByteArray line;
        for (int k = 0; k < 3; ++k) {
            const Read r = readLine(&line);
            if (r != Read::Line)
                return finish(error);
        }
        m_candidate = UnscrambleLine(line);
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
            QByteArray line;
            if (readLine(&line) != Read::Line)
                return finish(error);
            m_candidate = UnscrambleLine(line);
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
    ClassRecord rec;
    rec.line = m_candidateLine;
    // The last character is dropped unseen, as the closing bracket.
    rec.className = cp1252::decode(m_candidate.mid(1, qMax<qsizetype>(0, m_candidate.size() - 2)));

    LineWords words;
    QByteArray line;
    for (int k = 0; k < 5; ++k) {
        const Read r = readLine(&line);
        if (r == Read::Error)
            return finish(error);
        if (r == Read::End)
            return fail(QStringLiteral("Line %1: the file ends inside the record of class "
                                       "\"%2\"; a class line is followed by five lines.")
                            .arg(rec.line)
                            .arg(rec.className),
                        error);
        SplitWords(line, words);
        NumberReader num(m_lineNumber);
        switch (k) {
        case 0: // model line
            rec.modelName = cp1252::decode(words[1]);
            rec.skinName1 = cp1252::decode(words[2]);
            rec.skinName2 = cp1252::decode(words[3]);
            rec.decoySkin = num.whole16(words[4], QStringLiteral("Decoy Skin #"));
            break;
        case 1: // weapon line
            for (int w = 0; w < 10; ++w)
                rec.weapons[w] = num.whole16(words[w + 1], QStringLiteral("Weapon %1").arg(w + 1));
            break;
        case 2: // grenade line
            for (int g = 0; g < 3; ++g)
                rec.grenades[g] =
                    num.whole16(words[g + 1], QStringLiteral("Grenade %1").arg(g + 1));
            break;
        case 3: { // limits line
            rec.maxArmor = num.whole16(words[1], QStringLiteral("Max Armor"));
            rec.maxSpeed = num.whole16(words[2], QStringLiteral("Max Speed"));
            rec.maxHealth = num.whole16(words[3], QStringLiteral("Max Health"));
            decodeBits(num.mask32(words[4], QStringLiteral("Special Mask")), rec.specials);
            decodeBits(num.mask32(words[5], QStringLiteral("Item Mask")), rec.items);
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
    if (out)
        *out = std::move(rec);
    return Step::Record;
}
