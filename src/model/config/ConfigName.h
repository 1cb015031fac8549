#pragma once

#include <QString>

namespace config {

// Whether a configuration can take the name: every name that enters the store passes here
// (New, Make Copy, the import, the command line). The class file carries the name on one
// line of Windows-1252 text, so a name is refused when it is empty or holds a line break, a
// carriage return, another control character or a character outside Windows-1252; the
// message names the character (as U+000A) and where it stands.
bool checkName(const QString& name, QString* error);

} // namespace config
