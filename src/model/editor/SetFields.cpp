/*
 * Changes fields of one class, found by configuration and number, to values given as text. The
 * texts are converted and checked before the store is touched. Then, within one write transaction,
 * the class row is read, the fields that really differ go to updateRow(), and the transaction is
 * committed. Every refusal returns before the commit succeeds, with its reason in *error.
 */
#include "model/editor/SetFields.h"

#include "base/MessageText.h"
#include "model/config/ConfigCommands.h"
#include "store/ClassRecord.h"
#include "store/Database.h"
#include "store/Journal.h"
#include "store/RowUpdate.h"
#include "store/Statement.h"
#include "store/ValueText.h"

namespace model {

namespace classes {

bool setFields(store::Connection& dat, const QString& config, int classNum,
               const QList<QPair<QString, QString>>& fields, QString* error, const QString& command)
{
    Q_ASSERT(error);
    // Returns false so that a caller can write return refused(...). The reason comes without a
    // full stop, which the message adds. Name and reason go into one arg() call, so a "%3" inside
    // the name is not replaced by the reason.
    const auto refused = [&](const QString& why) {
        *error = QStringLiteral("The class %1 of '%2' was not changed: %3.")
                     .arg(classNum)
                     .arg(base::msgtext::shown(config), why);
        return false;
    };
    // Every value is checked before anything is written.
    QList<QPair<int, QVariant>> values;
    for (const auto& f : fields) {
        const int index = store::classrecord::indexOf(f.first);
        if (index < 0)
            return refused(
                QStringLiteral("a class has no column \"%1\"").arg(base::msgtext::shown(f.first)));
        const store::classrecord::Field& field = store::classrecord::fields()[index];
        // These two columns are what the SELECT below finds the row by.
        if (field.name == QLatin1String("package_name") || field.name == QLatin1String("class_num"))
            return refused(
                QStringLiteral("%1 names the class and is not set here").arg(field.name));
        QVariant value;
        // fromText() runs only when refusedText() had no objection. A failure without a reason
        // gets a stock one, because the test below takes an empty why as acceptance.
        QString why = store::classrecord::refusedText(field.name, f.second);
        if (why.isEmpty() && !store::valuetext::fromText(field.kind, f.second, &value, &why))
            why = why.isEmpty() ? QStringLiteral("the value is refused") : why;
        if (!why.isEmpty())
            return refused(QStringLiteral("%1: %2").arg(field.name, why));
        values.append({index, value});
    }
    // Declared before the transaction, so on every return it is destroyed after it.
    store::journal::Command journaled(dat, command, config);
    store::WriteTransaction tx(dat);
    QString why;
    if (!tx.begin(&why))
        return refused(why);
    std::optional<QString> stored;
    // A failed lookup has its message in *error already, so refused() is not used. An empty stored
    // without a failure means there is no such configuration.
    if (!config::storedName(dat, config, &stored, error))
        return false;
    if (!stored) {
        *error = config::noSuchConfig(config);
        return false;
    }
    // The values shown are those stored now, under the write lock.
    QStringList columns{QStringLiteral("id")};
    // The id is column 0, so values[i] is read back from column i + 1.
    for (const auto& v : values)
        columns << store::classrecord::fields()[v.first].name;
    const auto q = dat.statement(
        QStringLiteral("SELECT %1 FROM classdef WHERE package_name = ? AND class_num = ? AND %2")
            .arg(columns.join(QStringLiteral(", ")), store::journal::liveClasses()));
    // The name as stored is bound, not the caller's spelling, because the SQL compares with a
    // plain =.
    q->bindText(1, *stored);
    q->bindInt(2, classNum);
    const store::Statement::Step step = q->isValid() ? q->step() : store::Statement::Step::Error;
    if (step == store::Statement::Step::Error)
        return refused(q->error());
    if (step == store::Statement::Step::Done)
        return refused(QStringLiteral("'%1' has no class %2")
                           .arg(base::msgtext::shown(*stored))
                           .arg(classNum));
    const store::ShownRow row{q->int64(0), {}};
    QList<store::ColumnChange> changes;
    for (int i = 0; i < values.size(); ++i) {
        const store::classrecord::Field& field = store::classrecord::fields()[values[i].first];
        const QVariant now = q->value(i + 1);
        // Fields that already hold the value are left out. The others carry the value just read
        // along with the new one.
        if (!store::valuetext::sameValue(field.kind, now, values[i].second))
            changes.append({field.name, now, values[i].second});
    }
    // Only Stored goes on to the commit; the other outcomes return from the switch.
    const store::RowResult r = store::updateRow(dat, store::schema::classdef(), row, changes);
    switch (r.outcome) {
    case store::RowResult::Stored:
        break;
    case store::RowResult::Gone:
        return refused(QStringLiteral("another program deleted it meanwhile"));
    case store::RowResult::Conflict:
        return refused(
            QStringLiteral("another program changed %1 meanwhile").arg(r.conflicts.first().column));
    case store::RowResult::Failed:
        return refused(r.error);
    }
    if (!tx.commit(&why))
        return refused(why);
    return true;
}

} // namespace classes

} // namespace model
