#include "store/Recordset.h"
#include "store/Database.h"
#include "store/Journal.h"
#include "store/Statement.h"
#include "store/ValueText.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace store {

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

// The condition of " where X [order by Y]"; empty for none. False when the rest holds more
// than a condition and an order.
bool whereOf(const QString& rest, QString* condition)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:where\\s+(.*?))?\\s*(?:order\\s+by\\s+.*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(rest);
    if (!m.hasMatch())
        return false;
    *condition = m.captured(1).trimmed();
    return true;
}

// A column's default as the store fills it in: a text or number literal. The few defaults
// of the schema are literals; anything else is left to the store.
QVariant defaultOf(const schema::Column& c)
{
    const QString d = c.defaultValue.trimmed();
    if (d.size() >= 2 && d.startsWith(QLatin1Char('\'')) && d.endsWith(QLatin1Char('\'')))
        return d.mid(1, d.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    bool ok = false;
    const qint64 whole = d.toLongLong(&ok);
    if (ok)
        return whole;
    const double number = d.toDouble(&ok);
    if (ok)
        return number;
    return {};
}

void setError(QString* error, const QString& text)
{
    Q_ASSERT(error);
    *error = text;
}

} // namespace

Recordset::Recordset(const Connection& connection, const QString& sql, const QVariantList& params)
    : m_connection(connection), m_db(connection.db()), m_sql(sql), m_params(params)
{
}

Recordset::~Recordset() = default;

