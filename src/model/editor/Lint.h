#pragma once

#include "model/editor/ReferenceLists.h"
#include "store/ClassRecord.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace store {
class Connection;
}

namespace model {

// The problems of a configuration's classes that an export takes in silence and the mod
// then trips over: a slot holding an identifier no enabled weapon has (0 is an empty slot,
// no problem), two classes of one name, a value a class file cannot carry, a limit of zero.
// The overview lists them under its table and `kivo-cli lint` prints them.
namespace lint {

struct Problem
{
    int classNum = 0;  // 0: a problem of the configuration as a whole
    QString className; // as stored
    QString field;     // the class editor's caption ("Max Armor"); empty for the whole
    // The column to select ("max_armor"); for a mask the first flag column it sums ("i1");
    // empty when no column is at fault.
    QString column;
    QString text; // what is wrong, as a sentence without the field ("is 0; ...")

    friend bool operator==(const Problem&, const Problem&) = default;
};

// What the slots and masks are checked against.
struct References
{
    QList<classes::PickerEntry> weapons;  // the enabled weapons
    QList<classes::PickerEntry> grenades; // the enabled grenades
    QList<qint64> itemIds;                // the first item rows in identifier order
    QList<qint64> specialIds;             // the first special rows in identifier order
};

bool readReferences(store::Connection& ref, References* refs, QString* error);

// The check one class at a time: a class's problems need of the others only their names and
// numbers (two classes of one name), given first, so that the classes themselves can stream
// past.
class Checker
{
public:
    explicit Checker(const References& refs) : m_refs(refs) {}

    // Every class's number and name, in class order, before the first checkClass().
    void addName(int classNum, const QString& name);
    // The problems of one class, in the order of the class record's columns.
    void checkClass(const store::classrecord::Values& v, QList<Problem>* out) const;
    // The problems of the configuration as a whole, which come before its classes': its name
    // (when not empty), and that it has no class when none was added.
    QList<Problem> checkWhole(const QString& configName) const;

private:
    const References& m_refs;
    QHash<QString, QList<int>> m_byName;
    bool m_any = false;
    // Taken at the first class: the enabled weapons' and grenades' identifiers, sorted, and
    // the names of more than one class.
    mutable std::vector<qint64> m_weaponIds, m_grenadeIds;
    mutable QHash<QString, QList<int>> m_shared;
    mutable bool m_prepared = false;
};

// The problems of the classes, in their order and, within a class, in the order of the
// class record's columns. configName is checked too (the class file's second line) when
// it is not empty.
QList<Problem> check(const QString& configName, const QList<store::classrecord::Values>& classes,
                     const References& refs);

// The classes of a configuration as stored, in class number order.
bool readClasses(store::Connection& dat, const QString& configName, QString* storedName,
                 QList<store::classrecord::Values>* classes, QString* error);

// Reads the configuration and its references and checks them, a class at a time, handing
// each problem to found in the order check() gives them. False, with *error, when they cannot
// be read; what was found before then has been handed out.
bool checkConfiguration(store::Connection& dat, store::Connection& ref, const QString& configName,
                        const std::function<void(const Problem&)>& found, QString* error);

// Reads the configuration and its references and checks them. False, with *error, when
// they cannot be read (no such configuration, a store error); problems are no failure.
bool checkConfiguration(store::Connection& dat, store::Connection& ref, const QString& configName,
                        QList<Problem>* problems, QString* error);

} // namespace lint

} // namespace model
