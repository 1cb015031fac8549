/*
 * Splits the handling of the data directory into three steps: choose() resolves a path, prepare()
 * judges whether it is usable, and create() makes it. The first two only query the file system, so
 * the verdict of prepare() holds for that moment and create() still has to report failures of its
 * own. Refusals share hint() and shown(), so each one names the path and the ways to pick another.
 */
#include "base/DataDir.h"
#include "base/MessageText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace base {

namespace datadir {

namespace {

// Read when a message is made, so that it is in the language of the messages.
QString hint()
{
    return QCoreApplication::translate(
        "base::datadir", "choose another with --data-dir DIR or the KIVO_DATA_DIR variable");
}

// The system's own answer for this user (the permission bits, a read-only mount, an
// immutable folder), asked without putting a file there.
bool writable(const QString& dir)
{
    // isDir() is needed because a plain file can be writable too. A missing path gives false,
    // which is why prepare() asks about its parent instead.
    const QFileInfo info(dir);
    return info.isDir() && info.isWritable();
}

// One of the two files is enough, so a directory with half a pair is not passed over for another
// one.
bool holdsStores(const QString& dir)
{
    const QDir d(dir);
    return QFileInfo::exists(d.filePath(kConfigStoreFile)) ||
           QFileInfo::exists(d.filePath(kReferenceStoreFile));
}

QString shown(const QString& path)
{
    return msgtext::shown(QDir::toNativeSeparators(path));
}

} // namespace

Choice choose(const QString& option)
{
    // An empty option counts as not given, as an empty variable does below. A relative path is
    // made absolute against the current directory and tidied: in /home/u, "../d//x" becomes
    // /home/d/x.
    if (!option.isEmpty())
        return {QDir::cleanPath(QDir::current().absoluteFilePath(option)),
                QStringLiteral("--data-dir")};
    const QString env = qEnvironmentVariable("KIVO_DATA_DIR");
    if (!env.isEmpty())
        return {QDir::cleanPath(QDir::current().absoluteFilePath(env)),
                QStringLiteral("KIVO_DATA_DIR")};
    const QString program = QCoreApplication::applicationDirPath();
    // Whether the directory can be written is not asked here: a read-only one that holds stores is
    // still chosen, and prepare() refuses it with a message instead of silently moving to other
    // stores.
    if (holdsStores(program))
        return {program, QStringLiteral("program directory, which holds the stores")};
    if (QFileInfo::exists(QDir(program).filePath(kPortableMark)))
        return {program, QStringLiteral("program directory, marked as a portable folder by %1")
                             .arg(kPortableMark)};
    return {QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
            QStringLiteral("per-user directory, since the program's directory %1 holds no "
                           "stores and no %2")
                .arg(shown(program), kPortableMark)};
}

bool prepare(const Choice& choice, QString* error)
{
    Q_ASSERT(error);
    const QFileInfo info(choice.path);
    if (info.exists()) {
        // Tested before writable(), which is false for a plain file as well and would lead to the
        // wrong message.
        if (!info.isDir()) {
            *error = QCoreApplication::translate("base::datadir",
                                                 "The data directory %1 cannot be created: a "
                                                 "file of that name is in the way; %2.")
                         .arg(shown(choice.path), hint());
            return false;
        }
        // Stores keep their journal files beside them, so even existing stores cannot be
        // opened in a directory that cannot be written.
        if (!writable(choice.path)) {
            *error =
                (holdsStores(choice.path)
                     ? QCoreApplication::translate("base::datadir",
                                                   "The data directory %1 cannot be written, so "
                                                   "its stores cannot be opened; %2.")
                     : QCoreApplication::translate("base::datadir",
                                                   "The data directory %1 cannot be written, so "
                                                   "its stores cannot be created; %2."))
                    .arg(shown(choice.path), hint());
            return false;
        }
        return true;
    }
    // Missing: the first command that writes makes it, inside its nearest existing parent.
    QString parent = QFileInfo(choice.path).absolutePath();
    // Climbs one level at a time: for /srv/a/b/c with only /srv present, it tries /srv/a/b, then
    // /srv/a, and stops at /srv. The root test guarantees an end.
    while (!QFileInfo::exists(parent) && !QDir(parent).isRoot())
        parent = QFileInfo(parent).absolutePath();
    // This also fails when the climb stopped at a plain file, so the message below tells the two
    // causes apart.
    if (!writable(parent)) {
        *error = (QFileInfo(parent).isDir()
                      ? QCoreApplication::translate(
                            "base::datadir",
                            "The data directory %1 cannot be created: %2 cannot be written; %3.")
                      : QCoreApplication::translate(
                            "base::datadir",
                            "The data directory %1 cannot be created: %2 is not a directory; %3."))
                     .arg(shown(choice.path), shown(parent), hint());
        return false;
    }
    return true;
}

bool create(const QString& dir, QString* error)
{
    Q_ASSERT(error);
    // An existing directory is already a success, so calling this again before a later write does
    // no harm.
    if (QFileInfo(dir).isDir() || QDir().mkpath(dir))
        return true;
    *error =
        QCoreApplication::translate("base::datadir", "The data directory %1 cannot be created; %2.")
            .arg(shown(dir), hint());
    return false;
}

QString filePath(const QString& dir, const QString& name)
{
    // A dir with or without a final slash gives the same result, but QDir returns an absolute name
    // unchanged and ignores dir.
    return QDir(dir).filePath(name);
}

} // namespace datadir

} // namespace base
