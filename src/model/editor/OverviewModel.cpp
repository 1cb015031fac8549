/*
 * Presents class records as an editable table that is read in portions. m_rows holds what has been
 * read and m_shown how much of it views know about; the two can differ while reading goes on. open
 * must succeed before the rest is of use. Every edit, whether from setData or a list of cells,
 * goes through setCells: change converts each cell into field changes, storeClasses writes them,
 * and then m_rows is updated and the views are told later through rowsChanged. lessThan and
 * matches serve sorting and filtering by reading the rows directly.
 */
#include "model/editor/OverviewModel.h"
#include "model/editor/Captions.h"
#include "store/ClassRecord.h"
#include "store/ValueText.h"

#include <QCoreApplication>
#include <QMap>

#include <algorithm>
#include <limits>

namespace model {

using overview::Column;
using overview::ColumnType;

namespace {

// There is no range check; the column must already be known to be valid.
const Column& columnAt(int column)
{
    return overview::columns()[column];
}

// Tells typed text, which has to be parsed, from a value in the form that EditRole hands out.
bool isText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString;
}

// Maps an identifier to its place in the list sorted by name without regard to case, so that
// sorting a slot column compares numbers instead of names. Entries 7 "beta" and 3 "Alpha" give 3
// rank 0 and 7 rank 1. The stable sort keeps equal names in list order, and a repeated identifier
// keeps its first place.
QHash<qint64, int> rankByName(const QList<classes::PickerEntry>& entries)
{
    QList<classes::PickerEntry> sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    QHash<qint64, int> rank;
    for (int i = 0; i < sorted.size(); ++i)
        if (!rank.contains(sorted[i].id))
            rank.insert(sorted[i].id, i);
    return rank;
}

} // namespace

OverviewModel::OverviewModel(QObject* parent) : QAbstractTableModel(parent)
{
    // Looked up once because className, rowOfClass and matches need these indexes for row after
    // row.
    m_classNumField = store::classrecord::indexOf(u"class_num");
    m_classNameField = store::classrecord::indexOf(u"class_name");
    m_modelField = store::classrecord::indexOf(u"model_name");
}

OverviewModel::~OverviewModel() = default;

// Keeps a pointer to dat for later edits, so that connection must outlive the model's use of it.
// The reset is closed on failure too, and m_shown then stays 0, so views see an empty table even
// if some rows were read.
bool OverviewModel::open(store::Connection& dat, store::Connection& ref, const QString& datPath,
                         const QString& config, QString* error)
{
    beginResetModel();
    m_dat = &dat;
    m_config = config;
    m_rows.clear();
    // Row numbers waiting to be announced belong to the old content; with the list empty, a call
    // already queued finds nothing to do.
    m_changedRows.clear();
    m_shown = 0;
    const bool ok = overview::readReferences(ref, &m_refs, error) &&
                    m_reader.open(dat, datPath, config, kFirstRows, &m_rows, error);
    if (ok) {
        m_weaponRank = rankByName(m_refs.weapons);
        m_grenadeRank = rankByName(m_refs.grenades);
        m_shown = m_rows.size();
    }
    endResetModel();
    return ok;
}

// With show false the rows gather in m_rows unseen until the reader reaches its end, and then
// appear in one insertion. A failed read does not hold back rows that were already read: with show
// set they are still shown.
bool OverviewModel::readMore(int maxRows, QString* error, bool show)
{
    bool ok = true;
    if (!m_reader.atEnd())
        ok = m_reader.read(maxRows, &m_rows, error);
    if ((show || m_reader.atEnd()) && m_rows.size() > m_shown) {
        // rowCount answers with m_shown, so it may change only between the begin and end calls.
        // With 200 rows shown and 500 read, rows 200 to 499 are announced.
        beginInsertRows({}, m_shown, m_rows.size() - 1);
        m_shown = m_rows.size();
        endInsertRows();
    }
    return ok;
}

// Reads in portions without showing them, which spares the views an insertion for each portion.
// After a failure, rows read so far can stay unseen until a later readMore shows them.
bool OverviewModel::readAll(QString* error)
{
    while (!isComplete())
        if (!readMore(4096, error, false))
            return false;
    return true;
}

bool OverviewModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !isComplete();
}

void OverviewModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid())
        return;
    QString error;
    // Qt's fetchMore returns nothing, so a failure can be reported by signal alone.
    if (!readMore(kFirstRows, &error))
        emit readFailed(error);
}

int OverviewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

int OverviewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : overview::columnCount();
}

QVariant OverviewModel::classNumber(int row) const
{
    return m_rows.value(row, m_classNumField);
}

QString OverviewModel::className(int row) const
{
    return m_rows.text(row, m_classNameField);
}

store::journal::LastChange OverviewModel::lastChange(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    return store::journal::lastChangeOf(m_rows.lastChange(row));
}

int OverviewModel::rowOfClass(int classNum) const
{
    // Searches the shown rows, so a class that is not shown yet gives -1; call readAll first when
    // the answer must cover the whole table. Rows without a number are passed over, and the first
    // of several equal numbers wins.
    for (int r = 0; r < m_shown; ++r)
        if (!m_rows.isNull(r, m_classNumField) && m_rows.number(r, m_classNumField) == classNum)
            return r;
    return -1;
}

// Any value but 0 counts as ticked. Flags holding 1, 0 and 1 give bits 5.
qint64 OverviewModel::setBits(int row, const Column& c) const
{
    qint64 bits = 0;
    for (int k = 0; k < c.flags.size(); ++k)
        if (m_rows.number(row, c.flags[k]) != 0)
            bits |= qint64(1) << k;
    return bits;
}

QVariant OverviewModel::editValue(int row, int column) const
{
    const Column& c = columnAt(column);
    // A set has no field of its own (its index is -1), so it must be handled before the row is
    // asked for c.field.
    if (overview::isSet(c))
        return setBits(row, c);
    return m_rows.value(row, c.field);
}

QString OverviewModel::cellText(int row, int column) const
{
    const Column& c = columnAt(column);
    switch (c.type) {
    case ColumnType::Text:
    case ColumnType::Number:
        return store::valuetext::toText(c.kind, m_rows.value(row, c.field));
    case ColumnType::Weapon:
    case ColumnType::Grenade:
        return overview::slotText(m_refs.entries(c), m_rows.value(row, c.field));
    case ColumnType::Items:
    case ColumnType::Specials:
        return overview::setText(m_refs.boxes(c), setBits(row, c));
    }
    return {};
}

QVariant OverviewModel::data(const QModelIndex& index, int role) const
{
    // The limit is m_shown, not the size of m_rows, so rows that were read but not announced stay
    // hidden.
    if (!index.isValid() || index.row() >= m_shown || index.column() >= overview::columnCount())
        return {};
    const int row = index.row();
    const Column& c = columnAt(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return cellText(row, index.column());
    case Qt::EditRole:
        return editValue(row, index.column());
    case SortRole:
        // An empty number takes the lowest value, which puts it first, as lessThan does. Slots are
        // given here by their text, whereas lessThan puts identifiers without an entry before the
        // named ones.
        if (c.type == ColumnType::Number)
            return m_rows.isNull(row, c.field) ? std::numeric_limits<qint64>::min()
                                               : m_rows.number(row, c.field);
        return cellText(row, index.column());
    case Qt::TextAlignmentRole:
        if (c.type == ColumnType::Number)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::ToolTipRole:
        // A set seldom fits its cell.
        if (overview::isSet(c))
            return cellText(row, index.column());
        return {};
    default:
        return {};
    }
}

QVariant OverviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= overview::columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return captions::shown(columnAt(section).caption);
    if (role == Qt::UserRole)
        return columnAt(section).name;
    return {};
}

Qt::ItemFlags OverviewModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

bool OverviewModel::parseCell(int column, const QString& text, QVariant* value,
                              QString* reason) const
{
    return overview::parseText(columnAt(column), m_refs, text, value, reason);
}

