#pragma once

#include "store/Schema.h"

#include <QString>
#include <QVariant>

namespace store {

// The one conversion between a column's value and the text a field shows, per column kind.
// The bound fields of every window and the class file writer use it, so a file holds
// exactly what the class editor shows.
namespace valuetext {

// No value shows as empty text. Flags show as "1" or "0".
QString toText(schema::Kind kind, const QVariant& value);

// Converts typed text back into a value of the kind. Empty text is no value (null).
// On refusal returns false and says why, e.g. "it must be a whole number from -32768 to
// 32767".
bool fromText(schema::Kind kind, const QString& text, QVariant* value, QString* reason);

// The same value in the sense of the store: used to see whether a field was edited.
bool sameValue(schema::Kind kind, const QVariant& a, const QVariant& b);

} // namespace valuetext

} // namespace store
