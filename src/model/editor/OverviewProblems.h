#pragma once

#include "model/editor/Lint.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

namespace model {

// The problems of a configuration's classes that the overview lists under its table: the
// store's check of the classes, which `kivo-cli lint` prints too.
namespace overview {

using Problem = lint::Problem;

class ClassRows;

// The problems lint::checkConfiguration finds, in its order, of the classes the overview has
// read (rows, of the configuration config): the table and its problems come from one read of
// the store. The check streams past the rows one class at a time, holding only the names.
QList<Problem> problems(const QString& config, const ClassRows& rows, const lint::References& refs);

// One line of the list: "Class 3 "Gunner": Max Armor is 0; a limit must be above zero."
QString problemText(const Problem& p);

// The problems as a list for a view: a fresh configuration of thousands of classes has a
// problem for every empty slot, more than a widget per line can carry. DisplayRole is the
// line, ClassRole the class number, ColumnRole the store's name of the column.
class ProblemList : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int ClassRole = Qt::UserRole;
    static constexpr int ColumnRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;
    void setProblems(QList<Problem> problems);
    // Instead of the problems, one line saying why they could not be listed.
    void setError(const QString& text);
    const QList<Problem>& problems() const { return m_problems; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<Problem> m_problems;
    QString m_error;
};

} // namespace overview

} // namespace model