// Converts one cell and adds the resulting field changes to *update; neither the store nor m_rows
// is touched. Each change carries the old value, the new one and the text that stands for it. A
// cell that already holds the value adds nothing.
bool OverviewModel::change(const CellValue& cell, overview::ClassUpdate* update,
                           QString* error) const
{
    const Column& c = columnAt(cell.column);
    const int row = cell.row;
    QVariant value;
    QString typed;
    QString reason;
    if (isText(cell.value)) {
        typed = cell.value.toString();
        if (!parseCell(cell.column, typed, &value, &reason)) {
            *error = overview::refusedValue(c.caption, typed, reason);
            return false;
        }
    } else if (overview::isSet(c)) {
        // A set that does not come as text comes as its bits; the names are made from them for the
        // message and the change record.
        value = cell.value.toLongLong();
        typed = overview::setText(m_refs.boxes(c), value.toLongLong());
    } else {
        // A value in the form of EditRole goes through the same conversion as typed text.
        typed = store::valuetext::toText(c.kind, cell.value);
        if (!store::valuetext::fromText(c.kind, typed, &value, &reason)) {
            *error = overview::refusedValue(c.caption, typed, reason);
            return false;
        }
        // The number was needed for the conversion; from here on the slot is described by its name
        // instead.
        if (overview::isSlot(c))
            typed = overview::slotText(m_refs.entries(c), value);
    }

    if (overview::isSet(c)) {
        qint64 bits = 0;
        const qint64 stored = setBits(row, c);
        // Wanted bits pass through mergeSet whether they were typed or given as a number, so a
        // disabled box is refused either way.
        if (!overview::mergeSet(m_refs.boxes(c), stored, value.toLongLong(), &bits, &reason)) {
            *error = overview::refusedValue(c.caption, typed, reason);
            return false;
        }
        for (int k = 0; k < c.flags.size(); ++k) {
            const bool was = stored & (qint64(1) << k);
            const bool now = bits & (qint64(1) << k);
            // A set is stored as separate flag fields, and just those that differ are written.
            // Going from bits 5 to 4 gives a single change, flag 0 to 0.
            if (was != now)
                update->changes.append(
                    {c.flags[k], m_rows.value(row, c.flags[k]), qint64(now ? 1 : 0), typed});
        }
        return true;
    }
    const QVariant shown = m_rows.value(row, c.field);
    if (!store::valuetext::sameValue(c.kind, value, shown))
        update->changes.append({c.field, shown, value, typed});
    return true;
}

// Works in three steps: convert every cell, store the classes that differ, then update the rows in
// memory. A refused cell ends the call in the first step, before anything has been written.
bool OverviewModel::setCells(const QList<CellValue>& cells, QString* error)
{
    if (!m_dat) {
        *error = QCoreApplication::translate("model::overview", "The overview is not open.");
        return false;
    }
    // One update per class, in the order the cells name them.
    QList<overview::ClassUpdate> updates;
    QList<int> rows;
    QMap<int, int> updateOfRow;
    for (const CellValue& cell : cells) {
        // Cells outside the shown table are skipped without an error.
        if (cell.row < 0 || cell.row >= m_shown || cell.column < 0 ||
            cell.column >= overview::columnCount())
            continue;
        // Maps a row to its place in updates, so that several cells of one class end up in one
        // update. The rows list runs parallel to updates.
        auto it = updateOfRow.find(cell.row);
        if (it == updateOfRow.end()) {
            it = updateOfRow.insert(cell.row, int(updates.size()));
            updates.append(
                {m_rows.id(cell.row), m_config, classNumber(cell.row), className(cell.row), {}});
            rows.append(cell.row);
        }
        if (!change(cell, &updates[*it], error))
            return false;
    }
    QList<overview::ClassUpdate> changed;
    QList<int> changedRows;
    for (int i = 0; i < updates.size(); ++i)
        if (!updates[i].changes.isEmpty()) {
            changed.append(updates[i]);
            changedRows.append(rows[i]);
        }
    // Nothing differs, so this succeeds without touching the store and without sending
    // cellsStored.
    if (changed.isEmpty())
        return true;
    if (!overview::storeClasses(*m_dat, changed, error)) {
        // Show what the store holds now, so that the next try starts from it.
        reread(changedRows);
        return false;
    }
    // m_rows follows the store, never the other way round: values are copied in after storeClasses
    // has succeeded.
    for (int i = 0; i < changed.size(); ++i)
        for (const overview::FieldChange& c : changed[i].changes)
            m_rows.setValue(changedRows[i], c.field, c.value);
    rowsChanged(changedRows);
    // This signal goes out at once, while dataChanged waits for the event loop, so a receiver can
    // run before the views have been told.
    emit cellsStored(changedRows);
    return true;
}

