#include "model/editor/Lint.h"

#include "base/MessageText.h"
#include "model/classfile/ClassFile.h"
#include "model/config/ConfigCommands.h"
#include "model/editor/Captions.h"
#include "store/ClassGroups.h"
#include "store/Database.h"
#include "store/Journal.h"
#include "store/Statement.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <vector>

namespace model {

namespace lint {

namespace {

using store::classrecord::Field;
using store::classrecord::Line;
using store::classrecord::Value;
using store::classrecord::Values;

bool offers(const std::vector<qint64>& sortedIds, qint64 id)
{
    return std::binary_search(sortedIds.begin(), sortedIds.end(), id);
}

std::vector<qint64> sortedIds(const QList<classes::PickerEntry>& entries)
{
    std::vector<qint64> ids;
    ids.reserve(std::size_t(entries.size()));
    for (const classes::PickerEntry& e : entries)
        ids.push_back(e.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The writer refuses a record's text only for a character outside printable seven-bit
// ASCII: the text of nearly every field is seen to pass in one pass, without building it.
QString refusedRecordText(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() >= 0x7F)
            return refusedFieldText(text);
    return {};
}

// A slot holding 0 is an empty slot, as a new class has them ("(none: 0)" in the editor); one
// holding an identifier no enabled row carries is carried into the class file as it stands,
// and the mod finds no such weapon.
QString slotProblem(const Field& f, const Value& v, const std::vector<qint64>& weapons,
                    const std::vector<qint64>& grenades)
{
    const bool weapon = f.file.line == Line::Weapon;
    if (v.isNull())
        return weapon ? QCoreApplication::translate("model::lint", "holds no weapon.")
                      : QCoreApplication::translate("model::lint", "holds no grenade.");
    if (v.isNumber() && v.number() == 0)
        return {};
    if (!v.isNumber() || !offers(weapon ? weapons : grenades, v.number())) {
        const QString held = v.isNumber() ? QString::number(v.number()) : v.text();
        return (weapon ? QCoreApplication::translate(
                             "model::lint", "holds %1; the class file carries %1, which no enabled "
                                            "weapon has.")
                       : QCoreApplication::translate(
                             "model::lint", "holds %1; the class file carries %1, which no enabled "
                                            "grenade has."))
            .arg(held);
    }
    return {};
}

// What the check needs of a field, taken once from the class record's description.
enum class Check
{
    None,      // not written, or not in the file
    Slot,      // a weapon or grenade slot the user chooses
    ClassName, // the class line
    Limit,     // a limit: above zero
    Plain,
};

Check checkOf(const Field& f)
{
    // The configuration's name is a column of every class, but the file carries it once, in
    // its header: it is checked once, for the whole configuration.
    if (!f.file.written || f.file.line == Line::None)
        return Check::None;
    if (store::classrecord::isChosenSlot(f))
        return Check::Slot;
    if (f.file.line == Line::Class)
        return Check::ClassName;
    if (store::classrecord::isLimit(f))
        return Check::Limit;
    return Check::Plain;
}

const std::vector<Check>& checks()
{
    static const std::vector<Check> c = [] {
        std::vector<Check> out;
        for (const Field& f : store::classrecord::fields())
            out.push_back(checkOf(f));
        return out;
    }();
    return c;
}

// word: what the writer refuses of this column's word, or null.
QString valueProblem(Check check, const Field& f, const Value& v,
                     const std::vector<qint64>& weapons, const std::vector<qint64>& grenades,
                     const QString* word)
{
    switch (check) {
    case Check::None:
        return {};
    case Check::Slot:
        return slotProblem(f, v, weapons, grenades);
    case Check::ClassName:
        return v.isNull() || v.text().isEmpty()
                   ? QCoreApplication::translate("model::lint", "is empty.")
                   : refusedRecordText(v.text());
    case Check::Limit:
    case Check::Plain:
        break;
    }
    if (v.isText()) {
        const QString refused = refusedRecordText(v.text());
        if (!refused.isEmpty())
            return refused;
    }
    if (word)
        return *word;
    if (check == Check::Limit && v.isNull())
        return QCoreApplication::translate("model::lint",
                                           "has no value; a limit must be above zero.");
    if (check == Check::Limit && v.isNumber() && v.number() <= 0)
        return QCoreApplication::translate("model::lint", "is %1; a limit must be above zero.")
            .arg(v.number());
    return {};
}

// The masks a class file carries its flags in: the sum of the ticked rows' identifiers must
// fit the mask's 32 bits.
struct MaskFlags
{
    const store::classrecord::Mask* mask = nullptr;
    std::vector<std::pair<int, int>> flags; // column, bit
    QString firstColumn;
};

const std::vector<MaskFlags>& maskFlags()
{
    static const std::vector<MaskFlags> all = [] {
        std::vector<MaskFlags> out;
        const QList<Field>& fields = store::classrecord::fields();
        for (const store::classrecord::Mask& mask : store::classrecord::masks()) {
            MaskFlags m;
            m.mask = &mask;
            for (int c = 0; c < fields.size(); ++c) {
                const Field& f = fields[c];
                if (f.file.line != mask.line || f.file.word != mask.word || f.file.bit < 0 ||
                    f.file.bit >= mask.writtenFlags || f.file.bit >= 32)
                    continue;
                if (m.firstColumn.isEmpty())
                    m.firstColumn = f.name;
                m.flags.emplace_back(c, f.file.bit);
            }
            out.push_back(std::move(m));
        }
        return out;
    }();
    return all;
}

void checkMasks(const Values& values, const References& refs, QList<Problem>* out,
                const Problem& about)
{
    for (const MaskFlags& m : maskFlags()) {
        bool ticked[32] = {};
        for (const auto& [column, bit] : m.flags)
            ticked[bit] = values[column].number() != 0;
        const QList<qint64>& ids = m.mask->reference == store::classrecord::Mask::Reference::Item
                                       ? refs.itemIds
                                       : refs.specialIds;
        qint32 sum = 0;
        if (!buildMask(ticked, m.mask->writtenFlags, ids, &sum)) {
            Problem p = about;
            p.field = captions::shown(m.mask->caption);
            p.column = m.firstColumn;
            p.text = QCoreApplication::translate(
                "model::lint", "is the sum of the ticked rows' identifiers, which is more "
                               "than a 32-bit signed number can hold.");
            out->append(p);
        }
    }
}

Value at(const Values& values, QStringView name)
{
    const int c = store::classrecord::indexOf(name);
    return c < 0 ? Value() : values[c];
}

// "class 5", "classes 5 and 7", "classes 2, 5 and 7"
QString classList(const QList<int>& nums)
{
    QStringList words;
    for (int n : nums)
        words << QString::number(n);
    if (words.size() == 1)
        return QCoreApplication::translate("model::lint", "class %1").arg(words.first());
    const QString last = words.takeLast();
    return QCoreApplication::translate("model::lint", "classes %1 and %2")
        .arg(words.join(QStringLiteral(", ")), last);
}

} // namespace

bool readReferences(store::Connection& ref, References* refs, QString* error)
{
    *refs = {};
    int itemFlags = 0, specialFlags = 0;
    for (const store::classrecord::Mask& m : store::classrecord::masks())
        (m.reference == store::classrecord::Mask::Reference::Item ? itemFlags : specialFlags) =
            m.writtenFlags;
    classes::ReferenceRows rows;
    if (!classes::referenceRows(ref, itemFlags, specialFlags, &rows, error))
        return false;
    refs->weapons = std::move(rows.weapons);
    refs->grenades = std::move(rows.grenades);
    for (const classes::BoxRow& r : rows.items)
        refs->itemIds.append(r.id);
    for (const classes::BoxRow& r : rows.specials)
        refs->specialIds.append(r.id);
    return true;
}

void Checker::addName(int classNum, const QString& name)
{
    m_any = true;
    if (!name.isEmpty())
        m_byName[name].append(classNum);
}

QList<Problem> Checker::checkWhole(const QString& configName) const
{
    QList<Problem> out;
    if (!configName.isEmpty()) {
        const QString refused = refusedFieldText(configName, FieldPlace::Header);
        if (!refused.isEmpty())
            out.append({0,
                        {},
                        captions::shown(QStringLiteral("Config Name")),
                        QStringLiteral("package_name"),
                        refused});
    }
    if (!m_any)
        out.append({0,
                    {},
                    {},
                    {},
                    QCoreApplication::translate("model::lint", "The configuration has no class.")});
    return out;
}

void Checker::checkClass(const Values& v, QList<Problem>* out) const
{
    static const int nameColumn = store::classrecord::indexOf(u"class_name");
    static const int numColumn = store::classrecord::indexOf(u"class_num");
    const QList<Field>& fields = store::classrecord::fields();
    const std::vector<Check>& check = checks();
    if (!m_prepared) {
        // The references may be read after the checker is made, and the names are all
        // given before the first class.
        m_weaponIds = sortedIds(m_refs.weapons);
        m_grenadeIds = sortedIds(m_refs.grenades);
        // Most names are a single class's: a class is looked up only among the others.
        for (auto it = m_byName.cbegin(); it != m_byName.cend(); ++it)
            if (it->size() > 1)
                m_shared.insert(it.key(), it.value());
        m_prepared = true;
    }
    Problem about;
    about.classNum = int(v[numColumn].number());
    about.className = v[nameColumn].text();
    // Seldom any: the words of the class the writer refuses, a column at most once.
    const QList<QPair<int, QString>> words = refusedWords(v);
    for (int c = 0; c < fields.size(); ++c) {
        const QString* word = nullptr;
        for (const auto& w : words)
            if (w.first == c) {
                word = &w.second;
                break;
            }
        QString text =
            valueProblem(check[std::size_t(c)], fields[c], v[c], m_weaponIds, m_grenadeIds, word);
        if (text.isEmpty() && c == nameColumn && !about.className.isEmpty() &&
            !m_shared.isEmpty()) {
            QList<int> others = m_shared.value(about.className);
            others.removeOne(about.classNum);
            if (!others.isEmpty())
                text = QCoreApplication::translate("model::lint", "is the name of %1 as well.")
                           .arg(classList(others));
        }
        if (text.isEmpty())
            continue;
        Problem p = about;
        p.field = captions::shown(fields[c].caption);
        p.column = fields[c].name;
        p.text = text;
        out->append(p);
    }
    checkMasks(v, m_refs, out, about);
}

QList<Problem> check(const QString& configName, const QList<Values>& classes,
                     const References& refs)
{
    Checker checker(refs);
    for (const Values& v : classes)
        checker.addName(int(at(v, u"class_num").number()), at(v, u"class_name").text());
    QList<Problem> out = checker.checkWhole(configName);
    for (const Values& v : classes)
        checker.checkClass(v, &out);
    return out;
}

bool readClasses(store::Connection& dat, const QString& configName, QString* storedName,
                 QList<Values>* classes, QString* error)
{
    classes->clear();
    // The name and the rows from one snapshot, so a configuration another program deletes
    // meanwhile is either read whole or not found.
    const store::ReadSnapshot snapshot(dat);
    const auto cannotRead = [&](const QSqlQuery& q) {
        *error =
            QCoreApplication::translate("model::lint", "The classes of '%1' cannot be read: %2")
                .arg(base::msgtext::shown(configName), store::describe(q.lastError()));
        return false;
    };
    // The name as typed stands for the configuration of its key, as everywhere.
    std::optional<QString> stored;
    if (!config::storedName(dat, configName, &stored, error))
        return false;
    if (!stored) {
        *error = config::noSuchConfig(configName);
        return false;
    }
    *storedName = *stored;
    QSqlQuery q(dat.db());
    q.setForwardOnly(true);

    const QList<Field>& fields = store::classrecord::fields();
    q.prepare(
        QStringLiteral("select %1 from classdef where package_name = ? and %2 order by class_num")
            .arg(store::classrecord::names().join(QStringLiteral(", ")),
                 store::journal::liveClasses()));
    q.addBindValue(*storedName);
    if (!q.exec())
        return cannotRead(q);
    while (q.next()) {
        Values v;
        for (int c = 0; c < fields.size(); ++c) {
            const QVariant value = q.value(c);
            if (value.isNull())
                v[c].setNull();
            else if (fields[c].kind == store::schema::Kind::Text)
                v[c].setText(value.toString());
            else
                v[c].setNumber(value.toLongLong());
        }
        classes->append(std::move(v));
    }
    if (q.lastError().isValid())
        return cannotRead(q);
    return true;
}

bool checkConfiguration(store::Connection& dat, store::Connection& ref, const QString& configName,
                        const std::function<void(const Problem&)>& found, QString* error)
{
    // The names and the rows from one snapshot, so a configuration another program deletes
    // meanwhile is either read whole or not found.
    const store::ReadSnapshot snapshot(dat);
    std::optional<QString> stored;
    if (!config::storedName(dat, configName, &stored, error))
        return false;
    if (!stored) {
        *error = config::noSuchConfig(configName);
        return false;
    }
    const auto cannotRead = [&](const QString& why) {
        *error = QStringLiteral("The classes of '%1' cannot be read: %2")
                     .arg(base::msgtext::shown(configName), why);
        return false;
    };
    References refs;
    Checker checker(refs);

    // First the names alone, then the classes one at a time: nothing holds more than the
    // names and the class at hand.
    {
        const std::unique_ptr<store::Statement> names =
            dat.statement(QStringLiteral("select class_num, class_name from classdef "
                                         "where package_name = ? and %1 order by class_num")
                              .arg(store::journal::liveClasses()),
                          store::Statement::Read::Streamed);
        if (!names->isValid())
            return cannotRead(names->error());
        names->bindText(1, *stored);
        store::Statement::Step step;
        while ((step = names->step()) == store::Statement::Step::Row)
            checker.addName(int(names->int64(0)), names->isNull(1) ? QString() : names->text(1));
        if (step == store::Statement::Step::Error)
            return cannotRead(names->error());
    }
    if (!readReferences(ref, &refs, error))
        return false;
    for (const Problem& p : checker.checkWhole(*stored))
        found(p);

    const QList<Field>& fields = store::classrecord::fields();
    const std::unique_ptr<store::Statement> rows =
        dat.statement(QStringLiteral("select %1 from classdef where package_name = ? and %2 "
                                     "order by class_num")
                          .arg(store::classrecord::names().join(QStringLiteral(", ")),
                               store::journal::liveClasses()),
                      store::Statement::Read::Streamed);
    if (!rows->isValid())
        return cannotRead(rows->error());
    rows->bindText(1, *stored);
    Values v;
    QList<Problem> problems;
    store::Statement::Step step;
    while ((step = rows->step()) == store::Statement::Step::Row) {
        // As Qt's driver gives the values: a text column's text, a number column's whole
        // number, whatever the store holds there.
        for (int c = 0; c < fields.size(); ++c) {
            using Type = store::Statement::Type;
            const Type type = rows->type(c);
            if (type == Type::Null)
                v[c].setNull();
            else if (fields[c].kind == store::schema::Kind::Text)
                v[c].setText(type == Type::Text ? rows->text(c) : rows->value(c).toString());
            else
                v[c].setNumber(type == Type::Integer ? rows->int64(c)
                                                     : rows->value(c).toLongLong());
        }
        problems.clear();
        checker.checkClass(v, &problems);
        for (const Problem& p : problems)
            found(p);
    }
    if (step == store::Statement::Step::Error)
        return cannotRead(rows->error());
    return true;
}

bool checkConfiguration(store::Connection& dat, store::Connection& ref, const QString& configName,
                        QList<Problem>* problems, QString* error)
{
    problems->clear();
    QList<Problem> found;
    if (!checkConfiguration(
            dat, ref, configName, [&](const Problem& p) { found.append(p); }, error))
        return false;
    *problems = std::move(found);
    return true;
}

} // namespace lint

} // namespace model
