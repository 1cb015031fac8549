/*
 * Builds a readable list of changes from the journal, optionally narrowed to one configuration, a
 * start time and one class number. readHistory() first reads the changes and indexes them by id,
 * then goes through journal_row once and adds to each change the lines that rowWords() makes of
 * its rows. When a class number is given, a row that names the class marks its change at once, a
 * row that stands for many classes leaves a query to run afterwards, and unmarked changes are
 * dropped at the end. journalTime() stands apart and brings a time text into one UTC form.
 */
#include "model/journal/History.h"

#include "store/Database.h"
#include "store/Journal.h"
#include "store/NameKey.h"
#include "store/RowUpdate.h"
#include "store/Schema.h"
#include "store/Statement.h"
#include "store/ValueText.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>

namespace model {

namespace journal {

namespace {

// A table or column the schema does not know falls back to the text kind, so its value is still
// shown. A missing value reads "(none)".
QString valueText(const store::schema::Table* table, const QString& column, const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QStringLiteral("(none)");
    const store::schema::Column* c = table ? table->column(column) : nullptr;
    return store::valuetext::toText(c ? c->kind : store::schema::Kind::Text, v);
}

// A row as the history names it: a class by its number, a configuration as such, a
// reference row by its identifier when the journal has it.
QString rowName(const store::schema::Table* table, const QString& tableName, qint64 rowId,
                const QVariant& classNum, const QString& values)
{
    if (tableName == QLatin1String("classdef"))
        return classNum.isNull() ? QStringLiteral("class")
                                 : QStringLiteral("class %1").arg(classNum.toString());
    if (tableName == QLatin1String("package"))
        return QStringLiteral("configuration");
    // The first identity column is looked for among the journaled values. If it is there, its
    // value names the row, as in "weapon 5"; if not, or if the table is unknown, the row id does,
    // as in "weapon row 12".
    const QStringList identity = table ? store::identityColumns(*table) : QStringList();
    for (const auto& v : store::journal::decode(values))
        if (!identity.isEmpty() && v.first == identity.first())
            return QStringLiteral("%1 %2").arg(tableName, v.second.toString());
    return QStringLiteral("%1 row %2").arg(tableName).arg(rowId);
}

// Whether the values of a configuration's row hold the key of a deleted one.
bool retiredIn(const QString& values)
{
    // A package_key that starts with the character U+0001 marks the configuration as deleted.
    for (const auto& v : store::journal::decode(values))
        if (v.first == QLatin1String("package_key") && v.second.toString().startsWith(QChar(1)))
            return true;
    return false;
}

QString rowWords(const QString& tableName, const QString& action, qint64 rowId, qint64 lastId,
                 const QVariant& classNum, const QString& before, const QString& after)
{
    const store::schema::Table* table = store::schema::findTable(tableName);
    // The old values name the row when there are some, otherwise the new ones do.
    const QString what =
        rowName(table, tableName, rowId, classNum, before.isEmpty() ? after : before);
    // This has to come before the general update case, which would list the raw key values. A
    // deleted key among the old values means the configuration came back, one among the new values
    // that it was deleted.
    if (action == QLatin1String("update") && tableName == QLatin1String("package")) {
        // A deleted configuration brought back, or deleted again, by a revert.
        if (retiredIn(before))
            return QStringLiteral("configuration back with its classes");
        if (retiredIn(after))
            return QStringLiteral("configuration deleted; classes deleted");
    }
    if (action == QLatin1String("update")) {
        QStringList parts;
        // The new values decide which columns are listed, and the old ones are looked up by name.
        // A column without an old value keeps an invalid QVariant and reads "(none) -> ...".
        const auto old = store::journal::decode(before);
        for (const auto& a : store::journal::decode(after)) {
            QVariant was;
            for (const auto& o : old)
                if (o.first == a.first)
                    was = o.second;
            parts << QStringLiteral("%1 %2 -> %3")
                         .arg(a.first, valueText(table, a.first, was),
                              valueText(table, a.first, a.second));
        }
        return what + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
    }
    // A last id makes the row stand for a whole range of new rows with both ends included: 10 to
    // 14 is 14 - 10 + 1 = 5 rows. Without one, the insert is a single row, worded below.
    if (action == QLatin1String("insert") && lastId) {
        const qint64 n = lastId - rowId + 1;
        if (tableName == QLatin1String("classdef"))
            return n == 1 ? QStringLiteral("1 class added")
                          : QStringLiteral("%1 classes added").arg(n);
        return QStringLiteral("%1 %2 rows added").arg(n).arg(tableName);
    }
    if (action == QLatin1String("insert"))
        return what + QStringLiteral(" added");
    // In a restore row, rowId is the id of the change that kept the classes, not of a table row.
    if (action == QLatin1String("restore"))
        return QStringLiteral("the classes of change %1 back").arg(rowId);
    // Updates, inserts and restores have returned by now, so the rest is worded as a deletion. A
    // classdef row without a last id is told as several classes, with no number.
    if (action == QLatin1String("keep") || (tableName == QLatin1String("classdef") && !lastId))
        return QStringLiteral("classes deleted");
    return what + QStringLiteral(" deleted");
}

} // namespace

// Takes a date with or without a time and returns an empty string for anything else. A time of
// 10:00 with the offset +02:00 comes out as 08:00:00Z.
QString journalTime(const QString& text)
{
    QDateTime t = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    if (!t.isValid()) {
        const QDate d = QDate::fromString(text.trimmed(), Qt::ISODate);
        if (!d.isValid())
            return {};
        t = QDateTime(d, QTime(0, 0), QTimeZone::utc());
    }
    // A text without an offset is parsed as local time. setTimeZone() keeps the clock reading and
    // changes only the zone, so 10:00 becomes 10:00 UTC whatever the zone of the machine.
    if (t.timeSpec() == Qt::LocalTime)
        t.setTimeZone(QTimeZone::utc());
    return t.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

// An empty configuration, an empty since and no classNum each mean no such filter. The list is
// filled while reading, so after a failure it may hold part of the history.
bool readHistory(store::Connection& connection, const QString& configuration,
                 std::optional<int> classNum, const QString& since, QList<Change>* changes,
                 QString* error)
{
    changes->clear();
    // Held until the function returns, so the changes, their rows and the later probes are all
    // read under the same snapshot.
    store::ReadSnapshot snapshot(connection);
    // Configurations are matched by their name's key, as everywhere.
    QStringList where{QStringLiteral("1 = 1")};
    // Values are bound in the order in which their conditions join where. Its "1 = 1" keeps the
    // WHERE clause valid when there is no condition at all.
    QVariantList values;
    if (!since.isEmpty()) {
        where << QStringLiteral("changed_at >= ?");
        values << since;
    }
    const auto fail = [&](const QString& why) {
        *error =
            QStringLiteral("The journal of %1 cannot be read: %2").arg(connection.shown(), why);
        return false;
    };
    // Maps a change's id to its index in *changes. The indexes hold because the list only grows
    // until the filter at the end, after their last use.
    QHash<qint64, int> byId;
    {
        const auto q = connection.statement(
            QStringLiteral("SELECT id, changed_at, changed_by, command, configuration, reverts "
                           "FROM journal WHERE %1 ORDER BY id")
                .arg(where.join(QStringLiteral(" AND "))),
            store::Statement::Read::Streamed);
        for (int i = 0; i < values.size(); ++i)
            q->bindValue(i + 1, values.at(i));
        store::Statement::Step step = q->isValid() ? q->step() : store::Statement::Step::Error;
        // The names are compared here and not in the SQL because nameKey() is a function of this
        // program. A change skipped here never enters byId, which also drops its rows in the next
        // loop.
        const QString key = store::nameKey(configuration);
        for (; step == store::Statement::Step::Row; step = q->step()) {
            Change c{q->int64(0), q->text(1), q->text(2), q->text(3), q->text(4), q->int64(5), {}};
            if (!configuration.isEmpty() && store::nameKey(c.configuration) != key)
                continue;
            byId.insert(c.id, int(changes->size()));
            changes->append(c);
        }
        if (step == store::Statement::Step::Error)
            return fail(q->error());
    }
    // Ids of the changes that touch the class asked for.
    QSet<qint64> matched;
    // Rows of many classes at once, each to be asked whether it holds the class.
    struct Probe
    {
        // The change to mark when the query returns a row.
        qint64 change;
        QString sql;
        QVariantList values;
    };
    // Stays empty unless classNum is given.
    QList<Probe> probes;
    {
        const auto q = connection.statement(
            QStringLiteral("SELECT change_id, table_name, action, row_id, last_id, class_num, "
                           "old_values, new_values FROM journal_row ORDER BY id"),
            store::Statement::Read::Streamed);
        store::Statement::Step step = q->isValid() ? q->step() : store::Statement::Step::Error;
        for (; step == store::Statement::Step::Row; step = q->step()) {
            const auto it = byId.constFind(q->int64(0));
            if (it == byId.constEnd())
                continue;
            const QVariant number = q->value(5);
            const QString table = q->text(1), action = q->text(2);
            const qint64 change = q->int64(0), rowId = q->int64(3), lastId = q->int64(4);
            if (classNum && table == QLatin1String("classdef")) {
                // A row with a class number settles the question itself: it matches or it does
                // not, and no query is needed.
                if (!number.isNull()) {
                    if (number.toInt() == *classNum)
                        matched.insert(change);
                } else if (action == QLatin1String("insert") && lastId) {
                    // New rows by the range of their ids: the class among them, as it is now
                    // or as a later delete keeps it.
                    probes.append({change,
                                   QStringLiteral("SELECT 1 FROM classdef WHERE id BETWEEN ? AND ? "
                                                  "AND class_num = ? UNION ALL SELECT 1 FROM "
                                                  "journal_classdef WHERE id BETWEEN ? AND ? AND "
                                                  "class_num = ?"),
                                   {rowId, lastId, *classNum, rowId, lastId, *classNum}});
                } else if (action == QLatin1String("keep")) {
                    // The classes of a deleted configuration, still where they were.
                    probes.append({change,
                                   QStringLiteral("SELECT 1 FROM classdef WHERE class_num = ? AND "
                                                  "package_name = (SELECT package_name FROM "
                                                  "package WHERE id = ?)"),
                                   {*classNum, rowId}});
                } else {
                    // Classes kept by this change (a delete), or brought back from those kept
                    // by the change rowId (a revert).
                    const qint64 keptBy = action == QLatin1String("restore") ? rowId : change;
                    // In change 9, a restore row with rowId 7 searches the classes kept under 7,
                    // while a delete searches those under 9. A hit marks change 9 either way.
                    probes.append({change,
                                   QStringLiteral("SELECT 1 FROM journal_classdef WHERE change_id "
                                                  "= ? AND class_num = ?"),
                                   {keptBy, *classNum}});
                }
            } else if (classNum && table == QLatin1String("package") &&
                       action == QLatin1String("update") &&
                       (retiredIn(q->text(6)) || retiredIn(q->text(7)))) {
                // A deleted configuration brought back, or deleted again: its classes with it.
                probes.append({change,
                               QStringLiteral("SELECT 1 FROM classdef WHERE class_num = ? AND "
                                              "package_name = (SELECT package_name FROM package "
                                              "WHERE id = ?)"),
                               {*classNum, rowId}});
            }
            (*changes)[*it].rows << rowWords(q->text(1), q->text(2), q->int64(3), q->int64(4),
                                             number, q->text(6), q->text(7));
        }
        if (step == store::Statement::Step::Error)
            return fail(q->error());
    }
    // One hit is enough for a change, so its remaining probes are skipped.
    for (const Probe& p : probes) {
        if (matched.contains(p.change))
            continue;
        const auto q = connection.statement(p.sql);
        // The values follow the order of the question marks. The probe for a range of inserts
        // lists its three values twice, once for each half of its UNION ALL.
        for (int i = 0; i < p.values.size(); ++i)
            q->bindValue(i + 1, p.values.at(i));
        const store::Statement::Step step =
            q->isValid() ? q->step() : store::Statement::Step::Error;
        // Done is no failure: the class is not among those rows, and the change stays unmarked
        // unless another row or probe matches.
        if (step == store::Statement::Step::Error)
            return fail(q->error());
        if (step == store::Statement::Step::Row)
            matched.insert(p.change);
    }
    // Marked changes keep their order and all their lines, including lines about other classes.
    // Changes that touch only reference rows drop out here.
    if (classNum) {
        QList<Change> kept;
        for (const Change& c : *changes)
            if (matched.contains(c.id))
                kept << c;
        *changes = kept;
    }
    return true;
}

} // namespace journal

} // namespace model
