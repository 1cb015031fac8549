/*
 * Puts files and folders into failing states for tests, and turns stores, files and folders into
 * text or bytes that can be compared. ReadOnly picks a means of blocking writes, checks it with a
 * real attempt, and undoes it on destruction. SmallDisk covers a folder with a tmpfs of limited
 * size and can use up its space. As root, both first move into a private mount namespace so that
 * their mounts stay local. The dump functions put failures into the returned text as markers, so a
 * caller sees them in a comparison.
 */
#include "Faults.h"
#include "TestServer.h"
#include "store/ServerStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace faults {

namespace {

// Most callers use the result as a temporary, so its constData() is valid only until the end of
// that full expression.
QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Reads errno, so call it right after the failed call, before anything else can overwrite it.
QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// True when the path refuses what "write" means for it: a new file in a folder, or opening
// a file for writing.
bool refusesWrites(const QString& path)
{
    if (QFileInfo(path).isDir()) {
        // A random name together with O_EXCL means the probe cannot open an existing file, so the
        // unlink removes only what was created here.
        const QByteArray probe = native(QDir(path).filePath(
            QStringLiteral(".probe-") + QUuid::createUuid().toString(QUuid::WithoutBraces)));
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.constData());
            return false;
        }
        return true;
    }
    // Without O_CREAT or O_TRUNC the check leaves the content alone. Any failure to open counts as
    // a refusal, including a missing file.
    const int fd = ::open(native(path).constData(), O_WRONLY);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return true;
}

bool setImmutable(const QString& path, bool on)
{
    // Opened read-only because an immutable file cannot be opened for writing, which would make
    // clearing the flag impossible. O_NONBLOCK keeps a FIFO from blocking the open.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // The flags are read first and one bit changed, so the file's other attributes survive.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

} // namespace

bool isRoot()
{
    return ::geteuid() == 0;
}

bool privateMounts()
{
    // The static runs the lambda once and keeps its result, failure included. The new namespace
    // applies to the calling thread and to threads it starts later, so the first call belongs
    // before those that must see the mounts.
    static const bool done = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return false;
        // Mounts made here must not travel back to the rest of the system.
        return ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    return done;
}

// On success m_how names the means in force; on failure it is empty and m_why holds the reason.
// Root normally passes permission bits, so it needs a mount or the immutable attribute instead of
// chmod.
ReadOnly::ReadOnly(const QString& path) : m_path(path)
{
    struct stat st = {};
    if (::stat(native(path).constData(), &st) != 0) {
        m_why = QStringLiteral("%1: %2").arg(path, lastError());
        return;
    }
    // Keeps the set-id and sticky bits too, so release() can restore the exact mode. For example,
    // 0644 becomes 0444 while locked and 0644 again afterwards.
    m_mode = st.st_mode & 07777;
    if (!isRoot()) {
        if (::chmod(native(path).constData(), m_mode & ~0222) == 0)
            m_how = QStringLiteral("permission bits");
    } else if (privateMounts() && ::mount(native(path).constData(), native(path).constData(),
                                          nullptr, MS_BIND, nullptr) == 0) {
        // The first bind call ignores MS_RDONLY, so a remount has to add it. If that fails, the
        // still writable bind mount is detached before the next means is tried.
        if (::mount(nullptr, native(path).constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                    nullptr) == 0)
            m_how = QStringLiteral("read-only bind mount");
        else
            ::umount2(native(path).constData(), MNT_DETACH);
    }
    if (m_how.isEmpty() && isRoot() && setImmutable(path, true))
        m_how = QStringLiteral("immutable attribute");
    if (m_how.isEmpty()) {
        m_why = QStringLiteral("no way to make %1 read-only for this process (not root: chmod "
                               "failed; root: neither a bind mount nor chattr +i is allowed)")
                    .arg(path);
        return;
    }
    if (!refusesWrites(path)) {
        // release() clears m_how, so the name is copied first for the message.
        const QString how = m_how;
        release();
        m_why = QStringLiteral("%1 still takes writes after the %2").arg(path, how);
    }
}

