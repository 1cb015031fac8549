/*
 * Starts the graphical program: it picks and checks the data directory, joins the shared state,
 * the dialogs and the main window, then runs the event loop. The locals are destroyed in reverse
 * order, so the window goes before the Module1 and the dialogs it was given, and the application
 * object goes last.
 */
#include "app/Main.h"
#include "app/DataDir.h"
#include "app/Module1.h"
#include "app/QtDialogs.h"
#include "config/frmConfig.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

int Main(int argc, char** argv)
{
    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    // Set before choose() runs, because Qt builds the per-user data path from the organization and
    // application names.
    QApplication::setApplicationName(QStringLiteral("kivo"));
    QApplication::setOrganizationName(QStringLiteral("KIVO"));
    QApplication::setApplicationVersion(QStringLiteral("1.4"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kivo/icon.png")));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("KIVO, the class editor of a Quake2 modification."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("Keep the stores and kivo.ini in <dir>."),
                                     QStringLiteral("dir"));
    parser.addOption(dataDir);
    // For --help, --version or an unknown option this call ends the process itself.
    parser.process(app);

    QtDialogs dialogs;
    const datadir::Choice where = datadir::choose(parser.value(dataDir));
    QString error;
    if (!datadir::prepare(where, &error)) {
        dialogs.message(error);
        return 1;
    }

    Module1 m(where.path);
    m.ui = &dialogs;
    frmConfig main(m);
    m.MainForm = &main;
    dialogs.setParentWindow(&main);
    if (!main.Form_Load())
        return 1;
    main.show();
    return app.exec();
}
