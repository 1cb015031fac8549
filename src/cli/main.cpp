#include "cli/CliChart.h"
#include "cli/CliCommands.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    // A chart is drawn by Qt Charts, which needs a QApplication; without a window, on the
    // offscreen platform, so it draws without a display. Every other command keeps to
    // QCoreApplication.
    std::unique_ptr<QCoreApplication> app;
    if (clichart::wantsApplication(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("kivo"));
    QCoreApplication::setOrganizationName(QStringLiteral("KIVO"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = runCli(QCoreApplication::arguments(), out, err);
    out.flush();
    err.flush();
    return code;
}
