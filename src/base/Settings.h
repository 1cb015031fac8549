#pragma once

#include <QByteArray>
#include <QString>

namespace base {

// The settings file kivo.ini: one line, the Mod ID between double quotes, CR LF.
namespace settings {

inline const QString kFileName = QStringLiteral("kivo.ini");

// The largest kivo.ini the program reads. It holds one short line; anything larger, and
// anything but a regular file (a pipe or a device would never end), is not a settings file.
inline constexpr qint64 kMaxFileBytes = 64 * 1024;

enum class Read
{
    Done,    // *bytes holds the file
    Missing, // no file, or one that cannot be opened: the program goes on with "0"
    Refused  // not a regular file, or larger than kMaxFileBytes; *error says which
};
// Reads the settings file at path without waiting on a pipe or reading a device.
Read readFile(const QString& path, QByteArray* bytes, QString* error);

// Why the settings file cannot hold the identifier (a quote would end it early, a line
// break would split it, blanks alone would read back as nothing, a character beyond seven
// bits has no form in a class file's first line, and the file would grow past
// kMaxFileBytes); an empty text when it can. *bytes receives the bytes.
QString refusal(const QString& modId, QByteArray* bytes);

// The first field of the file's first line as the program reads it: blanks before it
// skipped, a quoted field up to the next quote (or the end of the line when the quote is
// never closed), any other field up to the first comma or the end of the line; then
// trimmed. The file is Windows-1252, or UTF-8 after a UTF-8 byte-order mark, which is no
// part of the field. Returns false for a file with no data at all.
bool parseModId(const QByteArray& bytes, QString* modId);

// The bytes the program writes: quote, the identifier, quote, CR LF.
QByteArray modIdFileBytes(const QByteArray& modIdBytes);

} // namespace settings

} // namespace base
