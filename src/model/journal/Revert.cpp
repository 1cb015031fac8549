/*
 * Undoes one journalled change inside a single write transaction, and refuses rather than
 * overwrite what later changes did. The entry point finds the change's configuration, opens a
 * Revert command and a transaction, and loads the change's journal rows. A Reverter then runs the
 * opposite of each step, latest first, with configuration rows placed before or after the rest as
 * their classes need. Each undo step compares the store with what the journal says the change
 * left. The first mismatch or store error becomes the message and ends the run before the commit.
 */
#include "model/journal/Revert.h"

#include "base/MessageText.h"
#include "store/Database.h"
#include "store/Journal.h"
#include "store/NameKey.h"
#include "store/RowUpdate.h"
#include "store/Statement.h"
#include "store/ValueText.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace model {

namespace journal {

namespace {

using Values = QList<QPair<QString, QVariant>>;

// The sentences of a refusal are the user's language in the windows; kivo-cli has no
// translation and says them as written here. Names of tables and columns, and the values,
// are the store's and stay as they are.
QString cannotRevert(qint64 change, const QString& why)
{
    // The number goes in first and the free text last, so a percent sign followed by a digit
    // inside the reason is not taken for another placeholder.
    return QCoreApplication::translate("model::journal",
                                       "The change %1 cannot be reverted: %2. Nothing was changed.")
        .arg(change)
        .arg(why);
}

QString unreadableJournal(const store::Connection& connection, const QString& why)
{
    // Both texts go into one arg() call, which replaces them together: a "%2" inside the
    // connection's shown name stays as it is.
    return QCoreApplication::translate("model::journal", "The journal of %1 cannot be read: %2")
        .arg(connection.shown(), why);
}

// A clause, not a sentence: refuse() puts it after the colon of cannotRevert(), so it has neither
// a capital of its own nor a full stop.
QString deletedSince(const QString& row)
{
    return QCoreApplication::translate("model::journal", "%1 was deleted since").arg(row);
}

QString nameTakenSince(const QString& name, const QString& by)
{
    return QCoreApplication::translate("model::journal",
                                       "the name '%1' was taken since by the configuration '%2'")
        .arg(base::msgtext::shown(name), base::msgtext::shown(by));
}

// One row of journal_row, a single step of the change. Which fields count depends on the action:
// an update uses both value lists, an insert the values after, a delete the values before.
struct Entry
{
    qint64 id = 0;
    QString table;
    QString action;
    // The row's id in its table, or the first id of a range. For the action "restore" it is
    // instead the id of the change whose kept classes were brought back.
    qint64 rowId = 0;
    // The last id of an inserted range, inclusive. Zero means a single row: run() chooses between
    // undoInsert() and undoRange() by it.
    qint64 lastId = 0;
    QVariant classNum;
    // Column names with their values, decoded from old_values. A column that the journal did not
    // write is absent, and valueOf() then gives an invalid QVariant.
    Values before;
    Values after;
};

// One revert: the change it undoes, the statements it runs, and why it refused.
class Reverter
{
public:
    Reverter(store::Connection& c, qint64 change) : m_c(c), m_change(change) {}

    bool run(const QList<Entry>& entries);
    // The full message for the user, set by refuse(). It means something only after run() has
    // returned false.
    QString error;

private:
    // The values are bound by position, so their order must be that of the question marks in the
    // SQL.
    std::unique_ptr<store::Statement> statement(const QString& sql, const QVariantList& values);
    bool exec(const QString& sql, const QVariantList& values, qint64* changed = nullptr);
    // Gives the first column of the first row. No row at all is a success too and leaves an
    // invalid QVariant, which is how callers ask whether a row exists.
    bool scalar(const QString& sql, const QVariantList& values, QVariant* out);
    bool refuse(const QString& why);
    bool failed(const QString& why);
    // Pass the row's values when they are known; an empty list makes it read the row from the
    // store, so call it before the row is changed or removed.
    QString rowName(const store::schema::Table& table, qint64 id, const Values& values);
    QString valueText(const store::schema::Table& table, const QString& column, const QVariant& v);
    bool readRow(const store::schema::Table& table, qint64 id, Values* values, bool* found);
    bool nameIsFree(const QString& config);

