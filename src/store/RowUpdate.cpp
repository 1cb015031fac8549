#include "store/RowUpdate.h"
#include "store/Database.h"
#include "store/Journal.h"
#include "store/Statement.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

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
        *error = QStringLiteral("the table %1 has no column \"%2\"").arg(table.name, name);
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
    return failed(QStringLiteral("another program keeps changing this row"));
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
