/*
 * Turns the class record's field descriptions into the overview's columns and translates between
 * stored values and cell text in both directions. The column list is built on first use, and the
 * lookups by name or field search it. Reading goes through slotText and setText, which name an
 * identifier or a set of bits from the lists that readReferences loads. Writing goes through
 * parseText, which picks a parser by column type; a set's parsed bits are then meant for mergeSet,
 * which applies them to the stored ones.
 */
#include "model/editor/OverviewColumns.h"
#include "base/MessageText.h"
#include "model/editor/Captions.h"
#include "store/ClassRecord.h"
#include "store/ValueText.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace model {

namespace overview {
namespace {

using store::classrecord::Control;
using store::classrecord::Group;

// Columns follow the order of the record's fields. A set's column stands where its first box was
// met, and later boxes add their field index to its flags, so the position in flags is the box's
// bit number.
QList<Column> makeColumns()
{
    QList<Column> out;
    const QList<store::classrecord::Field>& fields = store::classrecord::fields();
    // The pointer goes into out, so it must be used before the next append, which may move the
    // elements.
    auto setColumn = [&out](ColumnType type) -> Column* {
        for (Column& c : out)
            if (c.type == type)
                return &c;
        return nullptr;
    };
    for (int f = 0; f < fields.size(); ++f) {
        const store::classrecord::Field& field = fields[f];
        const store::classrecord::EditorPlace& place = field.editor;
        // What the class editor neither shows nor lets change stays out: the configuration
        // name (the same in every row) and the fixed first weapon slot.
        if (place.group == Group::None || place.control == Control::None ||
            place.control == Control::Label || !field.file.fixedText.isEmpty())
            continue;
        // A check box outside the Items group goes to the Specials set, whatever its group.
        if (place.control == Control::Check) {
            const bool items = place.group == Group::Items;
            const ColumnType type = items ? ColumnType::Items : ColumnType::Specials;
            if (Column* c = setColumn(type)) {
                c->flags.append(f);
                continue;
            }
            // The two sets carry the captions of the class editor's frames.
            out.append({type,
                        items ? QStringLiteral("items") : QStringLiteral("specials"),
                        items ? QStringLiteral("Items") : QStringLiteral("Special"),
                        store::schema::Kind::Flag,
                        -1,
                        {f}});
            continue;
        }
        ColumnType type =
            field.kind == store::schema::Kind::Text ? ColumnType::Text : ColumnType::Number;
        // The control decides here, not the kind: a slot is a number in the store but is shown by
        // name. The column still keeps the field's kind, which parseSlot needs to convert a bare
        // identifier.
        if (place.control == Control::Slot)
            type = place.group == Group::Grenades ? ColumnType::Grenade : ColumnType::Weapon;
        out.append({type, field.name, field.caption, field.kind, f, {}});
    }
    return out;
}

// A set's text as bits: names of its boxes, each followed by a comma or the end. Names are
// matched longest first, so a name that holds a comma is still found.
bool parseSet(const QList<classes::BoxRow>& boxes, bool items, const QString& text, qint64* bits,
              QString* reason)
{
    *bits = 0;
    // p is the start of the next name. Text that is empty or holds just spaces and commas reaches
    // the end with no bits set and succeeds, which is how a set is cleared.
    qsizetype p = 0;
    const qsizetype n = text.size();
    while (true) {
        while (p < n && (text[p].isSpace() || text[p] == QLatin1Char(',')))
            ++p;
        if (p >= n)
            return true;
        int best = -1;
        qsizetype bestEnd = 0;
        for (int k = 0; k < boxes.size(); ++k) {
            const QString& name = boxes[k].name.trimmed();
            // A candidate must be strictly longer than the best so far, so of two boxes with the
            // same name the earlier one wins.
            if (name.isEmpty() || (best >= 0 && name.size() <= bestEnd - p))
                continue;
            if (QStringView(text).mid(p).startsWith(name, Qt::CaseInsensitive)) {
                qsizetype end = p + name.size();
                qsizetype q = end;
                while (q < n && text[q].isSpace())
                    ++q;
                // A name counts if a comma or the end follows it, so "Gun" is not found in
                // "Gunner". With boxes "Kit" and "Kit, large", the text "Kit, large" matches both;
                // the second reaches position 10 instead of 3 and is taken.
                if (q >= n || text[q] == QLatin1Char(',')) {
                    best = k;
                    bestEnd = end;
                }
            }
        }
        if (best < 0) {
            // The message quotes the text up to the next comma, not the whole rest of the input.
            qsizetype end = text.indexOf(QLatin1Char(','), p);
            if (end < 0)
                end = n;
            *reason = (items ? QCoreApplication::translate("model::overview",
                                                           "\"%1\" is not one of the items")
                             : QCoreApplication::translate(
                                   "model::overview", "\"%1\" is not one of the special abilities"))
                          .arg(base::msgtext::shown(text.mid(p, end - p).trimmed()));
            return false;
        }
        *bits |= qint64(1) << best;
        p = bestEnd;
    }
}

// Tries the names first, then the text of an empty slot, then an identifier, so an entry whose
// name is a number is found by name before the number is read as an identifier. Empty text is
// refused; an empty slot has to be asked for by its own text.
bool parseSlot(const Column& c, const QList<classes::PickerEntry>& entries, const QString& typed,
               QVariant* value, QString* reason)
{
    const QString text = typed.trimmed();
    if (!text.isEmpty()) {
        // The whole list is searched with exact case before case is ignored, so that two names
        // differing in case alone can both be reached.
        for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive})
            for (const classes::PickerEntry& e : entries)
                if (e.name.trimmed().compare(text, cs) == 0) {
                    *value = qint64(e.id);
                    return true;
                }
        // A slot's own texts in the user's language, or in English as kivo-cli and another
        // user's copy write them.
        if (text == slotText({}, QVariant()) || text == QLatin1String("(empty)")) {
            *value = QVariant();
            return true;
        }
        // A slot's own text for an identifier without an entry, or the bare identifier.
        static const QRegularExpression shown(QStringLiteral("^\\(.*:\\s*(-?\\d+)\\)$"));
        // The pattern takes the number after the last colon: "(not in the list: 99)" gives "99".
        // Text that does not match is converted as it stands. An identifier need not be in the
        // list. The conversion's own reason is dropped, because the message below also mentions
        // names.
        const auto m = shown.match(text);
        QString why;
        if (store::valuetext::fromText(c.kind, m.hasMatch() ? m.captured(1) : text, value, &why))
            return true;
    }
    *reason = c.type == ColumnType::Grenade
                  ? QCoreApplication::translate("model::overview",
                                                "it must be the name of an enabled grenade or an "
                                                "identifier from -32768 to 32767")
                  : QCoreApplication::translate("model::overview",
                                                "it must be the name of an enabled weapon or an "
                                                "identifier from -32768 to 32767");
    return false;
}

} // namespace

