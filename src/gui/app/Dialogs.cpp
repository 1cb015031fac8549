/*
 * Supplies the shared caption and settles a typed file name: withFilterSuffix leaves some paths
 * alone and gives the rest what filterSuffix reads from the chosen filter entry.
 */
#include "gui/app/Dialogs.h"

#include <QFileInfo>
#include <QStringList>

namespace gui {

Dialogs::~Dialogs() = default;

QString Dialogs::programTitle()
{
    return QStringLiteral("KIVO1");
}

QString withFilterSuffix(const QString& path, const QString& chosenFilter)
{
    // The suffix is what follows the last dot, so "data.v2" already has one and stays unchanged.
    const QFileInfo info(path);
    // A file picked as it is (a pipe, a device, a file of the user's own naming) stays the one
    // picked.
    if (path.isEmpty() || !info.suffix().isEmpty() || info.fileName().endsWith(QLatin1Char('.')) ||
        info.exists() || info.isSymLink())
        return path;
    return path + filterSuffix(chosenFilter);
}

QString filterSuffix(const QString& chosenFilter)
{
    // The last pair of parentheses counts, as the entry's caption may hold others.
    const qsizetype open = chosenFilter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = chosenFilter.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return {};
    const QStringList patterns =
        chosenFilter.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& p : patterns) {
        // Dropping the star turns "*.tar.gz" into ".tar.gz"; "*.*" leaves ".*", which the wildcard
        // test rejects.
        const QString suffix = p.mid(1);
        if (p.startsWith(QLatin1String("*.")) && suffix.size() > 1 &&
            !suffix.contains(QLatin1Char('*')) && !suffix.contains(QLatin1Char('?')))
            return suffix;
    }
    return {};
}

} // namespace gui
