#include "base/MessageText.h"
#include "base/Progress.h"
#include "model/config/ConfigCommands.h"
#include "model/config/ConfigName.h"
#include "store/Database.h"
#include "store/Journal.h"
#include "store/Schema.h"
#include "store/Statement.h"
#include <QCoreApplication>

namespace model {

namespace config {

namespace {

// Every column a class consists of except the configuration it belongs to.
QString copiedColumns()
{
    QStringList cols = store::schema::classColumns();
    cols.removeAll(QStringLiteral("package_name"));
    return cols.join(QStringLiteral(", "));
}

} // namespace

bool copyConfig(store::Connection& dat, const QString& source, const QString& target,
                base::Progress* progress, QString* error)
{
    Q_ASSERT(error);
    const auto failed = [&](const QString& why) {
        *error =
            QCoreApplication::translate(
                "model::config", "The configuration '%1' cannot be copied to '%2': %3. Nothing "
                                 "was stored.")
                .arg(base::msgtext::shown(source), base::msgtext::shown(target), why);
        return false;
    };
    const auto cancelled = [&]() {
        *error = QCoreApplication::translate("model::config",
                                             "The copy of '%1' was cancelled. Nothing was stored.")
                     .arg(base::msgtext::shown(source));
        return false;
    };
    if (target.isEmpty()) {
        *error = QCoreApplication::translate("model::config", "The copy of '%1' needs a name.")
                     .arg(base::msgtext::shown(source));
        return false;
    }
    if (!checkName(target, error))
        return false;

    store::journal::Command command(dat, QStringLiteral("Make Copy"), target);
    // The write lock is taken first, so nobody can take the new name between the check
    // and the copy.
    store::WriteTransaction tx(dat);
    QString why;
    if (!tx.begin(&why))
        return failed(why);

    std::optional<QString> from;
    if (!storedName(dat, source, &from, error))
        return false;
    if (!from) {
        *error = noSuchConfig(source);
        return false;
    }
    bool found = false;
    if (!exists(dat, target, &found, error))
        return false;
    if (found) {
        *error = nameInUse(target);
        return false;
    }

    qint64 total = 0;
    {
        const std::unique_ptr<store::Statement> statement =
            dat.statement(QStringLiteral("select count(*) from classdef where package_name = ?"));
        store::Statement& q = *statement;
        q.bindText(1, *from);
        if (!q.isValid() || q.step() != store::Statement::Step::Row)
            return failed(q.error());
        total = q.int64(0);
    }
    if (progress && !progress->advance(0, total))
        return cancelled();

    if (!addConfigRow(dat, target, &why))
        return failed(why);
    // The new classes are recorded by the range of their ids: under the write lock they
    // follow the highest id there is.
    qint64 before = 0, after = 0;
    if (!store::journal::maxId(dat, QStringLiteral("classdef"), &before, &why))
        return failed(why);
    {
        // One statement copies every class, values exactly as stored; nulls stay null. It
        // runs on the store's own statement, which on a server leaves nothing prepared
        // behind when the store refuses a row.
        const QString cols = copiedColumns();
        const std::unique_ptr<store::Statement> statement =
            dat.statement(QStringLiteral("insert into classdef (package_name, %1) select "
                                         "?, %1 from classdef where package_name = ?")
                              .arg(cols));
        store::Statement& q = *statement;
        q.bindText(1, target);
        q.bindText(2, *from);
        if (!q.isValid() || q.step() != store::Statement::Step::Done)
            return failed(q.error());
    }
    if (!store::journal::maxId(dat, QStringLiteral("classdef"), &after, &why) ||
        !store::journal::recordNewRows(dat, store::schema::classdef(), before + 1, after, &why))
        return failed(why);
    if (progress && !progress->advance(total, total))
        return cancelled();

    if (!tx.commit(&why))
        return failed(why);
    return true;
}

} // namespace config

} // namespace model
