#pragma once

#include "model/editor/OverviewColumns.h"
#include "model/editor/OverviewStore.h"
#include "store/Journal.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>

namespace store {
class Connection;
}

namespace model {

// Every class of one configuration, a row per class in class number order, a column per
// field of the class editor (overview::columns()).
//
// headerData(section, Qt::Horizontal, Qt::UserRole) is the column's store name ("max_health",
// "w2", "items"), DisplayRole its caption. Of a cell, DisplayRole is the text shown (a slot
// by its weapon's name, a set by the names of its ticked boxes), EditRole the stored value:
// a number as a qint64, a text as a QString, no value as an invalid QVariant, a slot as its
// identifier, a set as its flags in bits (bit k for box k). SortRole orders a column: numbers
// as numbers, slots and sets by their text.
//
// setData takes typed text (a QString, converted as the class editor converts it) or a value
// in the form of EditRole, and stores it at once, through the store's rule for rows shown.
class OverviewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int SortRole = Qt::UserRole + 1;
    // Rows read when the model opens and at each fetchMore: enough for a screen at once.
    static constexpr int kFirstRows = 256;

    explicit OverviewModel(QObject* parent = nullptr);
    ~OverviewModel() override;

    // Reads the reference lists (one statement) and the first classes of the configuration
    // (another, through `dat`); the others follow with readMore (or fetchMore), through a
    // connection of their own to the store at datPath. Edits are stored through `dat`.
    bool open(store::Connection& dat, store::Connection& ref, const QString& datPath,
              const QString& config, QString* error);
    // Reads up to maxRows more classes and shows them. Read ahead (show false), they are
    // shown at the end, or when a view asks for more: a view repaints at every row it is
    // given, and a row below the screen shows nothing new.
    bool readMore(int maxRows, QString* error, bool show = true);
    bool readAll(QString* error);
    bool isComplete() const { return m_reader.atEnd() && m_shown == m_rows.size(); }
    const QString& config() const { return m_config; }
    const overview::References& references() const { return m_refs; }
    // Every class read, shown or not yet.
    const overview::ClassRows& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // One value for one cell.
    struct CellValue
    {
        int row = -1;
        int column = -1;
        QVariant value; // typed text, or a value in the form of EditRole
    };
    // Converts every value, then stores them all in one transaction: all or nothing. False
    // with the message: a value refused (the class editor's words), or the store's refusal.
    bool setCells(const QList<CellValue>& cells, QString* error);
    // The value a text stands for in a column (parse), and the shown text of a cell.
    bool parseCell(int column, const QString& text, QVariant* value, QString* reason) const;
    QString cellText(int row, int column) const;
    // Reads these rows again from the store and shows them: another change (an undo) wrote
    // them.
    void reread(const QList<int>& rows);

    qint64 classId(int row) const { return m_rows.id(row); }
    QVariant classNumber(int row) const;
    QString className(int row) const;
    // Who made the class's last change and when, read with the class.
    store::journal::LastChange lastChange(int row) const;
    int rowOfClass(int classNum) const; // -1 when no row has the number
    // For the sorting and filtering proxy, straight from the values.
    bool lessThan(int column, int left, int right) const;
    bool matches(int row, const QString& filter) const;

signals:
    // A failure while reading the classes.
    void readFailed(const QString& message);
    // Values of these rows were stored (one transaction of setCells).
    void cellsStored(const QList<int>& rows);
    // setData refused a value: the message for the user and the text typed.
    void editRefused(const QModelIndex& index, const QString& message, const QString& typed);

private:
    QVariant editValue(int row, int column) const;
    qint64 setBits(int row, const overview::Column& c) const;
    bool change(const CellValue& cell, overview::ClassUpdate* update, QString* error) const;
    void rowsChanged(const QList<int>& rows);
    int slotRank(const overview::Column& c, int row) const;

    store::Connection* m_dat = nullptr;
    QString m_config;
    overview::References m_refs;
    overview::ClassReader m_reader;
    overview::ClassRows m_rows; // may hold more rows than are shown while a slice is read
    int m_shown = 0;            // the rows the model shows
    QList<int> m_changedRows;   // rows changed, not yet told
    QHash<qint64, int> m_weaponRank, m_grenadeRank; // an entry's place in name order
    int m_classNumField = -1;
    int m_classNameField = -1;
    int m_modelField = -1;
};

} // namespace model
