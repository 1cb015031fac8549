/*
 * Finds the number for a new class of a configuration, stores the class through a recordset and
 * words the messages for what can go wrong. A caller takes the number from nextClassNumber() and
 * hands it to addClass(), which checks its range and writes the row with its default name. The
 * functions that can fail return false and leave a finished, translated message in *error, so
 * error must not be null.
 */
#include "model/editor/ClassCommands.h"
#include "base/MessageText.h"
#include "store/Database.h"
#include "store/Journal.h"
#include "store/Recordset.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

namespace model {

namespace classes {

namespace {

// Runs a query for one row and stands on it. A statement the store cannot prepare (a table
// it cannot read) keeps the store's own reason in lastError(), not the binding's.
bool readOne(QSqlQuery& q, const QString& sql, const QVariantList& values)
{
    if (!q.prepare(sql))
        return false;
    // Bound by position: the values must stand in the order of the statement's question marks.
    for (const QVariant& v : values)
        q.addBindValue(v);
    // False also when there is no row, and lastError() then holds no reason. Both callers select
    // an aggregate, which yields a row even when no class matches, so for them false means an
    // error.
    return q.exec() && q.next();
}

} // namespace

QString classSource()
{
    return QStringLiteral("select * from classdef where package_name = ? and %1 "
                          "order by package_name, class_num")
        .arg(store::journal::liveClasses());
}

bool nextClassNumber(store::Connection& dat, const QString& config, int* next, QString* error)
{
    Q_ASSERT(error);
    QSqlQuery q(dat.db());
    q.setForwardOnly(true);
    // The condition of liveClasses() is not applied here, so a number stays taken as long as any
    // stored row of the configuration holds it.
    if (!readOne(q, QStringLiteral("select max(class_num) from classdef where package_name = ?"),
                 {config})) {
        *error = QCoreApplication::translate("model::classes",
                                             "The class numbers of '%1' cannot be read: %2")
                     .arg(base::msgtext::shown(config), store::describe(q.lastError()));
        return false;
    }
    // max() over no rows is null, which counts as 0 and gives 1. A highest number of 32767 gives
    // 32768, which addClass() refuses.
    const QVariant highest = q.value(0);
    *next = (highest.isNull() ? 0 : highest.toInt()) + 1;
    return true;
}

bool classPosition(store::Connection& dat, const QString& config, int classNum, int* position,
                   QString* error)
{
    Q_ASSERT(error);
    QSqlQuery q(dat.db());
    q.setForwardOnly(true);
    if (!readOne(q,
                 QStringLiteral("select count(*) from classdef where package_name = ? and "
                                "class_num < ?"),
                 {config, classNum})) {
        *error = unreadableClass(config, classNum, store::describe(q.lastError()));
        return false;
    }
    *position = q.value(0).toInt();
    return true;
}

QString unreadableClass(const QString& config, int classNum, const QString& why)
{
    // The number goes in first and both texts in one arg() call, so a "%3" within the
    // configuration's name is not taken for a placeholder.
    return QCoreApplication::translate("model::classes", "The class %1 of '%2' cannot be read: %3")
        .arg(classNum)
        .arg(base::msgtext::shown(config), why);
}

QString defaultClassName(int number)
{
    // Widened to 64 bits before qAbs(), because the lowest int has no positive counterpart in 32
    // bits.
    return QStringLiteral("Class #") + (number >= 0 ? QStringLiteral(" ") : QStringLiteral("-")) +
           QString::number(qAbs(qint64(number)));
}

QString noNumberLeft(const QString& config)
{
    return QCoreApplication::translate(
               "model::classes",
               "No class was added: the classes of '%1' already reach the highest "
               "class number, %2.")
        .arg(base::msgtext::shown(config))
        .arg(kMaxClassNumber);
}

bool addClass(store::Recordset& rs, const QString& config, int number, QString* error)
{
    Q_ASSERT(error);
    // Checked before addNew(), so a refused number leaves the recordset untouched.
    if (number < -32768 || number > kMaxClassNumber) {
        *error = noNumberLeft(config);
        return false;
    }
    rs.addNew();
    rs.setField(QStringLiteral("package_name"), config);
    rs.setField(QStringLiteral("class_num"), number);
    rs.setField(QStringLiteral("class_name"), defaultClassName(number));
    QString why;
    if (!rs.update(&why)) {
        // Gives up the row begun by addNew(), which would otherwise stay pending in the caller's
        // recordset.
        rs.cancelUpdate();
        *error = QCoreApplication::translate("model::classes",
                                             "The class %1 of '%2' cannot be added: %3")
                     .arg(number)
                     .arg(base::msgtext::shown(config), why);
        return false;
    }
    return true;
}

} // namespace classes

} // namespace model
