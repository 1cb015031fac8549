#pragma once

#include <QList>
#include <QString>

class Connection;
class Progress;
struct ClassRecord;

namespace classfile {

// Reads a class file (plain or scrambled) into a new configuration of that name, in one
// transaction: on any error or cancel the store stays exactly as it was.
bool importClassFile(Connection& dat, const QString& path, const QString& configName,
                     Progress* progress, int* classes, QString* error);

// Reads the file as the import would, changing nothing: the number of classes or the
// error the import would give.
bool checkClassFile(const QString& path, int* classes, QString* error);

// Reads every record of the file as the import would, changing nothing.
bool readClassFile(const QString& path, QList<ClassRecord>* records, QString* error);

} // namespace classfile
