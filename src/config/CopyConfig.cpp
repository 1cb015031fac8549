/*
 * Copies a configuration under a new name: its row in package and all its rows in classdef. The
 * checks, the count and both inserts share one transaction, so a refusal, a store error or a
 * cancel leaves nothing behind. Each way out after the transaction has begun must therefore roll
 * back or commit.
 */
#include "app/MessageText.h"
#include "app/Progress.h"
#include "config/ConfigCommands.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <QSqlError>
#include <QSqlQuery>

namespace config {

namespace {

// Every column a class consists of except the configuration it belongs to.
QString copiedColumns()
{
    // package_name is left out because the copying select puts the target name in its place.
    QStringList cols = schema::classColumns();
    cols.removeAll(QStringLiteral("package_name"));
    return cols.join(QStringLiteral(", "));
}

} // namespace

bool copyConfig(Connection& dat, const QString& source, const QString& target, Progress* progress,
                QString* error)
{
    const auto failed = [&](const QString& why) {
        *error = QStringLiteral("The configuration '%1' cannot be copied to '%2': %3. Nothing "
                                "was stored.")
                     .arg(msgtext::shown(source), msgtext::shown(target), why);
        return false;
    };
    if (target.isEmpty()) {
        *error = QStringLiteral("The copy of '%1' needs a name.").arg(msgtext::shown(source));
        return false;
    }

    // The write lock is taken first, so nobody can take the new name between the check
    // and the copy.
    QString why;
    if (!dat.transaction(&why))
        return failed(why);
    // text may be *error itself, as after a failed exists(); the assignment then changes nothing.
    const auto refuse = [&](const QString& text) {
        dat.rollback();
        *error = text;
        return false;
    };

    bool found = false;
    if (!exists(dat, source, &found, error))
        return refuse(*error);
    if (!found)
        return refuse(noSuchConfig(source));
    if (!exists(dat, target, &found, error))
        return refuse(*error);
    // Copying a configuration onto its own name ends here too, since the source was just found.
    if (found)
        return refuse(nameInUse(target));

    QSqlQuery q(dat.db());
    const auto storeFailed = [&]() {
        // The text is taken first, because finish() clears the query's last error.
        const QString text = store::describe(q.lastError());
        q.finish();
        dat.rollback();
        return failed(text);
    };
    const auto cancelled = [&]() {
        q.finish();
        dat.rollback();
        *error = QStringLiteral("The copy of '%1' was cancelled. Nothing was stored.")
                     .arg(msgtext::shown(source));
        return false;
    };

    q.prepare(QStringLiteral("select count(*) from classdef where package_name = ?"));
    q.addBindValue(source);
    if (!q.exec() || !q.next())
        return storeFailed();
    // Serves only the progress display. A source without classes gives 0, and the copy is then
    // just a package row.
    const qint64 total = q.value(0).toLongLong();
    q.finish();
    if (progress && !progress->advance(0, total))
        return cancelled();

    q.prepare(QStringLiteral("insert into package (package_name) values (?)"));
    q.addBindValue(target);
    if (!q.exec())
        return storeFailed();

    // One statement copies every class, values exactly as stored; nulls stay null.
    const QString cols = copiedColumns();
    // arg() fills both %1. With columns a and b it reads: insert into classdef (package_name, a,
    // b) select ?, a, b from classdef where package_name = ?. The first bound value is thus the
    // target, the second the source.
    q.prepare(QStringLiteral("insert into classdef (package_name, %1) select ?, %1 from classdef "
                             "where package_name = ?")
                  .arg(cols));
    q.addBindValue(target);
    q.addBindValue(source);
    if (!q.exec())
        return storeFailed();
    q.finish();
    // The last chance to cancel: the rows are inserted but not committed, so a rollback still
    // removes them.
    if (progress && !progress->advance(total, total))
        return cancelled();

    if (!dat.commit(&why)) {
        dat.rollback();
        return failed(why);
    }
    return true;
}

} // namespace config