    bool undoUpdate(const Entry& e);
    bool undoInsert(const Entry& e);
    bool undoDelete(const Entry& e);
    bool restoreKeptClasses();
    bool restoreConfiguration(const Entry& e);
    bool undoRange(const Entry& e);
    bool undoRestore(const Entry& e);
    // The rows argument is the SQL that follows a column name, such as "BETWEEN ? AND ?", and
    // values fills its marks. The same condition is used on the table's id and on the journal's
    // row_id. The flag added only picks the wording, rows added or rows brought back.
    bool unchangedSince(const store::schema::Table& table, const QString& rows,
                        const QVariantList& values, qint64 expected, bool added);

    store::Connection& m_c;
    qint64 m_change;
    // Set once the kept classes have been dealt with, since one statement brings back all the
    // classes of the change however many delete entries it has.
    bool m_restored = false;

public:
    // For a row that is gone: what the journal says of it.
    QString m_configuration;
    // The class number of the entry being undone. undoUpdate() sets it before it asks for the
    // row's name, because rowName() falls back on it when the class is gone.
    QVariant m_classNum;
};

std::unique_ptr<store::Statement> Reverter::statement(const QString& sql,
                                                      const QVariantList& values)
{
    std::unique_ptr<store::Statement> q = m_c.statement(sql);
    // Placeholders count from 1 and the list from 0.
    for (int i = 0; i < values.size(); ++i)
        q->bindValue(i + 1, values.at(i));
    return q;
}

bool Reverter::exec(const QString& sql, const QVariantList& values, qint64* changed)
{
    const auto q = statement(sql, values);
    // Only for statements that return no rows: a step that yields a row counts as a failure here.
    if (!q->isValid() || q->step() != store::Statement::Step::Done)
        return failed(q->error());
    if (changed)
        *changed = q->changes();
    return true;
}

bool Reverter::scalar(const QString& sql, const QVariantList& values, QVariant* out)
{
    const auto q = statement(sql, values);
    if (!q->isValid())
        return failed(q->error());
    switch (q->step()) {
    case store::Statement::Step::Row:
        *out = q->value(0);
        return true;
    // An invalid QVariant, so that "no row" cannot be mistaken for a value read from an earlier
    // call with the same variable.
    case store::Statement::Step::Done:
        *out = QVariant();
        return true;
    case store::Statement::Step::Error:
        break;
    }
    return failed(q->error());
}

// Always returns false, so a caller can set the message and give up in one return statement.
bool Reverter::refuse(const QString& why)
{
    error = cannotRevert(m_change, why);
    return false;
}

// For errors of the store itself, as opposed to a conflict found by a check. The error text is
// wrapped twice, first as "... refused it (why)" and then as the reason in the sentence of
// refuse().
bool Reverter::failed(const QString& why)
{
    return refuse(
        QCoreApplication::translate("model::journal", "%1 refused it (%2)").arg(m_c.shown(), why));
}

QString Reverter::valueText(const store::schema::Table& table, const QString& column,
                            const QVariant& v)
{
    const store::schema::Column* col = table.column(column);
    // The word for no value stands without quotes, so it differs from a text column that really
    // holds the word, which is shown quoted.
    if (v.isNull())
        //: what a column holds that holds no value
        return QCoreApplication::translate("model::journal", "nothing");
    //: a value of the store, quoted in a sentence
    return QCoreApplication::translate("model::journal", "\"%1\"")
        .arg(base::msgtext::shown(
            store::valuetext::toText(col ? col->kind : store::schema::Kind::Text, v)));
}

// A missing row is no error: the method returns true with found set to false and the list empty.
// It returns false only when the store fails, with the message already set.
bool Reverter::readRow(const store::schema::Table& table, qint64 id, Values* values, bool* found)
{
    const QStringList columns = table.columnNames();
    const auto q = statement(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?")
                                 .arg(columns.join(QStringLiteral(", ")), table.name),
                             {id});
    if (!q->isValid())
        return failed(q->error());
    const store::Statement::Step step = q->step();
    if (step == store::Statement::Step::Error)
        return failed(q->error());
    *found = step == store::Statement::Step::Row;
    values->clear();
    // The SELECT was built from the same column list, so position i in the result belongs to name
    // i.
    if (*found)
        for (int i = 0; i < columns.size(); ++i)
            values->append({columns.at(i), q->value(i)});
    return true;
}

QVariant valueOf(const Values& values, const QString& column)
{
    // Names are compared without regard to case, so the journal's spelling of a column need not
    // match the schema's. An absent column gives an invalid QVariant, which callers use to tell
    // that the change did not touch it.
    for (const auto& v : values)
        if (v.first.compare(column, Qt::CaseInsensitive) == 0)
            return v.second;
    return {};
}

// What a message calls a row: its name in the store, from its values or, when none are at
// hand, as it is now.
QString Reverter::rowName(const store::schema::Table& table, qint64 id, const Values& given)
{
    Values values = given;
    bool found = false;
    if (values.isEmpty())
        readRow(table, id, &values, &found);
    const auto classText = [](const QString& number, const QString& configuration) {
        return QCoreApplication::translate("model::journal", "the class %1 of '%2'")
            .arg(number, base::msgtext::shown(configuration));
    };
    // The class row is gone and nothing was passed in, so the number and the configuration come
    // from the journal: class 12 of "base" is still named in full though no row holds it.
    if (values.isEmpty() && table.name == QLatin1String("classdef"))
        return classText(m_classNum.toString(), m_configuration);
    if (table.name == QLatin1String("classdef"))
        return classText(valueOf(values, QStringLiteral("class_num")).toString(),
                         valueOf(values, QStringLiteral("package_name")).toString());
    if (table.name == QLatin1String("package"))
        return QCoreApplication::translate("model::journal", "the configuration '%1'")
            .arg(base::msgtext::shown(valueOf(values, QStringLiteral("package_name")).toString()));
    // Other tables are named by their first identifying column, and by the bare id when the schema
    // gives them none.
    const QStringList identity = store::identityColumns(table);
    if (identity.isEmpty())
        //: %1 is the table's name in the store, %2 the row's key
        return QCoreApplication::translate("model::journal", "the %1 row %2")
            .arg(table.name)
            .arg(id);
    //: %1 is the table's name in the store, %2 the column naming the row, %3 its value
    return QCoreApplication::translate("model::journal", "the %1 %2 %3")
        .arg(table.name, identity.first(), valueOf(values, identity.first()).toString());
}

// Puts the old values back, but only where the columns still hold what the change stored. Columns
// that the change did not write are left alone, so later edits to them survive.
bool Reverter::undoUpdate(const Entry& e)
{
    const store::schema::Table& table = *store::schema::findTable(e.table);
    QList<store::ColumnChange> changes;
    // Each entry is the column, the value expected now and the value to store. If the change
    // turned a title from A into B, this gives title, B, A; when the title has become C since, the
    // update reports a conflict and the message shows C as held and A as what would be restored.
    for (const auto& a : e.after)
        changes.append({a.first, a.second, valueOf(e.before, a.first)});
    m_classNum = e.classNum;
    // Taken before the update, while the row still carries the values the user knows it by.
    const QString name = rowName(table, e.rowId, {});
    if (table.name == QLatin1String("package")) {
        // A deleted configuration kept under the name restored gives it up.
        const QString to = valueOf(e.before, QStringLiteral("package_name")).toString();
        QString why;
        // The name is empty when the change did not touch package_name, and then there is nothing
        // to free. A name that begins with the character U+0001 is not freed either.
        if (!to.isEmpty() && !to.startsWith(QChar(0x0001)) &&
            !store::journal::freeName(m_c, to, &why))
            return failed(why);
    }
    // The key alone names the row: ids are never given again.
    const store::RowResult r = store::updateRow(m_c, table, store::ShownRow{e.rowId, {}}, changes);
    switch (r.outcome) {
    case store::RowResult::Stored:
        break;
    case store::RowResult::Gone:
        return refuse(deletedSince(name));
    case store::RowResult::Conflict: {
        const store::ColumnConflict& c = r.conflicts.first();
        return refuse(QCoreApplication::translate("model::journal",
                                                  "%1 was changed since: %2 holds %3 now, and the "
                                                  "revert would restore %4")
                          .arg(name, c.column, valueText(table, c.column, c.stored),
                               valueText(table, c.column, valueOf(e.before, c.column))));
    }
    case store::RowResult::Failed:
        return failed(r.error);
    }
    // A configuration's classes carry its name: a renamed one takes them back with it.
    if (table.name == QLatin1String("package")) {
        const QVariant from = valueOf(e.after, QStringLiteral("package_name"));
        const QVariant to = valueOf(e.before, QStringLiteral("package_name"));
        // Runs after the configuration's own row has its name back. If the change renamed "a" to
        // "b", every class under "b" moves to "a", those added since the rename included. Both
        // values are invalid when the change did not rename, and the statement is skipped.
        if (from.isValid() && to.isValid() && from != to &&
            !exec(QStringLiteral("UPDATE classdef SET package_name = ? WHERE package_name = ?"),
                  {to, from}))
            return false;
    }
    return true;
}

// Removes a single row that the change added, provided that it still holds what the insert stored.
// An edit made since to any of the recorded columns stops the revert.
bool Reverter::undoInsert(const Entry& e)
{
    const store::schema::Table& table = *store::schema::findTable(e.table);
    Values now;
    bool found = false;
    if (!readRow(table, e.rowId, &now, &found))
        return false;
    const QString name = rowName(table, e.rowId, e.after);
    // A deleted configuration can still have its row, kept under a key that sorts before a space.
    // Finding the row is therefore not enough: one with such a key counts as deleted.
    if (!found || (table.name == QLatin1String("package") &&
                   valueOf(now, QStringLiteral("package_key")).toString() < QLatin1String(" ")))
        return refuse(deletedSince(name));
    for (const auto& a : e.after) {
        const QVariant v = valueOf(now, a.first);
        const store::schema::Column* col = table.column(a.first);
        // Compared by the column's kind, not as raw variants. Columns that the schema does not
        // have are passed over.
        if (col && !store::valuetext::sameValue(col->kind, v, a.second))
            return refuse(QCoreApplication::translate("model::journal",
                                                      "%1 was changed since: %2 holds %3 now, "
                                                      "where the change stored %4")
                              .arg(name, a.first, valueText(table, a.first, v),
                                   valueText(table, a.first, a.second)));
    }
    if (table.name == QLatin1String("package")) {
        // The classes go with their configuration only when they are the change's own.
        QVariant left;
        // run() undoes the class entries before it comes to the inserted configuration, so the
        // change's own classes are gone by now and one found here was added later. The first such
        // class is enough for the message.
        if (!scalar(QStringLiteral("SELECT class_num FROM classdef WHERE package_name = ?"),
                    {valueOf(now, QStringLiteral("package_name"))}, &left))
            return false;
        if (left.isValid())
            return refuse(QCoreApplication::translate(
                              "model::journal", "%1 holds the class %2, which was added since")
                              .arg(name, left.toString()));
    }
    // Values were compared above within the same transaction, so the row is passed by its id
    // alone.
    const store::RowResult r = store::deleteRow(m_c, table, store::ShownRow{e.rowId, {}});
    if (r.outcome == store::RowResult::Gone)
        return refuse(deletedSince(name));
    if (r.outcome != store::RowResult::Stored)
        return failed(r.error);
    return true;
}

// Three cases: deleted classes come back together from journal_classdef, a configuration that this
// change retired gets its name and key back, and other rows are inserted again from the values in
// the journal.
bool Reverter::undoDelete(const Entry& e)
{
    if (e.table == QLatin1String("classdef"))
        return restoreKeptClasses();
    const store::schema::Table& table = *store::schema::findTable(e.table);
    const QString name = rowName(table, e.rowId, e.before);
    QVariant taken;
    // A configuration's row may be there still, kept by this change.
    const bool isConfig = table.name == QLatin1String("package");
    // Asks for the key of a configuration but for a plain 1 elsewhere, because only a
    // configuration can have been kept in place and only its key tells which change retired it.
    if (!scalar(
            QStringLiteral("SELECT %1 FROM %2 WHERE id = ?")
                .arg(isConfig ? QStringLiteral("package_key") : QStringLiteral("1"), table.name),
            {e.rowId}, &taken))
        return false;
    // The retired key is made from the change's id, so a configuration that was restored and then
    // deleted by a later change does not match and is refused below.
    if (isConfig && taken.toString() == store::journal::retiredKey(m_change))
        return restoreConfiguration(e);
    if (taken.isValid())
        return refuse(
            QCoreApplication::translate("model::journal", "%1 is there already").arg(name));
    // Its name, or its identifier, may have been given to another row since.
    if (table.name == QLatin1String("package")) {
        if (!nameIsFree(valueOf(e.before, QStringLiteral("package_name")).toString()))
            return false;
    } else {
        for (const QString& column : store::identityColumns(table)) {
            // Each identifying column is looked up by itself: one match in any of them refuses the
            // revert.
            if (!scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table.name, column),
                        {valueOf(e.before, column)}, &taken))
                return false;
            if (taken.isValid())
                return refuse(QCoreApplication::translate("model::journal",
                                                          "%1 was given to another row since")
                                  .arg(name));
        }
    }
    QStringList columns{QStringLiteral("id")}, marks{QStringLiteral("?")};
    QVariantList values{e.rowId};
    for (const auto& b : e.before) {
        // A column in the journal that the table does not have is dropped, and the rest of the row
        // is still restored. The name put into the SQL is the schema's, not the journal's.
        if (!table.column(b.first))
            continue;
        columns << table.column(b.first)->name;
        marks << QStringLiteral("?");
        values << b.second;
    }
    // Back under its own id, which no other row can have held.
    QString why;
    // The insert runs first and is then recorded, in the same transaction. When the insert fails,
    // exec() has set the message and why is still empty, so the return keeps that message; a
    // failure to record fills why and is reported through failed().
    if (!exec(store::journal::insertKeepingIds(
                  m_c, table.name, columns.join(QStringLiteral(", ")),
                  QStringLiteral("VALUES (%1)").arg(marks.join(QStringLiteral(", ")))),
              values) ||
        !store::journal::recordInsert(m_c, table, e.rowId, &why))
        return why.isEmpty() ? false : failed(why);
    return true;
}

