#include "model/classfile/ClassFile.h"
#include "model/classfile/ClassFileLayout.h"
#include "model/classfile/ClassFileText.h"

#include "base/MessageText.h"
#include "base/SevenBit.h"
#include "model/classfile/Scramble.h"

#include <QCoreApplication>

#include <QIODevice>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace model {

using namespace model::classfile::detail;

namespace {

// Turns the fields of one header or record into bytes, refusing what a reader would not
// get back unchanged. Messages name the class of the record, or none for the header.
class FieldEncoder
{
public:
    FieldEncoder(const QString* className, FieldPlace place)
        : m_className(className), m_record(place == FieldPlace::Record)
    {
    }

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    // Why the field was refused, without the field's name ("holds a line break, ...").
    const QString& reason() const { return m_reason; }

    // Refuses a word that would not read back as itself in its place on its line.
    void refuseWord(const QString& field, const QString& what)
    {
        if (ok())
            refuse(field, what);
    }

    // Appends the bytes of text to out; nothing once a field was refused.
    void append(QByteArray& out, const QString& text, const QString& field)
    {
        if (!ok() || appendSevenBit(out, text, m_record))
            return;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            // A line break inside a value would split its line and shift every line after it.
            if (u == '\r' || u == '\n') {
                refuse(field,
                       QCoreApplication::translate("model::classfile",
                                                   "holds a line break, which a class file cannot "
                                                   "carry."));
                return;
            }
            // The reader refuses a record's line that holds one: a tab typed for a blank would
            // join two words into one ("male\tr"), and the mod would take it as it stands.
            if (m_record && isControl(u)) {
                refuse(field,
                       QCoreApplication::translate("model::classfile",
                                                   "holds the control character %1, which a class "
                                                   "file cannot carry.")
                           .arg(base::msgtext::escaped(base::sevenbit::characterAt(text, i))));
                return;
            }
            // The rule every name and value also meets where it enters the stores.
            if (u >= 0x80) {
                refuse(field, base::sevenbit::refusal(base::sevenbit::characterAt(text, i)) +
                                  QLatin1Char('.'));
                return;
            }
        }
    }

private:
    static bool isControl(char16_t u) { return u < 0x20 || u == 0x7F; }

    // Seven-bit text is its own bytes and reads back unchanged in both forms, so only a line
    // break (and in a record a control character) can refuse it: the text of nearly every
    // field, copied in one pass. False, with out as it was, for any other text.
    static bool appendSevenBit(QByteArray& out, const QString& text, bool record)
    {
        const qsizetype at = out.size();
        out.resize(at + text.size());
        char* d = out.data() + at;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= 0x80 || u == '\r' || u == '\n' || (record && isControl(u))) {
                out.resize(at);
                return false;
            }
            *d++ = char(u);
        }
        return true;
    }

    void refuse(const QString& field, const QString& what)
    {
        const QString shownField = shownCaption(field);
        m_error = m_className
                      ? QCoreApplication::translate("model::classfile", "Class \"%1\": the %2 %3")
                            .arg(base::msgtext::shown(*m_className), shownField, what)
                      : QCoreApplication::translate("model::classfile", "The %1 %2")
                            .arg(shownField, what);
        m_reason = what;
    }

    const QString* m_className;
    bool m_record;
    QString m_error;
    QString m_reason;
};

// The name of the first line of bytes longer than a reader takes, or null when none is:
// names[k] is the name of line k.
const char* overlongLine(const QByteArray& bytes, const std::vector<const char*>& names)
{
    // Lines are shorter than their bytes together, so nearly every record is settled here.
    if (bytes.size() <= kMaxLineBytes)
        return nullptr;
    qsizetype start = 0;
    for (const char* name : names) {
        const qsizetype end = bytes.indexOf(kLineEnd, start);
        if ((end < 0 ? bytes.size() : end) - start > kMaxLineBytes)
            return name;
        if (end < 0)
            break;
        start = end + kLineEnd.size();
    }
    return nullptr;
}

