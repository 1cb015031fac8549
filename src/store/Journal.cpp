/*
 * Records what a write transaction does to a store's rows, in tables of that same store, so that
 * changes can be listed, attributed and reverted. began() marks the transaction open; the first
 * record call in it adds one journal row through change(), and later calls hang their journal_row
 * entries and copies of deleted classes on that id. beforeCommit() prunes old changes inside the
 * same transaction, and afterCommit() keeps the id for lastChange() and clears the rest. The
 * backend's JournalState carries all this between the calls, so Command, ImplicitWrite and the
 * record functions on one connection work on the same state.
 */
#include "store/Journal.h"
#include "store/ServerStore.h"

#include "store/Backend.h"
#include "store/Database.h"
#include "store/Statement.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QUuid>

namespace store {

namespace journal {

namespace {

// The state belongs to the backend, not to the Connection, so it can be changed through a const
// Connection.
Backend::JournalState& state(const Connection& c)
{
    return c.backend().journal();
}

// Runs one statement to its end. The values are bound by position, the first to parameter 1. With
// returned, the first column of the row goes there; when there is no row, *returned keeps what the
// caller put in it.
bool run(const Connection& c, const QString& sql, const QVariantList& values, QString* error,
         qint64* returned = nullptr)
{
    const std::unique_ptr<Statement> statement = c.backend().statement(sql, Statement::Read::Whole);
    Statement& q = *statement;
    if (!q.isValid()) {
        *error = q.error();
        return false;
    }
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i + 1, values.at(i));
    // An INSERT with RETURNING, or a SELECT of one value, gives its row first and is finished by a
    // second step. A statement that has a second row to give does not reach Done and so counts as
    // failed.
    Statement::Step step = q.step();
    if (step == Statement::Step::Row) {
        if (returned)
            *returned = q.int64(0);
        step = q.step();
    }
    if (step != Statement::Step::Done) {
        *error = q.error();
        return false;
    }
    return true;
}

// Empty text is stored as NULL, so a change without a configuration, or a row without old or new
// values, has no value there instead of an empty one.
QVariant orNull(const QString& text)
{
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

// Ids start at 1, so 0 stands for "none" and becomes a NULL of the integer type: no reverted
// change, or no range of rows.
QVariant orNull(qint64 id)
{
    return id ? QVariant(id) : QVariant(QMetaType::fromType<qint64>());
}

// The classes of a configuration are the one table whose rows name what they belong to;
// their changes say which configuration and class they concern, for the history.
bool classOf(const Connection& c, qint64 id, QString* configuration, QVariant* classNum,
             QString* error)
{
    const std::unique_ptr<Statement> statement = c.backend().statement(
        QStringLiteral("SELECT package_name, class_num FROM classdef WHERE id = ?"),
        Statement::Read::Whole);
    Statement& q = *statement;
    if (!q.isValid()) {
        *error = q.error();
        return false;
    }
    q.bindValue(1, id);
    switch (q.step()) {
    case Statement::Step::Row:
        *configuration = q.text(0);
        *classNum = q.value(1);
        return true;
    // No such class is no error: both results keep what the caller set, so the record goes in
    // without a configuration and a class number.
    case Statement::Step::Done:
        return true;
    case Statement::Step::Error:
        break;
    }
    *error = q.error();
    return false;
}

// The change the open transaction records, added at its first record.
bool change(const Connection& c, const QString& defaultName, const QString& configuration,
            qint64* id, QString* error)
{
    Backend::JournalState& s = state(c);
    // One transaction makes one change: after the first record, the id is handed out again and the
    // names passed by later calls are ignored.
    if (s.pending) {
        *id = s.pending;
        return true;
    }
    // Outside a transaction the journal row could land without the change it describes, or the
    // other way round, so the record is refused.
    if (!s.inWrite) {
        *error = QStringLiteral("a change is recorded only within a write transaction");
        return false;
    }
    // A running Command names the change and its configuration; what the record function passes is
    // used only where the command left that empty.
    const QString name = s.command.isEmpty() ? defaultName : s.command;
    const QString config = s.configuration.isEmpty() ? configuration : s.configuration;
    // The column, its placeholder and its bound value come and go together. A file's journal has
    // no command_id column, so naming it there would make the INSERT fail.
    const bool ids = !s.commandId.isEmpty();
    if (!run(c,
             QStringLiteral("INSERT INTO journal (changed_by, command, configuration, reverts%1) "
                            "VALUES (?, ?, ?, ?%2) RETURNING id")
                 .arg(ids ? QStringLiteral(", command_id") : QString(),
                      ids ? QStringLiteral(", ?") : QString()),
             ids ? QVariantList{c.backend().user(), name, orNull(config), orNull(s.reverts),
                                s.commandId}
                 : QVariantList{c.backend().user(), name, orNull(config), orNull(s.reverts)},
             error, &s.pending))
        return false;
    *id = s.pending;
    return true;
}

// The word for a table in a change's default name: an update of classdef outside a Command is
// called "Edit Class". Other tables go by their own name.
QString tableWord(const schema::Table& table)
{
    if (table.name == QLatin1String("classdef"))
        return QStringLiteral("Class");
    if (table.name == QLatin1String("package"))
        return QStringLiteral("Configuration");
    return table.name;
}

// Adds one journal_row to the transaction's change, making the change when this is its first
// record. lastId is 0 for a single row; otherwise the entry covers the ids from rowId to lastId.
bool entry(const Connection& c, const schema::Table& table, const QString& action, qint64 rowId,
           qint64 lastId, const QString& before, const QString& after, QString* error)
{
    QString config;
    QVariant classNum(QMetaType::fromType<qint64>());
    // The class is looked up for single rows only: a range has no one class number. A removed
    // class comes with lastId equal to its id and skips this too, since its copy in
    // journal_classdef holds its number and configuration.
    if (table.name == QLatin1String("classdef") && lastId == 0 &&
        !classOf(c, rowId, &config, &classNum, error))
        return false;
    static const QHash<QString, QString> verbs{
        {QStringLiteral("update"), QStringLiteral("Edit")},
        {QStringLiteral("insert"), QStringLiteral("Add")},
        {QStringLiteral("delete"), QStringLiteral("Delete")}};
    qint64 id = 0;
    if (!change(c, verbs.value(action) + QLatin1Char(' ') + tableWord(table), config, &id, error))
        return false;
    return run(
        c,
        QStringLiteral("INSERT INTO journal_row (change_id, table_name, action, row_id, "
                       "last_id, class_num, old_values, new_values) VALUES (?, ?, ?, ?, "
                       "?, ?, ?, ?)"),
        {id, table.name, action, rowId, orNull(lastId), classNum, orNull(before), orNull(after)},
        error);
}

// Every column of a row as it is now; false with nothing read when it is not there.
bool readRow(const Connection& c, const schema::Table& table, qint64 id,
             QList<QPair<QString, QVariant>>* values, bool* found, QString* error)
{
    // The same list makes the SELECT and gives the names below, so value i belongs to column i.
    const QStringList columns = table.columnNames();
    const std::unique_ptr<Statement> statement =
        c.backend().statement(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?")
                                  .arg(columns.join(QStringLiteral(", ")), table.name),
                              Statement::Read::Whole);
    Statement& q = *statement;
    if (!q.isValid()) {
        *error = q.error();
        return false;
    }
    q.bindValue(1, id);
    const Statement::Step step = q.step();
    if (step == Statement::Step::Error) {
        *error = q.error();
        return false;
    }
    *found = step == Statement::Step::Row;
    if (*found)
        for (int i = 0; i < columns.size(); ++i)
            values->append({columns.at(i), q.value(i)});
    return true;
}

// The columns of journal_classdef: the classes' own, as the classes have them.
QString keptColumns()
{
    // Used on both sides of INSERT INTO journal_classdef ... SELECT, so the two lists agree in
    // order; id comes first because it is not among the class columns.
    return QStringLiteral("id, ") + schema::classColumns().join(QStringLiteral(", "));
}

// Whole numbers, and booleans as 0 or 1, go in as integers, so that a 64-bit id is not rounded by
// passing through a double. NULL is tested first, because a null variant still has a type and
// would otherwise be written as 0 or as empty text.
QJsonValue toJson(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QJsonValue(QJsonValue::Null);
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return QJsonValue(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QJsonValue(v.toDouble());
    default:
        return QJsonValue(v.toString());
    }
}

// The way back from toJson(). The column's type is not stored, so a NULL comes back as a null text
// whatever the column was.
QVariant fromJson(const QJsonValue& v)
{
    if (v.isNull() || v.isUndefined())
        return QVariant(QMetaType::fromType<QString>());
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // toInteger() gives 0 for a number that is not whole, and the comparison then picks the
        // double: 2.5 gives 0, which differs, so 2.5 stays; 7 gives 7 and becomes an integer. A
        // real 3.0 therefore comes back as the integer 3.
        const qint64 i = v.toInteger();
        return double(i) == d ? QVariant(i) : QVariant(d);
    }
    return v.toVariant();
}

} // namespace

// The statements that make the journal's tables in a new store, to be run in this order: indexes,
// the added column and the trigger need their table first. change_id is declared without a foreign
// key, so nothing cascades from journal, and prune() deletes from each table itself.
QStringList createStatements(schema::Store store, schema::Dialect dialect)
{
    const bool server = dialect == schema::Dialect::Postgres;
    // Both forms give ids that rise and are not given out again after a delete. lastChangeColumn()
    // and prune() rely on that: a reused id would be taken for an older row or change.
    const QString key = server
                            ? QStringLiteral("id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY")
                            : QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT");
    const QString whole = server ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER");
    // UTC, to the second, in ISO 8601: text that sorts as the times do. On a server the server
    // stamps the time and the role itself, so no program can write another's name.
    const QString now = server ? QStringLiteral("to_char(statement_timestamp() AT TIME ZONE "
                                                "'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')")
                               : QStringLiteral("(strftime('%Y-%m-%dT%H:%M:%SZ', 'now'))");
    QStringList out{
        QStringLiteral("CREATE TABLE journal (\n  %1,\n  changed_at TEXT NOT NULL DEFAULT %2,\n  "
                       "changed_by TEXT NOT NULL,\n  command TEXT NOT NULL,\n  configuration "
                       "TEXT,\n  reverts %3\n)")
            .arg(key, now, whole),
        QStringLiteral("CREATE INDEX journal_at ON journal (changed_at)"),
        QStringLiteral("CREATE TABLE journal_row (\n  %1,\n  change_id %2 NOT NULL,\n  "
                       "table_name TEXT NOT NULL,\n  action TEXT NOT NULL,\n  row_id %2 NOT "
                       "NULL,\n  last_id %2,\n  class_num INTEGER,\n  old_values TEXT,\n  "
                       "new_values TEXT\n)")
            .arg(key, whole),
        QStringLiteral("CREATE INDEX journal_row_change ON journal_row (change_id)"),
        QStringLiteral("CREATE INDEX journal_row_row ON journal_row (table_name, row_id)"),
    };
    if (server)
        // The id each command gives its change, looked up when the answer to its COMMIT never
        // came; a file's commit cannot be cut off so.
        out << commandIdStatements();
    if (server)
        // The function in the store's own schema: a connection has no search path, and the
        // two stores each have theirs.
        out << QStringLiteral("CREATE FUNCTION %2.journal_stamp() RETURNS trigger LANGUAGE "
                              "plpgsql AS $body$ BEGIN NEW.changed_at := %1; NEW.changed_by := "
                              "current_user; RETURN NEW; END $body$")
                   .arg(now, server::schemaName(store))
            << QStringLiteral("CREATE TRIGGER journal_stamp BEFORE INSERT OR UPDATE ON journal "
                              "FOR EACH ROW EXECUTE FUNCTION %1.journal_stamp()")
                   .arg(server::schemaName(store));
    if (store == schema::Store::Config) {
        // The deleted classes, whole, as the classes hold them: copied in one statement.
        QStringList columns{QStringLiteral("change_id %1 NOT NULL").arg(whole),
                            QStringLiteral("id %1 NOT NULL").arg(whole)};
        for (const schema::Column& c : schema::classdef().columns) {
            // Left empty for a file: SQLite converts nothing in a column declared without a type,
            // so a copied value keeps the form it had in classdef. PostgreSQL needs a type, chosen
            // by the column's kind.
            QString type;
            if (server)
                type = c.kind == schema::Kind::Text     ? QStringLiteral(" TEXT")
                       : c.kind == schema::Kind::Number ? QStringLiteral(" DOUBLE PRECISION")
                                                        : QStringLiteral(" INTEGER");
            columns << c.name + type;
        }
        out << QStringLiteral("CREATE TABLE journal_classdef (\n  %1\n)")
                   .arg(columns.join(QStringLiteral(",\n  ")))
            << QStringLiteral("CREATE INDEX journal_classdef_change ON journal_classdef "
                              "(change_id)");
    }
    return out;
}

// Adds the command's id to a journal that already exists, then the index on it; the index needs
// the column, so the order matters.
QStringList commandIdStatements()
{
    return {QStringLiteral("ALTER TABLE journal ADD COLUMN command_id TEXT"),
            QStringLiteral("CREATE INDEX journal_command ON journal (command_id)")};
}

// The tables and indexes that a file and a server have alike; only a configuration store has the
// two for deleted classes. What createStatements() adds for a server alone is not in the list.
QStringList names(schema::Store store)
{
    QStringList out{QStringLiteral("journal"), QStringLiteral("journal_at"),
                    QStringLiteral("journal_row"), QStringLiteral("journal_row_change"),
                    QStringLiteral("journal_row_row")};
    if (store == schema::Store::Config)
        out << QStringLiteral("journal_classdef") << QStringLiteral("journal_classdef_change");
    return out;
}

// Names the change made while this object lives. It remembers the state it found and fills in its
// own only when no command is running, so with "Import" outside and "Edit" inside, the change is
// called "Import".
Command::Command(const Connection& connection, const QString& name, const QString& configuration)
    : m_connection(connection)
{
    Backend::JournalState& s = state(connection);
    m_name = s.command;
    m_configuration = s.configuration;
    m_reverts = s.reverts;
    // An inner command is part of the outer one.
    if (s.command.isEmpty()) {
        s.command = name;
        s.configuration = configuration;
        s.reverts = 0;
    }
}

// Puts back what the constructor found. Nested commands therefore have to go in the reverse order
// of their making, as objects in nested scopes do.
Command::~Command()
{
    Backend::JournalState& s = state(m_connection);
    s.command = m_name;
    s.configuration = m_configuration;
    s.reverts = m_reverts;
}

// change() reads this when it adds the journal row, so it has to be set before the first record of
// the transaction; later it has no effect on that change. It lasts until the Command goes.
void Command::setReverts(qint64 change)
{
    state(m_connection).reverts = change;
}

// The last change that landed on this connection. A transaction that failed or recorded nothing
// leaves it as it was.
qint64 lastChange(const Connection& connection)
{
    return state(connection).last;
}

ImplicitWrite::ImplicitWrite(const Connection& connection) : m_connection(connection) {}

// Reached with m_own still set when commit() was not called: the transaction begun here is rolled
// back and the journal's state cleared, so that the next one starts afresh.
ImplicitWrite::~ImplicitWrite()
{
    if (m_own) {
        m_connection.backend().rollback();
        afterCommit(m_connection, false);
    }
}

// Joins a write transaction already open on the connection, or begins its own. When it joins,
// m_own stays false, and committing or rolling back is left to whoever began the transaction.
bool ImplicitWrite::begin(QString* error)
{
    if (state(m_connection).inWrite)
        return true;
    if (!m_connection.backend().beginWrite(error))
        return false;
    // Set only once the backend holds the transaction, so a failed begin leaves the destructor
    // nothing to roll back.
    m_own = true;
    began(m_connection);
    return true;
}

bool ImplicitWrite::commit(QString* error)
{
    if (!m_own)
        return true;
    // Cleared before anything can fail: each path below ends the transaction itself, and the
    // destructor must not roll back a second time.
    m_own = false;
    if (!beforeCommit(m_connection, error)) {
        m_connection.backend().rollback();
        afterCommit(m_connection, false);
        return false;
    }
    // No rollback follows a refused commit here, since the backend's commit() ends the transaction
    // itself, as FileBackend does. The journal's state is cleared either way.
    const bool landed = m_connection.backend().commit(error);
    afterCommit(m_connection, landed);
    return landed;
}

// Records an edit of one row with just the columns that changed: shown is the value before, value
// the one after. No changes, no entry, and so no journal row for an edit that changes nothing.
bool recordUpdate(const Connection& connection, const schema::Table& table, qint64 id,
                  const QList<ColumnChange>& changes, QString* error)
{
    if (changes.isEmpty())
        return true;
    QList<QPair<QString, QVariant>> before, after;
    for (const ColumnChange& c : changes) {
        const schema::Column* col = table.column(c.column);
        // The schema's spelling of the column is stored where the schema knows it, otherwise the
        // name as given.
        const QString name = col ? col->name : c.column;
        before.append({name, c.shown});
        after.append({name, c.value});
    }
    return entry(connection, table, QStringLiteral("update"), id, 0, encode(before), encode(after),
                 error);
}

// To be called after the INSERT, in the same transaction: the row is read back from the store, so
// the entry also holds what the store filled in, such as defaults.
bool recordInsert(const Connection& connection, const schema::Table& table, qint64 id,
                  QString* error)
{
    QList<QPair<QString, QVariant>> values;
    bool found = false;
    if (!readRow(connection, table, id, &values, &found, error))
        return false;
    if (!found) {
        *error = QCoreApplication::translate("store::journal", "the new row %1 of %2 is not there")
                     .arg(id)
                     .arg(table.name);
        return false;
    }
    return entry(connection, table, QStringLiteral("insert"), id, 0, {}, encode(values), error);
}

// To be called before the row is overwritten, because the old values are read from the store here.
// Only columns that differ are recorded; a column the row does not have is passed over, and a
// missing row records nothing.
bool recordOverwrite(const Connection& connection, const schema::Table& table, qint64 id,
                     const QList<QPair<QString, QVariant>>& values, QString* error)
{
    QList<QPair<QString, QVariant>> now;
    bool found = false;
    if (!readRow(connection, table, id, &now, &found, error))
        return false;
    // Equality alone would miss a change between NULL and empty text, or NULL and 0, as a null
    // variant compares equal to its type's default value. So the two null flags have to agree as
    // well.
    QList<ColumnChange> changes;
    for (const auto& v : values)
        for (const auto& n : now)
            if (n.first == v.first &&
                !(n.second == v.second && n.second.isNull() == v.second.isNull()))
                changes.append({v.first, n.second, v.second});
    return recordUpdate(connection, table, id, changes, error);
}

// Records many new rows as one entry with their first and last id and without values: rows 41 to
// 60 take one journal_row with row_id 41 and last_id 60. The ids have to be consecutive and all
// from this insert, as lastChangeColumn() takes every id between them for a new row. A last below
// first means no rows.
bool recordNewRows(const Connection& connection, const schema::Table& table, qint64 first,
                   qint64 last, QString* error)
{
    if (last < first)
        return true;
    return entry(connection, table, QStringLiteral("insert"), first, last, {}, {}, error);
}

// To be called before the DELETE, since the row is read or copied from its table here. Other
// tables than classdef keep their values as JSON in the entry.
bool recordRemoval(const Connection& connection, const schema::Table& table, qint64 id,
                   QString* error)
{
    if (table.name == QLatin1String("classdef")) {
        // A class is kept as a configuration's deleted classes are, so that both come back
        // the same way.
        if (!entry(connection, table, QStringLiteral("delete"), id, id, {}, {}, error))
            return false;
        // pending is set by now, as entry() has just made or found the change; the copy carries
        // the same change id as the entry.
        return run(connection,
                   QStringLiteral("INSERT INTO journal_classdef (change_id, %1) SELECT ?, %1 FROM "
                                  "classdef WHERE id = ?")
                       .arg(keptColumns()),
                   {state(connection).pending, id}, error);
    }
    QList<QPair<QString, QVariant>> values;
    bool found = false;
    if (!readRow(connection, table, id, &values, &found, error))
        return false;
    if (!found)
        return true; // nothing will be deleted
    return entry(connection, table, QStringLiteral("delete"), id, 0, encode(values), {}, error);
}

// Records the removal of all classes of a configuration, before they are deleted. The single entry
// has the change's own id as row_id and no last_id, which tells it from the removal of one class,
// where both are the class's id.
bool recordClassesRemoved(const Connection& connection, const QString& configuration,
                          QString* error)
{
    qint64 id = 0;
    if (!change(connection, QStringLiteral("Delete"), configuration, &id, error))
        return false;
    // One statement, inside the store: the classes move over without passing through the
    // program, so a delete costs little more than it did.
    if (!run(connection,
             QStringLiteral("INSERT INTO journal_classdef (change_id, %1) SELECT ?, %1 FROM "
                            "classdef WHERE package_name = ?")
                 .arg(keptColumns()),
             {id, configuration}, error))
        return false;
    return run(connection,
               QStringLiteral("INSERT INTO journal_row (change_id, table_name, action, row_id) "
                              "VALUES (?, 'classdef', 'delete', ?)"),
               {id, id}, error);
}

// Records that kept classes were put back. row_id is keptBy, the change under which
// journal_classdef holds them, and not the id of a class.
bool recordClassesRestored(const Connection& connection, qint64 keptBy, QString* error)
{
    qint64 id = 0;
    if (!change(connection, QStringLiteral("Revert"), {}, &id, error))
        return false;
    return run(connection,
               QStringLiteral("INSERT INTO journal_row (change_id, table_name, action, row_id) "
                              "VALUES (?, 'classdef', 'restore', ?)"),
               {id, keptBy}, error);
}

// As recordClassesRemoved(), for the classes that a condition picks. The condition goes into the
// SQL as it stands, so it must be the program's own text with a ? for each value.
bool recordClassesRemovedWhere(const Connection& connection, const QString& condition,
                               const QVariantList& values, QString* error)
{
    qint64 id = 0;
    if (!change(connection, QStringLiteral("Revert"), {}, &id, error))
        return false;
    // The change id is bound first, because its ? stands in the SELECT list, ahead of those in the
    // condition.
    QVariantList bound{id};
    bound += values;
    if (!run(connection,
             QStringLiteral("INSERT INTO journal_classdef (change_id, %1) SELECT ?, %1 FROM "
                            "classdef WHERE %2")
                 .arg(keptColumns(), condition),
             bound, error))
        return false;
    return run(connection,
               QStringLiteral("INSERT INTO journal_row (change_id, table_name, action, row_id) "
                              "VALUES (?, 'classdef', 'delete', ?)"),
               {id, id}, error);
}

QString livePackages()
{
    // A name cannot hold a control character, so no key of a name sorts below the space.
    return QStringLiteral("package_key >= ' '");
}

QString liveClasses()
{
    // Few configurations are kept deleted at a time: the list of their names is short.
    return QStringLiteral("package_name NOT IN (SELECT package_name FROM package WHERE "
                          "package_key < ' ')");
}

// The key of a configuration that change deleted: U+0001 and the change's number, so U+0001 and
// "42" for change 42. It sorts below the space, which is how livePackages() and liveClasses() tell
// such a row. With the number in it, prune() can see whether that very change still holds the row.
QString retiredKey(qint64 change)
{
    return QChar(0x0001) + QString::number(change);
}

// Deletes a configuration by giving its row a retired key, without touching its classes. The row
// has to exist: recordRemoval() adds no change for a missing one, and the steps after it use the
// change's id.
bool retireConfiguration(const Connection& connection, qint64 id, QString* error)
{
    // The row as it was, for the history and a revert; the classes are kept where they are.
    if (!recordRemoval(connection, schema::package(), id, error))
        return false;
    const qint64 change = state(connection).pending;
    // The key alone changes: the classes refer to the name, so nothing cascades to them.
    if (!run(connection, QStringLiteral("UPDATE package SET package_key = ? WHERE id = ?"),
             {retiredKey(change), id}, error))
        return false;
    // The 'keep' entry ties the change to the package's id in row_id; prune() finds by it what to
    // delete for good once the change is dropped.
    return run(connection,
               QStringLiteral("INSERT INTO journal_row (change_id, table_name, action, row_id) "
                              "VALUES (?, 'classdef', 'keep', ?)"),
               {change, id}, error);
}

// Lets a new configuration take a name that a retired one still holds: the retired row gets its
// key as its name, such as U+0001 and "42". That no retired row has the name counts as success.
bool freeName(const Connection& connection, const QString& name, QString* error)
{
    // The name compared as the store's uniqueness of names compares it.
    return run(connection,
               QStringLiteral("UPDATE package SET package_name = package_key WHERE package_name "
                              "= ? AND package_key < ' '"),
               {name}, error);
}

bool maxId(const Connection& connection, const QString& table, qint64* id, QString* error)
{
    *id = 0;
    // coalesce makes an empty table give 0 instead of NULL, so a caller can count on from it.
    return run(connection, QStringLiteral("SELECT coalesce(max(id), 0) FROM %1").arg(table), {},
               error, id);
}

// Builds an INSERT that brings its own ids; rows is the VALUES or SELECT part. An identity column
// made GENERATED ALWAYS refuses a given id unless the statement says so between columns and rows,
// where the backend's clause goes; for a file the clause is empty.
QString insertKeepingIds(const Connection& connection, const QString& table, const QString& columns,
                         const QString& rows)
{
    return QStringLiteral("INSERT INTO %1 (%2)%3 %4")
        .arg(table, columns, connection.backend().keepingIds(), rows);
}

// An SQL expression for a SELECT on the table, giving "time user" of the row's last recorded
// change, or NULL when none is recorded. With rows 41 to 60 recorded as one range, row 45 has no
// record of its own and finds the range from 41; once edited, its own record is found first.
QString lastChangeColumn(const QString& table)
{
    // Only names of the schema go into the text. Two lookups on the index of journal_row by
    // table and row: the row's own records, else the one range of new rows that holds its id
    // (ids are never reused, so at most one does; it is the nearest below).
    return QStringLiteral(
               "(SELECT j.changed_at || ' ' || j.changed_by FROM journal j WHERE j.id = "
               "coalesce((SELECT max(r.change_id) FROM journal_row r WHERE r.table_name = '%1' "
               "AND r.row_id = %1.id AND r.action IN ('insert', 'update')), (SELECT r.change_id "
               "FROM journal_row r WHERE r.table_name = '%1' AND r.action = 'insert' AND "
               "r.row_id <= %1.id AND r.last_id >= %1.id ORDER BY r.row_id DESC LIMIT 1)))")
        .arg(table);
}

// Takes apart what lastChangeColumn() gives. The time holds no blank but a user's name may, so the
// first blank divides them: "2024-05-01T08:00:00Z build user" gives the user "build user". Text
// without a blank, or without a valid time before it, gives an empty result.
LastChange lastChangeOf(const QString& text)
{
    LastChange c;
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank <= 0)
        return c;
    QDateTime at = QDateTime::fromString(text.left(blank), Qt::ISODate);
    if (!at.isValid())
        return c;
    c.at = at.toUTC();
    c.by = text.mid(blank + 1);
    return c;
}