// False, with the message, when a configuration holds the name now or it cannot be looked up.
bool Reverter::nameIsFree(const QString& config)
{
    QVariant taken;
    // Looked up by key, not by spelling. A retired configuration has given up its key, so it does
    // not count as holding the name.
    if (!scalar(QStringLiteral("SELECT package_name FROM package WHERE package_key = ?"),
                {store::nameKey(config)}, &taken))
        return false;
    if (taken.isValid())
        return refuse(nameTakenSince(config, taken.toString()));
    return true;
}

// A configuration deleted by the change is still there with its classes, under a key no
// name has: it takes its name and key again, and with them every class.
bool Reverter::restoreConfiguration(const Entry& e)
{
    const QString config = valueOf(e.before, QStringLiteral("package_name")).toString();
    if (!nameIsFree(config))
        return false;
    Values now;
    bool found = false;
    if (!readRow(store::schema::package(), e.rowId, &now, &found))
        return false;
    const QVariant heldName = valueOf(now, QStringLiteral("package_name"));
    const QVariant heldKey = valueOf(now, QStringLiteral("package_key"));
    // The key read a moment ago is the expected value, and the key made from the old name replaces
    // it.
    QList<store::ColumnChange> changes{
        {QStringLiteral("package_key"), heldKey, store::nameKey(config)}};
    // When the row still has its old name, only the key has to change. Otherwise the name must be
    // freed before the update that takes it back.
    if (heldName.toString() != config) {
        // It gave its name up; another deleted configuration may hold it by now, and gives
        // it up in turn.
        changes.append({QStringLiteral("package_name"), heldName, config});
        QString why;
        if (!store::journal::freeName(m_c, config, &why))
            return failed(why);
    }
    const store::RowResult r =
        store::updateRow(m_c, store::schema::package(), store::ShownRow{e.rowId, {}}, changes);
    switch (r.outcome) {
    case store::RowResult::Stored:
        return true;
    case store::RowResult::Gone:
        return refuse(QCoreApplication::translate("model::journal",
                                                  "the configuration '%1' is no longer kept")
                          .arg(base::msgtext::shown(config)));
    case store::RowResult::Conflict:
        return refuse(QCoreApplication::translate("model::journal",
                                                  "the configuration '%1' was changed since")
                          .arg(base::msgtext::shown(config)));
    case store::RowResult::Failed:
        break;
    }
    return failed(r.error);
}

