#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace model {

namespace classfile {

class ClassFileInput;

// Takes one line and the line end it had ("\r\n", "\r", "\n", or empty for a last line
// without one), both valid until it returns; false stops the reading (the taker's own
// failure, which it reports).
using LineSink = std::function<bool(QByteArrayView line, QByteArrayView lineEnd)>;

// Hands every line of the class file to sink, unscrambled, as the reader splits them (CR LF,
// CR and LF; a last line without a line end counts as well): the lines with their ends are
// the plain form of the file, byte for byte. A line longer than the reader takes is refused
// with its number; *error then says why. False without a message when sink stopped.
bool showClassFile(ClassFileInput& in, const LineSink& sink, QString* error);

// The same for a taker of the plain form alone (into a file or a pipe): the file's bytes
// unscrambled, a chunk at a time, without splitting it into lines. What sink gets is, byte
// for byte, the lines and line ends showClassFile gives; on a line longer than the reader
// takes, sink has had every line before it and *error says the same.
using BytesSink = std::function<bool(QByteArrayView bytes)>;
bool showPlainClassFile(ClassFileInput& in, const BytesSink& sink, QString* error);

} // namespace classfile

} // namespace model
