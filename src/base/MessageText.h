#pragma once

#include <QByteArray>
#include <QString>

namespace base {

// Outside text (a name, a line of a file, a path) as a message shows it. A message goes to
// a terminal or a message box, so a name must not move the cursor, clear the screen or turn
// the text around, and a huge name must not become a huge message.
namespace msgtext {

// How many characters of one piece of outside text a message shows before it cuts it.
inline constexpr qsizetype kMaxShown = 256;

// Control characters (C0, DEL, C1), format characters (such as those that reverse the
// direction of text), line and paragraph separators and lone surrogates written as \t, \n,
// \r, \xHH, \uHHHH or \UHHHHHHHH; everything else as it is. A backslash stays as it is.
QString escaped(const QString& text);

// The text escaped and, when longer than kMaxShown characters, cut there with "…".
QString shown(const QString& text);

// The same for bytes of a class file or kivo.ini (Windows-1252 text).
QString shown(const QByteArray& cp1252Bytes);

// A path as a message names it: with the system's separators, shown as above.
QString shownPath(const QString& path);

} // namespace msgtext

} // namespace base