// className is null for the header.
QString overlongMessage(const QString* className, const char* line)
{
    const QString shownLine = QCoreApplication::translate("model::classfile", line);
    if (!className)
        return QCoreApplication::translate(
                   "model::classfile",
                   "The %1 would be longer than %2 bytes, more than a class file carries.")
            .arg(shownLine)
            .arg(kMaxLineBytes);
    return QCoreApplication::translate(
               "model::classfile",
               "Class \"%1\": its %2 would be longer than %3 bytes, more than a class file "
               "carries.")
        .arg(base::msgtext::shown(*className), shownLine)
        .arg(kMaxLineBytes);
}

void appendNumber(QByteArray& out, qint64 v)
{
    char digits[24];
    const std::to_chars_result r = std::to_chars(std::begin(digits), std::end(digits), v);
    out.append(digits, r.ptr - digits);
}

// A blank or "-", then the digits of the magnitude.
void appendSignPosition(QByteArray& out, qint32 v)
{
    out += v < 0 ? '-' : ' ';
    appendNumber(out, std::abs(qint64(v)));
}

// A value as the field shows it: its text, a number in decimal, no value as nothing.
void appendValue(FieldEncoder& encoder, QByteArray& out, const store::classrecord::Value& v,
                 const QString& field)
{
    if (v.isText())
        encoder.append(out, v.text(), field);
    else if (v.isNumber())
        appendNumber(out, v.number());
}

bool isEmpty(const store::classrecord::Value& v)
{
    return v.isNull() || (v.isText() && v.text().isEmpty());
}

// The reader splits a line at blanks and takes a run of blanks for one, so a value with a
// blank would become two words, and an empty value between two others would let the words
// after it move up one place: either reads back as another class. Only an empty first word
// (the line then starts with its blank) and empty words at the end keep their places.
void checkWords(const std::function<void(int column, const QString& why)>& refuse,
                const store::classrecord::Values& r, const std::vector<Word>& line)
{
    bool laterFilled = false;
    for (std::size_t k = line.size(); k-- > 0;) {
        const Word& w = line[k];
        if (w.mask >= 0 || !w.fixed.isEmpty()) {
            laterFilled = true;
            continue;
        }
        if (w.column < 0 || !w.written)
            continue;
        const store::classrecord::Value& v = r[w.column];
        if (v.isText() && v.text().contains(QLatin1Char(' ')))
            refuse(w.column, QCoreApplication::translate("model::classfile",
                                                         "holds a blank, which would split it into "
                                                         "two words of its line in a class file."));
        else if (isEmpty(v) && laterFilled && k > 0)
            refuse(w.column, QCoreApplication::translate("model::classfile",
                                                         "is empty, so the words after it on its "
                                                         "line would move up one place when the "
                                                         "class file is read; give it a value."));
        if (!isEmpty(v))
            laterFilled = true;
    }
}

bool ticked(const store::classrecord::Value& v)
{
    return v.isNumber() && v.number() != 0;
}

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

QString refusedFieldText(const QString& text, FieldPlace place)
{
    FieldEncoder field(nullptr, place);
    QByteArray scratch;
    field.append(scratch, text, "");
    return field.reason();
}

QList<QPair<int, QString>> refusedWords(const store::classrecord::Values& r)
{
    QList<QPair<int, QString>> out;
    for (const std::vector<Word>& line : layout().valueLines)
        checkWords([&](int column, const QString& why) { out.append({column, why}); }, r, line);
    return out;
}

ClassFileWriter::ClassFileWriter(QIODevice* device, bool protectOutput)
    : m_device(device), m_protect(protectOutput)
{
}