// A JSON object of column names and values. Its keys are sorted, so the order of the columns is
// not kept, and of two values for one column the later stays.
QString encode(const QList<QPair<QString, QVariant>>& values)
{
    QJsonObject o;
    for (const auto& v : values)
        o.insert(v.first, toJson(v.second));
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// The way back from encode(), in the order of the names. Empty text, or text that is no JSON
// object, gives an empty list and no error.
QList<QPair<QString, QVariant>> decode(const QString& text)
{
    QList<QPair<QString, QVariant>> out;
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    for (auto it = o.begin(); it != o.end(); ++it)
        out.append({it.key(), fromJson(it.value())});
    return out;
}

// Reads "500" as a number of changes and "90d" or "90 D" as days. Other text gives false and
// leaves *out alone. At most nine digits are taken, so the number fits an int.
bool parseBound(const QString& text, Bound* out)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,9})\\s*(d?)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    Bound b;
    if (m.captured(2).isEmpty())
        b.maxChanges = m.captured(1).toLongLong();
    else
        b.maxAgeDays = m.captured(1).toInt();
    *out = b;
    return true;
}

// The first readable setting wins: the environment, then the user's settings, then a year. Text
// that parseBound() refuses is passed over like a missing one. A figure of 0 is readable and,
// since prune() acts only on figures above 0, sets no limit.
Bound bound()
{
    Bound b;
    if (parseBound(qEnvironmentVariable("KIVO_JOURNAL_KEEP"), &b))
        return b;
    // The user's own settings, never kivo.ini: a bound is a user's choice, not the mod's.
    // The same file as the windows' own settings (~/.config/KIVO/kivo.conf).
    const QSettings user(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KIVO"),
                         QStringLiteral("kivo"));
    if (parseBound(user.value(QStringLiteral("journal/keep")).toString(), &b))
        return b;
    b.maxAgeDays = 365;
    return b;
}

