#pragma once

#include "store/Schema.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <vector>

namespace store {

// The class record, described once: every column of classdef with its kind, its default,
// the caption of its field, its place in the class file and its place in the class editor.
// The schema's classdef table, the class file writer and reader, the export's select, the
// import's insert and the class editor's controls, layout and bindings are all generated
// from this list, so a column is added here (and in a migration step) and nowhere else.
namespace classrecord {

// The lines of a class in a class file, in file order.
enum class Line
{
    None,    // the file does not carry the column
    Class,   // "[" name "]", not split into words
    Model,   // model, skins, decoy skin
    Weapon,  // the ten weapon slots
    Grenade, // the three grenade slots
    Limits,  // armour, speed, health, the special mask, the item mask
    Ammo     // the six ammunition limits
};

// Where a column travels in a class file.
struct FilePlace
{
    Line line = Line::None;
    int word = 0; // word of its line, from 1; 0 on the class line
    int bit = -1; // a flag: the bit of its mask word (see masks()); -1 for a plain value
    // Not empty: written as this text whatever the column holds (the fixed first weapon).
    QString fixedText;
    bool written = true; // false: read from a file into the column, never written
};

// The groups of the class editor, as its layout arranges them.
enum class Group
{
    None,      // the editor neither shows nor changes the column
    TopLeft,   // configuration name, class name, model, skins
    TopMiddle, // class number and the three limits
    TopRight,  // below the navigator: the decoy skin
    Weapons,   // the weapon slots (hidden fields behind the pickers)
    Grenades,  // the grenade slots
    Items,     // the item boxes
    Ammo,      // the ammunition limits
    Special    // the ability boxes
};

// The kind of control a column is bound to.
enum class Control
{
    None,
    Label, // shown only
    Text,  // a text field
    Slot,  // the hidden field of a weapon or grenade slot, set through its picker
    Check  // one box of a control array
};

// Where a column is shown in the class editor.
struct EditorPlace
{
    Group group = Group::None;
    Control control = Control::None;
    QString objectName; // the bound control ("fldArmor", "dw3", "Check1_0")
    QString label;      // the text of its caption label, empty when it has none
    int row = 0;        // its place within the group, from 0
    QString labelName;  // the caption label's own name ("Label20"), empty when it has none
};

struct Field
{
    QString name;
    schema::Kind kind;
    QString defaultValue; // SQL literal of the default, empty for none
    bool notNull = false;
    QString caption; // the field's name in messages and for a screen reader ("Max Armor")
    FilePlace file;
    EditorPlace editor;
};

// The columns of classdef in table order. Every list of class values is indexed by it.
const QList<Field>& fields();
int fieldCount();
// The index of a column, matched without regard to case; -1 when there is none.
int indexOf(QStringView name);
// The names of the columns in table order.
QStringList names();

// Why a column cannot take the text typed or pasted into it; empty when it can. A text the
// class file carries must be one it can carry (sevenbit), refused where it enters rather
// than at every export afterwards.
QString refusedText(QStringView column, const QString& text);

// A word of the class file that carries flags as a sum of reference identifiers: the flag
// at bit n stands for the (n+1)-th row of its reference table in ascending identifier order.
struct Mask
{
    enum class Reference
    {
        Item,
        Special
    };
    Line line = Line::None;
    int word = 0;
    QString caption;   // "Item Mask"
    QString flagsName; // what its flags stand for, in messages: "items"
    Reference reference;
    QString table; // "item"
    QString key;   // "i_id"
    // The flags the writer adds (the largest written bit plus one).
    int writtenFlags = 0;
};
const QList<Mask>& masks();

// One value of a class: no value, a whole number or a text.
class Value
{
public:
    enum class Type
    {
        Null,
        Number,
        Text
    };

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isNumber() const { return m_type == Type::Number; }
    bool isText() const { return m_type == Type::Text; }
    qint64 number() const { return m_number; }     // 0 unless a number
    const QString& text() const { return m_text; } // empty unless a text

    void setNull()
    {
        m_type = Type::Null;
        m_number = 0;
        m_text.clear();
    }
    void setNumber(qint64 v)
    {
        m_type = Type::Number;
        m_number = v;
        if (!m_text.isEmpty())
            m_text.clear();
    }
    void setText(const QString& t)
    {
        m_type = Type::Text;
        m_number = 0;
        m_text = t;
    }
    void setText(QString&& t)
    {
        m_type = Type::Text;
        m_number = 0;
        m_text = std::move(t);
    }
    // Latin-1 text into the buffer the value already holds: a reader that fills the same
    // values record after record allocates nothing for them.
    void setText(QLatin1StringView t)
    {
        m_type = Type::Text;
        m_number = 0;
        m_text = t;
    }

    friend bool operator==(const Value& a, const Value& b)
    {
        return a.m_type == b.m_type && a.m_number == b.m_number && a.m_text == b.m_text;
    }

private:
    Type m_type = Type::Null;
    qint64 m_number = 0;
    QString m_text;
};

// The values of one class, one per column of fields(), in its order.
class Values
{
public:
    Values() : m_values(std::size_t(fieldCount())) {}

    Value& operator[](int column) { return m_values[std::size_t(column)]; }
    const Value& operator[](int column) const { return m_values[std::size_t(column)]; }
    int size() const { return int(m_values.size()); }

    // By column name, for code that names one column (not for loops over many rows); the
    // name must be one of fields().
    Value& named(QStringView name) { return (*this)[indexOf(name)]; }
    const Value& named(QStringView name) const { return (*this)[indexOf(name)]; }

    friend bool operator==(const Values& a, const Values& b) { return a.m_values == b.m_values; }

private:
    std::vector<Value> m_values;
};

} // namespace classrecord

} // namespace store
