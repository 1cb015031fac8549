#include "TempDataDir.h"
#include "TestMain.h"
#include "TestServer.h"

#include <QDir>
#include <QFile>
#include <cstdlib>

TempDataDir::TempDataDir()
{
    // On a server run the stores are on the server: a fresh directory means empty ones there.
    QString error;
    if (!testserver::reset(&error))
        qFatal("the test server's stores cannot be emptied: %s", qPrintable(error));
}

bool TempDataDir::writeFile(const QString& name, const QByteArray& bytes) const
{
    QFile f(filePath(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QByteArray TempDataDir::readFile(const QString& name) const
{
    QFile f(filePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

namespace {
QtMessageHandler g_previous = nullptr;

void filterMessages(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    if (msg.contains(QLatin1String("does not support propagateSizeHints")))
        return;
    if (g_previous)
        g_previous(type, ctx, msg);
}
} // namespace

class FilterKeeper : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Polish) {
            const QtMessageHandler current = qInstallMessageHandler(filterMessages);
            if (current != filterMessages)
                g_previous = current;
        }
        return QObject::eventFilter(o, e);
    }
};

namespace kivotest {
void keepMessageFilter(QCoreApplication* app)
{
    app->installEventFilter(new FilterKeeper(app));
}

void prepareEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        static QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    // The windows keep their places and the overview its columns per user: a test keeps them
    // in a folder of its own, never in the settings of the user who runs it.
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // A stray KIVO_DATA_DIR of the caller's shell must not point tests at real stores.
    qunsetenv("KIVO_DATA_DIR");
    // Nor a KIVO_SERVER at a real server: only the database on_server.sh made for the run.
    testserver::dropStrayServer();
    g_previous = qInstallMessageHandler(filterMessages);
}
} // namespace kivotest
