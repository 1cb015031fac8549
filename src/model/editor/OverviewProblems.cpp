#include "model/editor/OverviewProblems.h"
#include "base/MessageText.h"
#include "model/config/ConfigCommands.h"
#include "store/ClassRecord.h"
#include "store/Database.h"
#include "store/Journal.h"
#include "store/Statement.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace model {

namespace overview {

bool problems(store::Connection& dat, store::Connection& ref, const QString& config,
              QList<Problem>* out, QString* error, int groupSize)
{
    out->clear();
    lint::References refs;
    if (!lint::readReferences(ref, &refs, error))
        return false;
    // The name as stored and the classes from one snapshot, as the check reads them.
    const store::ReadSnapshot snapshot(dat);
    QSqlQuery q(dat.db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT package_name FROM package WHERE package_name = ? AND %1")
                  .arg(store::journal::livePackages()));
    q.addBindValue(config);
    if (!q.exec()) {
        *error =
            QCoreApplication::translate("model::overview", "The classes of '%1' cannot be read: %2")
                .arg(base::msgtext::shown(config), store::describe(q.lastError()));
        return false;
    }
    if (!q.next()) {
        *error = config::noSuchConfig(config);
        return false;
    }
    const QString storedName = q.value(0).toString();
    q.finish();

    // By name, so that the classes of one name come one after another.
    const std::unique_ptr<store::Statement> statement =
        dat.statement(QStringLiteral("SELECT %1 FROM classdef WHERE package_name = ? AND %2 "
                                     "ORDER BY class_name, class_num")
                          .arg(store::classrecord::names().join(QStringLiteral(", ")),
                               store::journal::liveClasses()),
                      store::Statement::Read::Streamed);
    store::Statement& rows = *statement;
    if (!rows.isValid()) {
        *error =
            QCoreApplication::translate("model::overview", "The classes of '%1' cannot be read: %2")
                .arg(base::msgtext::shown(config), rows.error());
        return false;
    }
    rows.bindText(1, storedName);
    const QList<store::classrecord::Field>& fields = store::classrecord::fields();
    const int nameField = store::classrecord::indexOf(u"class_name");
    QList<store::classrecord::Values> group;
    bool any = false;
    auto checkGroup = [&] {
        out->append(lint::check(QString(), group, refs));
        group.clear();
    };
    store::Statement::Step step;
    while ((step = rows.step()) == store::Statement::Step::Row) {
        store::classrecord::Values v;
        for (int c = 0; c < fields.size(); ++c) {
            if (rows.isNull(c))
                v[c].setNull();
            else if (fields[c].kind == store::schema::Kind::Text)
                v[c].setText(rows.text(c));
            else
                v[c].setNumber(rows.int64(c));
        }
        if (group.size() >= groupSize && v[nameField] != group.last()[nameField])
            checkGroup();
        group.append(std::move(v));
        any = true;
    }
    if (step == store::Statement::Step::Error) {
        *error =
            QCoreApplication::translate("model::overview", "The classes of '%1' cannot be read: %2")
                .arg(base::msgtext::shown(config), rows.error());
        return false;
    }
    if (!any) {
        *out = lint::check(storedName, {}, refs);
        return true;
    }
    checkGroup();
    // Back in class number order (a class's problems stay in the check's order), after the
    // problems of the configuration itself: those the check finds for it with no class,
    // but for having no class.
    std::stable_sort(out->begin(), out->end(),
                     [](const Problem& a, const Problem& b) { return a.classNum < b.classNum; });
    QList<Problem> whole = lint::check(storedName, {}, refs);
    for (const Problem& p : lint::check(QString(), {}, refs))
        whole.removeAll(p);
    *out = whole + *out;
    return true;
}

QString problemText(const Problem& p)
{
    const QString what = p.field.isEmpty() ? p.text : p.field + QLatin1Char(' ') + p.text;
    if (p.classNum == 0 && p.className.isEmpty())
        return what;
    const QString who =
        p.className.isEmpty()
            ? QCoreApplication::translate("model::overview", "Class %1").arg(p.classNum)
            : QCoreApplication::translate("model::overview", "Class %1 \"%2\"")
                  .arg(p.classNum)
                  .arg(base::msgtext::shown(p.className));
    return QCoreApplication::translate("model::overview", "%1: %2").arg(who, what);
}

void ProblemList::setProblems(QList<Problem> problems)
{
    beginResetModel();
    m_problems = std::move(problems);
    m_error.clear();
    endResetModel();
}

void ProblemList::setError(const QString& text)
{
    beginResetModel();
    m_problems.clear();
    m_error = text;
    endResetModel();
}

int ProblemList::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return m_error.isEmpty() ? int(m_problems.size()) : 1;
}

QVariant ProblemList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (!m_error.isEmpty())
        return role == Qt::DisplayRole ? QVariant(m_error) : QVariant();
    const Problem& p = m_problems[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return problemText(p);
    case ClassRole:
        return p.classNum;
    case ColumnRole:
        return p.column;
    default:
        return {};
    }
}

} // namespace overview

} // namespace model
