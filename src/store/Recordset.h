#pragma once

#include "store/Journal.h"
#include "store/RowUpdate.h"
#include "store/Schema.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <memory>

namespace store {

class Statement;

// The result of one query kept as a keyset: the keys of the result rows in order, the
// current row read on each move. Queries have the form "select * from TABLE [where ...]
// [order by ...]" with '?' placeholders for bound values; values are never pasted into
// the text. Such a query reads one table, so the recordset can add, change and delete
// rows of it.
//
// A row is read only while it still belongs to the result (its key and the query's
// condition), and it is changed or deleted only while it is the row that was read (its
// key and the columns that name it, as read); a change writes only the columns set, each
// only while it still holds the value that was read (store::updateRow).
class Recordset
{
public:
    // On the connection's Qt handle as it is now, which stays the recordset's.
    Recordset(const Connection& connection, const QString& sql, const QVariantList& params = {});
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Runs the query. The first row is current (or none for an empty result).
    bool open(QString* error);

    const schema::Table* table() const { return m_table; }
    int recordCount() const { return int(m_keys.size()); }
    bool atEnd() const { return m_pos >= recordCount(); } // past the last row, or empty
    bool atStart() const { return m_pos < 0; }
    int position() const { return m_pos; } // index in the keyset
    // A row is current: a stored row of the result, read at the last move.
    bool hasCurrent() const { return onKey() && !m_values.isEmpty(); }
    // The current position's row was deleted by another program, or no longer belongs to
    // the result (another row under its key).
    bool isMissing() const { return onKey() && m_values.isEmpty(); }
    qint64 currentKey() const;
    // The place of a key in the keyset; -1 when the result has no row under it.
    int positionOf(qint64 key) const { return int(m_keys.indexOf(key)); }

    bool moveFirst(QString* error);
    bool moveLast(QString* error);
    bool moveNext(QString* error);
    bool movePrevious(QString* error);
    bool moveTo(int position, QString* error);

    // Values of the current row (or of the row being added); a missing value is null.
    // By name (without regard to case), or by the position fieldIndex gives once: the
    // columns of a row stay where they are for the recordset's life.
    QVariant field(const QString& column) const;
    int fieldIndex(const QString& column) const;
    QVariant value(int index) const;
    // The value as read from the store (or, for a new row, as the table's default), before
    // any setField.
    QVariant shownValue(int index) const;

    // Who made the current row's last change and when, read with the row.
    const store::journal::LastChange& lastChange() const { return m_lastChange; }

    // Editing: addNew begins a new row holding the table's defaults; setField changes the
    // current or the new row; update stores it. A new row joins the end of the keyset and
    // becomes current.
    void addNew();
    bool isNew() const { return m_isNew; }
    void setField(const QString& column, const QVariant& value);
    bool isDirty() const { return m_isNew || !m_changed.isEmpty(); }
    bool update(QString* error);
    void cancelUpdate();

    // Stores changes of the current (stored) row through store::updateRow. Stored and
    // Conflict read the row again, so it holds what the store holds now; Gone leaves the
    // values as they were read.
    store::RowResult updateCurrent(const QList<store::ColumnChange>& changes);
    // The current row as it was read: its key and the columns that name it.
    store::ShownRow shownRow() const;

    // Removes the current row from the table at once, only while it is the row that was read;
    // no row is current afterwards. Gone when another program deleted it first.
    store::RowResult deleteCurrentRow();
    bool deleteCurrent(QString* error);

private:
    bool onKey() const { return m_pos >= 0 && m_pos < recordCount() && !m_isNew; }
    bool readCurrent(QString* error);
    QString conflictText(const store::RowResult& r) const;

    const Connection& m_connection;
    QSqlDatabase m_db;
    QString m_sql;
    QVariantList m_params;
    const schema::Table* m_table = nullptr;
    QStringList m_columns; // "id" and the table's columns, as each row holds them
    QStringList m_identity;
    QList<qint64> m_keys;
    int m_pos = -1;
    QVector<QVariant> m_values; // the row as read; empty for none
    QVector<QVariant> m_edited; // the row with setField's values
    bool m_isNew = false;
    QList<int> m_changed; // positions set since the last read, in order
    store::journal::LastChange m_lastChange;
    std::unique_ptr<store::Statement> m_rowQuery;
};

} // namespace store
