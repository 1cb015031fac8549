// kivo-chart: kivo-cli with the chart renderer, which kivo-cli runs for `kivo-cli chart`.
// Qt Charts draws only inside a QApplication, here on the offscreen platform, so it needs
// no display.

#include "cli/CliChart.h"
#include "cli/CliCommands.h"
#include "gui/editor/ChartCommand.h"

#include <QApplication>
#include <QFile>

#include <csignal>
#include <unistd.h>

namespace {

// Qt's notes on the desktop's runtime folder concern windows, not a picture drawn into
// a file; kivo-cli's standard error holds its own lines only.
QtMessageHandler qtHandler = nullptr;
void quiet(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtWarningMsg || !text.startsWith(QLatin1String("QStandardPaths: ")))
        qtHandler(type, context, text);
}

} // namespace

int main(int argc, char** argv)
{
    qtHandler = qInstallMessageHandler(quiet);
    std::signal(SIGPIPE, SIG_IGN);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kivo"));
    QCoreApplication::setOrganizationName(QStringLiteral("KIVO"));
    cli::chart::setDraw(&gui::charts::drawConfiguration);
    QFile in, out, err;
    in.open(STDIN_FILENO, QIODevice::ReadOnly | QIODevice::Unbuffered);
    out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(STDERR_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    return cli::runCli(QCoreApplication::arguments(), in, out, err);
}
