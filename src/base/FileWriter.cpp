#include "base/FileWriter.h"
#include "base/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {

namespace {

// How many names a copy tries before it gives up: a folder holding a thousand copies of one
// store is a folder to tidy, not to fill further.
constexpr int kMaxCopyNames = 1000;

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// The folder part of a path as it was given, not cleaned: "a/link/../b" lies where the kernel
// finds it, which a lexical clean-up of ".." would change.
QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString nameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString inFolder(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// "a.v1.bak" -> "a.v1.<n>.bak"; a name without a dot gets ".<n>" at its end.
QString numberedName(const QString& path, int n)
{
    const QString folder = folderOf(path);
    const QString name = nameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString numbered =
        dot <= 0 ? QStringLiteral("%1.%2").arg(name).arg(n)
                 : QStringLiteral("%1.%2%3").arg(name.left(dot)).arg(n).arg(name.mid(dot));
    return path.contains(QLatin1Char('/')) ? inFolder(folder, numbered) : numbered;
}

// True when something (a dangling link too) has the name; false with *error set when that
// cannot be told.
bool nameTaken(const QString& path, bool* taken, QString* error)
{
    struct stat st = {};
    if (::lstat(encoded(path).constData(), &st) == 0) {
        *taken = true;
        return true;
    }
    if (errno == ENOENT) {
        *taken = false;
        return true;
    }
    *error = qt_error_string(errno);
    return false;
}

QString randomSuffix()
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString out;
    for (int k = 0; k < 6; ++k)
        out += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))]);
    return out;
}

bool syncFolder(const QString& folder, QString* why)
{
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

// Moves from over to without ever replacing a file there: false with errno EEXIST when the
// name is taken. Where the file system cannot rename so, a second link and the removal of the
// first do the same.
bool moveWithoutReplacing(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

} // namespace

FileWriter::FileWriter(const QString& path, Purpose purpose, const Wording& wording)
    : m_wished(path), m_path(path), m_purpose(purpose), m_wording(wording)
{
}

FileWriter::FileWriter(QIODevice* device, const Wording& wording)
    : m_purpose(Purpose::Output), m_wording(wording), m_given(device)
{
}

FileWriter::~FileWriter()
{
    cancel();
}

void FileWriter::protect(const QString& path, const QString& what)
{
    m_protected.append({path, what});
}

void FileWriter::protect(const ProtectedFiles& files)
{
    m_protected += files;
}

QString FileWriter::shown(const QString& path) const
{
    return m_wording.shownPath ? m_wording.shownPath(path) : QDir::toNativeSeparators(path);
}

bool FileWriter::checkProtected(QString* why) const
{
    // A device already open (standard output) may still be a protected file: kivo-cli ... >>
    // store.
    const auto* givenFile = qobject_cast<const QFileDevice*>(m_given);
    const int givenHandle = givenFile ? givenFile->handle() : -1;
    for (const auto& [path, what] : m_protected) {
        if (m_given ? givenHandle >= 0 && durable::sameFile(givenHandle, path)
                    : durable::sameFile(m_path, path)) {
            *why = QCoreApplication::translate("base::FileWriter",
                                               "it is %1, which %2 never replaces.")
                       .arg(what, m_wording.writer);
            return false;
        }
    }
    return true;
}

bool FileWriter::openDirect(bool* regular, QString* why)
{
    *regular = false;
    // Without waiting: a pipe that no program reads would hold the program (and the window)
    // up for good.
    const int fd =
        ::open(encoded(m_path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *why = errno == ENXIO
                   ? QCoreApplication::translate("base::FileWriter",
                                                 "it is a named pipe that no program reads from")
                   : qt_error_string(errno);
        return false;
    }
    // What it is is asked again of the open file: it may have changed since the first look.
    const durable::Kind kind = durable::kindOfHandle(fd);
    if (kind == durable::Kind::Regular) {
        ::close(fd);
        *regular = true;
        return false;
    }
    if (kind != durable::Kind::Pipe && kind != durable::Kind::CharDevice) {
        ::close(fd);
        *why = QCoreApplication::translate("base::FileWriter", "it is %1, not a file")
                   .arg(durable::describe(kind));
        return false;
    }
    // The whole content goes in at once, so the writes may wait for the reader.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        *why = qt_error_string(errno);
        ::close(fd);
        return false;
    }
    m_direct = std::make_unique<QFile>();
    if (!m_direct->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                        QFileDevice::AutoCloseHandle)) {
        *why = m_direct->errorString();
        m_direct.reset();
        ::close(fd);
        return false;
    }
    return true;
}

