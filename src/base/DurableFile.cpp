/*
 * Finds out what a path or an open handle refers to, where a chain of links ends and whether two
 * names reach one file, and pushes whole buffers into a device. Answers about a path can be
 * outdated by the next call, while those about a handle stay tied to the opened file, hence the
 * variants taking fd. sameFile() compares inodes where it can and otherwise falls back on
 * canonicalName(), which builds on resolvedTarget().
 */
#include "base/DurableFile.h"

#include <QFile>
#include <QIODevice>

#include <QCoreApplication>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

namespace durable {

namespace {

// stat() follows links, so a dangling link fails here just as a missing file does.
bool statOf(const QString& path, struct stat* st)
{
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), st) == 0;
}

// The canonical folder and the name, for a file that may not exist yet.
QString canonicalName(const QString& path)
{
    const QString target = resolvedTarget(path);
    // "/x" splits into "/" and "x", because at least one character is kept for the folder; a bare
    // "x" lies in ".".
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QStringLiteral(".") : target.left(qMax<qsizetype>(slash, 1));
    const QString name = target.mid(slash + 1);
    // Such an ending names a folder, not a file that could be created. The empty result means that
    // no canonical name exists.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    char resolved[PATH_MAX];
    // realpath() needs an existing path, so it gets the folder alone and the file name is appended
    // afterwards.
    if (!::realpath(QFile::encodeName(folder).constData(), resolved))
        return QString();
    const QString dir = QFile::decodeName(resolved);
    return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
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
    // With links followed, a socket is the one remaining file type.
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
        return QCoreApplication::translate("base::durable", "missing");
    case Kind::Regular:
        return QCoreApplication::translate("base::durable", "a file");
    case Kind::Directory:
        return QCoreApplication::translate("base::durable", "a folder");
    case Kind::Pipe:
        return QCoreApplication::translate("base::durable", "a named pipe");
    case Kind::CharDevice:
        return QCoreApplication::translate("base::durable", "a character device");
    case Kind::BlockDevice:
        return QCoreApplication::translate("base::durable", "a block device");
    case Kind::Socket:
        return QCoreApplication::translate("base::durable", "a socket");
    }
    // Reached only by a value outside the enumerators. Having no default lets compilers warn when
    // a new Kind lacks its text.
    return QString();
}

QString resolvedTarget(const QString& path)
{
    QString at = path;
    // As the kernel: a chain of more than 40 links is not followed.
    for (int depth = 0; depth < 40; ++depth) {
        const QByteArray name = QFile::encodeName(at);
        struct stat st = {};
        // lstat() looks at the link itself. A failure ends the walk too, since a name that does
        // not exist yet is a valid end of the chain.
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return at;
        // Some links, such as those in /proc, report size 0, so the buffer has at least 256 bytes.
        // readlink() cuts silently, so a completely filled buffer is treated as too short.
        QByteArray target(qMax<qsizetype>(st.st_size, 255) + 1, '\0');
        const ssize_t n = ::readlink(name.constData(), target.data(), target.size());
        if (n <= 0 || n >= target.size())
            return path;
        target.truncate(n);
        const QString next = QFile::decodeName(target);
        if (next.startsWith(QLatin1Char('/'))) {
            at = next;
        } else {
            const qsizetype slash = at.lastIndexOf(QLatin1Char('/'));
            // From "/a/l" with target "../b" this gives "/a/../b"; the ".." stays for the kernel,
            // as /a may itself be a link.
            at = slash < 0 ? next : at.left(slash + 1) + next;
        }
    }
    return path;
}

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa = {}, sb = {};
    const bool hasA = statOf(a, &sa);
    const bool hasB = statOf(b, &sb);
    if (hasA && hasB)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // If just one of them exists, they cannot be the same file.
    if (hasA != hasB)
        return false;
    const QString ca = canonicalName(a);
    // Two names that both fail to resolve give empty strings, which must not count as equal.
    return !ca.isEmpty() && ca == canonicalName(b);
}

bool sameFile(int fd, const QString& path)
{
    // Inode numbers are unique only within one file system, so the device has to match as well.
    struct stat open = {}, named = {};
    return ::fstat(fd, &open) == 0 && statOf(path, &named) && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

bool writeAll(QIODevice& out, const QByteArray& bytes, QString* why)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        // A short write sets no error; the next one fails with the cause.
        const qint64 n = out.write(bytes.constData() + done, bytes.size() - done);
        // Zero counts as failure too; otherwise a device that accepts nothing would keep this loop
        // running forever.
        if (n <= 0) {
            *why = n < 0 ? out.errorString() : QString();
            if (why->isEmpty())
                *why =
                    QCoreApplication::translate("base::durable", "only %1 of %2 bytes were written")
                        .arg(done)
                        .arg(bytes.size());
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace durable

} // namespace base
