#include "base/DurableFile.h"
#include "base/MessageText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace durable {

namespace {

bool statOf(const QString& path, struct stat* st)
{
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), st) == 0;
}

// The canonical folder and the name, for a file that may not exist yet.
QString canonicalName(const QString& path)
{
    const QFileInfo info(resolvedTarget(path));
    const QString dir = info.absoluteDir().canonicalPath();
    return dir.isEmpty() ? QString() : QDir(dir).filePath(info.fileName());
}

bool syncPath(const QString& path, int flags, QString* why)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0) {
        *why = qt_error_string(errno);
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok)
        *why = qt_error_string(errno);
    ::close(fd);
    return ok;
}

Kind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return Kind::Regular;
    if (S_ISDIR(mode))
        return Kind::Directory;
    if (S_ISFIFO(mode))
        return Kind::Pipe;
    if (S_ISCHR(mode))
        return Kind::CharDevice;
    if (S_ISBLK(mode))
        return Kind::BlockDevice;
    return Kind::Socket;
}

} // namespace

Kind kindOf(const QString& path)
{
    struct stat st = {};
    return statOf(path, &st) ? kindOfMode(st.st_mode) : Kind::Missing;
}

Kind kindOfHandle(int fd)
{
    struct stat st = {};
    return ::fstat(fd, &st) == 0 ? kindOfMode(st.st_mode) : Kind::Missing;
}

QString describe(Kind kind)
{
    switch (kind) {
    case Kind::Missing:
        return QStringLiteral("missing");
    case Kind::Regular:
        return QStringLiteral("a file");
    case Kind::Directory:
        return QStringLiteral("a folder");
    case Kind::Pipe:
        return QStringLiteral("a named pipe");
    case Kind::CharDevice:
        return QStringLiteral("a character device");
    case Kind::BlockDevice:
        return QStringLiteral("a block device");
    case Kind::Socket:
        return QStringLiteral("a socket");
    }
    return QString();
}

QString resolvedTarget(const QString& path)
{
    QFileInfo info(path);
    // As QSaveFile: a chain of links too long to follow leaves the name as it is.
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa = {}, sb = {};
    const bool hasA = statOf(a, &sa);
    const bool hasB = statOf(b, &sb);
    if (hasA && hasB)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (hasA != hasB)
        return false;
    const QString ca = canonicalName(a);
    return !ca.isEmpty() && ca == canonicalName(b);
}

bool sameFile(int fd, const QString& path)
{
    struct stat open = {}, named = {};
    return ::fstat(fd, &open) == 0 && statOf(path, &named) && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

Commit commit(QSaveFile& file, QString* why)
{
    if (!file.flush()) {
        *why = file.errorString();
        file.cancelWriting();
        return Commit::Kept;
    }
    if (::fdatasync(file.handle()) != 0) {
        *why = QStringLiteral("it cannot be synced to the disk: ") + qt_error_string(errno);
        file.cancelWriting();
        return Commit::Kept;
    }
    // QSaveFile moves the new file into the folder of the link's end, not of the link.
    const QString folder = QFileInfo(resolvedTarget(file.fileName())).absolutePath();
    if (!file.commit()) {
        *why = file.errorString();
        return Commit::Kept;
    }
    QString reason;
    if (!syncPath(folder, O_RDONLY | O_DIRECTORY, &reason)) {
        *why = QStringLiteral("its folder %1 cannot be synced to the disk (%2), so the new "
                              "file may not survive a crash")
                   .arg(msgtext::shown(QDir::toNativeSeparators(folder)), reason);
        return Commit::Unsynced;
    }
    return Commit::Done;
}

bool writeAll(QIODevice& out, const QByteArray& bytes, QString* why)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        // A short write sets no error; the next one fails with the cause.
        const qint64 n = out.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            *why = n < 0 ? out.errorString() : QString();
            if (why->isEmpty())
                *why =
                    QStringLiteral("only %1 of %2 bytes were written").arg(done).arg(bytes.size());
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace durable
