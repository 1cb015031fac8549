#include "cli/CliChart.h"

#include "app/MessageText.h"
#include "app/Module1.h"
#include "cli/Output.h"
#include "editor/ChartRender.h"
#include "editor/ClassTable.h"

#include <QApplication>
#include <QDir>
#include <cstring>

namespace clichart {

bool wantsApplication(int argc, char** argv)
{
    // The command is the first argument that is neither an option nor an option's value.
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--") == 0)
            return i + 1 < argc && std::strcmp(argv[i + 1], "chart") == 0;
        if (a[0] == '-') {
            if (std::strcmp(a, "--data-dir") == 0 || std::strcmp(a, "--kind") == 0)
                ++i;
            continue;
        }
        return std::strcmp(a, "chart") == 0;
    }
    return false;
}

bool chart(Module1& m, const QString& name, const QString& path, const QString& kind, Output& out,
           QString* error)
{
    charts::Kind k = charts::Kind::Limits;
    if (!kind.isEmpty() && !charts::kindFromName(kind, &k)) {
        *error = QStringLiteral("There is no chart of kind '%1': the kinds are limits, ammo "
                                "and weapons.")
                     .arg(msgtext::shown(kind));
        return false;
    }
    // Drawn in-process by a caller without a QApplication, Qt Charts would end the program.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        *error = QStringLiteral("A chart can only be drawn by a program with a QApplication.");
        return false;
    }
    ClassTable table;
    if (!table.load(*m.DatDB, *m.RefDB, name, error))
        return false;
    const charts::ChartData data = charts::readModel(table);
    if (!charts::savePicture(data, k, path, error))
        return false;
    out.print(QStringLiteral("Drew the %1 chart of %2 classes of '%3' into %4.\n")
                  .arg(charts::kindName(k))
                  .arg(data.classCount())
                  .arg(msgtext::shown(name), msgtext::shown(QDir::toNativeSeparators(path))));
    return true;
}

} // namespace clichart