// Deletes the changes beyond the bound, with all that hangs on them. It runs inside the write
// transaction, so a failure leaves nothing half pruned once the caller rolls back.
bool prune(const Connection& connection, QString* error)
{
    // mayPrune is below 0 until the right is known, then 0 or 1 for as long as the state lives, so
    // the server is asked once. An empty keepingIds() marks a file here, where no question is
    // needed.
    Backend::JournalState& s = state(connection);
    if (s.mayPrune < 0) {
        // A file's user may; on a server only a role that may delete journal rows.
        qint64 may = 1;
        // The table by its schema: a server connection keeps no search path.
        if (!connection.backend().keepingIds().isEmpty() &&
            !run(connection,
                 QStringLiteral("SELECT CASE WHEN has_table_privilege(?, 'DELETE') THEN 1 "
                                "ELSE 0 END"),
                 {server::schemaName(connection.store()) + QStringLiteral(".journal")}, error,
                 &may))
            return false;
        s.mayPrune = int(may);
    }
    // Not being allowed to prune is no failure: the change is still stored, and the journal just
    // keeps growing for this role.
    if (!s.mayPrune)
        return true;
    const Bound b = bound();
    qint64 below = 0; // the changes with a smaller id go
    if (b.maxChanges > 0) {
        qint64 newest = 0;
        if (!maxId(connection, QStringLiteral("journal"), &newest, error))
            return false;
        // With 120 the newest id and 100 changes to keep, below is 21, and changes 21 to 120 stay.
        // Ids are counted, not rows, so gaps left by rolled back changes can make it fewer.
        below = newest - b.maxChanges + 1;
    }
    if (b.maxAgeDays > 0) {
        // Written in the form of changed_at, so that comparing the texts compares the times.
        const QString since = QDateTime::currentDateTimeUtc()
                                  .addDays(-b.maxAgeDays)
                                  .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
        qint64 first = 0;
        if (!run(connection,
                 QStringLiteral("SELECT coalesce(min(id), 0) FROM journal WHERE changed_at < ?"),
                 {since}, error, &first))
            return false;
        if (first > 0) {
            qint64 kept = 0;
            if (!run(connection,
                     QStringLiteral("SELECT coalesce(min(id), -1) FROM journal WHERE changed_at "
                                    ">= ?"),
                     {since}, error, &kept))
                return false;
            // Everything before the first change that is young enough goes; when none is, the
            // largest number takes them all. With both bounds set the stricter one counts: 21 by
            // number and 35 by age gives 35.
            below = qMax(below, kept < 0 ? std::numeric_limits<qint64>::max() : kept);
        }
    }
    // Ids start at 1, so nothing lies below and the deletes can be spared.
    if (below <= 1)
        return true;
    QStringList tables{QStringLiteral("journal_row")};
    if (connection.store() == schema::Store::Config) {
        tables << QStringLiteral("journal_classdef");
        // The configurations those changes deleted go now, their classes with them; one
        // brought back since holds a key of its name again and stays.
        QList<QPair<qint64, qint64>> kept;
        {
            // Read before journal_row is pruned below, since the 'keep' entries are what names
            // these configurations.
            const std::unique_ptr<Statement> q = connection.backend().statement(
                QStringLiteral("SELECT change_id, row_id FROM journal_row WHERE action = 'keep' "
                               "AND change_id < ?"),
                Statement::Read::Whole);
            if (!q->isValid()) {
                *error = q->error();
                return false;
            }
            q->bindValue(1, below);
            Statement::Step step;
            while ((step = q->step()) == Statement::Step::Row)
                kept.append({q->int64(0), q->int64(1)});
            if (step == Statement::Step::Error) {
                *error = q->error();
                return false;
            }
        }
        // first is the change, second the package's id: for 42 and 7, package 7 goes only while
        // its key is still U+0001 and "42".
        for (const auto& k : kept)
            if (!run(connection,
                     QStringLiteral("DELETE FROM package WHERE id = ? AND package_key = ?"),
                     {k.second, retiredKey(k.first)}, error))
                return false;
    }
    for (const QString& t : tables)
        if (!run(connection, QStringLiteral("DELETE FROM %1 WHERE change_id < ?").arg(t), {below},
                 error))
            return false;
    return run(connection, QStringLiteral("DELETE FROM journal WHERE id < ?"), {below}, error);
}

