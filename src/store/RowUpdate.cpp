#include "store/RowUpdate.h"
#include "store/Database.h"
#include "store/Journal.h"
#include "store/ServerStore.h"
#include "store/Statement.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace store {

namespace {

RowResult failed(const QString& error)
{
    RowResult r;
    r.outcome = RowResult::Failed;
    r.error = error;
    return r;
}

// Column names go into the statement's text, so each must be one of the table's own.
bool knownColumns(const schema::Table& table, const ShownRow& row,
                  const QList<ColumnChange>& changes, QString* error)
{
    auto known = [&](const QString& name) {
        if (table.column(name))
            return true;
        *error =
            QCoreApplication::translate("store::RowUpdate", "the table %1 has no column \"%2\"")
                .arg(table.name, name);
        return false;
    };
    for (const auto& id : row.identity)
        if (!known(id.first))
            return false;
    for (const ColumnChange& c : changes)
        if (!known(c.column))
            return false;
    return true;
}

QString sqlName(const schema::Table& table, const QString& column)
{
    return table.column(column)->name;
}

// A configuration's name (the one text that identifies a row) is matched as a file's store
// compares it, A-Z without their case, and so on both backends: lower() folds A-Z alone in
// SQLite and in the server's "C" collation of the column, and the value shown is folded the
// same way here, not by the server's locale.
bool foldsCase(const schema::Table& table, const QString& column)
{
    return table.column(column)->kind == schema::Kind::Text;
}

QString identityTest(const schema::Table& table, const QString& column)
{
    return foldsCase(table, column)
               ? QStringLiteral("lower(%1) IS NOT DISTINCT FROM ?").arg(sqlName(table, column))
               : QStringLiteral("%1 IS NOT DISTINCT FROM ?").arg(sqlName(table, column));
}

QVariant identityValue(const schema::Table& table, const QPair<QString, QVariant>& id)
{
    if (!foldsCase(table, id.first) || id.second.isNull())
        return id.second;
    QString text = id.second.toString();
    for (QChar& c : text)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return text;
}

// After a store that found no row to write: why. The same tests as the store's own, on the
// row under the key as it is now. A changed column that already holds the new value (the
// other program stored the same) is no conflict: `done` says which.
// The classes of a deleted configuration, kept by the journal, are gone to every writer.
QString liveOnly(const schema::Table& table)
{
    return table.name == QLatin1String("classdef")
               ? QStringLiteral(" AND ") + journal::liveClasses()
               : QString();
}

RowResult diagnose(const Connection& connection, const schema::Table& table, const ShownRow& row,
                   const QList<ColumnChange>& changes, QList<bool>* done)
{
    QStringList columns{QStringLiteral("1")};
    for (const auto& id : row.identity)
        columns << identityTest(table, id.first);
    for (const ColumnChange& c : changes)
        columns << QStringLiteral("%1 IS NOT DISTINCT FROM ?").arg(sqlName(table, c.column));
    for (const ColumnChange& c : changes)
        columns << QStringLiteral("%1 IS NOT DISTINCT FROM ?").arg(sqlName(table, c.column));
    for (const ColumnChange& c : changes)
        columns << sqlName(table, c.column);
    const std::unique_ptr<Statement> statement = connection.backend().statement(
        QStringLiteral("SELECT %1 FROM %2 WHERE id = ?%3")
            .arg(columns.join(QStringLiteral(", ")), table.name, liveOnly(table)),
        Statement::Read::Whole);
    Statement& q = *statement;
    if (!q.isValid())
        return failed(q.error());
    int p = 0;
    for (const auto& id : row.identity)
        q.bindValue(++p, identityValue(table, id));
    for (const ColumnChange& c : changes)
        q.bindValue(++p, c.shown);
    for (const ColumnChange& c : changes)
        q.bindValue(++p, c.value);
    q.bindValue(++p, row.key);
    const Statement::Step step = q.step();
    if (step == Statement::Step::Error)
        return failed(q.error());
    RowResult r;
    if (step == Statement::Step::Done) {
        r.outcome = RowResult::Gone;
        return r;
    }
    const int identities = int(row.identity.size());
    const int n = int(changes.size());
    for (int i = 0; i < identities; ++i)
        if (q.value(1 + i).toInt() == 0) {
            // Another row took the key (a store that reuses keys): the one shown is gone.
            r.outcome = RowResult::Gone;
            return r;
        }
    done->clear();
    for (int i = 0; i < n; ++i) {
        const bool asShown = q.value(1 + identities + i).toInt() != 0;
        const bool asTyped = q.value(1 + identities + n + i).toInt() != 0;
        done->append(asTyped);
        if (!asShown && !asTyped)
            r.conflicts.append({changes[i].column, q.value(1 + identities + 2 * n + i)});
    }
    r.outcome = r.conflicts.isEmpty() ? RowResult::Stored : RowResult::Conflict;
    return r;
}

// The change, its record in the journal, the journal's pruning and the write lock, sent to a
// server together: one round trip for the store of an edit, where one statement at a time
// would take eight. The update and the records are one statement (the records take the row's
// configuration and number from what the update returns), so the records land only when the
// row did. Nothing when the backend sends statements one at a time or the row was not as shown:
// the caller then goes the statement-by-statement way, which also tells why.
std::optional<RowResult> updateTogether(const Connection& connection, const schema::Table& table,
                                        const ShownRow& row, const QList<ColumnChange>& changes)
{
    Backend& backend = connection.backend();
    const Backend::JournalState& journal = backend.journal();
    if (journal.inWrite || changes.isEmpty())
        return std::nullopt;
    QStringList sets, where{QStringLiteral("id = ?")};
    QVariantList values;
    for (const ColumnChange& c : changes) {
        sets << QStringLiteral("%1 = ?").arg(sqlName(table, c.column));
        values << c.value;
    }
    values << row.key;
    for (const auto& id : row.identity) {
        where << identityTest(table, id.first);
        values << identityValue(table, id);
    }
    for (const ColumnChange& c : changes) {
        where << QStringLiteral("%1 IS NOT DISTINCT FROM ?").arg(sqlName(table, c.column));
        values << c.shown;
    }
    // The classes of a deleted configuration are gone to every writer: no row is written and
    // the usual path tells why.
    if (table.name == QLatin1String("classdef"))
        where << journal::liveClasses();
    QList<QPair<QString, QVariant>> before, after;
    for (const ColumnChange& c : changes) {
        before.append({sqlName(table, c.column), c.shown});
        after.append({sqlName(table, c.column), c.value});
    }
    const bool classes = table.name == QLatin1String("classdef");
    const QString tableWord = classes ? QStringLiteral("Class")
                              : table.name == QLatin1String("package")
                                  ? QStringLiteral("Configuration")
                                  : table.name;
    const QString command =
        journal.command.isEmpty() ? QStringLiteral("Edit ") + tableWord : journal.command;
    const QVariant none(QMetaType::fromType<QString>());
    values << backend.user() << command
           << (journal.configuration.isEmpty() ? none : QVariant(journal.configuration))
           << (journal.reverts ? QVariant(journal.reverts)
                               : QVariant(QMetaType::fromType<qint64>()));
    // The change's command id, looked up should the answer to the COMMIT never come.
    const QString commandId = journal::newCommandId(backend);
    if (!commandId.isEmpty())
        values << commandId;
    values << table.name << journal::encode(before) << journal::encode(after);
    const QString update =
        QStringLiteral(
            "WITH u AS (UPDATE %1 SET %2 WHERE %3 RETURNING id%4), j AS (INSERT INTO journal "
            "(changed_by, command, configuration, reverts%7) SELECT ?::text, ?::text, "
            "coalesce(?::text, %5), ?::bigint%8 FROM u RETURNING id), r AS (INSERT INTO "
            "journal_row (change_id, table_name, action, row_id, class_num, old_values, "
            "new_values) SELECT j.id, ?::text, 'update', u.id, %6, ?::text, ?::text FROM j, u) "
            "SELECT j.id FROM j")
            .arg(table.name, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")),
                 classes ? QStringLiteral(", package_name, class_num") : QString(),
                 classes ? QStringLiteral("u.package_name") : QStringLiteral("NULL"),
                 classes ? QStringLiteral("u.class_num") : QStringLiteral("NULL::integer"),
                 commandId.isEmpty() ? QString() : QStringLiteral(", command_id"),
                 commandId.isEmpty() ? QString() : QStringLiteral(", ?::text"));

    QList<Backend::Together> statements;
    for (const QString& lock : server::writeLockStatements(connection.store()))
        statements.append({lock, {}});
    const int updateAt = int(statements.size());
    statements.append({update, values});
    bool asks = false;
    const QList<Backend::Together> prune = journal::pruneTogether(connection, &asks);
    const int pruneAt = int(statements.size());
    statements += prune;
    statements.append({QStringLiteral("COMMIT"), {}});

    QList<Backend::TogetherAnswer> answers;
    QString error;
    if (!backend.runTogether(statements, &answers, &error))
        return std::nullopt;
    if (answers.size() != statements.size()) {
        // Sent together, the COMMIT went out with the rest: when the connection broke before
        // every answer came, the change may have landed all the same.
        if (!backend.lostConnection().isEmpty()) {
            qint64 change = 0;
            QString why;
            const Backend::CutOff cut = backend.settleCutOff(commandId, &change, &why);
            if (journal::tookCutOff(backend, cut, why, &error)) {
                journal::landedTogether(connection, change);
                RowResult r;
                r.outcome = RowResult::Stored;
                return r;
            }
        }
        return failed(error.isEmpty()
                          ? QCoreApplication::translate("store::RowUpdate",
                                                        "the server did not answer every statement")
                          : error);
    }
    for (const Backend::TogetherAnswer& a : answers)
        if (!a.ok)
            return failed(a.error);
    if (asks)
        journal::tookMayPrune(connection, answers.at(pruneAt).first);
    const qint64 change = answers.at(updateAt).first.toLongLong();
    if (answers.at(updateAt).first.isNull() || change <= 0)
        return std::nullopt; // not as shown: nothing was written
    journal::landedTogether(connection, change);
    RowResult r;
    r.outcome = RowResult::Stored;
    return r;
}

} // namespace

