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

// Why the writer refuses text as a field of a class file of that form ("holds a line break,
// which a class file cannot carry."); empty when it takes it. The writer's own check, for
// those who want to know before an export.
QString refusedFieldText(const QString& text, bool protectOutput);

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

    Read readLine(QByteArray* line);
    bool moreLines();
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
    int m_lineNumber = 0;
};
