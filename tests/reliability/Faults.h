#pragma once

#include "store/Schema.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Environment faults for tests: files and folders that cannot be written, a small disk that
// fills, and snapshots to prove nothing changed. (The programs themselves run through
// ProgramRun.h.)
//
// A test running as root ignores permission bits, so "cannot be written" takes the first way
// that holds for the process: permission bits when not root, else a read-only bind mount in
// the test's own mount namespace, else the immutable attribute. Mounts made by a test vanish
// with the process, even when it crashes.
namespace faults {

bool isRoot();

// Enters a mount namespace of the process's own (once). False when mounting is not allowed.
bool privateMounts();

// Makes a file or a folder unwritable for this process and its children until the object
// goes. how() says which way was used; ok() is false (why() says why) when none works.
class ReadOnly
{
public:
    explicit ReadOnly(const QString& path);
    ~ReadOnly();
    ReadOnly(const ReadOnly&) = delete;
    ReadOnly& operator=(const ReadOnly&) = delete;

    bool ok() const { return !m_how.isEmpty(); }
    QString how() const { return m_how; }
    QString why() const { return m_why; }
    void release();

private:
    QString m_path;
    QString m_how;
    QString m_why;
    uint m_mode = 0;
};

// A tmpfs of the given size mounted over an empty folder until the object goes.
class SmallDisk
{
public:
    SmallDisk(const QString& dir, qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ok() const { return m_mounted; }
    QString why() const { return m_why; }
    qint64 freeBytes() const;
    // Takes space with a file of filler so that `free` bytes stay free (as near as the
    // disk's blocks allow); a negative value fills the disk to the last byte.
    bool leaveFree(qint64 free);

private:
    QString m_dir;
    QString m_filler;
    bool m_mounted = false;
    QString m_why;
};

// Every row of every table of a store file, as text: equal dumps are equal stores.
QString dumpStore(const QString& path);
// The same of a store at a location as Module1 gives it: its file, or on the test server
// (a server URI) the store's schema there.
QString dumpStore(const QString& location, store::schema::Store store);

QByteArray readBytes(const QString& path);
// Names of the files in a folder, sorted.
QStringList listing(const QString& dir);

// A class file of n classes, each with values of its own, for configuration `config`.
QByteArray classFile(const QString& config, int n);
bool writeBytes(const QString& path, const QByteArray& bytes);

} // namespace faults
