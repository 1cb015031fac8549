#include "model/editor/OverviewProblems.h"
#include "base/MessageText.h"
#include "model/editor/OverviewStore.h"
#include "store/ClassRecord.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace model {

namespace overview {

namespace {

// The problems of the configuration itself, without the one of having no class.
QList<Problem> configurationProblems(const QString& config, const lint::References& refs)
{
    QList<Problem> whole = lint::check(config, {}, refs);
    for (const Problem& p : lint::check(QString(), {}, refs))
        whole.removeAll(p);
    return whole;
}

} // namespace

QList<Problem> problems(const QString& config, const ClassRows& rows, const lint::References& refs,
                        int groupSize)
{
    if (rows.size() == 0)
        return lint::check(config, {}, refs);
    const QList<store::classrecord::Field>& fields = store::classrecord::fields();
    const int nameField = store::classrecord::indexOf(u"class_name");
    const int numField = store::classrecord::indexOf(u"class_num");
    const int configField = store::classrecord::indexOf(u"package_name");
    // The classes of one name one after another, as the store's check groups them.
    // The names taken once: a comparison that took them from the rows copied two strings.
    std::vector<QString> names(std::size_t(rows.size()));
    std::vector<int> order(std::size_t(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        names[std::size_t(r)] = rows.text(r, nameField);
        order[std::size_t(r)] = r;
    }
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const int byName = QString::compare(names[std::size_t(a)], names[std::size_t(b)]);
        return byName != 0 ? byName < 0 : rows.number(a, numField) < rows.number(b, numField);
    });
    QList<Problem> out;
    QList<store::classrecord::Values> group;
    QString groupName;
    for (int r : order) {
        const QString& name = names[std::size_t(r)];
        if (group.size() >= groupSize && name != groupName) {
            out.append(lint::check(QString(), group, refs));
            group.clear();
        }
        store::classrecord::Values v;
        for (int c = 0; c < fields.size(); ++c) {
            if (c == configField)
                v[c].setText(config);
            else if (rows.isNull(r, c))
                v[c].setNull();
            else if (fields[c].kind == store::schema::Kind::Text)
                v[c].setText(rows.text(r, c));
            else
                v[c].setNumber(rows.number(r, c));
        }
        group.append(std::move(v));
        groupName = name;
    }
    out.append(lint::check(QString(), group, refs));
    std::stable_sort(out.begin(), out.end(),
                     [](const Problem& a, const Problem& b) { return a.classNum < b.classNum; });
    return configurationProblems(config, refs) + out;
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
