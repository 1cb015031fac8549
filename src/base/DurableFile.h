#pragma once

#include <QString>

class QByteArray;
class QIODevice;
class QSaveFile;

// Files that are replaced whole and survive a crash: class files and kivo.ini.
namespace durable {

// What a path names, following symbolic links.
enum class Kind
{
    Missing, // nothing there (or nothing this process may look at)
    Regular,
    Directory,
    Pipe,
    CharDevice,
    BlockDevice,
    Socket
};
Kind kindOf(const QString& path);
// The same for an open file.
Kind kindOfHandle(int fd);

// "a folder", "a named pipe", ... for messages.
QString describe(Kind kind);

// The path a write to `path` lands on: symbolic links followed to their end, as QSaveFile
// follows them, also when the last one points at a file that does not exist yet.
QString resolvedTarget(const QString& path);

// True when a and b are the same file: the same device and inode when both exist, else the
// same canonical folder and file name (links followed). Names that differ may be one file
// (a link, "..", a second name); names alike are one file.
bool sameFile(const QString& a, const QString& b);
// True when the open file fd is the file at path.
bool sameFile(int fd, const QString& path);

// Finishes a QSaveFile: flushes it, syncs the new file to the disk, moves it over the old
// one and syncs the folder, so that after a crash the name holds the old file or the whole
// new one. QSaveFile takes a failed last flush for success and syncs nothing itself.
enum class Commit
{
    Done,
    Kept,    // the new file was abandoned; the old one is in place. *why says why.
    Unsynced // the new file is in place but its folder could not be synced; *why says why
};
Commit commit(QSaveFile& file, QString* why);

// Writes all of bytes into a pipe, a device or standard output, going on after a short
// write (a pipe takes what fits before its reader goes away), so that a failure names its
// cause ("Broken pipe", "No space left on device") rather than a count. False, with *why
// set, when not all of it went in.
bool writeAll(QIODevice& out, const QByteArray& bytes, QString* why);

} // namespace durable
