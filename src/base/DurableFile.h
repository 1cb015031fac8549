#pragma once

#include <QString>

class QByteArray;
class QIODevice;

namespace base {

// What a path names, and whether two names are one file: the checks of the file writer
// (base/FileWriter.h) and of the settings file's reader.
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

// The path a write through `path` lands on: symbolic links followed to their end, also when
// the last one points at a file that does not exist yet. Each link's target is taken as the
// kernel takes it, relative to the link's own folder and without cleaning "..". A chain too
// long to follow leaves the name as it is.
QString resolvedTarget(const QString& path);

// True when a and b are the same file: the same device and inode when both exist, else the
// same canonical folder and file name (links followed). Names that differ may be one file
// (a link, "..", a second name); names alike are one file.
bool sameFile(const QString& a, const QString& b);
// True when the open file fd is the file at path.
bool sameFile(int fd, const QString& path);

// Writes all of bytes into a pipe, a device or standard output, going on after a short
// write (a pipe takes what fits before its reader goes away), so that a failure names its
// cause ("Broken pipe", "No space left on device") rather than a count. False, with *why
// set, when not all of it went in.
bool writeAll(QIODevice& out, const QByteArray& bytes, QString* why);

} // namespace durable

} // namespace base
