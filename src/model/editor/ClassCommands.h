#pragma once

#include <QString>

namespace store {
class Connection;
}
namespace store {
class Recordset;
}

namespace model {

// Adding a class to a configuration: the next free number and the new row.
namespace classes {

// The largest class number a class can carry (class_num is a 16-bit column).
constexpr int kMaxClassNumber = 32767;

// The record source of a configuration's classes in class number order; the name is
// its one bound parameter.
QString classSource();

// One more than the highest stored class number of the configuration, 1 when it has no
// class. The result may exceed kMaxClassNumber; the caller refuses such a number.
bool nextClassNumber(store::Connection& dat, const QString& config, int* next, QString* error);

// The place of a class among the classes of its configuration in class number order (the
// number of classes before it), for moving a recordset over classSource() to it; whether the
// class is there, the row at that place says. False, with the store's reason, when the
// classes cannot be read.
bool classPosition(store::Connection& dat, const QString& config, int classNum, int* position,
                   QString* error);

// The message for a class that cannot be read, with the store's reason.
QString unreadableClass(const QString& config, int classNum, const QString& why);

// "Class #" and the number in sign-position form: "Class # 8", "Class #-3".
QString defaultClassName(int number);

// The message for a configuration whose classes already reach kMaxClassNumber.
QString noNumberLeft(const QString& config);

// Appends a class with the number and its default name to a recordset over classdef and
// stores it; every other column takes the table's default. The new row is current on
// success; on failure the recordset stands where it stood.
bool addClass(store::Recordset& rs, const QString& config, int number, QString* error);

} // namespace classes

} // namespace model
