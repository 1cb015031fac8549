#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace classfile {

class ClassFileInput;

// Takes one line; false stops the reading (the taker's own failure, which it reports).
using LineSink = std::function<bool(const QByteArray& line)>;

// Hands every line of the class file to sink, unscrambled and without its line end, as the
// reader splits them (CR LF, CR and LF; a last line without a line end counts as well). A
// line longer than the reader takes is refused with its number; *error then says why. False
// without a message when sink stopped.
bool showClassFile(ClassFileInput& in, const LineSink& sink, QString* error);

} // namespace classfile
