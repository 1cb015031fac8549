#pragma once

#include "model/classfile/Scramble.h"
#include "store/ClassRecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>
#include <vector>

class QIODevice;

namespace model {

// A record read from a class file: the values of the class, indexed by the class record's
// description (the columns the file does not carry are left as they were), and the line
// of its class line (1-based).
struct ClassRecord
{
    store::classrecord::Values values;
    int line = 0;
};

// Sum of the identifiers of the ticked positions. ids are the reference rows' identifiers in
// ascending order; a position without a row adds nothing. Each step adds in double and
// rounds back to 32 bits (nearest, ties to even). False when the sum leaves the 32-bit
// signed range.
bool buildMask(const bool* ticked, int count, const QList<qint64>& ids, qint32* mask);

// Where a text stands in a class file: a header line (the Mod ID, the configuration's name),
// which the reader does not use, or a line of a record, where a control character (a tab
// too) would read as part of a word.
enum class FieldPlace
{
    Header,
    Record
};

// Why the writer refuses text as a field of a class file ("holds a line break, which a
// class file cannot carry."); empty when it takes it. The writer's own check, for those who
// want to know before an export.
QString refusedFieldText(const QString& text, FieldPlace place = FieldPlace::Record);
// The words of r that would not read back in their places (a blank inside, an empty word
// before a filled one): each column with why. The writer's own check, as above.
QList<QPair<int, QString>> refusedWords(const store::classrecord::Values& r);

// Writes class files, plain or scrambled. A refused header or record leaves the device
// untouched, so the caller can report the message and discard the file.
class ClassFileWriter
{
public:
    ClassFileWriter(QIODevice* device, bool protectOutput);

    // The columns whose values writeRecord() writes, in table order.
    static QList<int> columns();

    bool writeHeader(const QString& modId, const QString& configName, QString* error);
    // r holds the values as the class editor shows them: a text is written as it stands, a
    // number in decimal, no value as nothing; a flag counts as ticked when it is a number
    // other than 0. itemIds and specialIds are the reference rows' identifiers in ascending
    // order, for the masks.
    bool writeRecord(const store::classrecord::Values& r, const QList<qint64>& itemIds,
                     const QList<qint64>& specialIds, QString* error);

private:
    bool writeBytes(const QByteArray& bytes, QString* error);

    QIODevice* m_device;
    bool m_protect;
    QByteArray m_record; // the record at hand; its buffer serves the next one
};

// The longest line, without its line end, that class files carry: far more than any real
// class file holds, small enough that a file without line ends (a link to /dev/zero) ends
// in a message instead of memory running out. The writer refuses longer lines too.
inline constexpr qsizetype kMaxLineBytes = 1024 * 1024;

// The lines of a class file: CR LF, CR and LF each end a line; a line longer than the limit
// is refused with its number.
class ClassFileLines
{
public:
    enum class Read
    {
        Line,
        End,
        Error
    };

    explicit ClassFileLines(QIODevice* device, qsizetype maxLine = kMaxLineBytes);

    // A line's bytes where they lie, which the caller may change in place; valid until the
    // next read.
    struct Bytes
    {
        char* data = nullptr;
        qsizetype size = 0;
    };

    // Line: *line holds the next line without its line end (lineEnded() says whether it had
    // one). End: no more lines. Error: error() says why; every later call gives Error.
    Read readLine(Bytes* line);
    // The same, the line copied into *line.
    Read readLine(QByteArray* line);
    // True when another line follows: a final line end opens no further line.
    bool moreLines();

    // Number of the last line read (1-based; 0 before the first).
    int lineNumber() const { return m_lineNumber; }
    // False when the last line read ended with the input instead of a line end.
    bool lineEnded() const { return m_lineEnd != LineEnd::None; }
    // The line end of the last line read, as it stood: "\r\n", "\r", "\n", or empty.
    QByteArrayView lineEnd() const;
    bool failed() const { return !m_error.isEmpty(); }
    // The device's reason, or the line that was too long.
    const QString& error() const { return m_error; }
    // True when the device, not the text, failed.
    bool deviceFailed() const { return m_deviceFailed; }

private:
    bool refill();

    QIODevice* m_device;
    qsizetype m_maxLine;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_end = 0;
    QByteArray m_gathered; // a line that runs over the end of a chunk
    bool m_deviceEnd = false;
    bool m_deviceFailed = false;
    enum class LineEnd
    {
        None,
        Cr,
        Lf,
        CrLf
    };
    LineEnd m_lineEnd = LineEnd::CrLf;
    int m_lineNumber = 0;
    QString m_error;
};

// Reads the records of a class file, plain or scrambled, one at a time and without holding
// more than the line at hand. A file that does not begin with the header of a class file of
// this version is refused. A file whose last line has no line end, that ends after its first
// line or inside a record, may have been cut short and is refused, as is a line longer than
// maxLine, a byte that unscrambles to a control character, a control character (a tab too)
// in a line of a record and a class line that does not end in "]".
class ClassFileReader
{
public:
    enum class Step
    {
        Record,
        End,
        Error
    };

    explicit ClassFileReader(QIODevice* device, qsizetype maxLine = kMaxLineBytes);

    // The columns a record read sets, in table order.
    static QList<int> columns();

    // Record: *out holds the next record. End: no more records. Error: *error says what is
    // wrong, *out may hold part of a record; every later call gives the same error.
    Step next(ClassRecord* out, QString* error);

    // Number of the last line read (1-based; 0 before the first).
    int lineNumber() const { return m_lines.lineNumber(); }

    // True when the device failed, rather than the file's text.
    bool deviceFailed() const { return m_lines.deviceFailed(); }

private:
    using Read = ClassFileLines::Read;
    using Bytes = ClassFileLines::Bytes;

    Read readLine(Bytes* line);
    // Refuses a line without a line end and a byte that unscrambles to a control character.
    bool checkLine(Bytes line);
    bool moreLines() { return m_lines.moreLines(); }
    void takeCandidate(Bytes line);
    Step finish(QString* error);
    Step fail(const QString& message, QString* error);
    // The reading's end when the header ends it, else nothing: the records follow.
    std::optional<Step> readHeader(QString* error);
    Step readRecord(ClassRecord* out, QString* error);

    ClassFileLines m_lines;
    QString m_readError; // why readLine gave Error

    // Kept from line to line, so reading a line allocates nothing new.
    std::vector<QByteArrayView> m_words; // views into the line at hand
    ClassRecord m_record;                // where records go when the caller takes none

    enum class State
    {
        Start,
        Running,
        Done,
        Failed
    };
    State m_state = State::Start;
    QByteArray m_candidate; // unscrambled
    int m_candidateLine = 0;
    bool m_needCandidate = false;
    QString m_error;
};

} // namespace model