bool FileWriter::chooseFreeName(QString* why)
{
    const QString& wished = m_wished;
    for (int n = 0; n <= kMaxCopyNames; ++n) {
        const QString candidate = n == 0 ? wished : numberedName(wished, n);
        bool taken = false;
        if (!nameTaken(candidate, &taken, why))
            return false;
        if (!taken) {
            m_path = candidate;
            return true;
        }
    }
    *why = QCoreApplication::translate("base::FileWriter", "every name from %1 to %2 is taken")
               .arg(shown(wished), shown(numberedName(wished, kMaxCopyNames)));
    return false;
}

bool FileWriter::openNewFile(QString* why)
{
    // The new file takes the permissions of the one it replaces; a new name gets the usual
    // ones (the umask's), as any program's new file does. Until then only its owner may
    // read it.
    struct stat old = {};
    const bool replaces =
        m_purpose != Purpose::Copy && ::stat(encoded(m_final).constData(), &old) == 0;
    // A file its owner made read-only is not replaced, though its folder would let it be.
    if (replaces && ::access(encoded(m_final).constData(), W_OK) != 0) {
        *why = QCoreApplication::translate("base::FileWriter", "it is not writable: ") +
               qt_error_string(errno);
        return false;
    }
    const QString folder = folderOf(m_final);
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        m_temp = inFolder(folder, nameOf(m_final) + QLatin1Char('.') + randomSuffix());
        fd = ::open(encoded(m_temp).constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, replaces ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        *why = qt_error_string(errno);
        m_temp.clear();
        return false;
    }
    if (replaces && ::fchmod(fd, old.st_mode & 07777) != 0) {
        *why = qt_error_string(errno);
        ::close(fd);
        ::unlink(encoded(m_temp).constData());
        m_temp.clear();
        return false;
    }
    m_file = std::make_unique<QFile>();
    if (!m_file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        *why = m_file->errorString();
        m_file.reset();
        ::close(fd);
        ::unlink(encoded(m_temp).constData());
        m_temp.clear();
        return false;
    }
    return true;
}

bool FileWriter::open(QString* why)
{
    Q_ASSERT(why);
    cancel();
    if (m_given) {
        if (!checkProtected(why))
            return false;
        return m_buffer.open(QIODevice::WriteOnly);
    }
    if (m_path.isEmpty()) {
        *why = QCoreApplication::translate("base::FileWriter", "the file name is empty");
        return false;
    }
    if (m_purpose == Purpose::Copy && !chooseFreeName(why))
        return false;
    if (!checkProtected(why))
        return false;
    m_final = m_path;
    switch (m_purpose) {
    case Purpose::Output: {
        const durable::Kind kind = durable::kindOf(m_path);
        switch (kind) {
        case durable::Kind::Pipe:
        case durable::Kind::CharDevice: {
            bool regular = false;
            if (openDirect(&regular, why))
                return m_buffer.open(QIODevice::WriteOnly);
            if (!regular)
                return false;
            break;
        }
        case durable::Kind::Missing:
        case durable::Kind::Regular:
            break;
        default:
            *why = QCoreApplication::translate(
                       "base::FileWriter",
                       "it is %1, not a file; %2 goes to a file, a named pipe or a "
                       "character device")
                       .arg(durable::describe(kind), m_wording.noun);
            return false;
        }
        // A link is saved through, as an editor saves: the file at its end is replaced.
        m_final = durable::resolvedTarget(m_path);
        break;
    }
    case Purpose::Settings: {
        struct stat st = {};
        if (::lstat(encoded(m_path).constData(), &st) != 0) {
            if (errno != ENOENT) {
                *why = qt_error_string(errno);
                return false;
            }
        } else if (S_ISLNK(st.st_mode)) {
            *why = QCoreApplication::translate("base::FileWriter",
                                               "it is a symbolic link, which %1 never follows.")
                       .arg(m_wording.writer);
            return false;
        } else if (!S_ISREG(st.st_mode)) {
            *why = QCoreApplication::translate("base::FileWriter",
                                               "it is %1, which %2 never replaces.")
                       .arg(durable::describe(durable::kindOf(m_path)), m_wording.writer);
            return false;
        }
        break;
    }
    case Purpose::Copy:
        break;
    }
    return openNewFile(why);
}

