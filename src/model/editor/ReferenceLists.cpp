/*
 * Reads weapons, grenades, items and special abilities from the reference store, either list by
 * list or all four in one statement. The single-list functions hand their SQL and column prefix to
 * pickerEntries() or boxRows(), while referenceRows() tags the rows of a UNION ALL and sorts them
 * into lists by that tag. All of these start their query through runQuery(), which words the
 * failure. Both ways are meant to give the same rows, so a change to a filter, an order or a limit
 * belongs in both.
 */
#include "model/editor/ReferenceLists.h"
#include "base/MessageText.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace model {

namespace classes {

namespace {

// Forward-only has to be set before exec(): Qt then need not cache rows already passed, and the
// callers step with next() alone.
bool runQuery(QSqlQuery& q, const QString& sql, const QString& what, const store::Connection& ref,
              QString* error)
{
    Q_ASSERT(error);
    q.setForwardOnly(true);
    if (q.exec(sql))
        return true;
    *error = QCoreApplication::translate("model::classes", "The %1 cannot be read from %2: %3")
                 .arg(what, base::msgtext::shown(ref.path()), store::describe(q.lastError()));
    return false;
}

// The prefix picks the columns: "w" reads w_name and w_id. They are looked up by name because the
// statements select *, so the column order of the table does not matter. The list is emptied even
// when the query then fails.
bool pickerEntries(store::Connection& ref, const QString& sql, const QString& prefix,
                   const QString& what, QList<PickerEntry>* entries, QString* error)
{
    entries->clear();
    QSqlQuery q(ref.db());
    if (!runQuery(q, sql, what, ref, error))
        return false;
    const int name = q.record().indexOf(prefix + QStringLiteral("_name"));
    const int id = q.record().indexOf(prefix + QStringLiteral("_id"));
    while (q.next())
        entries->append({q.value(name).toString(), q.value(id).toInt()});
    return true;
}

bool boxRows(store::Connection& ref, const QString& sql, const QString& prefix, const QString& what,
             int limit, QList<BoxRow>* rows, QString* error)
{
    rows->clear();
    QSqlQuery q(ref.db());
    if (!runQuery(q, sql, what, ref, error))
        return false;
    const int name = q.record().indexOf(prefix + QStringLiteral("_name"));
    const int id = q.record().indexOf(prefix + QStringLiteral("_id"));
    const int enabled = q.record().indexOf(QStringLiteral("zn_enabled"));
    // The limit is tested before next(), so no further row is fetched once the list is full, and a
    // limit of 0 gives an empty list.
    while (rows->size() < limit && q.next()) {
        // A null counts as enabled. Comparing as a double accepts 1 and 1.0 alike, while 0 or any
        // other number is disabled.
        const QVariant on = q.value(enabled);
        rows->append(
            {q.value(name).toString(), q.value(id).toInt(), on.isNull() || on.toDouble() == 1.0});
    }
    return true;
}

} // namespace

QString missingSlotText(const QString& idText)
{
    // Only the spaces around the text are ignored. The comparison is by text and not by number, so
    // "0" is the none case while "00" shows as not in the list.
    const QString text = idText.trimmed();
    if (text.isEmpty())
        return QCoreApplication::translate("model::classes", "(empty)");
    if (text == QLatin1String("0"))
        return QCoreApplication::translate("model::classes", "(none: 0)");
    return QCoreApplication::translate("model::classes", "(not in the list: %1)").arg(text);
}

bool enabledWeapons(store::Connection& ref, QList<PickerEntry>* entries, QString* error)
{
    return pickerEntries(ref,
                         QStringLiteral("SELECT * FROM weapon where zn_enabled = 1 order by w_id"),
                         QStringLiteral("w"),
                         QCoreApplication::translate("model::classes", "weapons"), entries, error);
}

bool enabledGrenades(store::Connection& ref, QList<PickerEntry>* entries, QString* error)
{
    return pickerEntries(ref,
                         QStringLiteral("SELECT * FROM grenade where zn_enabled = 1 order by g_id"),
                         QStringLiteral("g"),
                         QCoreApplication::translate("model::classes", "grenades"), entries, error);
}

bool itemRows(store::Connection& ref, int limit, QList<BoxRow>* rows, QString* error)
{
    return boxRows(ref, QStringLiteral("SELECT * FROM item order by i_id"), QStringLiteral("i"),
                   QCoreApplication::translate("model::classes", "items"), limit, rows, error);
}

bool specialRows(store::Connection& ref, int limit, QList<BoxRow>* rows, QString* error)
{
    return boxRows(ref, QStringLiteral("SELECT * FROM special order by s_id"), QStringLiteral("s"),
                   QCoreApplication::translate("model::classes", "special abilities"), limit, rows,
                   error);
}

// The lists are reset first and filled as rows arrive, so after a failure in the middle of reading
// they may hold part of the rows.
bool referenceRows(store::Connection& ref, int itemLimit, int specialLimit, ReferenceRows* out,
                   QString* error)
{
    *out = {};
    // The same rows in the same order as the four statements above, told apart by the first
    // column; every table has zn_enabled, which only the boxes keep.
    QSqlQuery q(ref.db());
    // Columns are read by position here (tag, identifier, name, zn_enabled), since a union takes
    // its column names from the first SELECT alone. ORDER BY 1, 2 sorts by tag and then
    // identifier, which keeps each list in identifier order.
    if (!runQuery(q,
                  QStringLiteral(
                      "SELECT 0, w_id, w_name, zn_enabled FROM weapon WHERE zn_enabled = 1 "
                      "UNION ALL SELECT 1, g_id, g_name, zn_enabled FROM grenade "
                      "WHERE zn_enabled = 1 "
                      "UNION ALL SELECT 2, i_id, i_name, zn_enabled FROM item "
                      "UNION ALL SELECT 3, s_id, s_name, zn_enabled FROM special ORDER BY 1, 2"),
                  QCoreApplication::translate("model::classes", "reference lists"), ref, error))
        return false;
    while (q.next()) {
        const int list = q.value(0).toInt();
        // Tags 0 and 1 are the pickers. The SQL has already left out their disabled rows, so
        // zn_enabled is not looked at.
        if (list <= 1) {
            (list == 0 ? out->weapons : out->grenades)
                .append({q.value(2).toString(), q.value(1).toInt()});
            continue;
        }
        QList<BoxRow>& rows = list == 2 ? out->items : out->specials;
        // Each list has its own limit, so a full one skips the row instead of ending the loop.
        // With an itemLimit of 2 and five items, the last three are passed over and the specials
        // behind them are still read.
        if (rows.size() >= (list == 2 ? itemLimit : specialLimit))
            continue;
        const QVariant on = q.value(3);
        rows.append(
            {q.value(2).toString(), q.value(1).toInt(), on.isNull() || on.toDouble() == 1.0});
    }
    // next() returns false both at the end and on an error, and only lastError() tells the two
    // apart.
    if (q.lastError().isValid()) {
        *error = QCoreApplication::translate("model::classes", "The %1 cannot be read from %2: %3")
                     .arg(QCoreApplication::translate("model::classes", "reference lists"),
                          base::msgtext::shown(ref.path()), store::describe(q.lastError()));
        return false;
    }
    return true;
}

} // namespace classes

} // namespace model
