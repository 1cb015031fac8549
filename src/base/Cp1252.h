#pragma once

#include <QByteArray>
#include <QString>

namespace base {

// Names, the settings file and the class files are single-byte text in Windows-1252.
namespace cp1252 {

// Every byte decodes; the five bytes that Windows-1252 leaves undefined map to the
// control characters of the same number, so decoding and encoding round-trip.
QString decode(const QByteArray& bytes);

// Returns false (and leaves *out as far as it got) when a character has no byte.
// *bad receives the first such character.
bool encode(const QString& text, QByteArray* out, QChar* bad = nullptr);

// True when every character of text has a byte.
bool canEncode(const QString& text, QChar* bad = nullptr);

} // namespace cp1252

} // namespace base