bool ClassFileWriter::writeHeader(const QString& modId, const QString& configName, QString* error)
{
    // The reader does not use the header's words, so a tab there is no harm.
    FieldEncoder field(nullptr, FieldPlace::Header);
    QByteArray bytes = QByteArrayLiteral("V3 ");
    field.append(bytes, modId, QCoreApplication::translate("model::classfile", "Mod ID"));
    bytes += kLineEnd;
    field.append(bytes, configName, QStringLiteral("Config Name"));
    bytes += kLineEnd;
    if (!field.ok()) {
        setError(error, field.error());
        return false;
    }
    if (const char* line =
            overlongLine(bytes, {QT_TRANSLATE_NOOP("model::classfile", "header line"),
                                 QT_TRANSLATE_NOOP("model::classfile", "configuration line")})) {
        setError(error, overlongMessage(nullptr, line));
        return false;
    }
    // Line ends are control characters, which scrambling keeps: the lines scramble as one.
    return writeBytes(ScrambleLine(bytes, m_protect), error);
}

QList<int> ClassFileWriter::columns()
{
    const Layout& l = layout();
    QList<int> out = {l.className};
    for (const std::vector<Word>& line : l.valueLines)
        for (const Word& w : line)
            if (w.column >= 0 && w.written && w.fixed.isEmpty())
                out.append(w.column);
    for (const MaskWord& m : l.masks)
        for (int c : m.writtenBits)
            if (c >= 0)
                out.append(c);
    std::sort(out.begin(), out.end());
    return out;
}

bool ClassFileWriter::writeRecord(const store::classrecord::Values& r, const QList<qint64>& itemIds,
                                  const QList<qint64>& specialIds, QString* error)
{
    const Layout& l = layout();
    const QList<store::classrecord::Field>& fields = store::classrecord::fields();

    QVarLengthArray<qint32, 4> maskValues;
    QVarLengthArray<bool, 4> masksFit;
    for (const MaskWord& m : l.masks) {
        bool flags[32] = {};
        const int count = std::min(int(m.writtenBits.size()), int(std::size(flags)));
        for (int b = 0; b < count; ++b)
            flags[b] =
                m.writtenBits[std::size_t(b)] >= 0 && ticked(r[m.writtenBits[std::size_t(b)]]);
        const QList<qint64>& ids =
            m.mask->reference == store::classrecord::Mask::Reference::Item ? itemIds : specialIds;
        qint32 value = 0;
        masksFit.append(buildMask(flags, count, ids, &value));
        maskValues.append(value);
    }

    const QString& className = r[l.className].text();
    FieldEncoder field(&className, FieldPlace::Record);
    QByteArray& bytes = m_record; // its buffer is kept from record to record
    bytes.resize(0);
    bytes += kLineEnd; // the separator line is empty
    bytes += '[';
    appendValue(field, bytes, r[l.className], fields[l.className].caption);
    bytes += ']';
    bytes += kLineEnd;
    const auto refuseWord = [&](int column, const QString& why) {
        field.refuseWord(fields[column].caption, why);
    };
    for (const std::vector<Word>& line : l.valueLines) {
        checkWords(refuseWord, r, line);
        for (std::size_t k = 0; k < line.size(); ++k) {
            if (k > 0)
                bytes += ' ';
            const Word& w = line[k];
            if (w.mask >= 0)
                appendSignPosition(bytes, maskValues[w.mask]);
            else if (!w.fixed.isEmpty())
                bytes += w.fixed;
            else if (w.column >= 0 && w.written)
                appendValue(field, bytes, r[w.column], fields[w.column].caption);
        }
        bytes += kLineEnd;
    }
    if (!field.ok()) {
        setError(error, field.error());
        return false;
    }
    for (qsizetype m = 0; m < masksFit.size(); ++m) {
        if (masksFit[m])
            continue;
        setError(
            error,
            QCoreApplication::translate("model::classfile",
                                        "Class \"%1\": the identifiers of the ticked %2 add up to "
                                        "more than a 32-bit signed number can hold.")
                .arg(base::msgtext::shown(className),
                     l.masks[std::size_t(m)].mask->reference ==
                             store::classrecord::Mask::Reference::Item
                         ? QCoreApplication::translate("model::classfile", "items")
                         : QCoreApplication::translate("model::classfile", "special abilities")));
        return false;
    }
    if (const char* line = overlongLine(bytes, l.recordLineNames)) {
        setError(error, overlongMessage(&className, line));
        return false;
    }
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

} // namespace model