ReadOnly::~ReadOnly()
{
    release();
}

// The texts in m_how select the undo step and must match those set in the constructor. Clearing it
// makes a second call, or one after a failed constructor, do nothing.
void ReadOnly::release()
{
    if (m_how == QLatin1String("permission bits"))
        ::chmod(native(m_path).constData(), m_mode);
    else if (m_how == QLatin1String("read-only bind mount"))
        ::umount2(native(m_path).constData(), MNT_DETACH);
    else if (m_how == QLatin1String("immutable attribute"))
        setImmutable(m_path, false);
    m_how.clear();
}

SmallDisk::SmallDisk(const QString& dir, qint64 bytes)
    : m_dir(dir), m_filler(QDir(dir).filePath(QStringLiteral(".filler")))
{
    if (!privateMounts()) {
        m_why = QStringLiteral("mounting is not allowed here (it needs root with CAP_SYS_ADMIN)");
        return;
    }
    // A size of 1048576 gives "size=1048576,mode=0777". tmpfs rounds the size up to whole pages
    // and takes 0 as no limit. The mode lets any user write there.
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
    if (::mount("tmpfs", native(dir).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_why = QStringLiteral("a tmpfs cannot be mounted on %1: %2").arg(dir, lastError());
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH unmounts even while files are open. Whatever the folder held before the mount
    // becomes visible again.
    if (m_mounted)
        ::umount2(native(m_dir).constData(), MNT_DETACH);
}

qint64 SmallDisk::freeBytes() const
{
    struct statvfs s = {};
    if (::statvfs(native(m_dir).constData(), &s) != 0)
        return -1;
    // f_bavail counts units of f_frsize: 256 units of 4096 bytes are 1048576 bytes.
    return qint64(s.f_bavail) * qint64(s.f_frsize);
}

bool SmallDisk::leaveFree(qint64 free)
{
    ::unlink(native(m_filler).constData());
    // The old filler is already gone, so repeated calls do not add up. With 1048576 bytes free and
    // 65536 requested, the filler takes 983040. A negative argument asks for everything.
    const qint64 take = free < 0 ? freeBytes() : freeBytes() - free;
    if (take <= 0)
        return true;
    const int fd = ::open(native(m_filler).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    // Reserves real blocks, where merely setting the length would leave a sparse file that uses no
    // space. It returns the error number itself, hence the comparison with 0.
    bool ok = ::posix_fallocate(fd, 0, take) == 0;
    if (ok && free < 0) {
        // Whatever the allocation left over goes too, so that not one block stays free.
        char block[4096] = {};
        ::lseek(fd, 0, SEEK_END);
        // Whole blocks go first, then single bytes. Both loops are meant to end in a failed write,
        // so that does not change the result.
        while (::write(fd, block, sizeof block) > 0) {
        }
        while (::write(fd, block, 1) > 0) {
        }
    }
    ::close(fd);
    return ok;
}

namespace {

// The rows of one table, ordered by the first column, each as quoted fields.
QString dumpRows(QSqlDatabase& db, const QString& table)
{
    QString out = QStringLiteral("[%1]\n").arg(table);
    QSqlQuery q(db);
    QString quoted = table;
    // Doubling the quotes keeps any table name one identifier: a"b is queried as "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    if (!q.exec(QStringLiteral("select * from \"%1\" order by 1").arg(quoted)))
        return out + QStringLiteral("<cannot read: %1>\n").arg(q.lastError().text());
    // Qt builds the record anew at each call, a field for every column: once, not per value.
    const int columns = q.record().count();
    while (q.next()) {
        QStringList fields;
        // NULL stays unquoted, so it differs from an empty string and from the text 'NULL'. A row
        // of 1, null and x becomes '1'|NULL|'x'.
        for (int i = 0; i < columns; ++i)
            fields << (q.isNull(i) ? QStringLiteral("NULL")
                                   : QLatin1Char('\'') + q.value(i).toString() + QLatin1Char('\''));
        out += fields.join(QLatin1Char('|')) + QLatin1Char('\n');
    }
    return out;
}

} // namespace

QString dumpStore(const QString& path)
{
    // Opening a missing SQLite file would create it, so absence is reported first.
    if (!QFileInfo::exists(path))
        return QStringLiteral("<no file>");
    // A unique name avoids replacing a connection that is already registered.
    const QString name = QStringLiteral("dump-") + QUuid::createUuid().toString();
    QString out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            out = QStringLiteral("cannot open ") + path;
        } else {
            QSqlQuery tables(db);
            tables.exec(QStringLiteral(
                "select name from sqlite_master where type = 'table' order by name"));
            QStringList names;
            while (tables.next())
                names << tables.value(0).toString();
            tables.finish();
            for (const QString& t : names)
                out += dumpRows(db, t);
            db.close();
        }
    }
    // The connection may be removed only once no QSqlDatabase or QSqlQuery uses it, which is why
    // they live in the inner block.
    QSqlDatabase::removeDatabase(name);
    return out;
}

QString dumpStore(const QString& location, store::schema::Store store)
{
    if (!store::server::isServer(location))
        return dumpStore(location);
    // The test server's schema of the store, read on a connection of its own.
    const QString schemaName = store::server::schemaName(store);
    RawServer raw(schemaName);
    if (!raw.isOpen())
        return QStringLiteral("cannot connect to ") + location;
    // Collation "C" sorts by bytes whatever the server's locale, as SQLite does by default in the
    // other overload.
    const QStringList names =
        raw.column(QStringLiteral("select table_name from information_schema.tables where "
                                  "table_schema = ? and table_type = 'BASE TABLE' order by "
                                  "table_name collate \"C\""),
                   {schemaName});
    if (names.isEmpty())
        return QStringLiteral("<no schema>");
    QString out;
    QSqlDatabase db = raw.db();
    for (const QString& t : names)
        out += dumpRows(db, t);
    return out;
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    // The marker separates an unreadable file from an empty one, which gives an empty array.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<cannot read ") + native(path) + '>';
    return f.readAll();
}

QStringList listing(const QString& dir)
{
    // Hidden and System bring in dot files, sockets and broken links, and sorting by name keeps
    // the result comparable.
    return QDir(dir).entryList(
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Every value follows from the index, so equal arguments give equal bytes. Class 301 reads "male
// red301 blue301 1", then "1 0 3 4 5 6 7 8 9 10", "1 2 3", "1 301 101  301  45" and "101 50 50 50
// 200 50". With n at 0 only the two header lines remain.
QByteArray classFile(const QString& config, int n)
{
    QByteArray out = "V3 test\r\n" + config.toLatin1() + "\r\n";
    for (int i = 1; i <= n; ++i) {
        const QByteArray k = QByteArray::number(i);
        out += "\r\n[" + config.toLatin1() + " class " + k + "]\r\n";
        out += "male red" + k + " blue" + k + ' ' + QByteArray::number(i % 100) + "\r\n";
        out += "1 " + QByteArray::number(i % 7) + " 3 4 5 6 7 8 9 10\r\n";
        out += QByteArray::number(i % 5) + " 2 3\r\n";
        out += QByteArray::number(i % 300) + ' ' + QByteArray::number(i % 500) + ' ' +
               QByteArray::number(i % 200) + "  " + QByteArray::number(i % 2097152) + "  " +
               QByteArray::number(i % 256) + "\r\n";
        out += QByteArray::number(i % 200) + " 50 50 50 200 50\r\n";
    }
    return out;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    // Opening drops the old content, so a false result can leave the file empty or partly written.
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace faults
