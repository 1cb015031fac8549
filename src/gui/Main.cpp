#include "gui/Main.h"
#include "base/DataDir.h"
#include "gui/app/Module1.h"
#include "gui/app/QtDialogs.h"
#include "gui/app/Translations.h"
#include "gui/config/frmConfig.h"
#include "store/ServerStore.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

#include <csignal>

// Q_INIT_RESOURCE declares a function of the global namespace, so it is called from there.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace gui {

namespace {

// The option names are the command line's and stay; their descriptions are the user's.
QCommandLineOption dataDirOption()
{
    return QCommandLineOption(
        QStringLiteral("data-dir"),
        QCoreApplication::translate("gui::Main", "Keep the stores and kivo.ini in <dir>."),
        QCoreApplication::translate("gui::Main", "dir"));
}

QCommandLineOption serverOption()
{
    return QCommandLineOption(
        QStringLiteral("server"),
        QCoreApplication::translate("gui::Main",
                                    "Keep the stores on the PostgreSQL server <uri> (a libpq "
                                    "connection URI; the password from PGPASSWORD or "
                                    "~/.pgpass). KIVO_SERVER is taken when this is not given."),
        QCoreApplication::translate("gui::Main", "uri"));
}

void describe(QCommandLineParser& parser)
{
    QCoreApplication::setApplicationName(QStringLiteral("kivo"));
    QCoreApplication::setOrganizationName(QStringLiteral("KIVO"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.4"));
    parser.setApplicationDescription(QCoreApplication::translate(
        "gui::Main", "KIVO, the class editor of a Quake2 modification."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(dataDirOption());
    parser.addOption(serverOption());
}

// True when the command line asks for the help or the version, which need no display.
bool asksForText(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--")
            return false;
        if (a == "--data-dir" || a == "--server") {
            ++i; // its value, whatever it looks like
            continue;
        }
        if (a == "-h" || a == "--help" || a == "--help-all" || a == "-?" || a == "-v" ||
            a == "--version")
            return true;
    }
    return false;
}

// True when the options and their values read; the parser needs no application for that.
bool commandLineReads(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    describe(parser);
    return parser.parse(args);
}

} // namespace

int Main(int argc, char** argv)
{
    // A class file written into a named pipe whose reader goes away fails with a message
    // instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
    // The help, the version and what is wrong with a command line are printed before the
    // window system is asked for, which without a display would end the program.
    if (asksForText(argc, argv) || !commandLineReads(argc, argv)) {
        QCoreApplication text(argc, argv);
        translations::install(text);
        QCommandLineParser parser;
        describe(parser);
        parser.process(text); // prints the text or the error and ends the program
        return 0;
    }

    initResources();
    QApplication app(argc, argv);
    translations::install(app);
    QCommandLineParser parser;
    describe(parser);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kivo/icon.png")));
    parser.process(app);

    QtDialogs dialogs;
    const base::datadir::Choice where =
        base::datadir::choose(parser.value(QStringLiteral("data-dir")));
    QString error;
    if (!base::datadir::prepare(where, &error)) {
        dialogs.message(error);
        return 1;
    }

    // A server that stops answering holds no window longer than the connect timeout.
    store::server::boundAnswers(true);
    Module1 m(where.path);
    m.Server = parser.isSet(QStringLiteral("server")) ? parser.value(QStringLiteral("server"))
                                                      : qEnvironmentVariable("KIVO_SERVER");
    m.ui = &dialogs;
    frmConfig main(m);
    m.MainForm = &main;
    dialogs.setParentWindow(&main);
    if (!main.Form_Load())
        return 1;
    main.show();
    return app.exec();
}

} // namespace gui
