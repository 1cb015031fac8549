/*
 * Carries an export from opening to its final place along one of two routes, chosen in open(). A
 * regular or missing path gets a QSaveFile, which the writer fills directly; a given device, a
 * pipe or a character device gets a memory buffer that finish() sends on in one go. Whether m_save
 * is set tells device() and finish() which route is in use. Protected files must be registered
 * before open(), the only place they are checked, and finish() or cancel() then returns the object
 * to its empty state.
 */
#include "model/classfile/ExportTarget.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace classfile {

ExportTarget::ExportTarget(const QString& path, QIODevice* device) : m_path(path), m_given(device)
{
}

ExportTarget::~ExportTarget()
{
    cancel();
}

void ExportTarget::protect(const QString& path, const QString& what)
{
    m_protected.append({path, what});
}

// A false return has two meanings: with *regular set, the path now leads to a regular file and
// open() goes on to replace it, leaving *why untouched; otherwise the target is refused and *why
// holds the reason.
bool ExportTarget::openDirect(bool* regular, QString* why)
{
    *regular = false;
    // Without waiting: a pipe that no program reads would hold the export (and the window)
    // up for good.
    const int fd =
        ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *why = errno == ENXIO ? QStringLiteral("it is a named pipe that no program reads from")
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
        *why = QStringLiteral("it is %1, not a file").arg(durable::describe(kind));
        return false;
    }
    // The whole file goes in at once, so the writes may wait for the reader.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        *why = qt_error_string(errno);
        ::close(fd);
        return false;
    }
    m_direct = std::make_unique<QFile>();
    // On success the QFile owns fd and closes it when m_direct is reset; on failure ownership
    // stays here, hence the explicit close below.
    if (!m_direct->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                        QFileDevice::AutoCloseHandle)) {
        *why = m_direct->errorString();
        m_direct.reset();
        ::close(fd);
        return false;
    }
    return true;
}

bool ExportTarget::open(QString* why)
{
    // A device already open (standard output) may still be a store: kivo-cli ... >> store.
    const auto* givenFile = qobject_cast<QFileDevice*>(m_given);
    // A device that is not a file has no handle; -1 makes the check below match nothing.
    const int givenHandle = givenFile ? givenFile->handle() : -1;
    for (const auto& [path, what] : m_protected) {
        if (m_given ? givenHandle >= 0 && durable::sameFile(givenHandle, path)
                    : durable::sameFile(m_path, path)) {
            *why = QStringLiteral("it is %1, which an export never replaces.").arg(what);
            return false;
        }
    }
    if (m_given)
        return m_buffer.open(QIODevice::WriteOnly);
    const durable::Kind kind = durable::kindOf(m_path);
    switch (kind) {
    case durable::Kind::Pipe:
    case durable::Kind::CharDevice: {
        bool regular = false;
        if (openDirect(&regular, why))
            return m_buffer.open(QIODevice::WriteOnly);
        if (!regular)
            return false;
        // The pipe or device gave way to a regular file between the two looks, so it is replaced
        // like one.
        break;
    }
    case durable::Kind::Missing:
    case durable::Kind::Regular:
        break;
    default:
        *why = QStringLiteral("it is %1, not a file; a class file goes to a file, a named pipe "
                              "or a character device")
                   .arg(durable::describe(kind));
        return false;
    }
    m_save = std::make_unique<QSaveFile>(m_path);
    if (!m_save->open(QIODevice::WriteOnly)) {
        *why = m_save->errorString();
        m_save.reset();
        return false;
    }
    return true;
}

QIODevice* ExportTarget::device()
{
    if (m_save)
        return m_save.get();
    return &m_buffer;
}

durable::Commit ExportTarget::finish(QString* why)
{
    if (m_save) {
        const durable::Commit result = durable::commit(*m_save, why);
        m_save.reset();
        return result;
    }
    QIODevice* out = m_given ? m_given : m_direct.get();
    const QByteArray& bytes = m_buffer.data();
    bool ok = out && durable::writeAll(*out, bytes, why);
    // A given file device may still hold bytes in its own buffer, so a write error such as a full
    // disk may only show when flushed.
    if (ok)
        if (auto* file = qobject_cast<QFileDevice*>(out); file && !file->flush()) {
            ok = false;
            *why = file->errorString();
        }
    // QBuffer ignores setData() while open, so it is closed first; bytes refers to its data and is
    // not used after this.
    m_buffer.close();
    m_buffer.setData(QByteArray());
    m_direct.reset();
    return ok ? durable::Commit::Done : durable::Commit::Kept;
}

void ExportTarget::cancel()
{
    // After finish() nothing is left to drop, so the destructor's call does no harm; a given
    // device is neither closed nor written to.
    if (m_save)
        m_save->cancelWriting();
    m_save.reset();
    m_direct.reset();
    m_buffer.close();
    m_buffer.setData(QByteArray());
}

} // namespace classfile