bool OverviewModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    QString error;
    if (setCells({{index.row(), index.column(), value}}, &error))
        return true;
    // The view learns nothing but false from setData, so the message and the text the user entered
    // travel with the signal.
    const QString typed = isText(value)
                              ? value.toString()
                              : store::valuetext::toText(columnAt(index.column()).kind, value);
    emit editRefused(index, error, typed);
    return false;
}

void OverviewModel::reread(const QList<int>& rows)
{
    for (int row : rows) {
        bool found = false;
        QString error;
        readClass(*m_dat, m_rows.id(row), &m_rows, row, &found, &error);
    }
    rowsChanged(rows);
}

void OverviewModel::rowsChanged(const QList<int>& rows)
{
    if (rows.isEmpty())
        return;
    // Told once control is back in the event loop: an edit can take its row out of a sorted
    // or filtered view, and the view must first be done closing the editor of that row.
    const bool queued = !m_changedRows.isEmpty();
    m_changedRows.append(rows);
    if (queued)
        return;
    // Passing this as the context drops the call if the model is destroyed before it runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QList<int> changed;
            changed.swap(m_changedRows);
            // The list can be empty if open cleared it, or if an earlier queued call already took
            // the rows.
            if (changed.isEmpty())
                return;
            // One range covers everything from the lowest to the highest row: changes in rows 4, 9
            // and 6 announce 4 to 9, including rows between them that did not change.
            const auto [lo, hi] = std::minmax_element(changed.begin(), changed.end());
            if (*hi < m_shown)
                emit dataChanged(index(*lo, 0), index(*hi, overview::columnCount() - 1));
        },
        Qt::QueuedConnection);
}

// An empty slot gives -2, an identifier without an entry -1, and a named one its place from
// rankByName, 0 or higher.
int OverviewModel::slotRank(const Column& c, int row) const
{
    if (m_rows.isNull(row, c.field))
        return -2;
    const QHash<qint64, int>& rank = c.type == ColumnType::Grenade ? m_grenadeRank : m_weaponRank;
    return rank.value(m_rows.number(row, c.field), -1);
}

bool OverviewModel::lessThan(int column, int left, int right) const
{
    const Column& c = columnAt(column);
    switch (c.type) {
    case ColumnType::Number: {
        // Empty sorts before any value, and two empty cells count as equal. A sort needs such a
        // strict order, so equal cells must give false both ways round.
        const bool ln = m_rows.isNull(left, c.field), rn = m_rows.isNull(right, c.field);
        if (ln || rn)
            return ln && !rn;
        return m_rows.number(left, c.field) < m_rows.number(right, c.field);
    }
    case ColumnType::Text: {
        const bool ln = m_rows.isNull(left, c.field), rn = m_rows.isNull(right, c.field);
        if (ln || rn)
            return ln && !rn;
        return m_rows.text(left, c.field)
                   .compare(m_rows.text(right, c.field), Qt::CaseInsensitive) < 0;
    }
    case ColumnType::Weapon:
    case ColumnType::Grenade: {
        // Entries by name; the identifiers without an entry first, by identifier.
        const int lr = slotRank(c, left), rr = slotRank(c, right);
        // Equal ranks of 0 or more mean the same identifier, and two of -2 are both empty, so only
        // -1 needs the second comparison. Ascending order is thus empty, 99 and 120 without
        // entries, then the named entries.
        if (lr != rr)
            return lr < rr;
        return lr == -1 && m_rows.number(left, c.field) < m_rows.number(right, c.field);
    }
    case ColumnType::Items:
    case ColumnType::Specials:
        // Sets have no rank, so both texts are built anew for each comparison.
        return cellText(left, column).compare(cellText(right, column), Qt::CaseInsensitive) < 0;
    }
    return false;
}

// Looks for the filter anywhere in the class name or the field held in m_modelField; an empty
// filter lets every row through.
bool OverviewModel::matches(int row, const QString& filter) const
{
    if (filter.isEmpty())
        return true;
    return m_rows.text(row, m_classNameField).contains(filter, Qt::CaseInsensitive) ||
           m_rows.text(row, m_modelField).contains(filter, Qt::CaseInsensitive);
}

} // namespace model
