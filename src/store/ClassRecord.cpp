/*
 * Describes each column of a class once: its name, kind, default, place in the class file and
 * place in the editor. makeFields() builds the list, and makeMasks() derives from it how many
 * flags of each mask are written. The public functions look things up in these two lists, which
 * are built on first use and then shared, so a column added or moved here changes what all of them
 * answer.
 */
#include "store/ClassRecord.h"

#include "base/SevenBit.h"

namespace store {

namespace classrecord {
namespace {

using schema::Kind;

// A whole word of a line: bit -1 tells it from a mask flag, and isBodyLimit() relies on that to
// separate health, armour and speed from the masks on the same line.
FilePlace inFile(Line line, int word)
{
    return {line, word, -1, {}, true};
}

// One bit of a mask word on the limits line; bits count from 0.
FilePlace inMask(int word, int bit)
{
    return {Line::Limits, word, bit, {}, true};
}

// Takes the row before the label, while EditorPlace holds the label before the row, because check
// boxes pass a row and leave both label arguments out.
EditorPlace inEditor(Group group, Control control, const QString& objectName, int row,
                     const QString& label = {}, const QString& labelName = {})
{
    return {group, control, objectName, label, row, labelName};
}

// Joins a Latin-1 name and a number: "dw" and 3 give "dw3".
QString numbered(const char* base, int n)
{
    return QLatin1String(base) + QString::number(n);
}

// The caption of a slot's row: "1.", "2.", ...
QString rowNumber(int slot)
{
    return QString::number(slot) + QLatin1Char('.');
}

// Both the flags in makeFields() and the masks in makeMasks() use these two numbers; they must
// agree, or a mask would not find its flags.
constexpr int kItemWord = 5;    // word of the limits line that carries the item mask
constexpr int kSpecialWord = 4; // and the special mask

// The order of the list is the order of names() and the numbering of indexOf(). Defaults are
// written as SQL, so a text default carries its own quotes ('male') and a number does not. The
// words of a line need not follow the list: armour is word 1, speed 2 and health 3.
QList<Field> makeFields()
{
    // New classes start as a plain soldier with Quake2's own limits.
    QList<Field> f = {
        {QStringLiteral("package_name"),
         Kind::Text,
         {},
         true,
         QStringLiteral("Config Name"),
         {},
         inEditor(Group::TopLeft, Control::Label, QStringLiteral("Label31"), 0,
                  QStringLiteral("Config Name:"), QStringLiteral("Label22"))},
        {QStringLiteral("class_num"),
         Kind::Int16,
         {},
         true,
         QStringLiteral("Class Num"),
         {},
         inEditor(Group::TopMiddle, Control::Text, QStringLiteral("Text1"), 0,
                  QStringLiteral("Class Num:"), QStringLiteral("Label23"))},
        {QStringLiteral("class_name"),
         Kind::Text,
         {},
         false,
         QStringLiteral("Class Name"),
         inFile(Line::Class, 0),
         inEditor(Group::TopLeft, Control::Text, QStringLiteral("fldClassName"), 1,
                  QStringLiteral("Class Name:"), QStringLiteral("Label16"))},
        {QStringLiteral("model_name"), Kind::Text, QStringLiteral("'male'"), false,
         QStringLiteral("Model Name"), inFile(Line::Model, 1),
         inEditor(Group::TopLeft, Control::Text, QStringLiteral("fldModel"), 2,
                  QStringLiteral("Model Name:"), QStringLiteral("Label17"))},
        {QStringLiteral("skin_name1"), Kind::Text, QStringLiteral("'grunt'"), false,
         QStringLiteral("Red Skin"), inFile(Line::Model, 2),
         inEditor(Group::TopLeft, Control::Text, QStringLiteral("fldSkin1"), 3,
                  QStringLiteral("Red Skin:"), QStringLiteral("Label18"))},
        {QStringLiteral("skin_name2"), Kind::Text, QStringLiteral("'grunt'"), false,
         QStringLiteral("Blue Skin"), inFile(Line::Model, 3),
         inEditor(Group::TopLeft, Control::Text, QStringLiteral("fldSkin2"), 4,
                  QStringLiteral("Blue Skin:"), QStringLiteral("Label13"))},
        {QStringLiteral("decoyskin"), Kind::Int16, QStringLiteral("0"), false,
         QStringLiteral("Decoy Skin #"), inFile(Line::Model, 4),
         inEditor(Group::TopRight, Control::Text, QStringLiteral("fldDecoySkin"), 0,
                  QStringLiteral("Decoy Skin # (blue):"), QStringLiteral("Label24"))},
        {QStringLiteral("max_health"), Kind::Int16, QStringLiteral("100"), false,
         QStringLiteral("Max Health"), inFile(Line::Limits, 3),
         inEditor(Group::TopMiddle, Control::Text, QStringLiteral("fldHealth"), 3,
                  QStringLiteral("Max Health:"), QStringLiteral("Label19"))},
        {QStringLiteral("max_armor"), Kind::Int16, QStringLiteral("100"), false,
         QStringLiteral("Max Armor"), inFile(Line::Limits, 1),
         inEditor(Group::TopMiddle, Control::Text, QStringLiteral("fldArmor"), 1,
                  QStringLiteral("Max Armor:"), QStringLiteral("Label20"))},
        {QStringLiteral("max_speed"), Kind::Int16, QStringLiteral("300"), false,
         QStringLiteral("Max Speed"), inFile(Line::Limits, 2),
         inEditor(Group::TopMiddle, Control::Text, QStringLiteral("fldSpeed"), 2,
                  QStringLiteral("Max Speed:"), QStringLiteral("Label21"))},
    };

    // The ammunition limits: the field of each is named after its column.
    const struct
    {
        const char* column;
        const char* caption;
        const char* defaultValue;
    } ammo[] = {
        {"maxbullets", "Bullets", "200"}, {"maxshells", "Shells", "100"},
        {"maxrockets", "Rockets", "50"},  {"maxgrenades", "Grenades", "50"},
        {"maxcells", "Cells", "200"},     {"maxslugs", "Slugs", "50"},
    };
    // Words count from 1, editor rows from 0 and captions from Label25: maxrockets, with a = 2,
    // gets word 3, row 2 and Label27.
    for (int a = 0; a < 6; ++a) {
        const QString caption = QLatin1String(ammo[a].caption);
        f.append({QLatin1String(ammo[a].column), Kind::Int16, QLatin1String(ammo[a].defaultValue),
                  false, caption, inFile(Line::Ammo, a + 1),
                  inEditor(Group::Ammo, Control::Text, QLatin1String(ammo[a].column), a, caption,
                           numbered("Label", 25 + a))});
    }

    // Weapon slot 1 is the fixed slot the editor labels "Blaster": the file always carries
    // the identifier 1 for it.
    for (int s = 1; s <= 10; ++s) {
        // Slot 3 is column w3, word 3, control dw3, row 2 with the caption "3." and the label
        // Label4. Ten slots take Label2 to Label11.
        Field w{numbered("w", s),
                Kind::Int16,
                s == 1 ? QStringLiteral("1") : QStringLiteral("0"),
                false,
                numbered("Weapon ", s),
                inFile(Line::Weapon, s),
                inEditor(Group::Weapons, Control::Slot, numbered("dw", s), s - 1, rowNumber(s),
                         numbered("Label", s + 1))};
        // A fixed text also makes isChosenSlot() false for this slot, so code that picks the slots
        // by that test leaves it out.
        if (s == 1)
            w.file.fixedText = QStringLiteral("1");
        f.append(w);
    }
    // The names do not run on from one another, so they are listed by slot instead of being
    // computed.
    const char* grenadeLabels[] = {"Label1", "Label14", "Label15"};
    for (int s = 1; s <= 3; ++s)
        f.append({numbered("g", s), Kind::Int16, QStringLiteral("0"), false,
                  numbered("Grenade ", s), inFile(Line::Grenade, s),
                  inEditor(Group::Grenades, Control::Slot, numbered("dg", s), s - 1, rowNumber(s),
                           QLatin1String(grenadeLabels[s - 1]))});

    // The flags belong to reference rows by position. The editor has boxes for eight items;
    // the ninth item flag is only set by an import and never written.
    for (int k = 1; k <= 9; ++k) {
        // Flag k is bit k - 1: i1 is bit 0 and i8 is bit 7. The editor place starts empty and is
        // filled only for flags that have a box.
        Field i{
            numbered("i", k),         Kind::Flag, QStringLiteral("0"), false, numbered("Item ", k),
            inMask(kItemWord, k - 1), {}};
        // Box names count from 0, so i1 is Check1_0 and i8 is Check1_7. The ninth flag keeps an
        // empty editor place, and being unwritten it is also left out of the mask's count in
        // makeMasks().
        if (k <= 8)
            i.editor = inEditor(Group::Items, Control::Check, numbered("Check1_", k - 1), k - 1);
        else
            i.file.written = false;
        f.append(i);
    }
    // The same numbering with a box for every flag: s21 is bit 20 and the box special_20.
    for (int k = 1; k <= 21; ++k)
        f.append({numbered("s", k), Kind::Flag, QStringLiteral("0"), false, numbered("Special ", k),
                  inMask(kSpecialWord, k - 1),
                  inEditor(Group::Special, Control::Check, numbered("special_", k - 1), k - 1)});
    return f;
}

// Each mask names the word it fills and the reference table and identifier column its flags stand
// for. This calls fields(), so makeFields() must never ask for masks().
QList<Mask> makeMasks()
{
    QList<Mask> m = {
        {Line::Limits, kItemWord, QStringLiteral("Item Mask"), QStringLiteral("items"),
         Mask::Reference::Item, QStringLiteral("item"), QStringLiteral("i_id")},
        {Line::Limits, kSpecialWord, QStringLiteral("Special Mask"),
         QStringLiteral("special abilities"), Mask::Reference::Special, QStringLiteral("special"),
         QStringLiteral("s_id")},
    };
    // Raises writtenFlags to one past the highest written bit in the mask's word. Bits 0 to 7
    // bring the items to 8, with i9 at bit 8 passed over as unwritten; bits 0 to 20 bring the
    // special abilities to 21. The whole words of the limits line do not match, since they are
    // words 1 to 3.
    for (Mask& mask : m)
        for (const Field& field : fields())
            if (field.file.line == mask.line && field.file.word == mask.word &&
                field.file.written && field.file.bit >= mask.writtenFlags)
                mask.writtenFlags = field.file.bit + 1;
    return m;
}

} // namespace

const QList<Field>& fields()
{
    // Built on the first call, which C++ makes once even with several threads, and kept to the
    // program's end, so references to a field stay valid. makeFields() must not call fields(),
    // which would enter this initialisation again.
    static const QList<Field> f = makeFields();
    return f;
}

int fieldCount()
{
    return int(fields().size());
}

// The name is compared without regard to case, so "W1" finds w1. An unknown name gives -1, which a
// caller must check before using it as an index.
int indexOf(QStringView name)
{
    const QList<Field>& f = fields();
    for (qsizetype i = 0; i < f.size(); ++i)
        if (name.compare(f[i].name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QStringList names()
{
    QStringList out;
    for (const Field& f : fields())
        out.append(f.name);
    return out;
}

// The first call also builds the fields if nothing has asked for them yet.
const QList<Mask>& masks()
{
    static const QList<Mask> m = makeMasks();
    return m;
}

// An empty answer means there is no objection. Only text that goes into the class file is put to
// the seven-bit check: skin_name1 is, while max_health, being a number, is not. An unknown column
// also gets an empty answer, so this does not tell whether a column exists.
QString refusedText(QStringView column, const QString& text)
{
    const int c = indexOf(column);
    if (c < 0)
        return {};
    const Field& f = fields()[c];
    if (f.kind != schema::Kind::Text || f.file.line == Line::None || !f.file.written)
        return {};
    return base::sevenbit::refusal(text);
}

} // namespace classrecord

} // namespace store
