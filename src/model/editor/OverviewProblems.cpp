/*
 * Runs the store's class check over rows already in memory and serves the outcome to a view, one
 * line of text per problem. problems() gives a checker the names first, then has it check the
 * configuration as a whole, then class by class. ProblemList holds either that result or a single
 * error line, and words a line through problemText() only when a view asks for it.
 */
#include "model/editor/OverviewProblems.h"
#include "base/MessageText.h"
#include "model/editor/OverviewStore.h"
#include "store/ClassRecord.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace model {

namespace overview {

QList<Problem> problems(const QString& config, const ClassRows& rows, const lint::References& refs)
{
    static const int nameField = store::classrecord::indexOf(u"class_name");
    static const int numField = store::classrecord::indexOf(u"class_num");
    static const int configField = store::classrecord::indexOf(u"package_name");
    lint::Checker checker(refs);
    // The table reads the classes in number order; a class renumbered in it since keeps its
    // row, and the store's check goes by number.
    std::vector<int> order(std::size_t(rows.size()));
    bool sorted = true;
    for (int r = 0; r < rows.size(); ++r) {
        order[std::size_t(r)] = r;
        // Strictly rising numbers are wanted, so a pair of equal ones also leads to the sort,
        // which keeps them in row order.
        sorted = sorted && (r == 0 || rows.number(r - 1, numField) < rows.number(r, numField));
    }
    if (!sorted)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return rows.number(a, numField) < rows.number(b, numField);
        });
    // The names in number order, as the store's check takes them: a name's other classes are
    // listed in that order.
    for (int r : order)
        checker.addName(int(rows.number(r, numField)), rows.text(r, nameField));
    QList<Problem> out = checker.checkWhole(config);
    store::classrecord::Values v;
    for (int r : order) {
        rows.values(r, &v);
        // The rows do not carry the configuration's name, so values() has left this field null.
        v[configField].setText(config);
        checker.checkClass(v, &out);
    }
    return out;
}

QString problemText(const Problem& p)
{
    const QString what = p.field.isEmpty() ? p.text : p.field + QLatin1Char(' ') + p.text;
    // With neither a class number nor a name the problem stands without a prefix.
    if (p.classNum == 0 && p.className.isEmpty())
        return what;
    const QString who =
        p.className.isEmpty()
            ? QCoreApplication::translate("model::overview", "Class %1").arg(p.classNum)
            : QCoreApplication::translate("model::overview", "Class %1 \"%2\"")
                  .arg(p.classNum)
                  .arg(base::msgtext::shown(p.className));
    // Both texts go in with one call: a "%2" inside a class name in who stays as typed, where a
    // second arg() would replace it.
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
    // With an error set, m_problems is empty and the one row is the message, so the list must not
    // be indexed.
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