bool Recordset::open(QString* error)
{
    m_keys.clear();
    m_pos = -1;
    m_values.clear();
    m_edited.clear();
    m_isNew = false;
    m_changed.clear();
    m_rowQuery.reset();

    QString tableName, rest, condition;
    if (!parseSource(m_sql, &tableName, &rest) || !whereOf(rest, &condition)) {
        setError(error, QStringLiteral("The query \"%1\" does not read one table.").arg(m_sql));
        return false;
    }
    m_table = schema::findTable(tableName);
    if (!m_table) {
        setError(error, QStringLiteral("There is no table \"%1\".").arg(tableName));
        return false;
    }
    m_columns = QStringList{QStringLiteral("id")} + m_table->columnNames();
    m_identity = store::identityColumns(*m_table);

    // The keys are read straight from the store's handle: a configuration may hold
    // thousands of classes, and Qt's fetching costs more per key than the store's own work.
    const std::unique_ptr<store::Statement> statement = m_connection.backend().statement(
        QStringLiteral("SELECT id FROM %1%2").arg(m_table->name, rest),
        store::Statement::Read::Whole);
    store::Statement& keys = *statement;
    if (!keys.isValid()) {
        setError(error, keys.error());
        return false;
    }
    for (int i = 0; i < m_params.size(); ++i)
        keys.bindValue(i + 1, m_params.at(i));
    store::Statement::Step step;
    while ((step = keys.step()) == store::Statement::Step::Row)
        m_keys.append(keys.int64(0));
    if (step == store::Statement::Step::Error) {
        m_keys.clear();
        setError(error, keys.error());
        return false;
    }

    // A row is read under its key only while it still meets the query's condition: a key
    // the store gave to another configuration's row since does not show that row here.
    // Who changed it last comes with it: a move reads one statement.
    QString sql = QStringLiteral("SELECT %1, %3 FROM %2 WHERE id = ?")
                      .arg(m_columns.join(QStringLiteral(", ")), m_table->name,
                           store::journal::lastChangeColumn(m_table->name));
    if (!condition.isEmpty())
        sql += QStringLiteral(" AND (%1)").arg(condition);
    m_rowQuery = m_connection.backend().statement(sql, store::Statement::Read::Whole);
    if (!m_rowQuery->isValid()) {
        setError(error, m_rowQuery->error());
        m_rowQuery.reset();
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
    m_values.clear();
    m_edited.clear();
    m_changed.clear();
    m_lastChange = {};
    m_isNew = false;
    if (!onKey() || !m_rowQuery)
        return true;
    m_rowQuery->bindValue(1, m_keys.at(m_pos));
    for (int i = 0; i < m_params.size(); ++i)
        m_rowQuery->bindValue(i + 2, m_params.at(i));
    const auto step = m_rowQuery->step();
    if (step == store::Statement::Step::Error) {
        setError(error, m_rowQuery->error());
        return false;
    }
    // A row another program deleted meanwhile reads as no row: isMissing().
    if (step == store::Statement::Step::Row) {
        m_values.resize(m_columns.size());
        for (int i = 0; i < m_columns.size(); ++i)
            m_values[i] = m_rowQuery->value(i);
        m_lastChange = store::journal::lastChangeOf(m_rowQuery->text(int(m_columns.size())));
        m_rowQuery->step(); // the end of the one row, which ends the statement's read
    }
    return true;
}

bool Recordset::moveTo(int position, QString* error)
{
    // A row that cannot be read (the connection lost) leaves the row read before current, so
    // the window goes on showing it.
    const int was = m_pos;
    QVector<QVariant> values = m_values;
    const store::journal::LastChange change = m_lastChange;
    m_pos = qBound(-1, position, recordCount());
    if (readCurrent(error))
        return true;
    if (was != m_pos && !values.isEmpty()) {
        m_pos = was;
        m_values = std::move(values);
        m_lastChange = change;
    }
    return false;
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

int Recordset::fieldIndex(const QString& column) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Recordset::value(int index) const
{
    const QVector<QVariant>& row = m_edited.isEmpty() ? m_values : m_edited;
    return index >= 0 && index < row.size() ? row.at(index) : QVariant();
}

QVariant Recordset::shownValue(int index) const
{
    return index >= 0 && index < m_values.size() ? m_values.at(index) : QVariant();
}

QVariant Recordset::field(const QString& column) const
{
    return value(fieldIndex(column));
}

void Recordset::addNew()
{
    m_isNew = true;
    m_changed.clear();
    m_edited.clear();
    // The new row shows what it will be stored with: the table's defaults.
    m_values = QVector<QVariant>(m_columns.size());
    if (m_table)
        for (int i = 1; i < m_columns.size(); ++i)
            m_values[i] = defaultOf(m_table->columns.at(i - 1));
}

void Recordset::setField(const QString& column, const QVariant& value)
{
    const int i = fieldIndex(column);
    if (i < 0 || (m_values.isEmpty() && !m_isNew))
        return;
    if (m_edited.isEmpty())
        m_edited = m_values;
    m_edited[i] = value;
    if (!m_changed.contains(i))
        m_changed.append(i);
}

store::ShownRow Recordset::shownRow() const
{
    store::ShownRow row;
    row.key = onKey() ? m_keys.at(m_pos) : -1;
    for (const QString& c : m_identity)
        row.identity.append({c, shownValue(fieldIndex(c))});
    return row;
}

store::RowResult Recordset::updateCurrent(const QList<store::ColumnChange>& changes)
{
    store::RowResult r;
    if (!m_table || !hasCurrent()) {
        r.outcome = isMissing() ? store::RowResult::Gone : store::RowResult::Failed;
        r.error =
            QCoreApplication::translate("store::Recordset", "There is no current row to store.");
        return r;
    }
    r = store::updateRow(m_connection, *m_table, shownRow(), changes);
    if (r.outcome == store::RowResult::Stored || r.outcome == store::RowResult::Conflict) {
        QString ignored; // the row was stored or refused; a failing read shows as no row
        if (!readCurrent(&ignored))
            m_values.clear();
    }
    return r;
}

QString Recordset::conflictText(const store::RowResult& r) const
{
    QStringList parts;
    for (const store::ColumnConflict& c : r.conflicts) {
        const schema::Column* col = m_table->column(c.column);
        parts << QCoreApplication::translate("store::Recordset", "%1 now holds \"%2\"")
                     .arg(c.column,
                          valuetext::toText(col ? col->kind : schema::Kind::Text, c.stored));
    }
    return QCoreApplication::translate(
               "store::Recordset",
               "another program changed this row meanwhile (%1), so the values were "
               "not stored")
        .arg(parts.join(QStringLiteral(", ")));
}

bool Recordset::update(QString* error)
{
    if (!m_table) {
        setError(error, QCoreApplication::translate("store::Recordset",
                                                    "There is no table to store into."));
        return false;
    }
    if (m_isNew) {
        QStringList columns, marks;
        for (int i : m_changed) {
            columns << m_columns.at(i);
            marks << QStringLiteral("?");
        }
        // The row and its record in the journal land together.
        store::journal::ImplicitWrite write(m_connection);
        QString why;
        if (!write.begin(&why)) {
            setError(error, why);
            return false;
        }
        // The new row's key as the store gave it: both SQLite and the server say it back.
        QSqlQuery q(m_db);
        q.prepare(
            columns.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING id").arg(m_table->name)
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING id")
                      .arg(m_table->name, columns.join(QStringLiteral(", ")),
                           marks.join(QStringLiteral(", "))));
        for (int i : m_changed)
            q.addBindValue(value(i));
        if (!q.exec() || !q.next()) {
            setError(error, store::describe(q.lastError()));
            return false;
        }
        const qint64 key = q.value(0).toLongLong();
        // SQLite lands the row, and checks its deferred keys, only when the statement runs
        // to its end after the key was read.
        if (q.next() || q.lastError().isValid()) {
            setError(error, store::describe(q.lastError()));
            return false;
        }
        q.finish();
        // A deleted configuration kept by the journal still holds its row, which the
        // class's key is satisfied by: it is not there for a new class.
        if (m_table->name == QLatin1String("classdef")) {
            const std::unique_ptr<store::Statement> live = m_connection.backend().statement(
                QStringLiteral("SELECT 1 FROM classdef WHERE id = ? AND ") +
                    store::journal::liveClasses(),
                store::Statement::Read::Whole);
            live->bindValue(1, key);
            const store::Statement::Step step =
                live->isValid() ? live->step() : store::Statement::Step::Error;
            if (step != store::Statement::Step::Row) {
                setError(error, step == store::Statement::Step::Error
                                    ? live->error()
                                    : QCoreApplication::translate("store::Recordset",
                                                                  "its configuration was deleted"));
                return false;
            }
        }
        if (!store::journal::recordInsert(m_connection, *m_table, key, &why) ||
            !write.commit(&why)) {
            setError(error, why);
            return false;
        }
        m_keys.append(key);
        m_pos = recordCount() - 1;
        return readCurrent(error);
    }
    if (m_changed.isEmpty())
        return true;
    QList<store::ColumnChange> changes;
    for (int i : m_changed)
        changes.append({m_columns.at(i), shownValue(i), value(i)});
    const store::RowResult r = updateCurrent(changes);
    switch (r.outcome) {
    case store::RowResult::Stored:
        return true;
    case store::RowResult::Gone:
        setError(error,
                 QCoreApplication::translate("store::Recordset",
                                             "another program deleted this row meanwhile, so the "
                                             "values were not stored"));
        return false;
    case store::RowResult::Conflict:
        setError(error, conflictText(r));
        return false;
    case store::RowResult::Failed:
        setError(error, r.error);
        return false;
    }
    return false;
}

void Recordset::cancelUpdate()
{
    QString ignored;
    readCurrent(&ignored);
}

store::RowResult Recordset::deleteCurrentRow()
{
    store::RowResult r;
    if (!m_table || !hasCurrent()) {
        r.outcome = isMissing() ? store::RowResult::Gone : store::RowResult::Failed;
        r.error =
            QCoreApplication::translate("store::Recordset", "There is no current row to delete.");
        return r;
    }
    r = store::deleteRow(m_connection, *m_table, shownRow());
    if (r.outcome == store::RowResult::Stored) {
        m_keys.removeAt(m_pos);
        m_values.clear();
        m_edited.clear();
        m_changed.clear();
        // No row is current until the next move.
        m_pos = -1;
    }
    return r;
}

bool Recordset::deleteCurrent(QString* error)
{
    const store::RowResult r = deleteCurrentRow();
    if (r.outcome == store::RowResult::Stored)
        return true;
    setError(error, r.outcome == store::RowResult::Gone
                        ? QCoreApplication::translate("store::Recordset",
                                                      "another program deleted this row meanwhile")
                        : r.error);
    return false;
}

} // namespace store