bool Reverter::restoreKeptClasses()
{
    if (m_restored)
        return true;
    // Set before the work is done. That is enough, since a failure makes run() stop and no later
    // entry sees the flag.
    m_restored = true;
    QVariant taken;
    // First check: none of the kept ids may be in classdef already, or the insert below would meet
    // its own rows.
    if (!scalar(QStringLiteral("SELECT k.id FROM journal_classdef k WHERE k.change_id = ? AND "
                               "EXISTS (SELECT 1 FROM classdef c WHERE c.id = k.id)"),
                {m_change}, &taken))
        return false;
    if (taken.isValid())
        return refuse(QCoreApplication::translate("model::journal",
                                                  "the classes it deleted are there again"));
    {
        const auto q = statement(
            // Each kept class looked up by its key, whichever way a planner would join.
            QStringLiteral("SELECT k.class_num, k.package_name FROM journal_classdef k WHERE "
                           "k.change_id = ? AND EXISTS (SELECT 1 FROM classdef c WHERE "
                           "c.package_name = k.package_name AND c.class_num = k.class_num)"),
            {m_change});
        if (!q->isValid())
            return failed(q->error());
        const store::Statement::Step step = q->step();
        if (step == store::Statement::Step::Error)
            return failed(q->error());
        // Second check: the id may be free while the number within the configuration is in use.
        // One row is enough to refuse, and it supplies the number and name for the message.
        if (step == store::Statement::Step::Row)
            return refuse(QCoreApplication::translate("model::journal",
                                                      "the class number %1 of '%2' was given to "
                                                      "another class since")
                              .arg(q->int64(0))
                              .arg(base::msgtext::shown(q->text(1))));
    }
    // One list serves both the INSERT and the SELECT, so the columns line up whatever their order
    // in the schema.
    const QString columns =
        QStringLiteral("id, ") + store::schema::classColumns().join(QStringLiteral(", "));
    QString why;
    // Every class in one statement, under its own id.
    if (!exec(
            store::journal::insertKeepingIds(
                m_c, QStringLiteral("classdef"), columns,
                QStringLiteral("SELECT %1 FROM journal_classdef WHERE change_id = ?").arg(columns)),
            {m_change}) ||
        !store::journal::recordClassesRestored(m_c, m_change, &why))
        return why.isEmpty() ? false : failed(why);
    return true;
}