// Pruning as statements to send along with others, for a server. While the right to prune is
// unknown it gives just the question and sets *asks; the answer goes to tookMayPrune(), and the
// next call gives the deletes, or nothing when the role may not delete.
QList<Backend::Together> pruneTogether(const Connection& connection, bool* asks)
{
    Backend::JournalState& s = state(connection);
    *asks = s.mayPrune < 0;
    if (*asks)
        return {{QStringLiteral("SELECT CASE WHEN has_table_privilege(?, 'DELETE') THEN 1 ELSE "
                                "0 END"),
                 {server::schemaName(connection.store()) + QStringLiteral(".journal")}}};
    if (!s.mayPrune)
        return {};
    // The same bound as prune(), worked out by the server inside each statement.
    const Bound b = bound();
    // arg() fills the lowest numbered place first, so the part by number takes %1 and the part by
    // age %2. The values have to be added in that same order, to match the question marks from
    // left to right. A bound that is not set becomes 0, under which no id lies.
    QString below = QStringLiteral("GREATEST(%1, %2)");
    QVariantList values;
    if (b.maxChanges > 0) {
        below = below.arg(QStringLiteral("(SELECT coalesce(max(id), 0) FROM journal) - ? + 1"));
        values << b.maxChanges;
    } else {
        below = below.arg(QStringLiteral("0"));
    }
    if (b.maxAgeDays > 0) {
        const QString since = QDateTime::currentDateTimeUtc()
                                  .addDays(-b.maxAgeDays)
                                  .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
        below = below.arg(QStringLiteral(
            "CASE WHEN EXISTS (SELECT 1 FROM journal WHERE changed_at < ?) THEN coalesce((SELECT "
            "min(id) FROM journal WHERE changed_at >= ?), 9223372036854775807) ELSE 0 END"));
        // Twice, because the age part has two question marks: one to see whether anything is too
        // old, one to find the first change that stays.
        values << since << since;
    } else {
        below = below.arg(QStringLiteral("0"));
    }
    QList<Backend::Together> out;
    QStringList tables{QStringLiteral("journal_row")};
    if (connection.store() == schema::Store::Config)
        tables << QStringLiteral("journal_classdef");
    for (const QString& t : tables)
        out.append({QStringLiteral("DELETE FROM %1 WHERE change_id < %2").arg(t, below), values});
    // The journal goes last: each statement works the bound out from it anew, and with the old
    // changes already gone the age part would give 0 and leave their rows behind.
    out.append({QStringLiteral("DELETE FROM journal WHERE id < %1").arg(below), values});
    return out;
}

