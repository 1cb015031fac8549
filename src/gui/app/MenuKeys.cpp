#include "gui/app/MenuKeys.h"

#include <QAction>
#include <QMenuBar>
#include <QShortcut>

namespace gui {

void openMenusWithF10(QMenuBar* bar)
{
    // The window's own shortcut, so it works from whichever control has the focus.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), bar->window());
    f10->setContext(Qt::WindowShortcut);
    QObject::connect(f10, &QShortcut::activated, bar, [bar] {
        const QList<QAction*> menus = bar->actions();
        if (!menus.isEmpty())
            bar->setActiveAction(menus.first());
    });
}

} // namespace gui