// Rows that a change added, or brought back, are as it left them while no later change
// touched them; a later change's values before are what it found, so the first of them for
// each column is what this change left there.
bool Reverter::unchangedSince(const store::schema::Table& table, const QString& rows,
                              const QVariantList& values, qint64 expected, bool added)
{
    QVariant count;
    if (!scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE id %2").arg(table.name, rows), values,
                &count))
        return false;
    // With ids 10 to 14, five rows are expected; if three are left, the message says that 2 of the
    // 5 were deleted since.
    if (count.toLongLong() != expected)
        return refuse(
            (added ? QCoreApplication::translate("model::journal",
                                                 "%1 of the %2 rows it added were deleted since")
                   : QCoreApplication::translate(
                         "model::journal", "%1 of the %2 rows it brought back were deleted since"))
                .arg(expected - count.toLongLong())
                .arg(expected));
    // The change and the table come first, as their marks stand before those of the rows condition
    // in the SQL.
    QVariantList bound{m_change, table.name};
    bound += values;
    const auto q = statement(QStringLiteral("SELECT row_id, old_values FROM journal_row WHERE "
                                            "change_id > ? AND table_name = ? AND action = "
                                            "'update' AND row_id %1 ORDER BY id")
                                 .arg(rows),
                             bound);
    if (!q->isValid())
        return failed(q->error());
    QHash<qint64, Values> first;
    store::Statement::Step step;
    while ((step = q->step()) == store::Statement::Step::Row) {
        Values& known = first[q->int64(0)];
        for (const auto& v : store::journal::decode(q->text(1)))
            if (!valueOf(known, v.first).isValid())
                known.append(v);
    }
    if (step == store::Statement::Step::Error)
        return failed(q->error());
    for (auto it = first.cbegin(); it != first.cend(); ++it) {
        Values now;
        bool found = false;
        if (!readRow(table, it.key(), &now, &found))
            return false;
        for (const auto& v : it.value()) {
            const store::schema::Column* col = table.column(v.first);
            const QVariant current = valueOf(now, v.first);
            // What counts is the value now, not whether the row was touched: a column changed
            // since and then set back to what this change left does not stop the revert.
            if (col && !store::valuetext::sameValue(col->kind, current, v.second))
                return refuse(QCoreApplication::translate("model::journal",
                                                          "%1 was changed since: %2 holds %3 now, "
                                                          "where the change left %4")
                                  .arg(rowName(table, it.key(), now), v.first,
                                       valueText(table, v.first, current),
                                       valueText(table, v.first, v.second)));
        }
    }
    return true;
}

