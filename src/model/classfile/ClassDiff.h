#pragma once

#include "store/ClassRecord.h"

#include <QList>
#include <QString>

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

// The classes matched by position; a class with no differing field is left out.
QList<ClassDifference> compareClasses(const QList<store::classrecord::Values>& before,
                                      const QList<store::classrecord::Values>& after);

class ClassFileInput;

// The classes of a class file (plain or scrambled), as the import reads them.
bool classesOfFile(ClassFileInput& in, QList<store::classrecord::Values>* classes, QString* error);

// The classes of a configuration as its export carries them: written as a plain class file
// (in memory) and read back. A value the export refuses is refused here with its message.
bool classesOfConfiguration(store::Connection& dat, store::Connection& ref,
                            const QString& configName, QList<store::classrecord::Values>* classes,
                            QString* error);

} // namespace classfile

} // namespace model
