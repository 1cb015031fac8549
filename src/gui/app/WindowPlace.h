#pragma once

#include <QString>

class QStatusBar;
class QVBoxLayout;
class QWidget;

namespace gui {

// What a desktop window keeps and shows around its content: its place on the screen from one
// run to the next, scroll bars when the screen is smaller than the window, and a status bar.
namespace windowplace {

// The window's layout: the content in a scroll area that shows scroll bars only when the
// window is smaller than the content needs, so a small screen (or a large scale factor)
// shows every control, arranged as always. A menu bar goes on outer (setMenuBar), a status
// bar below the scroll area; the content's own layout goes on content.
struct Frame
{
    QVBoxLayout* outer = nullptr;
    QWidget* content = nullptr;
};
Frame scrolling(QWidget* window);

// A status bar at the foot of the frame, named "statusBar".
QStatusBar* addStatusBar(QWidget* window, QVBoxLayout* outer);

// The window's size and place as the user left it (per user, by the window's object name,
// never in kivo.ini); the first time, the size it asks for, no larger than the screen. It
// is kept again each time the window is hidden or closed.
void keep(QWidget* window);

// The note of a status bar for a file written: what went where.
QString savedNote(const QString& what, const QString& path);

} // namespace windowplace

} // namespace gui
