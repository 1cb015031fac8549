#pragma once

#include "store/Schema.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>

// The result of one query kept as a keyset: the keys of the result rows in order, the
// current row read on each move. Queries have the form "select * from TABLE [where ...]
// [order by ...]" with '?' placeholders for bound values; values are never pasted into
// the text. Such a query reads one table, so the recordset can add, change and delete
// rows of it by key.
class Recordset
{
public:
    Recordset(QSqlDatabase db, const QString& sql, const QVariantList& params = {});

    // Runs the query. The first row is current (or none for an empty result).
    bool open(QString* error);

    const schema::Table* table() const { return m_table; }
    int recordCount() const { return int(m_keys.size()); }
    bool atEnd() const { return m_pos >= recordCount(); } // past the last row, or empty
    bool atStart() const { return m_pos < 0; }
    int position() const { return m_pos; } // index in the keyset
    bool hasCurrent() const { return m_pos >= 0 && m_pos < recordCount() && !m_isNew; }
    qint64 currentKey() const;

    bool moveFirst(QString* error);
    bool moveLast(QString* error);
    bool moveNext(QString* error);
    bool movePrevious(QString* error);
    bool moveTo(int position, QString* error);

    // Values of the current row (or of the row being added); a missing value is null.
    QVariant field(const QString& column) const;
    QSqlRecord record() const { return m_row; }

    // Editing: addNew begins a new row; setField changes the current or the new row;
    // update stores it. A new row joins the end of the keyset and becomes current.
    void addNew();
    bool isNew() const { return m_isNew; }
    void setField(const QString& column, const QVariant& value);
    bool isDirty() const { return m_isNew || !m_changed.isEmpty(); }
    bool update(QString* error);
    void cancelUpdate();

    // Removes the current row from the table at once; no row is current afterwards.
    bool deleteCurrent(QString* error);

private:
    bool readCurrent(QString* error);

    QSqlDatabase m_db;
    QString m_sql;
    QVariantList m_params;
    const schema::Table* m_table = nullptr;
    QList<qint64> m_keys;
    int m_pos = -1;
    QSqlRecord m_row;
    bool m_isNew = false;
    QList<QString> m_changed; // columns set since the last read, in order
    QSqlQuery m_rowQuery;
};
