#pragma once

#include <QString>

namespace store {
class Connection;
}
class QIODevice;
namespace base {
class Progress;
}

namespace model {

namespace classfile {

struct ExportRequest
{
    QString configName;
    QString modId;
    bool protectOutput = true; // scrambled ("Save As...") or plain ("Save Unprotected...")
    QString path;
    // When set, the file goes to this device (standard output) instead of path, which then
    // only names it in messages ("(standard output)").
    QIODevice* device = nullptr;
    // kivo.ini of the data directory, never written either; a file store's own is found
    // beside it, but with the stores on a server only this names it.
    QString settingsFile = {};
};

// Writes a configuration as a class file: records in class number order, every value as
// the class editor shows it, masks from the reference rows. A file is replaced whole, synced
// to the disk, or, on any failure or cancel, left as it was; a named pipe or a character
// device gets the whole file or nothing. The stores, their journal files and kivo.ini are
// never written. *classes receives the number written.
bool exportConfiguration(store::Connection& dat, store::Connection& ref,
                         const ExportRequest& request, base::Progress* progress, int* classes,
                         QString* error);

} // namespace classfile

} // namespace model