const QList<Column>& columns()
{
    // Built once and unchanged afterwards, so column indexes and references to a Column stay valid
    // for the whole run.
    static const QList<Column> c = makeColumns();
    return c;
}

int columnCount()
{
    return int(columns().size());
}

int indexOf(QStringView name)
{
    const QStringView n = name.trimmed();
    const QList<Column>& c = columns();
    for (int i = 0; i < c.size(); ++i)
        if (n.compare(c[i].name, Qt::CaseInsensitive) == 0 ||
            n.compare(c[i].caption, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int columnOfField(int field)
{
    // Sets carry -1 as their field, so without this check a field of -1 would find the first set.
    if (field < 0)
        return -1;
    const QList<Column>& c = columns();
    for (int i = 0; i < c.size(); ++i)
        if (c[i].field == field || c[i].flags.contains(field))
            return i;
    return -1;
}

bool isSlot(const Column& c)
{
    return c.type == ColumnType::Weapon || c.type == ColumnType::Grenade;
}

bool isSet(const Column& c)
{
    return c.type == ColumnType::Items || c.type == ColumnType::Specials;
}

const QList<classes::PickerEntry>& References::entries(const Column& c) const
{
    // Any column type but Grenade gets the weapons, so the answer has a meaning for slot columns
    // alone; boxes() likewise falls back to the items.
    return c.type == ColumnType::Grenade ? grenades : weapons;
}

const QList<classes::BoxRow>& References::boxes(const Column& c) const
{
    return c.type == ColumnType::Specials ? specials : items;
}

bool readReferences(store::Connection& ref, References* out, QString* error)
{
    // The number of boxes comes from the columns, so the rows asked for match the flags that each
    // set gathers.
    int itemBoxes = 0, specialBoxes = 0;
    for (const Column& c : columns()) {
        if (c.type == ColumnType::Items)
            itemBoxes = int(c.flags.size());
        if (c.type == ColumnType::Specials)
            specialBoxes = int(c.flags.size());
    }
    classes::ReferenceRows rows;
    if (!classes::referenceRows(ref, itemBoxes, specialBoxes, &rows, error))
        return false;
    // Reached after a successful read; on failure *out keeps what it held.
    out->weapons = std::move(rows.weapons);
    out->grenades = std::move(rows.grenades);
    out->items = std::move(rows.items);
    out->specials = std::move(rows.specials);
    return true;
}

QString slotText(const QList<classes::PickerEntry>& entries, const QVariant& id)
{
    // Null and 0 are different: null skips the search and passes an empty string on, while 0 is
    // looked up like any identifier and passed on as "0" if no entry has it.
    const bool none = id.isNull() || !id.isValid();
    const qint64 v = none ? 0 : id.toLongLong();
    if (!none)
        for (const classes::PickerEntry& e : entries)
            if (e.id == v)
                return e.name;
    return classes::missingSlotText(none ? QString() : QString::number(v));
}

QString setText(const QList<classes::BoxRow>& boxes, qint64 bits)
{
    QString out;
    // The limit of 63 keeps the shift below the sign bit of qint64.
    for (int k = 0; k < boxes.size() && k < 63; ++k) {
        if (!(bits & (qint64(1) << k)))
            continue;
        if (!out.isEmpty())
            out += QStringLiteral(", ");
        out += boxes[k].name;
    }
    return out;
}

bool mergeSet(const QList<classes::BoxRow>& boxes, qint64 stored, qint64 wanted, qint64* result,
              QString* reason)
{
    // Starting from the stored bits keeps those past the end of the box list, whatever was wanted.
    // With stored 5 (101) and wanted 6 (110), boxes 0 and 1 differ and are flipped, giving 6; if
    // either is disabled the call fails and *result is not written.
    qint64 out = stored;
    for (int k = 0; k < boxes.size() && k < 63; ++k) {
        const qint64 bit = qint64(1) << k;
        if ((stored & bit) == (wanted & bit))
            continue;
        if (!boxes[k].enabled) {
            *reason = QCoreApplication::translate(
                          "model::overview", "\"%1\" is disabled, so its box keeps what is stored")
                          .arg(base::msgtext::shown(boxes[k].name));
            return false;
        }
        out ^= bit;
    }
    *result = out;
    return true;
}

bool parseText(const Column& c, const References& refs, const QString& text, QVariant* value,
               QString* reason)
{
    switch (c.type) {
    case ColumnType::Text:
        // The field's own rule, found by its store name, comes before the general conversion. The
        // refusal is a sentence fragment, which is why "it" is put in front.
        if (const QString refused = store::classrecord::refusedText(c.name, text);
            !refused.isEmpty()) {
            *reason = QCoreApplication::translate("model::overview", "it %1").arg(refused);
            return false;
        }
        return store::valuetext::fromText(c.kind, text, value, reason);
    case ColumnType::Number:
        return store::valuetext::fromText(c.kind, text, value, reason);
    case ColumnType::Weapon:
    case ColumnType::Grenade:
        return parseSlot(c, refs.entries(c), text, value, reason);
    case ColumnType::Items:
    case ColumnType::Specials: {
        qint64 bits = 0;
        // These are the bits as typed. Whether a disabled box would change is not checked here,
        // since the stored flags are not known at this point.
        if (!parseSet(refs.boxes(c), c.type == ColumnType::Items, text, &bits, reason))
            return false;
        *value = bits;
        return true;
    }
    }
    return false;
}

QString refusedValue(const QString& caption, const QString& typed, const QString& reason)
{
    // The three texts go in with one arg call, so a "%1" inside the typed text is not replaced.
    // The reason must come without a full stop, as the template adds it.
    return QCoreApplication::translate("model::overview", "\"%1\" cannot take \"%2\": %3.")
        .arg(captions::shown(caption), base::msgtext::shown(typed), reason);
}

} // namespace overview

} // namespace model