QStringList identityColumns(const schema::Table& table)
{
    static const QRegularExpression unique(QStringLiteral("^\\s*UNIQUE\\s*\\(([^)]*)\\)"),
                                           QRegularExpression::CaseInsensitiveOption);
    for (const QString& constraint : table.constraints) {
        const auto m = unique.match(constraint);
        if (!m.hasMatch())
            continue;
        QStringList columns;
        for (const QString& c : m.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            columns << c.trimmed();
        return columns;
    }
    return {};
}

RowResult updateRow(const Connection& connection, const schema::Table& table, const ShownRow& row,
                    const QList<ColumnChange>& changes)
{
    QString error;
    if (!knownColumns(table, row, changes, &error))
        return failed(error);
    if (std::optional<RowResult> together = updateTogether(connection, table, row, changes))
        return *together;
    // The change and its record in the journal land together.
    journal::ImplicitWrite write(connection);
    if (!write.begin(&error))
        return failed(error);
    QList<ColumnChange> pending = changes;
    // A row changed by another program and changed back between the store and the look at
    // why it found nothing is simply stored again, as are the columns left to write when the
    // other program stored some of the same values.
    for (int attempt = 0; attempt < 4; ++attempt) {
        RowResult r;
        if (pending.isEmpty()) {
            if (!write.commit(&error))
                return failed(error);
            r.outcome = RowResult::Stored;
            return r;
        }
        QStringList sets;
        QStringList where{QStringLiteral("id = ?")};
        for (const auto& id : row.identity)
            where << identityTest(table, id.first);
        if (table.name == QLatin1String("classdef"))
            where << journal::liveClasses();
        for (const ColumnChange& c : pending) {
            sets << QStringLiteral("%1 = ?").arg(sqlName(table, c.column));
            where << QStringLiteral("%1 IS NOT DISTINCT FROM ?").arg(sqlName(table, c.column));
        }
        // On the store's own statements: on a server, a statement of Qt's driver refused
        // inside a transaction could not even be let go again.
        const std::unique_ptr<Statement> statement =
            connection.backend().statement(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                               .arg(table.name, sets.join(QStringLiteral(", ")),
                                                    where.join(QStringLiteral(" AND "))),
                                           Statement::Read::Whole);
        Statement& q = *statement;
        if (!q.isValid())
            return failed(q.error());
        int p = 0;
        for (const ColumnChange& c : pending)
            q.bindValue(++p, c.value);
        q.bindValue(++p, row.key);
        for (const auto& id : row.identity)
            q.bindValue(++p, identityValue(table, id));
        for (const ColumnChange& c : pending)
            q.bindValue(++p, c.shown);
        if (q.step() != Statement::Step::Done)
            return failed(q.error());
        if (q.changes() > 0) {
            if (!journal::recordUpdate(connection, table, row.key, pending, &error) ||
                !write.commit(&error))
                return failed(error);
            r.outcome = RowResult::Stored;
            return r;
        }
        QList<bool> done;
        r = diagnose(connection, table, row, pending, &done);
        if (r.outcome != RowResult::Stored)
            return r;
        QList<ColumnChange> left;
        for (int i = 0; i < pending.size(); ++i)
            if (!done.at(i))
                left.append(pending.at(i));
        pending = left;
    }
    // The windows show it in the user's language; kivo-cli has no translation.
    return failed(
        QCoreApplication::translate("store::RowUpdate", "another program keeps changing this row"));
}

RowResult deleteRow(const Connection& connection, const schema::Table& table, const ShownRow& row)
{
    QString error;
    if (!knownColumns(table, row, {}, &error))
        return failed(error);
    journal::ImplicitWrite write(connection);
    if (!write.begin(&error))
        return failed(error);
    QStringList where{QStringLiteral("id = ?")};
    for (const auto& id : row.identity)
        where << identityTest(table, id.first);
    if (table.name == QLatin1String("classdef"))
        where << journal::liveClasses();
    const std::unique_ptr<Statement> statement =
        connection.backend().statement(QStringLiteral("DELETE FROM %1 WHERE %2")
                                           .arg(table.name, where.join(QStringLiteral(" AND "))),
                                       Statement::Read::Whole);
    Statement& q = *statement;
    if (!q.isValid())
        return failed(q.error());
    int p = 0;
    q.bindValue(++p, row.key);
    for (const auto& id : row.identity)
        q.bindValue(++p, identityValue(table, id));
    // The row is kept in the journal first; when the delete finds it not as shown, the
    // transaction and the record go.
    if (!journal::recordRemoval(connection, table, row.key, &error))
        return failed(error);
    if (q.step() != Statement::Step::Done)
        return failed(q.error());
    RowResult r;
    r.outcome = q.changes() > 0 ? RowResult::Stored : RowResult::Gone;
    if (r.outcome == RowResult::Stored && !write.commit(&error))
        return failed(error);
    return r;
}

} // namespace store
