#include "store/Recordset.h"
#include "store/Database.h"
#include "store/SqliteHandle.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>

namespace {

// "select * from TABLE rest": the table and the rest (where and order by clauses).
bool parseSource(const QString& sql, QString* table, QString* rest)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*select\\s+\\*\\s+from\\s+(\\w+)\\b(.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(sql);
    if (!m.hasMatch())
        return false;
    *table = m.captured(1);
    *rest = m.captured(2);
    return true;
}

void setError(QString* error, const QString& text)
{
    Q_ASSERT(error);
    *error = text;
}

} // namespace

Recordset::Recordset(QSqlDatabase db, const QString& sql, const QVariantList& params)
    : m_db(db), m_sql(sql), m_params(params), m_rowQuery(db)
{
}

bool Recordset::open(QString* error)
{
    m_keys.clear();
    m_pos = -1;
    m_row = QSqlRecord();
    m_isNew = false;
    m_changed.clear();

    QString tableName, rest;
    if (!parseSource(m_sql, &tableName, &rest)) {
        setError(error, QStringLiteral("The query \"%1\" does not read one table.").arg(m_sql));
        return false;
    }
    m_table = schema::findTable(tableName);
    if (!m_table) {
        setError(error, QStringLiteral("There is no table \"%1\".").arg(tableName));
        return false;
    }

    // The keys are read straight from the store's handle: a configuration may hold
    // thousands of classes, and Qt's fetching costs more per key than the store's own work.
    QString why;
    sqlite3* handle = store::sqliteHandle(m_db, &why);
    if (!handle) {
        setError(error, why);
        return false;
    }
    store::SqliteStatement keys(handle,
                                QStringLiteral("SELECT id FROM %1%2").arg(m_table->name, rest));
    if (!keys.isValid()) {
        setError(error, keys.error());
        return false;
    }
    for (int i = 0; i < m_params.size(); ++i)
        keys.bindValue(i + 1, m_params.at(i));
    store::SqliteStatement::Step step;
    while ((step = keys.step()) == store::SqliteStatement::Step::Row)
        m_keys.append(keys.int64(0));
    if (step == store::SqliteStatement::Step::Error) {
        m_keys.clear();
        setError(error, keys.error());
        return false;
    }

    m_rowQuery = QSqlQuery(m_db);
    if (!m_rowQuery.prepare(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(m_table->name))) {
        setError(error, store::describe(m_rowQuery.lastError()));
        return false;
    }
    return moveFirst(error);
}

qint64 Recordset::currentKey() const
{
    return hasCurrent() ? m_keys.at(m_pos) : -1;
}

bool Recordset::readCurrent(QString* error)
{
    m_row = QSqlRecord();
    m_changed.clear();
    m_isNew = false;
    if (m_pos < 0 || m_pos >= recordCount())
        return true;
    m_rowQuery.bindValue(0, m_keys.at(m_pos));
    if (!m_rowQuery.exec()) {
        setError(error, store::describe(m_rowQuery.lastError()));
        return false;
    }
    if (m_rowQuery.next())
        m_row = m_rowQuery.record();
    // A row another program deleted meanwhile reads as a row without values.
    m_rowQuery.finish();
    return true;
}

bool Recordset::moveTo(int position, QString* error)
{
    m_pos = qBound(-1, position, recordCount());
    return readCurrent(error);
}

bool Recordset::moveFirst(QString* error)
{
    return moveTo(0, error);
}
bool Recordset::moveLast(QString* error)
{
    return moveTo(qMax(0, recordCount() - 1), error);
}
bool Recordset::moveNext(QString* error)
{
    return moveTo(m_pos + 1, error);
}
bool Recordset::movePrevious(QString* error)
{
    return moveTo(m_pos - 1, error);
}

QVariant Recordset::field(const QString& column) const
{
    const int i = m_row.indexOf(column);
    if (i < 0)
        return {};
    return m_row.value(i);
}

void Recordset::addNew()
{
    m_isNew = true;
    m_changed.clear();
    m_row = QSqlRecord();
    // The new row starts with every column of the table and no value in it.
    m_row.append(QSqlField(QStringLiteral("id")));
    if (m_table)
        for (const schema::Column& c : m_table->columns)
            m_row.append(QSqlField(c.name));
}

void Recordset::setField(const QString& column, const QVariant& value)
{
    int i = m_row.indexOf(column);
    if (i < 0) {
        m_row.append(QSqlField(column));
        i = m_row.count() - 1;
    }
    m_row.setValue(i, value);
    const QString name = m_row.fieldName(i);
    if (!m_changed.contains(name))
        m_changed.append(name);
}

bool Recordset::update(QString* error)
{
    if (!m_table)
        return false;
    if (!m_isNew && m_changed.isEmpty())
        return true;
    if (!m_isNew && !hasCurrent()) {
        setError(error, QStringLiteral("There is no current row to store."));
        return false;
    }
    QSqlQuery q(m_db);
    if (m_isNew) {
        QStringList marks;
        for (int k = 0; k < m_changed.size(); ++k)
            marks.append(QStringLiteral("?"));
        const QString sql = m_changed.isEmpty()
                                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table->name)
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(m_table->name, m_changed.join(QStringLiteral(", ")),
                                           marks.join(QStringLiteral(", ")));
        q.prepare(sql);
    } else {
        QStringList sets;
        for (const QString& c : m_changed)
            sets.append(c + QStringLiteral(" = ?"));
        q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE id = ?")
                      .arg(m_table->name, sets.join(QStringLiteral(", "))));
    }
    for (const QString& c : m_changed)
        q.addBindValue(field(c));
    if (!m_isNew)
        q.addBindValue(m_keys.at(m_pos));
    if (!q.exec()) {
        setError(error, store::describe(q.lastError()));
        return false;
    }
    // An update that found no row would drop the edits without a word.
    if (!m_isNew && q.numRowsAffected() == 0) {
        setError(error, QStringLiteral("another program deleted this row meanwhile, so the "
                                       "values shown were not stored"));
        return false;
    }
    if (m_isNew) {
        m_keys.append(q.lastInsertId().toLongLong());
        m_pos = recordCount() - 1;
    }
    return readCurrent(error);
}

void Recordset::cancelUpdate()
{
    QString ignored;
    readCurrent(&ignored);
}

bool Recordset::deleteCurrent(QString* error)
{
    if (!hasCurrent()) {
        setError(error, QStringLiteral("There is no current row to delete."));
        return false;
    }
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(m_table->name));
    q.addBindValue(m_keys.at(m_pos));
    if (!q.exec()) {
        setError(error, store::describe(q.lastError()));
        return false;
    }
    m_keys.removeAt(m_pos);
    m_row = QSqlRecord();
    m_changed.clear();
    // No row is current until the next move.
    m_pos = -1;
    return true;
}
