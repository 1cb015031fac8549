#pragma once

#include <QList>
#include <QString>

namespace store {
class Connection;
}
namespace base {
class Progress;
}

namespace model {

struct ClassRecord;

namespace classfile {

class ClassFileInput;

// Reads a class file (plain or scrambled) into a new configuration of that name, in one
// transaction: on any error or cancel the store stays exactly as it was.
bool importClassFile(store::Connection& dat, const QString& path, const QString& configName,
                     base::Progress* progress, int* classes, QString* error);

// The same from a class file already open, such as standard input.
bool importClassFile(store::Connection& dat, ClassFileInput& in, const QString& configName,
                     base::Progress* progress, int* classes, QString* error);

// Reads the file as the import would, changing nothing: the number of classes or the
// error the import would give.
bool checkClassFile(const QString& path, int* classes, QString* error);
bool checkClassFile(ClassFileInput& in, int* classes, QString* error);

// Reads every record of the file as the import would, changing nothing.
bool readClassFile(ClassFileInput& in, QList<ClassRecord>* records, QString* error);

} // namespace classfile

} // namespace model
