#include "model/classfile/ClassFile.h"
#include "model/classfile/ClassFileLayout.h"
#include "model/classfile/ClassFileText.h"

#include "base/Cp1252.h"
#include "base/MessageText.h"
#include "model/classfile/Scramble.h"

#include <QIODevice>

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace model {

using namespace model::classfile::detail;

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

    // A whole-number column of the kind: nearest whole number, ties to even. Empty is no
    // value.
    void whole(QByteArrayView word, store::schema::Kind kind, const QString& field,
               store::classrecord::Value& out)
    {
        // Nearly every word is a few digits, perhaps after a minus: read at once.
        if (ok() && !word.isEmpty() && word.size() <= 10) {
            const bool minus = word[0] == '-';
            qsizetype i = minus ? 1 : 0;
            qint64 v = 0;
            for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i)
                v = v * 10 + (word[i] - '0');
            if (i == word.size() && i > (minus ? 1 : 0)) {
                v = minus ? -v : v;
                const bool narrow = kind == store::schema::Kind::Int16;
                if (v >= (narrow ? std::numeric_limits<qint16>::min()
                                 : std::numeric_limits<qint32>::min()) &&
                    v <= (narrow ? std::numeric_limits<qint16>::max()
                                 : std::numeric_limits<qint32>::max())) {
                    out.setNumber(v);
                    return;
                }
            }
        }
        const std::optional<double> v = parse(word, field);
        if (!v) {
            out.setNull();
            return;
        }
        const double r = std::nearbyint(*v);
        const bool narrow = kind == store::schema::Kind::Int16;
        const qint64 low =
            narrow ? std::numeric_limits<qint16>::min() : std::numeric_limits<qint32>::min();
        const qint64 high =
            narrow ? std::numeric_limits<qint16>::max() : std::numeric_limits<qint32>::max();
        if (!(r >= double(low) && r <= double(high))) {
            outOfRange(word, field, low, high);
            out.setNull();
            return;
        }
        out.setNumber(qint64(r));
    }

    // A mask: the largest integer not above the number, as a 32-bit signed value; 0 when the
    // word is empty.
    qint32 mask32(QByteArrayView word, const QString& field)
    {
        const std::optional<double> v = parse(word, field);
        if (!v)
            return 0;
        const double r = std::floor(*v);
        if (!(r >= std::numeric_limits<qint32>::min() && r <= std::numeric_limits<qint32>::max())) {
            outOfRange(word, field, std::numeric_limits<qint32>::min(),
                       std::numeric_limits<qint32>::max());
            return 0;
        }
        return qint32(r);
    }

private:
    // An optional sign, digits and an optional fraction; empty is no value. Overflow gives an
    // infinity, which the range checks reject.
    std::optional<double> parse(QByteArrayView word, const QString& field)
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
            m_error = QCoreApplication::translate("model::classfile",
                                                  "Line %1: \"%2\" is not a number (%3).")
                          .arg(m_line)
                          .arg(base::msgtext::shown(word.toByteArray()), shownCaption(field));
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
        const double v = word.toByteArray().toDouble(&converted);
        return converted ? v : std::numeric_limits<double>::infinity();
    }

    void outOfRange(QByteArrayView word, const QString& field, qint64 low, qint64 high)
    {
        m_error = QCoreApplication::translate("model::classfile",
                                              "Line %1: %2 is out of range for %3 (%4 to %5).")
                      .arg(m_line)
                      .arg(base::msgtext::shown(word.toByteArray()), shownCaption(field))
                      .arg(low)
                      .arg(high);
    }

    int m_line;
    QString m_error;
};

void setText(store::classrecord::Value& value, QByteArrayView bytes)
{
    // Seven-bit text, nearly every name, reads the same in Latin-1.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0; }))
        value.setText(QLatin1StringView(bytes.data(), bytes.size()));
    else
        value.setText(base::cp1252::decode(QByteArray::fromRawData(bytes.data(), bytes.size())));
}

// The class name of a class line: what stands between its first and its last character,
// the brackets.
QByteArrayView classNameBytes(const QByteArray& classLine)
{
    return QByteArrayView(classLine.constData() + 1, qMax<qsizetype>(0, classLine.size() - 2));
}