QIODevice* FileWriter::device()
{
    if (m_file)
        return m_file.get();
    return &m_buffer;
}

QString FileWriter::newFilePath() const
{
    return m_file ? m_temp : QString();
}

bool FileWriter::moveIntoPlace(QString* why)
{
    const QByteArray from = encoded(m_temp);
    if (m_purpose != Purpose::Copy) {
        if (::rename(from.constData(), encoded(m_final).constData()) == 0)
            return true;
        *why = qt_error_string(errno);
        return false;
    }
    // Another program may take the free name meanwhile: the next one is taken then.
    for (int n = 0; n < kMaxCopyNames; ++n) {
        if (moveWithoutReplacing(from, encoded(m_final)))
            return true;
        if (errno != EEXIST) {
            *why = qt_error_string(errno);
            return false;
        }
        if (!chooseFreeName(why))
            return false;
        m_final = m_path;
    }
    *why = QCoreApplication::translate("base::FileWriter", "no free name was found for it");
    return false;
}

FileWriter::Result FileWriter::commitFile(QString* why)
{
    const auto drop = [&](const QString& reason) {
        *why = reason;
        cancel();
        return Result::Kept;
    };
    // A write that failed on the way (the disk full under an SVG generator that does not
    // look) is remembered by the file.
    if (m_file->error() != QFileDevice::NoError)
        return drop(m_file->errorString());
    if (!m_file->flush())
        return drop(m_file->errorString());
    const int fd = m_file->handle();
    // A producer that wrote by name must have written this file, not one put in its place.
    if (!durable::sameFile(fd, m_temp))
        return drop(QCoreApplication::translate("base::FileWriter",
                                                "the new file %1 was replaced while it was written")
                        .arg(shown(m_temp)));
    if (::fsync(fd) != 0)
        return drop(
            QCoreApplication::translate("base::FileWriter", "it cannot be synced to the disk: ") +
            qt_error_string(errno));
    m_file->close();
    if (m_file->error() != QFileDevice::NoError)
        return drop(m_file->errorString());
    m_file.reset();
    QString reason;
    if (!moveIntoPlace(&reason))
        return drop(reason);
    m_temp.clear();
    const QString folder = folderOf(m_final);
    if (!syncFolder(folder, &reason)) {
        *why =
            QCoreApplication::translate(
                "base::FileWriter", "its folder %1 cannot be synced to the disk (%2), so the new "
                                    "file may not survive a crash")
                .arg(shown(folder), reason);
        return Result::Unsynced;
    }
    return Result::Done;
}

FileWriter::Result FileWriter::commitDirect(QString* why)
{
    QIODevice* out = m_given ? m_given : m_direct.get();
    const QByteArray& bytes = m_buffer.data();
    bool ok = out && durable::writeAll(*out, bytes, why);
    if (ok)
        if (auto* file = qobject_cast<QFileDevice*>(out); file && !file->flush()) {
            ok = false;
            *why = file->errorString();
        }
    cancel();
    return ok ? Result::Done : Result::Kept;
}

FileWriter::Result FileWriter::commit(QString* why)
{
    Q_ASSERT(why);
    if (m_file)
        return commitFile(why);
    if (m_buffer.isOpen())
        return commitDirect(why);
    *why = QCoreApplication::translate("base::FileWriter", "it was not opened");
    return Result::Kept;
}

void FileWriter::cancel()
{
    if (m_file) {
        m_file->close();
        m_file.reset();
    }
    if (!m_temp.isEmpty()) {
        ::unlink(encoded(m_temp).constData());
        m_temp.clear();
    }
    m_direct.reset();
    m_buffer.close();
    m_buffer.setData(QByteArray());
}

} // namespace base
