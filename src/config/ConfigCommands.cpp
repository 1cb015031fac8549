#include "config/ConfigCommands.h"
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
    return QStringLiteral("A configuration named '%1' already exists.").arg(name);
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
    store::SqliteStatement::Step step;
    while ((step = list.step()) == store::SqliteStatement::Step::Row)
        names->append(list.text(0));
    if (step == store::SqliteStatement::Step::Error) {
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
    if (found) {
        *error = nameInUse(name);
        return false;
    }
    QSqlQuery q(dat.db());
    q.prepare(QStringLiteral("insert into package (package_name) values (?)"));
    q.addBindValue(name);
    if (!q.exec())
        return fail(error, QStringLiteral("The configuration '%1' cannot be added: ").arg(name), q);
    return true;
}

bool deleteConfig(Connection& dat, const QString& name, QString* error)
{
    QString why;
    if (!dat.transaction(&why)) {
        *error = QStringLiteral("The configuration '%1' cannot be deleted: %2").arg(name, why);
        return false;
    }
    QSqlQuery q(dat.db());
    bool ok = q.prepare(QStringLiteral("delete from package where package_name = ?"));
    q.addBindValue(name);
    ok = ok && q.exec();
    if (ok) {
        q.prepare(QStringLiteral("delete from classdef where package_name = ?"));
        q.addBindValue(name);
        ok = q.exec();
    }
    if (!ok) {
        why = store::describe(q.lastError());
        q.finish();
        dat.rollback();
        *error = QStringLiteral("The configuration '%1' cannot be deleted: %2").arg(name, why);
        return false;
    }
    q.finish();
    if (!dat.commit(&why)) {
        dat.rollback();
        *error = QStringLiteral("The configuration '%1' cannot be deleted: %2").arg(name, why);
        return false;
    }
    return true;
}

} // namespace config
