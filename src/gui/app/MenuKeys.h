#pragma once

class QMenuBar;

namespace gui {

// F10 opens the first menu of the bar, as desktop users expect; the arrow keys then move
// through the menus and Escape leaves them. Alt with a menu's underlined letter opens that
// menu through its caption's access key.
void openMenusWithF10(QMenuBar* bar);

} // namespace gui
