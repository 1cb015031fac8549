#pragma once

#include "model/editor/ReferenceLists.h"
#include "store/Schema.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

namespace store {
class Connection;
}

namespace model {

// The columns of the class overview, taken from the class record description: every field
// the class editor shows, with its caption, and the item and ability boxes gathered into one
// column each. How a cell shows its value and how typed or pasted text becomes a value.
namespace overview {

enum class ColumnType
{
    Text,    // a text field
    Number,  // a whole number field
    Weapon,  // a weapon slot, shown by the weapon's name
    Grenade, // a grenade slot, shown by the grenade's name
    Items,   // the item boxes, shown as the names of the ticked ones
    Specials // the ability boxes, the same
};

struct Column
{
    ColumnType type;
    QString name;             // the store's name: the classdef column, or "items" / "specials"
    QString caption;          // the class editor's caption ("Max Armor", "Weapon 3", "Items")
    store::schema::Kind kind; // of the column; Flag for the two sets
    int field = -1;           // index into store::classrecord::fields(); -1 for a set
    QList<int> flags;         // a set: the fields of its boxes, in box order
};

const QList<Column>& columns();
int columnCount();
// The column with this store name or caption, matched without regard to case; -1 if none.
int indexOf(QStringView name);
// The column that shows this field of the record (the set of a box's flag); -1 if none.
int columnOfField(int field);
bool isSlot(const Column& c);
bool isSet(const Column& c);

// What the class editor offers, read once when the overview opens.
struct References
{
    QList<classes::PickerEntry> weapons, grenades; // the enabled rows, by identifier
    QList<classes::BoxRow> items, specials;        // the rows behind the boxes, in box order

    const QList<classes::PickerEntry>& entries(const Column& c) const;
    const QList<classes::BoxRow>& boxes(const Column& c) const;
};
bool readReferences(store::Connection& ref, References* out, QString* error);

// The text of a slot: the name of its enabled entry, or, when it has none, what it holds as
// the class editor's pickers show it ("(none: 0)", "(not in the list: 99)", "(empty)").
QString slotText(const QList<classes::PickerEntry>& entries, const QVariant& id);
// A set's value is its flags as bits in box order: bit k is the flag of box k (i1 is bit 0).
// Its text: the names of the ticked boxes that have a reference row, separated by ", ".
QString setText(const QList<classes::BoxRow>& boxes, qint64 bits);
// The flags a set takes when the user asks for `wanted`: a box without a reference row keeps
// its stored flag, as in the class editor; a disabled box cannot change. False with the
// reason when `wanted` would change a disabled box.
bool mergeSet(const QList<classes::BoxRow>& boxes, qint64 stored, qint64 wanted, qint64* result,
              QString* reason);

// The value that typed or pasted text stands for in a column: a text or a number as the
// class editor's field takes it, a slot's identifier from a name of the list, an identifier
// or a slot's own text, a set's bits from the names of its boxes. False with
// the reason ("it must be a whole number from -32768 to 32767") when the text is refused.
bool parseText(const Column& c, const References& refs, const QString& text, QVariant* value,
               QString* reason);

// The class editor's message for a refused value.
QString refusedValue(const QString& caption, const QString& typed, const QString& reason);

} // namespace overview

} // namespace model
