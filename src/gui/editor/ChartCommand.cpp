#include "gui/editor/ChartCommand.h"

#include "base/MessageText.h"
#include "gui/editor/ChartRender.h"
#include "gui/editor/ClassTable.h"

#include <QApplication>

namespace charts {

bool drawConfiguration(Connection& dat, Connection& ref, const QString& configName,
                       const QString& kind, const QString& path, const ProtectedFiles& protect,
                       int* classes, QString* error)
{
    Kind k = Kind::Limits;
    if (!kind.isEmpty() && !kindFromName(kind, &k)) {
        *error = QStringLiteral("There is no chart of kind '%1': the kinds are limits, ammo "
                                "and weapons.")
                     .arg(msgtext::shown(kind));
        return false;
    }
    // Without a QApplication, Qt Charts would end the program.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        *error = QStringLiteral("A chart can only be drawn by a program with a QApplication.");
        return false;
    }
    ClassTable table;
    if (!table.load(dat, ref, configName, error))
        return false;
    const ChartData data = readModel(table);
    if (!savePicture(data, k, path, protect, error))
        return false;
    *classes = data.classCount();
    return true;
}

} // namespace charts
