#include "base/MessageText.h"
#include "model/config/ConfigCommands.h"
#include "model/config/ConfigName.h"
#include "store/Database.h"
#include "store/Journal.h"
#include "store/NameKey.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

namespace model {

namespace config {

bool renameConfig(store::Connection& dat, const QString& name, const QString& newName,
                  QString* error)
{
    Q_ASSERT(error);
    const auto failed = [&](const QString& why) {
        *error =
            QCoreApplication::translate(
                "model::config", "The configuration '%1' cannot be renamed to '%2': %3. Nothing "
                                 "was changed.")
                .arg(base::msgtext::shown(name), base::msgtext::shown(newName), why);
        return false;
    };
    if (!checkName(newName, error))
        return false;
    store::journal::Command command(dat, QStringLiteral("Rename"), newName);
    // The write lock is taken first, so nobody can take the new name, or delete the
    // configuration, between the checks and the change.
    store::WriteTransaction tx(dat);
    QString why;
    if (!tx.begin(&why))
        return failed(why);
    std::optional<QString> from;
    if (!storedName(dat, name, &from, error))
        return false;
    if (!from) {
        *error = noSuchConfig(name);
        return false;
    }
    if (*from == newName)
        return true;
    // The name may stand for the configuration itself: then only the case of its letters
    // changes, which is no other configuration's name.
    std::optional<QString> taken;
    if (!storedName(dat, newName, &taken, error))
        return false;
    if (taken && *taken != *from) {
        *error = nameInUse(newName);
        return false;
    }
    {
        // The journal records the configuration's row; its classes follow their name.
        QSqlQuery q(dat.db());
        q.prepare(QStringLiteral("select id, package_key from package where package_name = ?"));
        q.addBindValue(*from);
        if (!q.exec() || !q.next())
            return failed(store::describe(q.lastError()));
        const qint64 id = q.value(0).toLongLong();
        const QList<store::ColumnChange> changes{
            {QStringLiteral("package_name"), *from, newName},
            {QStringLiteral("package_key"), q.value(1), store::nameKey(newName)}};
        q.finish();
        if (!store::journal::recordUpdate(dat, store::schema::package(), id, changes, &why))
            return failed(why);
    }
    if (!store::journal::freeName(dat, newName, &why))
        return failed(why);
    {
        QSqlQuery q(dat.db());
        q.prepare(QStringLiteral(
            "update package set package_name = ?, package_key = ? where package_name = ?"));
        q.addBindValue(newName);
        q.addBindValue(store::nameKey(newName));
        q.addBindValue(*from);
        if (!q.exec())
            return failed(store::describe(q.lastError()));
        if (q.numRowsAffected() != 1)
            return failed(
                QCoreApplication::translate(
                    "model::config", "the store changed %1 configuration rows instead of one")
                    .arg(q.numRowsAffected()));
        // The classes name their configuration. Their foreign key carries a new name over
        // by itself, but not one that a file's store compares as equal to the old (only
        // the case of A-Z changed), so they are renamed here, whatever the key has done.
        q.prepare(QStringLiteral("update classdef set package_name = ? where package_name = ?"));
        q.addBindValue(newName);
        q.addBindValue(*from);
        if (!q.exec())
            return failed(store::describe(q.lastError()));
    }
    if (!tx.commit(&why))
        return failed(why);
    return true;
}

} // namespace config

} // namespace model
