/*
 * Fills a list model with what a configuration check finds and words each finding for display. The
 * check runs through problems, and its list or its error text then goes to ProblemList, which
 * shows either one row per problem or a single row with the error. Each setter clears the other's
 * content, so the two states never mix.
 */
#include "editor/OverviewProblems.h"
#include "app/MessageText.h"

namespace overview {

bool problems(Connection& dat, Connection& ref, const QString& config, QList<Problem>* out,
              QString* error)
{
    return lint::checkConfiguration(dat, ref, config, out, error);
}

QString problemText(const Problem& p)
{
    // A problem with neither class number nor class name gets no "Class" prefix; one with number 3
    // and no name starts "Class 3: ".
    const QString what = p.field.isEmpty() ? p.text : p.field + QLatin1Char(' ') + p.text;
    if (p.classNum == 0 && p.className.isEmpty())
        return what;
    const QString who =
        p.className.isEmpty()
            ? QStringLiteral("Class %1").arg(p.classNum)
            : QStringLiteral("Class %1 \"%2\"").arg(p.classNum).arg(msgtext::shown(p.className));
    // The two-argument arg fills both places at once, so a "%2" inside a class name stays as it
    // is.
    return QStringLiteral("%1: %2").arg(who, what);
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
    // In the error state m_problems is empty, so row 0 must be answered before the list is
    // indexed.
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
