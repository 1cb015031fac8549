#include "cli/CliChart.h"
#include "cli/CliCommands.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <memory>
#include <unistd.h>

int main(int argc, char** argv)
{
    // A reader that goes away (kivo-cli show FILE | head) makes the write fail, which is
    // reported, instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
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
    QFile in, out, err;
    // Unbuffered: the commands hold their own output and check every write of it.
    in.open(STDIN_FILENO, QIODevice::ReadOnly | QIODevice::Unbuffered);
    out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(STDERR_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    return runCli(QCoreApplication::arguments(), in, out, err);
}
