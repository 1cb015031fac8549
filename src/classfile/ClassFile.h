#pragma once

#include "classfile/Scramble.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <array>

class QIODevice;

// One record as the class editor's fields show it: every value is the text of its field.
struct RecordText
{
    QString className, modelName, skinName1, skinName2, decoySkin;
    std::array<QString, 9> weapons;  // w2..w10 (slot 1 is always written as "1")
    std::array<QString, 3> grenades; // g1..g3
    QString maxArmor, maxSpeed, maxHealth;
    std::array<QString, 6>
        ammo; // maxbullets, maxshells, maxrockets, maxgrenades, maxcells, maxslugs
    std::array<bool, 8> items{};     // i1..i8 ticked
    std::array<bool, 21> specials{}; // s1..s21 ticked
};

// One record as the reader found it, converted to the column kinds.
struct ClassRecord
{
    QString className, modelName, skinName1, skinName2; // an absent word is an empty string
    QVariant decoySkin;               // qint16 as int, or null when the word is empty
    std::array<QVariant, 10> weapons; // w1..w10
    std::array<QVariant, 3> grenades; // g1..g3
    QVariant maxArmor, maxSpeed, maxHealth;
    std::array<QVariant, 6> ammo;
    std::array<bool, 9> items{};     // i1..i9 from bits 0..8 of the item mask
    std::array<bool, 21> specials{}; // s1..s21 from bits 0..20 of the special mask
    int line = 0;                    // line number of the class line (1-based)
};

// Sum of the identifiers of the ticked positions. ids are the reference rows' identifiers in
// ascending order; a position without a row adds nothing. Each step adds in double and
// rounds back to 32 bits (nearest, ties to even). False when the sum leaves the 32-bit
// signed range.
bool buildMask(const bool* ticked, int count, const QList<qint64>& ids, qint32* mask);

// Why the writer refuses text as a field of a class file ("holds a line break, which a
// class file cannot carry."); empty when it takes it. The writer's own check, for those who
// want to know before an export.
QString refusedFieldText(const QString& text);

// Writes class files, plain or scrambled. A refused header or record leaves the device
// untouched, so the caller can report the message and discard the file.
class ClassFileWriter
{
public:
    ClassFileWriter(QIODevice* device, bool protectOutput);

    bool writeHeader(const QString& modId, const QString& configName, QString* error);
    bool writeRecord(const RecordText& r, const QList<qint64>& itemIds,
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

    // Line: *line holds the next line without its line end (lineEnded() says whether it had
    // one). End: no more lines. Error: error() says why; every later call gives Error.
    Read readLine(QByteArray* line);
    // True when another line follows: a final line end opens no further line.
    bool moreLines();

    // Number of the last line read (1-based; 0 before the first).
    int lineNumber() const { return m_lineNumber; }
    // False when the last line read ended with the input instead of a line end.
    bool lineEnded() const { return m_lineEnded; }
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
    bool m_deviceEnd = false;
    bool m_deviceFailed = false;
    bool m_lineEnded = true;
    int m_lineNumber = 0;
    QString m_error;
};

// Reads the records of a class file, plain or scrambled, one at a time and without holding
// more than the line at hand. A file whose last line has no line end, or that ends inside a
// record, may have been cut short and is refused, as is a line longer than maxLine and a
// byte that unscrambles to a control character.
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

    // Record: *out holds the next record. End: no more records. Error: *error says what is
    // wrong, *out may hold part of a record; every later call gives the same error.
    Step next(ClassRecord* out, QString* error);

    // Number of the last line read (1-based; 0 before the first).
    int lineNumber() const { return m_lines.lineNumber(); }

    // True when the device failed, rather than the file's text.
    bool deviceFailed() const { return m_lines.deviceFailed(); }

private:
    using Read = ClassFileLines::Read;

    Read readLine(QByteArray* line);
    bool moreLines() { return m_lines.moreLines(); }
    Step finish(QString* error);
    Step fail(const QString& message, QString* error);
    Step readRecord(ClassRecord* out, QString* error);

    ClassFileLines m_lines;
    QString m_readError; // why readLine gave Error

    // Kept from line to line, so reading a line allocates nothing new.
    QByteArray m_line;
    LineWords m_words;
    ClassRecord m_record; // where records go when the caller takes none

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
