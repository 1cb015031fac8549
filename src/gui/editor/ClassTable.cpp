/*
 * Presents class records as a Qt table model: rows are the records held in m_classes, columns
 * follow the shared field list of store::classrecord. load reads records and reference names, then
 * hands them to setClasses, which swaps rows and both name maps in one model reset. From there
 * data answers with either the raw value or a text built by shownText, which looks slot
 * identifiers up in those maps. Edits through setData change the rows in memory and are not
 * written to a store here.
 */
#include "gui/editor/ClassTable.h"

#include "model/editor/Captions.h"
#include "model/editor/Lint.h"
#include "model/editor/ReferenceLists.h"
#include "store/ClassGroups.h"

#include <QCoreApplication>

namespace gui {

namespace {

// Inserting an identifier again replaces its name: entries 7 "A" and 7 "B" leave 7 with "B".
QHash<qint64, QString> namesOf(const QList<model::classes::PickerEntry>& entries)
{
    QHash<qint64, QString> names;
    // The pickers select the last entry of an identifier; so does the name shown here.
    for (const model::classes::PickerEntry& e : entries)
        names.insert(e.id, e.name);
    return names;
}

} // namespace

bool ClassTable::load(store::Connection& dat, store::Connection& ref, const QString& configName,
                      QString* error)
{
    // The reads run in order and stop at the first failure, whose reason is left in error. The
    // table is touched only after all three succeed, so a failed load keeps the previous rows and
    // names.
    QString stored;
    QList<store::classrecord::Values> rows;
    QList<model::classes::PickerEntry> weapons, grenades;
    if (!model::lint::readClasses(dat, configName, &stored, &rows, error) ||
        !model::classes::enabledWeapons(ref, &weapons, error) ||
        !model::classes::enabledGrenades(ref, &grenades, error))
        return false;
    setClasses(rows, namesOf(weapons), namesOf(grenades));
    return true;
}

void ClassTable::setClasses(const QList<store::classrecord::Values>& classes,
                            const QHash<qint64, QString>& weaponNames,
                            const QHash<qint64, QString>& grenadeNames)
{
    // Rows and names change inside one reset, so a view never pairs new identifiers with old
    // names.
    beginResetModel();
    m_classes = classes;
    m_weapons = weaponNames;
    m_grenades = grenadeNames;
    endResetModel();
}

int ClassTable::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_classes.size());
}

int ClassTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : store::classrecord::fieldCount();
}

QString ClassTable::shownText(int column, const store::classrecord::Value& v) const
{
    const store::classrecord::Field& f = store::classrecord::fields()[column];
    if (v.isNull())
        return {};
    if (!v.isNumber())
        return v.text();
    // Only numeric slot values reach the lookup. An identifier 99 without a name reads "99 (no
    // enabled weapon)", so the user still sees what is stored.
    if (store::classrecord::isChosenSlot(f)) {
        const bool grenade = store::classrecord::isGrenadeSlot(f);
        const QHash<qint64, QString>& names = grenade ? m_grenades : m_weapons;
        const auto it = names.find(v.number());
        if (it != names.end())
            return *it;
        return (grenade ? QCoreApplication::translate("gui::ClassTable", "%1 (no enabled grenade)")
                        : QCoreApplication::translate("gui::ClassTable", "%1 (no enabled weapon)"))
            .arg(v.number());
    }
    return QString::number(v.number());
}

QVariant ClassTable::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_classes.size())
        return {};
    const store::classrecord::Value& v = m_classes[index.row()][index.column()];
    if (role == Qt::DisplayRole)
        return shownText(index.column(), v);
    if (role != Qt::EditRole)
        return {};
    // An invalid QVariant keeps a missing value distinct from a stored 0 or an empty text.
    if (v.isNull())
        return {};
    return v.isNumber() ? QVariant(v.number()) : QVariant(v.text());
}

QVariant ClassTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= store::classrecord::fieldCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const store::classrecord::Field& f = store::classrecord::fields()[section];
    if (role == Qt::UserRole)
        return f.name;
    if (role == Qt::DisplayRole)
        return model::captions::shown(f.caption);
    return {};
}

bool ClassTable::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_classes.size())
        return false;
    store::classrecord::Value& v = m_classes[index.row()][index.column()];
    // The column's kind decides the stored type, not the type of the incoming variant: the text
    // "12" becomes the number 12 in a numeric column and stays text in a text column.
    if (value.isNull() || !value.isValid())
        v.setNull();
    else if (store::classrecord::fields()[index.column()].kind == store::schema::Kind::Text)
        v.setText(value.toString());
    else
        v.setNumber(value.toLongLong());
    // Both roles are announced because the shown text is derived from the stored value.
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags ClassTable::flags(const QModelIndex& index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

} // namespace gui
