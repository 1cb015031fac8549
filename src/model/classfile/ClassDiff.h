#pragma once

#include "store/ClassRecord.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace store {
class Connection;
}

namespace model {

// What tells two sets of classes apart, as the class file carries them: a configuration is
// read through the text its export writes, so a configuration and the file exported from it
// are the same.
namespace classfile {

struct FieldDifference
{
    QString field;  // the class editor's caption ("Max Armor")
    QString column; // "max_armor"
    QString before; // the value of the first side, as the class file writes it
    QString after;  // and of the second

    friend bool operator==(const FieldDifference&, const FieldDifference&) = default;
};

struct ClassDifference
{
    enum class Kind
    {
        Changed,    // both sides have the class; fields lists what differs
        OnlyBefore, // only the first side has it
        OnlyAfter   // only the second side has it
    };
    Kind kind = Kind::Changed;
    int position = 0;  // the class's place, from 1, in class number order (file order)
    QString className; // the first side's name, or the only side's
    QList<FieldDifference> fields;
};

class ClassFileInput;

// One side of a comparison: its classes one at a time, in class number order, read through
// the text of a class file.
class ClassSource
{
public:
    virtual ~ClassSource() = default;

    enum class Step
    {
        Class,
        End,
        Error
    };
    // Class: *out points at the class's values until the next call. Error: *error is the
    // whole message, and every later call gives Error.
    virtual Step next(const store::classrecord::Values** out, QString* error) = 0;
    // The place, from 1, of the class the last Class step gave, in class number order.
    virtual int position() const = 0;
};

// The classes of a class file (plain or scrambled), as the import reads them; null, with
// *error, when it cannot be opened.
std::unique_ptr<ClassSource> classesOfFile(std::unique_ptr<ClassFileInput> in, QString* error);

// The classes of a configuration as its export carries them: the plain class file it writes,
// read back record by record as it is written. A value the export refuses is refused here
// with its message; null, with *error, when there is no such configuration.
std::unique_ptr<ClassSource> classesOfConfiguration(store::Connection& dat, store::Connection& ref,
                                                    const QString& configName, QString* error);

// A side of a comparison, made when it is first needed.
using OpenSource = std::function<std::unique_ptr<ClassSource>(QString* error)>;

// Compares the classes matched by position, handing each difference to found as it is made
// (a class with no differing field is left out): the classes both sides have, then those
// only the longer side has. False, with *error, when a side cannot be read; when both
// cannot, the first side's message is the one given, as when each side was read whole
// before the other.
bool compareClasses(const OpenSource& before, const OpenSource& after,
                    const std::function<void(const ClassDifference&)>& found, QString* error);

} // namespace classfile

} // namespace model
