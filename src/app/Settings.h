#pragma once

#include <QByteArray>
#include <QString>

// The settings file kivo.ini: one line, the Mod ID between double quotes, CR LF.
namespace settings {

inline const QString kFileName = QStringLiteral("kivo.ini");

// The first field of the file's first line as the program reads it: blanks before it
// skipped, a quoted field up to the next quote (or the end of the line when the quote is
// never closed), any other field up to the first comma or the end of the line; then
// trimmed. Returns false for a file with no data at all.
bool parseModId(const QByteArray& bytes, QString* modId);

// The bytes the program writes: quote, the identifier, quote, CR LF.
QByteArray modIdFileBytes(const QByteArray& modIdBytes);

} // namespace settings