// Why the first line (unscrambled) is not the header of a class file this reader reads:
// "V3", then a blank and the Mod ID or nothing more. Empty when it is.
QString headerProblem(const QByteArray& first)
{
    if (first.startsWith("V3") && (first.size() == 2 || first[2] == ' '))
        return {};
    // "V" and a version of digits (and points), alone or before a blank: another version.
    qsizetype end = 1;
    if (first.startsWith('V'))
        while (end < first.size() &&
               ((first[end] >= '0' && first[end] <= '9') || first[end] == '.'))
            ++end;
    if (end > 1 && (end == first.size() || first[end] == ' '))
        return QCoreApplication::translate(
                   "model::classfile",
                   "Line 1: \"%1\" begins a class file of version %2; only version 3 "
                   "(\"V3\") can be read.")
            .arg(base::msgtext::shown(first), QLatin1String(first.mid(1, end - 1)));
    if (first.isEmpty())
        return QCoreApplication::translate(
            "model::classfile", "Line 1 is empty, so this is not a class file: a class file begins "
                                "with \"V3\" and the Mod ID.");
    return QCoreApplication::translate(
               "model::classfile",
               "Line 1: \"%1\" is not how a class file begins (\"V3\" and the Mod "
               "ID), so this is not a class file.")
        .arg(base::msgtext::shown(first));
}

// The first control character of an unscrambled line, or null. Every byte of such a line
// lies below 0x80 (the reader refuses those that would unscramble to 0x00 to 0x1F), so a
// control character is one below the blank or DEL. Looked for in one pass without a branch
// per byte, as nearly every line has none.
const char* findControl(const char* begin, qsizetype size)
{
    const auto isControl = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    };
    unsigned char any = 0;
    for (qsizetype i = 0; i < size; ++i)
        any |= static_cast<unsigned char>(isControl(begin[i]));
    return any ? std::find_if(begin, begin + size, isControl) : nullptr;
}

// A tab typed for a blank would join two words into one ("male\tr"): the reader does not
// guess, it names the line.
QString controlInLine(int line, const char* lineName, QByteArrayView bytes, char c, bool words)
{
    return QCoreApplication::translate(
               "model::classfile",
               "Line %1: the %2 \"%3\" holds the control character %4, which a class "
               "file does not carry%5.")
        .arg(line)
        .arg(QCoreApplication::translate("model::classfile", lineName),
             base::msgtext::shown(bytes.toByteArray()),
             base::msgtext::escaped(QString(QChar(static_cast<unsigned char>(c)))),
             words
                 ? QCoreApplication::translate("model::classfile", "; a blank separates its words")
                 : QString());
}

