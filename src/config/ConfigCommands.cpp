/*
 * Lists, looks up, adds and deletes configurations. A configuration is a row of table package, and
 * its classes are the rows of classdef with the same package_name. Failures come back as false
 * with a sentence for the user in *error, and names pass through msgtext::shown on their way into
 * it. Deleting touches both tables, so it runs in a transaction of its own.
 */
#include "config/ConfigCommands.h"
#include "app/MessageText.h"
#include "app/Progress.h"
#include "store/Database.h"
#include "store/SqliteHandle.h"

#include <QSqlError>
#include <QSqlQuery>

namespace config {

namespace {

bool fail(QString* error, const QString& what, const QSqlQuery& q)
{
    if (error)
        *error = what + store::describe(q.lastError());
    return false;
}

} // namespace

QString nameInUse(const QString& name)
{
    return QStringLiteral("A configuration named '%1' already exists.").arg(msgtext::shown(name));
}

QString noSuchConfig(const QString& name)
{
    return QStringLiteral("There is no configuration named '%1'.").arg(msgtext::shown(name));
}

bool configNames(Connection& dat, QStringList* names, QString* error)
{
    // The list is read at every start and after every command, so it is read straight from
    // the store's handle: with thousands of names Qt's own fetching costs more than the rest.
    names->clear();
    const QString what = QStringLiteral("The configurations cannot be listed: ");
    QString why;
    sqlite3* handle = store::sqliteHandle(dat, &why);
    if (!handle) {
        *error = what + why;
        return false;
    }
    store::SqliteStatement list(
        handle, QStringLiteral("select package_name from package order by package_name"));
    if (!list.isValid()) {
        *error = what + list.error();
        return false;
    }
    // The loop ends after the last row or on an error, and step tells which. An empty table ends
    // it at once: success with an empty list.
    store::SqliteStatement::Step step;
    while ((step = list.step()) == store::SqliteStatement::Step::Row)
        names->append(list.text(0));
    if (step == store::SqliteStatement::Step::Error) {
        // Names read before the error are dropped, so the caller gets the whole list or none of
        // it.
        names->clear();
        *error = what + list.error();
        return false;
    }
    return true;
}

bool exists(Connection& dat, const QString& name, bool* found, QString* error)
{
    QSqlQuery q(dat.db());
    q.prepare(QStringLiteral("select 1 from package where package_name = ?"));
    q.addBindValue(name);
    if (!q.exec())
        return fail(error, QStringLiteral("The configurations cannot be read: "), q);
    *found = q.next();
    return true;
}

bool newConfig(Connection& dat, const QString& name, QString* error)
{
    bool found = false;
    if (!exists(dat, name, &found, error))
        return false;
    // A duplicate is turned away with the nameInUse sentence before the insert is tried.
    if (found) {
        *error = nameInUse(name);
        return false;
    }
    QSqlQuery q(dat.db());
    q.prepare(QStringLiteral("insert into package (package_name) values (?)"));
    q.addBindValue(name);
    if (!q.exec())
        return fail(
            error,
            QStringLiteral("The configuration '%1' cannot be added: ").arg(msgtext::shown(name)),
            q);
    return true;
}

bool deleteConfig(Connection& dat, const QString& name, QString* error)
{
    const auto cannotDelete = [&](const QString& why) {
        *error = QStringLiteral("The configuration '%1' cannot be deleted: %2")
                     .arg(msgtext::shown(name), why);
        return false;
    };
    QString why;
    if (!dat.transaction(&why))
        return cannotDelete(why);
    QSqlQuery q(dat.db());
    bool ok = q.prepare(QStringLiteral("delete from package where package_name = ?"));
    q.addBindValue(name);
    ok = ok && q.exec();
    // Checked inside the transaction, so that another program cannot delete it in between.
    const bool found = ok && q.numRowsAffected() > 0;
    // For an unknown name the first delete affects 0 rows, and classdef is left alone.
    if (ok && found) {
        q.prepare(QStringLiteral("delete from classdef where package_name = ?"));
        q.addBindValue(name);
        ok = q.exec();
    }
    // ok false is a store error; ok true with found false is an unknown name. When the second
    // delete fails, found is already true, and the rollback brings the package row back.
    if (!ok || !found) {
        // Read before finish(), which clears the query's last error.
        why = store::describe(q.lastError());
        q.finish();
        dat.rollback();
        if (!ok)
            return cannotDelete(why);
        *error = noSuchConfig(name);
        return false;
    }
    q.finish();
    // A failed commit can leave the transaction open; the rollback ends it, so the connection can
    // start another.
    if (!dat.commit(&why)) {
        dat.rollback();
        return cannotDelete(why);
    }
    return true;
}

} // namespace config
