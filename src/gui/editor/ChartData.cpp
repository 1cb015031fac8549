/*
 * Turns a table of classes into the plain data the charts are drawn from. readModel finds the
 * columns by their store names, puts them in class record order, then copies the limits and
 * gathers the slots into one entry per weapon or grenade. Everything per class is indexed by the
 * row's place in the range read, not by the model's row. axisLabels shortens names for the axis,
 * and the kind functions translate between kinds and their names.
 */
#include "gui/editor/ChartData.h"

#include "model/editor/Captions.h"
#include "store/ClassGroups.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace gui {

namespace charts {

namespace {

const QString kEllipsis = QStringLiteral("\u2026");

// The flag is part of the key so that a weapon and a grenade with the same identifier stay two
// entries.
struct ArmKey
{
    bool grenade;
    qint64 id;
    friend bool operator==(const ArmKey&, const ArmKey&) = default;
};

// QHash finds this overload through the namespace of ArmKey. It must agree with operator==, so it
// uses the same two fields and nothing else.
size_t qHash(const ArmKey& k, size_t seed = 0)
{
    return ::qHash(k.id, seed) ^ (k.grenade ? 1u : 0u);
}

} // namespace

// The comparison is exact, case included. Without a match kind is left as it was.
bool kindFromName(const QString& name, Kind* kind)
{
    for (Kind k : {Kind::Limits, Kind::Ammo, Kind::Weapons})
        if (name == kindName(k)) {
            *kind = k;
            return true;
        }
    return false;
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Limits:
        return QStringLiteral("limits");
    case Kind::Ammo:
        return QStringLiteral("ammo");
    case Kind::Weapons:
        return QStringLiteral("weapons");
    }
    return {};
}

// A range past the end is cut, not refused: with 95 rows, first 80 and count 40 give min(40, 95 -
// 80) = 15 classes. A first beyond the last row gives none.
ChartData readModel(const QAbstractItemModel& model, int first, int count)
{
    ChartData data;
    const int total = model.rowCount();
    first = std::clamp(first, 0, total);
    const int rows = count < 0 ? total - first : std::min(count, total - first);
    int nameColumn = -1;
    struct SlotColumn
    {
        int section;
        const store::classrecord::Field* field;
    };
    QList<SlotColumn> slotColumns;
    const QList<store::classrecord::Field>& fields = store::classrecord::fields();

    // The measures in the order of the class record, whatever order the view shows.
    QList<std::pair<int, int>> limitColumns, ammoColumns; // (field index, section)
    for (int section = 0; section < model.columnCount(); ++section) {
        const QString name = model.headerData(section, Qt::Horizontal, Qt::UserRole).toString();
        const int index = store::classrecord::indexOf(name);
        if (index < 0)
            continue;
        const store::classrecord::Field& f = fields[index];
        if (f.name == QLatin1String("class_name"))
            nameColumn = section;
        else if (store::classrecord::isBodyLimit(f))
            limitColumns.append({index, section});
        else if (store::classrecord::isAmmoLimit(f))
            ammoColumns.append({index, section});
        else if (store::classrecord::isChosenSlot(f))
            slotColumns.append({section, &f});
    }
    // Pairs compare by field index first, which restores the record's order when the view's
    // columns were moved.
    std::sort(limitColumns.begin(), limitColumns.end());
    std::sort(ammoColumns.begin(), ammoColumns.end());
    // The pointers all point into the one list of fields, so comparing addresses compares field
    // positions.
    std::sort(slotColumns.begin(), slotColumns.end(),
              [](const SlotColumn& a, const SlotColumn& b) { return a.field < b.field; });

    data.classNames.reserve(rows);
    // Without a name column a class is called by its place in the whole model, counted from 1.
    for (int r = 0; r < rows; ++r)
        data.classNames.append(
            nameColumn < 0
                ? QString::number(first + r + 1)
                : model.data(model.index(first + r, nameColumn), Qt::DisplayRole).toString());

    const auto readMeasures = [&](const QList<std::pair<int, int>>& columns, QList<Measure>* out) {
        for (const auto& [index, section] : columns) {
            Measure m{fields[index].name, model::captions::shown(fields[index].caption), {}};
            m.values.reserve(rows);
            for (int r = 0; r < rows; ++r)
                m.values.append(
                    model.data(model.index(first + r, section), Qt::EditRole).toDouble());
            out->append(std::move(m));
        }
    };
    readMeasures(limitColumns, &data.limits);
    readMeasures(ammoColumns, &data.ammo);

    QHash<ArmKey, int> armIndex;
    for (const SlotColumn& column : slotColumns) {
        const bool grenade = store::classrecord::isGrenadeSlot(*column.field);
        for (int r = 0; r < rows; ++r) {
            const QModelIndex cell = model.index(first + r, column.section);
            const QVariant id = model.data(cell, Qt::EditRole);
            // An empty slot holds no identifier and must not become an entry of its own.
            if (id.isNull() || !id.isValid())
                continue;
            const ArmKey key{grenade, id.toLongLong()};
            auto it = armIndex.find(key);
            // The hash keeps positions in data.arms, not pointers, because append may move the
            // elements. The name comes from the first cell that holds the identifier, and inSlots
            // gets an entry for every class, carrying or not.
            if (it == armIndex.end()) {
                Arm arm{key.id, grenade, model.data(cell, Qt::DisplayRole).toString(), {}};
                arm.inSlots.resize(rows);
                it = armIndex.insert(key, int(data.arms.size()));
                data.arms.append(std::move(arm));
            }
            data.arms[*it].inSlots[r].append(model::captions::shown(column.field->caption));
        }
    }
    // False sorts before true, so weapons come before grenades. This has to come last: it moves
    // the entries, and the positions in armIndex no longer fit afterwards.
    std::stable_sort(data.arms.begin(), data.arms.end(), [](const Arm& a, const Arm& b) {
        return std::pair(a.grenade, a.id) < std::pair(b.grenade, b.id);
    });
    return data;
}

// With maxChars 5, "Soldier" and "Soldiers" both shorten to four letters and the ellipsis, so the
// second gets " (2)" appended. That suffix may take a label past maxChars.
QStringList axisLabels(const QStringList& names, int maxChars)
{
    QStringList labels;
    QSet<QString> used;
    labels.reserve(names.size());
    for (const QString& name : names) {
        QString label = name.size() > maxChars ? name.left(maxChars - 1) + kEllipsis : name;
        const QString base = label;
        // Each try starts again from base, so suffixes don't pile up, and a number already taken
        // by a real name is passed over.
        for (int n = 2; used.contains(label); ++n)
            label = base + QStringLiteral(" (%1)").arg(n);
        used.insert(label);
        labels.append(label);
    }
    return labels;
}

} // namespace charts

} // namespace gui