QString endsInsideRecord(int line, const QString& className)
{
    return QCoreApplication::translate(
               "model::classfile",
               "Line %1: the file ends inside the record of class \"%2\", so it may "
               "be cut short; a class line is followed by five lines.")
        .arg(line)
        .arg(base::msgtext::shown(className));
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

ClassFileLines::Read ClassFileLines::readLine(Bytes* line)
{
    if (failed())
        return Read::Error;
    // A line that lies wholly within the chunk at hand is handed out where it lies; only one
    // that runs over the chunk's end is gathered.
    bool gathered = false;
    for (;;) {
        if (m_pos == m_end && !refill()) {
            if (m_deviceFailed)
                return Read::Error;
            if (!gathered)
                return Read::End;
            ++m_lineNumber; // a last line without a line end
            m_lineEnd = LineEnd::None;
            *line = {m_gathered.data(), m_gathered.size()};
            return Read::Line;
        }
        char* const begin = m_buffer.data() + m_pos;
        char* const end = m_buffer.data() + m_end;
        char* stop = begin;
        // Most bytes lie above both line end codes, so one comparison settles them.
        while (stop != end &&
               (static_cast<unsigned char>(*stop) > '\r' || (*stop != '\r' && *stop != '\n')))
            ++stop;
        if ((gathered ? m_gathered.size() : 0) + (stop - begin) > m_maxLine) {
            m_error =
                QCoreApplication::translate(
                    "model::classfile", "Line %1 is longer than %2 bytes, more than a class file "
                                        "holds.")
                    .arg(m_lineNumber + 1)
                    .arg(m_maxLine);
            return Read::Error;
        }
        if (stop == end) {
            if (!gathered)
                m_gathered.resize(0);
            gathered = true;
            m_gathered.append(begin, stop - begin);
            m_pos = m_end;
            continue;
        }
        const char lineEnd = *stop;
        m_pos += stop - begin + 1;
        ++m_lineNumber;
        m_lineEnd = lineEnd == '\r' ? LineEnd::Cr : LineEnd::Lf;
        // CR LF is one line end, also when the LF arrives with the next chunk; reading that
        // chunk replaces this one, so the line is gathered first.
        if (lineEnd == '\r' && m_pos == m_end && !gathered) {
            m_gathered.resize(0);
            gathered = true;
        }
        if (gathered) {
            m_gathered.append(begin, stop - begin);
            *line = {m_gathered.data(), m_gathered.size()};
        } else {
            *line = {begin, stop - begin};
        }
        if (lineEnd == '\r' && (m_pos < m_end || refill()) && m_buffer[m_pos] == '\n') {
            ++m_pos;
            m_lineEnd = LineEnd::CrLf;
        }
        return m_deviceFailed ? Read::Error : Read::Line;
    }
}

QByteArrayView ClassFileLines::lineEnd() const
{
    switch (m_lineEnd) {
    case LineEnd::None:
        break;
    case LineEnd::Cr:
        return "\r";
    case LineEnd::Lf:
        return "\n";
    case LineEnd::CrLf:
        return "\r\n";
    }
    return {};
}

ClassFileLines::Read ClassFileLines::readLine(QByteArray* line)
{
    Bytes bytes;
    const Read r = readLine(&bytes);
    line->resize(0); // keeps the buffer for the next line, where clear() would free it
    if (r == Read::Line)
        line->append(bytes.data, bytes.size);
    return r;
}

ClassFileReader::ClassFileReader(QIODevice* device, qsizetype maxLine)
    : m_lines(device, maxLine), m_words(std::size_t(layout().widestLine))
{
}

QList<int> ClassFileReader::columns()
{
    const Layout& l = layout();
    QList<int> out = {l.className};
    for (const std::vector<Word>& line : l.valueLines)
        for (const Word& w : line)
            if (w.column >= 0)
                out.append(w.column);
    for (const MaskWord& m : l.masks)
        for (int c : m.readBits)
            if (c >= 0)
                out.append(c);
    std::sort(out.begin(), out.end());
    return out;
}

ClassFileReader::Read ClassFileReader::readLine(Bytes* line)
{
    const Read r = m_lines.readLine(line);
    if (r == Read::Error) {
        m_readError = m_lines.error();
        return r;
    }
    if (r == Read::End)
        return r;
    return checkLine(*line) ? r : Read::Error;
}

bool ClassFileReader::checkLine(Bytes line)
{
    // A file cut inside its last line ("50" become "5", a word gone) would otherwise read
    // as a whole one.
    if (!m_lines.lineEnded()) {
        m_readError =
            QCoreApplication::translate("model::classfile",
                                        "Line %1: the file ends without a line end after its last "
                                        "line, so it may be cut short. If it is complete, add a "
                                        "line end at its end.")
                .arg(m_lines.lineNumber());
        return false;
    }
    // 0x80 to 0x9F unscramble to control characters, which neither form of a class file
    // carries: such a byte is not of a class file. Looked for in one pass without a branch
    // per byte, as nearly every line has none.
    const auto isControl = [](char c) { return (static_cast<unsigned char>(c) & 0xE0) == 0x80; };
    const char* const begin = line.data;
    const char* const end = begin + line.size;
    unsigned char any = 0;
    for (qsizetype i = 0; i < line.size; ++i)
        any |= static_cast<unsigned char>((static_cast<unsigned char>(begin[i]) & 0xE0) == 0x80);
    if (any) {
        const auto b = static_cast<unsigned char>(*std::find_if(begin, end, isControl));
        m_readError = QCoreApplication::translate(
                          "model::classfile", "Line %1: the byte 0x%2 unscrambles to the control "
                                              "character 0x%3, which a class file does not carry.")
                          .arg(m_lines.lineNumber())
                          .arg(uint(b), 2, 16, QLatin1Char('0'))
                          .arg(uint(b - kScrambleOffset), 2, 16, QLatin1Char('0'));
        return false;
    }
    return true;
}

std::optional<ClassFileReader::Step> ClassFileReader::readHeader(QString* error)
{
    Bytes line;
    Read r = m_lines.readLine(&line);
    if (r == Read::Error)
        return fail(m_lines.error(), error);
    if (r == Read::End)
        return fail(QCoreApplication::translate(
                        "model::classfile",
                        "The file is empty, so it is not a class file: a class file "
                        "begins with \"V3\" and the Mod ID."),
                    error);
    // What the first line says comes first: a page or a picture is named as not a class file
    // rather than for a byte or a line end of its own.
    m_candidate.resize(line.size);
    std::copy(line.data, line.data + line.size, m_candidate.data());
    UnscrambleInPlace(m_candidate.data(), m_candidate.size());
    if (const QString wrong = headerProblem(m_candidate); !wrong.isEmpty())
        return fail(wrong, error);
    if (!checkLine(line))
        return finish(error);
    // The configuration's name is not used, but a file without it has lost its end.
    r = readLine(&line);
    if (r == Read::Error)
        return finish(error);
    if (r == Read::End)
        return fail(
            QCoreApplication::translate("model::classfile",
                                        "Line 1: the file ends after its first line, so it may be "
                                        "cut short; a class file holds the configuration's name on "
                                        "its second line."),
            error);
    // The two header lines alone are a configuration without classes, as its export writes.
    if (readLine(&line) != Read::Line)
        return finish(error);
    takeCandidate(line);
    m_state = State::Running;
    return std::nullopt;
}

void ClassFileReader::takeCandidate(Bytes line)
{
    // Kept while the lines after it are read, in a buffer kept from record to record.
    m_candidate.resize(line.size);
    std::copy(line.data, line.data + line.size, m_candidate.data());
    UnscrambleInPlace(m_candidate.data(), m_candidate.size());
    m_candidateLine = lineNumber();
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
    case State::Start:
        if (const std::optional<Step> ended = readHeader(error))
            return *ended;
        break;
    case State::Running:
        break;
    }

    for (;;) {
        if (m_needCandidate) {
            if (!moreLines())
                return finish(error);
            Bytes line;
            if (readLine(&line) != Read::Line)
                return finish(error);
            takeCandidate(line);
            m_needCandidate = false;
        }
        // The last line of the file is never examined as the start of a record; a class
        // line there, though, opens a record that the file does not hold.
        if (!moreLines()) {
            if (m_lines.failed() || m_candidate.isEmpty() || m_candidate.front() != '[')
                return finish(error);
            return fail(
                endsInsideRecord(m_candidateLine,
                                 base::cp1252::decode(classNameBytes(m_candidate).toByteArray())),
                error);
        }
        m_needCandidate = true;
        if (m_candidate.isEmpty())
            continue;
        if (m_candidate.front() != '[')
            return fail(QCoreApplication::translate("model::classfile", "Bad Class Record: ") +
                            base::msgtext::shown(m_candidate),
                        error);
        return readRecord(out, error);
    }
}

