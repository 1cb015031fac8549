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
    while (rows->size() < limit && q.next()) {
        const QVariant on = q.value(enabled);
        rows->append(
            {q.value(name).toString(), q.value(id).toInt(), on.isNull() || on.toDouble() == 1.0});
    }
    return true;
}

} // namespace

QString missingSlotText(const QString& idText)
{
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

} // namespace classes

} // namespace model
