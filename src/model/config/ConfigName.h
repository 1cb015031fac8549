#pragma once

#include <QString>

namespace model {

namespace config {

// Whether a configuration can take the name: every name that enters the store passes here
// (New, Make Copy, Rename, the import, the command line). The class file carries the name on
// one line of seven-bit (ASCII) text, the rule of the export (sevenbit), so a name is
// refused when it is empty or holds a line break, a carriage return, another control
// character or a character beyond seven bits; the message names the character (as U+000A)
// and where it stands.
bool checkName(const QString& name, QString* error);

// Whether a name a store holds already can be carried to another store as it is (push and
// pull). Earlier versions took any Windows-1252 name, and such a name stays what it is, so
// only what no store keeps is refused: empty, a control character or a character outside
// Windows-1252.
bool checkStoredName(const QString& name, QString* error);

} // namespace config

} // namespace model
