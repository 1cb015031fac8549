#pragma once

#include <QString>

class Connection;
class Progress;

namespace classfile {

struct ExportRequest
{
    QString configName;
    QString modId;
    bool protectOutput = true; // scrambled ("Save As...") or plain ("Save Unprotected...")
    QString path;
};

// Writes a configuration as a class file: records in class number order, every value as
// the class editor shows it, masks from the reference rows. The file is replaced whole
// or, on any failure or cancel, left as it was. *classes receives the number written.
bool exportConfiguration(Connection& dat, Connection& ref, const ExportRequest& request,
                         Progress* progress, int* classes, QString* error);

} // namespace classfile
