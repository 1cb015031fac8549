#pragma once

#include "base/DurableFile.h"

#include <QBuffer>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class QFile;
class QIODevice;
class QSaveFile;

namespace classfile {

// Where an export writes. A regular file, or a name not taken yet, is replaced whole: the new
// file is written beside it, synced, moved over it, and its folder synced. A named pipe or a
// character device is written into directly, the whole file at once when it is complete; it
// is never replaced by a file. Anything else is refused, and so is every protected file,
// whatever name leads to it (a link, "..", a second hard link).
class ExportTarget
{
public:
    // device, when set, takes the file instead of path (standard output).
    ExportTarget(const QString& path, QIODevice* device);
    ~ExportTarget();
    ExportTarget(const ExportTarget&) = delete;
    ExportTarget& operator=(const ExportTarget&) = delete;

    // A file the export never replaces; what names it in the message ("the configuration
    // store").
    void protect(const QString& path, const QString& what);

    // Opens the target; otherwise *why says why, and nothing was touched.
    bool open(QString* why);
    // Where the writer writes, once open.
    QIODevice* device();
    // Puts the file in place.
    durable::Commit finish(QString* why);
    // Drops what was written; the target stays as it was.
    void cancel();

private:
    bool openDirect(bool* regular, QString* why);

    QString m_path;
    QIODevice* m_given;
    QList<QPair<QString, QString>> m_protected;
    std::unique_ptr<QSaveFile> m_save;
    std::unique_ptr<QFile> m_direct; // a pipe or a device, opened by path
    QBuffer m_buffer;                // the whole file, for a pipe or a device
};

} // namespace classfile