ClassFileReader::Step ClassFileReader::readRecord(ClassRecord* out, QString* error)
{
    // Filled in place: every column the file carries is set below, and the values of the
    // last record are overwritten rather than built anew and moved.
    ClassRecord& rec = out ? *out : m_record;
    store::classrecord::Values& values = rec.values;
    const Layout& l = layout();
    const QList<store::classrecord::Field>& fields = store::classrecord::fields();
    rec.line = m_candidateLine;
    // The name lies between the brackets. Were the last character dropped unseen, a blank
    // typed after the bracket would end the name in "]": the line must end in one.
    if (const char* c = findControl(m_candidate.constData(), m_candidate.size()))
        return fail(controlInLine(rec.line, l.recordLineNames[1], m_candidate, *c, false), error);
    if (m_candidate.size() < 2 || m_candidate.back() != ']')
        return fail(QCoreApplication::translate(
                        "model::classfile",
                        "Line %1: the class line \"%2\" does not end in \"]\"; a class "
                        "line is \"[\", the class name and \"]\", with nothing after "
                        "it.")
                        .arg(rec.line)
                        .arg(base::msgtext::shown(m_candidate)),
                    error);
    setText(values[l.className], classNameBytes(m_candidate));

    for (std::size_t n = 0; n < l.valueLines.size(); ++n) {
        const std::vector<Word>& line = l.valueLines[n];
        Bytes bytes;
        const Read r = readLine(&bytes);
        if (r == Read::Error)
            return finish(error);
        if (r == Read::End)
            return fail(endsInsideRecord(rec.line, values[l.className].text()), error);
        UnscrambleInPlace(bytes.data, bytes.size);
        if (const char* c = findControl(bytes.data, bytes.size))
            return fail(controlInLine(lineNumber(), l.recordLineNames[n + 2],
                                      QByteArrayView(bytes.data, bytes.size), *c, true),
                        error);
        SplitPlainWords(QByteArrayView(bytes.data, bytes.size), m_words.data(), int(line.size()));
        NumberReader num(lineNumber());
        for (std::size_t k = 0; k < line.size(); ++k) {
            const Word& w = line[k];
            const QByteArrayView word = m_words[k];
            if (w.mask >= 0) {
                const MaskWord& m = l.masks[std::size_t(w.mask)];
                const auto bits = quint32(num.mask32(word, m.mask->caption));
                for (std::size_t b = 0; b < m.readBits.size(); ++b)
                    if (m.readBits[b] >= 0)
                        values[m.readBits[b]].setNumber((bits >> b) & 1u);
            } else if (w.column >= 0) {
                const store::classrecord::Field& f = fields[w.column];
                if (f.kind == store::schema::Kind::Text)
                    setText(values[w.column], word);
                else
                    num.whole(word, f.kind, f.caption, values[w.column]);
            }
        }
        if (!num.ok())
            return fail(num.error(), error);
    }
    return Step::Record;
}

} // namespace model
