#pragma once

#include "store/ClassRecord.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>

namespace store {
class Connection;
}

namespace gui {

// The classes of one configuration as a table for the balance charts, without a window:
// one row per class in class number order, one column per class record column. Its roles
// are those of the overview's table: headerData(section, Qt::Horizontal, Qt::UserRole) is
// the column's store name, Qt::EditRole the stored value (numbers as numbers, slot
// identifiers) and Qt::DisplayRole the shown text (a slot shows its weapon's name).
class ClassTable : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Reads the configuration's classes and the names of the enabled weapons and grenades.
    bool load(store::Connection& dat, store::Connection& ref, const QString& configName,
              QString* error);
    // The same from classes and names at hand.
    void setClasses(const QList<store::classrecord::Values>& classes,
                    const QHash<qint64, QString>& weaponNames,
                    const QHash<qint64, QString>& grenadeNames);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Takes an EditRole value as the class's new value (null, a number or a text).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QString shownText(int column, const store::classrecord::Value& v) const;

    QList<store::classrecord::Values> m_classes;
    QHash<qint64, QString> m_weapons, m_grenades;
};

} // namespace gui
