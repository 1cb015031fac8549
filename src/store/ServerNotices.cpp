/*
 * Logs what libpq would print by two routes that end in the same function: a processor set on a
 * finished connection, and standard error diverted to a memory file until the holding object goes.
 */
#include "store/ServerNotices.h"

#include "store/Libpq.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <cstdio>

#include <sys/mman.h>
#include <unistd.h>

namespace store {

namespace server {
namespace {

Q_LOGGING_CATEGORY(lcNotice, "kivo.server.notice")

void note(void*, const char* message)
{
    qCInfo(lcNotice).noquote() << QString::fromUtf8(message).trimmed();
}

} // namespace

void noteNotices(pg_conn* connection)
{
    if (connection)
        pq().PQsetNoticeProcessor(connection, note, nullptr);
}

HeldStandardError::HeldStandardError()
{
    // Text already buffered must reach the real standard error before the descriptor is swapped.
    std::fflush(stderr);
    m_saved = ::dup(STDERR_FILENO);
    m_file = ::memfd_create("kivo-connect-notices", MFD_CLOEXEC);
    // After a failure both descriptors are -1, so the destructor does nothing.
    if (m_saved < 0 || m_file < 0 || ::dup2(m_file, STDERR_FILENO) < 0)
        close();
}

HeldStandardError::~HeldStandardError()
{
    if (m_file < 0)
        return;
    std::fflush(stderr);
    ::dup2(m_saved, STDERR_FILENO);
    QByteArray said;
    char buffer[4096];
    ssize_t n = 0;
    // Both descriptors share one offset, which writing left at the end.
    if (::lseek(m_file, 0, SEEK_SET) == 0)
        while ((n = ::read(m_file, buffer, sizeof buffer)) > 0)
            said.append(buffer, n);
    close();
    if (!said.trimmed().isEmpty())
        note(nullptr, said.constData());
}

void HeldStandardError::close()
{
    for (int* fd : {&m_saved, &m_file})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
}

} // namespace server

} // namespace store
