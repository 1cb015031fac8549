#include "cli/CliCommands.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Qt's own notes (a driver that cannot let a statement go on a lost connection, say) are not
// for the user of a command, who reads one line on standard error when it fails. KIVO_DEBUG
// lets them through; an error that ends the program always comes through.
QtMessageHandler g_qtHandler = nullptr;

void qtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    static const bool debug = qEnvironmentVariableIsSet("KIVO_DEBUG");
    if (!debug && type != QtCriticalMsg && type != QtFatalMsg)
        return;
    if (g_qtHandler)
        g_qtHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

int main(int argc, char** argv)
{
    // A reader that goes away (kivo-cli show FILE | head) makes the write fail, which is
    // reported, instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
    g_qtHandler = qInstallMessageHandler(qtMessage);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kivo"));
    QCoreApplication::setOrganizationName(QStringLiteral("KIVO"));
    QFile in, out, err;
    // Unbuffered: the commands hold their own output and check every write of it.
    in.open(STDIN_FILENO, QIODevice::ReadOnly | QIODevice::Unbuffered);
    out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(STDERR_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    return cli::runCli(QCoreApplication::arguments(), in, out, err);
}
