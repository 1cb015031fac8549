/*
 * Finds the function that builds the balance pane and keeps it in one file-wide pointer. paneMaker
 * returns that pointer once set; otherwise it walks moduleFolders in order and resolves the entry
 * point from the first module file present. A failed search stores nothing, so the next call looks
 * again.
 */
#include "gui/editor/ChartPane.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace gui {

namespace charts {

namespace {

PaneMaker g_maker = nullptr;

// The module's one entry point (ChartModule.cpp).
constexpr char kEntry[] = "kivoMakeBalancePane";

} // namespace

void setPaneMaker(PaneMaker maker)
{
    g_maker = maker;
}

QString moduleFileName()
{
    return QStringLiteral("kivo-charts.so");
}

QStringList moduleFolders()
{
    const QDir here(QCoreApplication::applicationDirPath());
    QStringList out{here.path(),
                    QDir::cleanPath(here.filePath(QStringLiteral(KIVO_LIBEXEC_FROM_BIN)))};
    // Qt's library paths normally include the program's own folder, which would otherwise be
    // searched and reported twice.
    for (const QString& path : QCoreApplication::libraryPaths())
        if (!out.contains(QDir::cleanPath(path)))
            out.append(QDir::cleanPath(path));
    return out;
}

PaneMaker paneMaker(QString* error)
{
    if (g_maker)
        return g_maker;
    QStringList tried;
    for (const QString& folder : moduleFolders()) {
        const QString path = QDir(folder).filePath(moduleFileName());
        if (!QFileInfo::exists(path)) {
            tried.append(folder);
            continue;
        }
        // Loaded once for the rest of the run: a chart made by it may outlive any window.
        QLibrary module(path);
        module.setLoadHints(QLibrary::PreventUnloadHint);
        // resolve() loads the library first if needed. The cast is unchecked, so PaneMaker must
        // match the exported function's signature.
        if (auto maker = reinterpret_cast<PaneMaker>(module.resolve(kEntry))) {
            g_maker = maker;
            return g_maker;
        }
        *error = QCoreApplication::translate("gui::charts", "%1 cannot be loaded: %2")
                     .arg(QDir::toNativeSeparators(path), module.errorString());
        // A module that exists but gives no entry point ends the search; later folders are not
        // tried.
        return nullptr;
    }
    *error = QCoreApplication::translate("gui::charts", "%1 is in none of these folders: %2")
                 .arg(moduleFileName(), tried.join(QStringLiteral(", ")));
    return nullptr;
}

} // namespace charts

} // namespace gui
