#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

namespace store {
class Connection;
}
class QAction;
class QMenu;
class QMenuBar;
class QUndoStack;
class QWidget;

namespace gui {

class Dialogs;

// The Undo and Redo of one window: the changes the window stored while it is open, taken back
// and made again in turn, never another program's. Ctrl+Z (and Ctrl+Shift+Z, Ctrl+Y) work
// from wherever the focus is in the window: a text field takes back its own typing first; a
// field with nothing to take back passes the key on to the window, which drops the shown
// row's typing that is not stored, and then takes back its stored changes, the last first.
// A step the store refuses to take back (another program changed what it would restore)
// stays where it is, and the user is told why.
class UndoHistory : public QObject
{
    Q_OBJECT
public:
    // What a step does to the store, each false with the reason when the store refuses.
    struct Step
    {
        QString text; // what the menu names: "Undo <text>", "Redo <text>"
        std::function<bool(QString* error)> undo;
        std::function<bool(QString* error)> redo;
        // Shows the store as it is after either: the window reads again what the step changed.
        std::function<void()> show;
    };

    UndoHistory(Dialogs& dialogs, QWidget* window);
    ~UndoHistory() override;

    // The Edit menu with Undo and Redo on the window's menu bar, after its first menu, under
    // that caption ("&Edit" when empty, or another access key where the window's E is taken).
    QMenu* addEditMenu(QMenuBar* bar, const QString& caption = QString());
    // The window's typing that is not stored yet, which Undo drops before any stored change.
    void setTyping(std::function<bool()> hasTyping, std::function<void()> drop);

    // A change the window has just stored; the newest step, and the changes undone before it
    // can no longer be redone.
    void add(Step step);
    // The change a command of the window has just stored through the connection, as the
    // store's change journal holds it: undone and redone through that journal's revert.
    // Nothing is added when the connection recorded no change since the last one.
    void record(store::Connection& connection, const QString& text, std::function<void()> show);

    bool undo();
    bool redo();
    QUndoStack* stack() const { return m_stack; }
    QAction* undoAction() const { return m_undo; }
    QAction* redoAction() const { return m_redo; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Command;
    void updateActions();

    Dialogs& m_dialogs;
    QWidget* m_window;
    QUndoStack* m_stack;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    std::function<bool()> m_hasTyping;
    std::function<void()> m_dropTyping;
    bool m_busy = false; // an undo or redo runs: its own dialogs do not start another
    QHash<const store::Connection*, qint64> m_recorded; // the last change recorded, by connection
};

} // namespace gui
