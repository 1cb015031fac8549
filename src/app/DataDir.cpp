/*
 * Settles where the stores live and proves that the place can be used. choose() takes the first
 * source that gives a path and records which rule that was; prepare() then creates that directory
 * and tests it before a store is opened. Both can call writable(), which tries a real file instead
 * of reading permission bits, so even choose() may briefly touch the program's directory.
 */
#include "app/DataDir.h"
#include "app/MessageText.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace datadir {

namespace {

bool writable(const QString& dir)
{
    // Qt replaces the XXXXXX with characters that make the name unique and removes the file when
    // probe is destroyed, so the test neither hits an existing file nor leaves one behind.
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".kivo-write-test-XXXXXX")));
    return probe.open();
}

bool holdsStores(const QString& dir)
{
    const QDir d(dir);
    return QFileInfo::exists(d.filePath(schema::kConfigStoreFile)) ||
           QFileInfo::exists(d.filePath(schema::kReferenceStoreFile));
}

} // namespace

Choice choose(const QString& option)
{
    // A relative path is fixed against the current directory here: started in /home/u, "../d"
    // becomes /home/d.
    if (!option.isEmpty())
        return {QDir::cleanPath(QDir::current().absoluteFilePath(option)),
                QStringLiteral("--data-dir")};
    const QString env = qEnvironmentVariable("KIVO_DATA_DIR");
    if (!env.isEmpty())
        return {QDir::cleanPath(QDir::current().absoluteFilePath(env)),
                QStringLiteral("KIVO_DATA_DIR")};
    const QString program = QCoreApplication::applicationDirPath();
    // Stores are looked for first, so a read-only program directory that holds some is still
    // chosen, and prepare() then reports it.
    if (holdsStores(program) || writable(program))
        return {program, QStringLiteral("program directory")};
    return {QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
            QStringLiteral("per-user directory")};
}

bool prepare(const Choice& choice, QString* error)
{
    const QString shown = msgtext::shown(QDir::toNativeSeparators(choice.path));
    const QString hint =
        QStringLiteral("choose another with --data-dir DIR or the KIVO_DATA_DIR variable");
    if (!QDir().mkpath(choice.path)) {
        *error = QStringLiteral("The data directory %1 cannot be created; %2.").arg(shown, hint);
        return false;
    }
    // Stores keep their journal files beside them, so even existing stores cannot be opened
    // in a directory that cannot be written.
    if (!writable(choice.path)) {
        *error = QStringLiteral("The data directory %1 cannot be written, so its stores cannot "
                                "be %2; %3.")
                     .arg(shown,
                          holdsStores(choice.path) ? QStringLiteral("opened")
                                                   : QStringLiteral("created"),
                          hint);
        return false;
    }
    return true;
}

QString filePath(const QString& dir, const QString& name)
{
    return QDir(dir).filePath(name);
}

} // namespace datadir
