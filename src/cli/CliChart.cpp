/*
 * Draws a configuration's chart for the command line, either in this process or through a
 * companion program. chart() uses the drawing function given to setDraw() when there is one;
 * otherwise it finds the companion, passes the request on as a command line and waits for it to
 * end. The registered function is the only state kept between calls. checkRequest() tests the kind
 * and the file name separately, and chart() does not call it.
 */
#include "cli/CliChart.h"

#include "base/MessageText.h"
#include "cli/Output.h"
#include "model/app/Stores.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace cli {

namespace chart {

namespace {

// Null until setDraw() is called, which makes chart() turn to the companion.
Draw registered = nullptr;

const QString kCompanion = QStringLiteral("kivo-chart");

} // namespace

// Looks only at the text and touches no file. An empty kind passes, and chart() reports it as
// limits. Kinds are compared exactly but the ending is not: "Ammo" is refused while "a.PNG" is
// accepted. *why is written only on a refusal.
bool checkRequest(const QString& kind, const QString& path, QString* why)
{
    // The renderer's kinds and formats, told here too: kivo-cli does not link it.
    static const QStringList kinds = {QStringLiteral("limits"), QStringLiteral("ammo"),
                                      QStringLiteral("weapons")};
    if (!kind.isEmpty() && !kinds.contains(kind)) {
        *why = QStringLiteral("there is no chart of kind '%1': the kinds are limits, ammo and "
                              "weapons.")
                   .arg(base::msgtext::shown(kind));
        return false;
    }
    if (!path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) &&
        !path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
        *why = QStringLiteral("the chart's file %1 must end in .svg or .png, which say the "
                              "picture's format.")
                   .arg(base::msgtext::shown(QDir::toNativeSeparators(path)));
        return false;
    }
    return true;
}

void setDraw(Draw draw)
{
    // Must be set before chart() runs to have an effect; passing null brings the companion back
    // into use.
    registered = draw;
}

QString companionProgram()
{
    // The program's own folder is tried first, then the libexec folder reached from it by a
    // relative path, which cleanPath() folds. An empty result means that neither holds an
    // executable.
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString& candidate :
         {here.filePath(kCompanion),
          QDir::cleanPath(here.filePath(QStringLiteral(KIVO_LIBEXEC_FROM_BIN "/") + kCompanion))})
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    return {};
}

// False means that no chart run was completed. True covers a companion that ran to its end with
// whatever exit code, which goes into *code. Drawing in this process leaves *code alone, so the
// caller must set it beforehand.
bool chart(model::Stores& m, const Request& request, Output& out, int* code, QString* error)
{
    if (registered) {
        int classes = 0, first = 1, pages = 0;
        if (!registered(*m.DatDB, *m.RefDB, request.configName, request.kind, request.page,
                        request.path, m.protectedFiles(), &classes, &first, &pages, error))
            return false;
        // For page 2 of 5 with first = 21 and classes = 20 this gives "page 2 of 5 (classes
        // 21-40)", as 21 + 20 - 1 = 40. Page 0 stands for no single page and gives just the number
        // of classes.
        const QString which =
            request.page > 0
                ? QStringLiteral("page %1 of %2 (%3)")
                      .arg(request.page)
                      .arg(pages)
                      .arg(
                          classes == 1
                              ? QStringLiteral("class %1").arg(first)
                              : QStringLiteral("classes %1-%2").arg(first).arg(first + classes - 1))
            : classes == 1 ? QStringLiteral("1 class")
                           : QStringLiteral("%1 classes").arg(classes);
        // The four texts are filled in by one arg() call, so a configuration name containing "%4"
        // is printed as it is.
        out.print(QStringLiteral("Drew the %1 chart of %2 of '%3' into %4.\n")
                      .arg(request.kind.isEmpty() ? QStringLiteral("limits") : request.kind, which,
                           base::msgtext::shown(request.configName),
                           base::msgtext::shown(QDir::toNativeSeparators(request.path))));
        return true;
    }

    const QString program = companionProgram();
    if (program.isEmpty()) {
        *error = QStringLiteral("The chart cannot be drawn: the program %1, which draws it, is "
                                "neither in %2 nor in its libexec folder.")
                     .arg(kCompanion, base::msgtext::shown(QDir::toNativeSeparators(
                                          QCoreApplication::applicationDirPath())));
        return false;
    }
    // The same command line, every value as this program took it; "--" keeps a name that
    // begins with "-" a name.
    QStringList args{QStringLiteral("--data-dir"), request.dataDir};
    // Server, kind and page are passed only when set. Kind ammo, page 2, name "-x" and file a.svg
    // give: --data-dir, the folder, --kind ammo --page 2 -- chart -x a.svg.
    if (!request.server.isEmpty())
        args << QStringLiteral("--server") << request.server;
    if (!request.kind.isEmpty())
        args << QStringLiteral("--kind") << request.kind;
    if (request.page > 0)
        args << QStringLiteral("--page") << QString::number(request.page);
    args << QStringLiteral("--") << QStringLiteral("chart") << request.configName << request.path;
    // Whatever was printed goes first; the companion writes to the same output itself.
    if (!out.flush())
        return false;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.setInputChannelMode(QProcess::ForwardedInputChannel);
    // The arguments go as a list and not through a shell, so spaces and quotes in a name need no
    // escaping.
    p.start(program, args);
    // The -1 waits without a limit, since the default of 30 seconds could cut off a long drawing.
    // The exit status is asked last because it means something only once the process has finished.
    if (!p.waitForStarted(-1) || !p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit) {
        *error = QStringLiteral("The chart cannot be drawn: %1 %2.")
                     .arg(base::msgtext::shown(QDir::toNativeSeparators(program)),
                          p.error() == QProcess::FailedToStart
                              ? QStringLiteral("cannot be started: ") + p.errorString()
                              : QStringLiteral("ended abnormally"));
        return false;
    }
    *code = p.exitCode();
    return true;
}

} // namespace chart

} // namespace cli
