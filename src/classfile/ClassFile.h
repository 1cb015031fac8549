#pragma once

#include "classfile/Scramble.h"
#include "store/ClassRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

class QIODevice;

// A record read from a class file: the values of the class, indexed by the class record's
// description (the columns the file does not carry are left as they were), and the line
// of its class line (1-based).
struct ClassRecord
{
    classrecord::Values values;
    int line = 0;
};

// Sum of the identifiers of the ticked positions. ids are the reference rows' identifiers in
// ascending order; a position without a row adds nothing. Each step adds in double and
// rounds back to 32 bits (nearest, ties to even). False when the sum leaves the 32-bit
// signed range.
bool buildMask(const bool* ticked, int count, const QList<qint64>& ids, qint32* mask);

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
    bool writeRecord(const classrecord::Values& r, const QList<qint64>& itemIds,
                     const QList<qint64>& specialIds, QString* error);

private:
    bool writeBytes(const QByteArray& bytes, QString* error);

    QIODevice* m_device;
    bool m_protect;
    QByteArray m_record; // the record at hand; its buffer serves the next one
};

// Reads the records of a class file, plain or scrambled, one at a time and without holding
// more than the line at hand.
class ClassFileReader
{
public:
    enum class Step
    {
        Record,
        End,
        Error
    };

    explicit ClassFileReader(QIODevice* device);

    // The columns a record read sets, in table order.
    static QList<int> columns();

    // Record: *out holds the next record. End: no more records. Error: *error says what is
    // wrong, *out may hold part of a record; every later call gives the same error.
    Step next(ClassRecord* out, QString* error);

    // Number of the last line read (1-based; 0 before the first).
    int lineNumber() const { return m_lineNumber; }

private:
    enum class Read
    {
        Line,
        End,
        Error
    };

    // A line's bytes, which the reader may change in place; valid until the next read.
    struct Bytes
    {
        char* data = nullptr;
        qsizetype size = 0;
    };

    Read readLine(Bytes* line);
    bool moreLines();
    void takeCandidate(Bytes line);
    bool refill();
    Step finish(QString* error);
    Step fail(const QString& message, QString* error);
    Step readRecord(ClassRecord* out, QString* error);

    QIODevice* m_device;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_end = 0;
    bool m_deviceEnd = false;
    bool m_deviceFailed = false;

    // Kept from line to line, so reading a line allocates nothing new.
    QByteArray m_line;                   // a line that runs over the end of a chunk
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
    int m_lineNumber = 0;
};