// Removes a run of rows that one entry recorded by its first and last id. Such an entry is checked
// through the later journal rows instead of through values of its own.
bool Reverter::undoRange(const Entry& e)
{
    const store::schema::Table& table = *store::schema::findTable(e.table);
    const QString rows = QStringLiteral("BETWEEN ? AND ?");
    // Both ends belong to the range: 10 to 14 gives 14 - 10 + 1 = 5 rows.
    if (!unchangedSince(table, rows, {e.rowId, e.lastId}, e.lastId - e.rowId + 1, true))
        return false;
    QString why;
    if (table.name == QLatin1String("classdef")) {
        // The removal is recorded while the classes are still in the table, and one DELETE with
        // the same condition then takes them away.
        if (!store::journal::recordClassesRemovedWhere(m_c, QStringLiteral("id BETWEEN ? AND ?"),
                                                       {e.rowId, e.lastId}, &why))
            return failed(why);
        return exec(QStringLiteral("DELETE FROM classdef WHERE id BETWEEN ? AND ?"),
                    {e.rowId, e.lastId});
    }
    for (qint64 id = e.rowId; id <= e.lastId; ++id) {
        const store::RowResult r = store::deleteRow(m_c, table, store::ShownRow{id, {}});
        if (r.outcome == store::RowResult::Failed)
            return failed(r.error);
    }
    return true;
}

