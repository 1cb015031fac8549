#pragma once

#include <QBuffer>
#include <QList>
#include <QString>

#include <memory>

class QFile;
class QIODevice;

namespace base {

// A file the program must never write over, and what a message calls it ("the configuration
// store").
struct ProtectedFile
{
    QString path;
    QString what;
};
using ProtectedFiles = QList<ProtectedFile>;

// The one way every program of KIVO writes a file: class files, charts, CSV files, kivo.ini
// and the copy an upgrade keeps of a store. Nothing is written over a protected file, whatever
// name leads to it (a link, "..", a second hard link, a link to a name not taken yet): files
// are compared by device and inode, or by canonical path when the name does not exist yet.
//
// A file is written beside its final name, synced to the disk, moved over it, and its folder
// synced, so that after a crash the name holds the old file or the whole new one. Any
// failure (a write, the last flush, a sync, the move) drops the new file and keeps the old.
//
// What may stand at the name depends on the purpose:
// - Output (class files, charts, CSV): a regular file or a new name is replaced whole (at
//   the end of a symbolic link, as an editor saves); a named pipe or a character device is
//   written into directly, the whole content at once, and never replaced by a file. A pipe
//   that no program reads from, a folder, a block device or a socket is refused.
// - Settings (kivo.ini): only a regular file is replaced, or a new one made; a symbolic link,
//   a pipe, a device or a folder in its place is refused, not followed.
// - Copy (a store's copy kept for safety): only ever a new file. When the name is taken (by
//   anything, a dangling link too) the next free one is used: "a.v1.bak", then "a.v1.1.bak",
//   "a.v1.2.bak", ...; path() tells which after commit().
//
// The writer knows nothing of stores or settings: the caller gives the protected files and
// the words of its messages.
class FileWriter
{
public:
    enum class Purpose
    {
        Output,
        Settings,
        Copy
    };

    enum class Result
    {
        Done,
        Kept,    // nothing was replaced; the old file is in place. *why says why.
        Unsynced // the new file is in place but its folder could not be synced; *why says why
    };

    // How the messages of a writer speak. noun: what is written ("a class file"); writer:
    // what never replaces a protected file ("an export"); shownPath: a path as a message
    // shows it (escaped, cut), for the folder named when it cannot be synced.
    struct Wording
    {
        QString noun;
        QString writer;
        QString (*shownPath)(const QString& path) = nullptr;
    };

    FileWriter(const QString& path, Purpose purpose, const Wording& wording);
    // A device the caller has open (standard output): it gets the whole content at once at
    // commit(), unless it is a protected file.
    FileWriter(QIODevice* device, const Wording& wording);
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    void protect(const QString& path, const QString& what);
    void protect(const ProtectedFiles& files);

    // Checks the target and opens what is written; otherwise *why says why (without the
    // target's name, which the caller's message gives) and nothing was touched.
    bool open(QString* why);
    // Where the content goes, once open: the new file, or a buffer for a pipe or a device.
    QIODevice* device();
    // The new file by name, for a producer that can only write by name (SQLite's VACUUM
    // INTO): it exists and is empty when open() returns. Empty when the target is a pipe or
    // a device.
    QString newFilePath() const;
    // Puts the content in place. Whatever went wrong on the way (a write to device() that
    // failed, a full disk) is reported here.
    Result commit(QString* why);
    // Drops what was written; the target stays as it was.
    void cancel();

    // The file written: for a copy, the free name it took.
    QString path() const { return m_path; }

private:
    bool checkProtected(QString* why) const;
    bool openDirect(bool* regular, QString* why);
    bool openNewFile(QString* why);
    bool chooseFreeName(QString* why);
    Result commitFile(QString* why);
    Result commitDirect(QString* why);
    bool moveIntoPlace(QString* why);
    QString shown(const QString& path) const;

    QString m_wished; // the name asked for
    QString m_path;   // the same; for a copy, the free name taken
    QString m_final;  // where the new file goes (a link's end for Output)
    Purpose m_purpose;
    Wording m_wording;
    QIODevice* m_given = nullptr;
    ProtectedFiles m_protected;
    std::unique_ptr<QFile> m_file;   // the new file beside the target
    QString m_temp;                  // its name
    std::unique_ptr<QFile> m_direct; // a pipe or a device, opened by path
    QBuffer m_buffer;                // the whole content, for a pipe or a device
};

} // namespace base