// Takes the answer to pruneTogether()'s question. Without one the state stays unknown, and the
// next call asks again.
void tookMayPrune(const Connection& connection, const QVariant& answer)
{
    if (answer.isValid() && !answer.isNull())
        state(connection).mayPrune = answer.toInt() != 0 ? 1 : 0;
}

// For a change that was sent and committed in one go, without begin and commit here: runs the
// state through the same steps, so that lastChange() gives its id. An id of 0, for nothing
// recorded, leaves the last change as it was.
void landedTogether(const Connection& connection, qint64 change)
{
    began(connection);
    state(connection).pending = change;
    afterCommit(connection, true);
}

// To be called once the backend's write transaction has begun; until then change() refuses to
// record. It forgets the id of the transaction before, so that new records do not join an old
// change, and gives this one a command id of its own.
void began(const Connection& connection)
{
    Backend::JournalState& s = state(connection);
    s.inWrite = true;
    s.pending = 0;
    s.commandId = newCommandId(connection.backend());
}

QString newCommandId(const Backend& backend)
{
    // Random, so no two programs anywhere give the same one.
    return backend.recordsCommandIds() ? QUuid::createUuid().toString(QUuid::WithoutBraces)
                                       : QString();
}

namespace {

// One for the whole program, not one for each connection; empty until setCutOffReporter() is
// called.
std::function<void(const QString&)>& reporter()
{
    static std::function<void(const QString&)> r;
    return r;
}

// The notes that came while no reporter was set, kept until takeCutOffNotes() fetches them.
QStringList& heldNotes()
{
    static QStringList notes;
    return notes;
}

} // namespace