// Undoes the undoing of a delete: the entry comes from an earlier revert, and its rowId names the
// change whose classes that revert brought back.
bool Reverter::undoRestore(const Entry& e)
{
    // The classes that the revert of change rowId brought back go again.
    const QString rows = QStringLiteral("IN (SELECT id FROM journal_classdef WHERE change_id = ?)");
    QVariant count;
    // The number of classes kept for that change is how many must still be there; with one fewer
    // in classdef, unchangedSince() refuses.
    if (!scalar(QStringLiteral("SELECT count(*) FROM journal_classdef WHERE change_id = ?"),
                {e.rowId}, &count))
        return false;
    if (!unchangedSince(store::schema::classdef(), rows, {e.rowId}, count.toLongLong(), false))
        return false;
    QString why;
    if (!store::journal::recordClassesRemovedWhere(m_c, QStringLiteral("id ") + rows, {e.rowId},
                                                   &why))
        return failed(why);
    return exec(QStringLiteral("DELETE FROM classdef WHERE id ") + rows, {e.rowId});
}

// Stops at the first step that fails, with the message in error. Steps already done stay in the
// open transaction, so the caller must not commit after a false.
bool Reverter::run(const QList<Entry>& entries)
{
    // Backwards, with a configuration's own row brought back before its classes and taken
    // away after them: a configuration's classes go with its row.
    QList<Entry> first, middle, last;
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (it->table == QLatin1String("package"))
            (it->action == QLatin1String("insert") ? last : first).append(*it);
        else
            middle.append(*it);
    }
    for (const QList<Entry>* part : {&first, &middle, &last}) {
        for (const Entry& e : *part) {
            // The undo methods use the result of findTable() without testing it, so an unknown
            // table has to be turned away here.
            if (!store::schema::findTable(e.table))
                return refuse(QCoreApplication::translate("model::journal",
                                                          "it names the table \"%1\", which this "
                                                          "program does not know")
                                  .arg(e.table));
            bool ok = false;
            if (e.action == QLatin1String("update"))
                ok = undoUpdate(e);
            else if (e.action == QLatin1String("insert"))
                ok = e.lastId ? undoRange(e) : undoInsert(e);
            else if (e.action == QLatin1String("delete"))
                ok = undoDelete(e);
            else if (e.action == QLatin1String("keep"))
                ok = true; // the classes come back with their configuration's row
            else if (e.action == QLatin1String("restore"))
                ok = undoRestore(e);
            else
                ok = refuse(
                    QCoreApplication::translate("model::journal",
                                                "it holds a step \"%1\" this program does not know")
                        .arg(e.action));
            if (!ok)
                return false;
        }
    }
    return true;
}

} // namespace

