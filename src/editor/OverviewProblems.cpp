#include "editor/OverviewProblems.h"
#include "app/MessageText.h"
#include "editor/OverviewColumns.h"
#include "store/Database.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace overview {
namespace {

bool isLimit(const Column& c)
{
    return c.type == ColumnType::Number && c.name.startsWith(QLatin1String("max"));
}

} // namespace

bool problems(Connection& dat, Connection& ref, const QString& config, QList<Problem>* out,
              QString* error)
{
    out->clear();
    References refs;
    if (!readReferences(ref, &refs, error))
        return false;
    QSet<qint64> weapons, grenades;
    for (const auto& e : refs.weapons)
        weapons.insert(e.id);
    for (const auto& e : refs.grenades)
        grenades.insert(e.id);

    QList<const Column*> checked;
    QStringList names{QStringLiteral("class_num"), QStringLiteral("class_name")};
    for (const Column& c : columns())
        if (isLimit(c) || isSlot(c)) {
            checked.append(&c);
            names.append(c.name);
        }
    QSqlQuery q(dat.db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM classdef WHERE package_name = ? ORDER BY class_num")
                  .arg(names.join(QStringLiteral(", "))));
    q.addBindValue(config);
    if (!q.exec()) {
        *error = QStringLiteral("The classes of '%1' cannot be checked: %2")
                     .arg(config, store::describe(q.lastError()));
        return false;
    }
    const Column& nameColumn = columns()[indexOf(u"class_name")];
    QHash<QString, int> firstOfName;
    int classes = 0;
    while (q.next()) {
        ++classes;
        const int num = q.value(0).toInt();
        const QString name = q.value(1).toString();
        auto add = [&](const QString& field, const QString& column, const QString& text) {
            out->append({num, name, field, text, column});
        };
        if (name.trimmed().isEmpty())
            add(nameColumn.caption, nameColumn.name, QStringLiteral("the class has no name"));
        else if (firstOfName.contains(name))
            add(nameColumn.caption, nameColumn.name,
                QStringLiteral("class %1 has the same name").arg(firstOfName.value(name)));
        else
            firstOfName.insert(name, num);
        for (int i = 0; i < checked.size(); ++i) {
            const Column& c = *checked[i];
            const QVariant v = q.value(i + 2);
            if (isLimit(c) && !v.isNull() && v.toLongLong() <= 0)
                add(c.caption, c.name, QStringLiteral("the limit is %1").arg(v.toLongLong()));
            if (isSlot(c)) {
                const QSet<qint64>& ids = c.type == ColumnType::Grenade ? grenades : weapons;
                if (v.isNull() || !ids.contains(v.toLongLong()))
                    add(c.caption, c.name,
                        QStringLiteral("it holds no enabled %1 (%2)")
                            .arg(c.type == ColumnType::Grenade ? QStringLiteral("grenade")
                                                               : QStringLiteral("weapon"),
                                 slotText({}, v.isNull() ? QVariant() : QVariant(v.toLongLong()))));
            }
        }
    }
    if (classes == 0)
        out->append({0, {}, {}, QStringLiteral("the configuration has no class"), {}});
    return true;
}

QString problemText(const Problem& p)
{
    if (p.classNum == 0 && p.className.isEmpty() && p.field.isEmpty())
        return QStringLiteral("Configuration: %1").arg(p.text);
    const QString who =
        p.className.isEmpty()
            ? QStringLiteral("Class %1").arg(p.classNum)
            : QStringLiteral("Class %1 \"%2\"").arg(p.classNum).arg(msgtext::shown(p.className));
    return QStringLiteral("%1, %2: %3").arg(who, p.field, p.text);
}

} // namespace overview

namespace overview {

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