// Turns what was found out about a commit without an answer into a result. Landed is a success,
// with a note for the user instead of an error; the other two fail, and only Unknown passes on
// why.
bool tookCutOff(const Backend& backend, Backend::CutOff cut, const QString& why, QString* error)
{
    switch (cut) {
    case Backend::CutOff::Landed: {
        const QString note = QCoreApplication::translate(
            "store::Journal",
            "The change was stored; the connection to the server broke before the server "
            "confirmed it.");
        if (reporter())
            reporter()(note);
        else
            heldNotes().append(note);
        return true;
    }
    case Backend::CutOff::NotLanded:
        *error = QCoreApplication::translate(
                     "store::Journal",
                     "the connection to the store %1 broke before the server confirmed the change, "
                     "and the change is not in the store: nothing was changed")
                     .arg(backend.shown());
        return false;
    case Backend::CutOff::Unknown:
        break;
    }
    *error = QCoreApplication::translate(
                 "store::Journal",
                 "the connection to the store %1 broke before the server confirmed the change, "
                 "and whether it was stored cannot be told: %2; \"kivo-cli history\" shows "
                 "whether it is there")
                 .arg(backend.shown(), why);
    return false;
}

// Notes already held are not passed to the new reporter; takeCutOffNotes() still gives them. An
// empty function goes back to holding them.
void setCutOffReporter(std::function<void(const QString&)> report)
{
    reporter() = std::move(report);
}

// Hands the held notes over and leaves the list empty, so a note is given out once.
QStringList takeCutOffNotes()
{
    QStringList out;
    out.swap(heldNotes());
    return out;
}

// To be called with the transaction still open, just before its commit. Without a record there is
// nothing to prune for, and the commit goes ahead. When pruning fails the caller has to roll back,
// as ImplicitWrite::commit() does.
bool beforeCommit(const Connection& connection, QString* error)
{
    if (!state(connection).pending)
        return true;
    QString why;
    if (prune(connection, &why))
        return true;
    *error = QCoreApplication::translate("store::journal", "the journal could not be pruned: %1")
                 .arg(why);
    return false;
}

// To be called after every end of a transaction, landed or not: with inWrite left set, the next
// ImplicitWrite would join a transaction that is no longer there.
void afterCommit(const Connection& connection, bool landed)
{
    Backend::JournalState& s = state(connection);
    if (landed && s.pending)
        s.last = s.pending;
    s.pending = 0;
    s.inWrite = false;
}

} // namespace journal

} // namespace store