// Reverts a change as a new journalled command of its own. On failure the result carries the
// message; on success it carries ok and the change number read from the journal after the commit.
RevertResult revertChange(store::Connection& connection, qint64 change)
{
    RevertResult result;
    const auto fail = [&](const QString& why) {
        result.error = why;
        return result;
    };
    // The configuration the change concerns, which the revert concerns too.
    QString configuration;
    // Kept apart from the configuration's name, which may be empty for a change that exists.
    bool found = false;
    {
        const std::unique_ptr<store::Statement> q =
            connection.statement(QStringLiteral("SELECT configuration FROM journal WHERE id = ?"));
        q->bindValue(1, change);
        const store::Statement::Step step =
            q->isValid() ? q->step() : store::Statement::Step::Error;
        // A journal that cannot be read and a number that is not in it get different messages, so
        // the error is tested before found.
        if (step == store::Statement::Step::Error)
            return fail(unreadableJournal(connection, q->error()));
        found = step == store::Statement::Step::Row;
        if (found)
            configuration = q->text(0);
    }
    if (!found)
        return fail(
            QCoreApplication::translate("model::journal", "The journal of %1 holds no change %2.")
                .arg(connection.shown())
                .arg(change));

    // The command is set up with the configuration and the number of the reverted change before
    // the transaction starts, so both are known when the steps below are recorded.
    store::journal::Command command(connection, QStringLiteral("Revert"), configuration);
    command.setReverts(change);
    store::WriteTransaction tx(connection);
    QString why;
    if (!tx.begin(&why))
        return fail(cannotRevert(change, why));
    // Read again under the write lock: what the revert checks cannot change before it commits.
    QList<Entry> entries;
    {
        const std::unique_ptr<store::Statement> q = connection.statement(
            QStringLiteral("SELECT id, table_name, action, row_id, last_id, class_num, old_values, "
                           "new_values FROM journal_row WHERE change_id = ? ORDER BY id"));
        q->bindValue(1, change);
        store::Statement::Step step = q->isValid() ? q->step() : store::Statement::Step::Error;
        for (; step == store::Statement::Step::Row; step = q->step()) {
            Entry e;
            e.id = q->int64(0);
            e.table = q->text(1);
            e.action = q->text(2);
            e.rowId = q->int64(3);
            e.lastId = q->int64(4);
            e.classNum = q->value(5);
            e.before = store::journal::decode(q->text(6));
            e.after = store::journal::decode(q->text(7));
            entries.append(e);
        }
        // The loop ends on an error as well as at the last row. Without this test a list cut short
        // would be reverted as if it were the whole change.
        if (step == store::Statement::Step::Error)
            return fail(unreadableJournal(connection, q->error()));
    }
    // A delete of one class records its id as its range; a configuration's, none.
    for (Entry& e : entries)
        if (e.table == QLatin1String("classdef") && e.action == QLatin1String("delete"))
            e.lastId = 0;
    Reverter r(connection, change);
    // Names a class in messages when its row is gone, so it must be set before run().
    r.m_configuration = configuration;
    if (!r.run(entries))
        return fail(r.error);
    // The commit can fail after every step has succeeded, so ok is set only below it.
    if (!tx.commit(&why))
        return fail(cannotRevert(change, why));
    result.ok = true;
    result.change = store::journal::lastChange(connection);
    return result;
}

} // namespace journal

} // namespace model
