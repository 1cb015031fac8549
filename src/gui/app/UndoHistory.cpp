#include "gui/app/UndoHistory.h"
#include "gui/app/Dialogs.h"
#include "model/journal/Revert.h"
#include "store/Journal.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QUndoCommand>
#include <QUndoStack>

#include <memory>

namespace gui {

// QUndoStack keeps the order and the names; the store is changed before the stack moves, so
// a refusal leaves the stack as it was. A command's own undo and redo only show the result.
class UndoHistory::Command : public QUndoCommand
{
public:
    explicit Command(Step step) : m_step(std::move(step)) { setText(m_step.text); }
    void undo() override { show(); }
    void redo() override
    {
        // QUndoStack::push redoes at once: the change is stored already, and shown.
        if (m_pushed)
            show();
        m_pushed = true;
    }
    const Step& step() const { return m_step; }

private:
    void show() const
    {
        if (m_step.show)
            m_step.show();
    }
    Step m_step;
    bool m_pushed = false;
};

UndoHistory::UndoHistory(Dialogs& dialogs, QWidget* window)
    : QObject(window), m_dialogs(dialogs), m_window(window), m_stack(new QUndoStack(this))
{
    m_undo = new QAction(this);
    m_undo->setObjectName(QStringLiteral("mnuUndo"));
    m_undo->setShortcuts(QKeySequence::Undo);
    m_undo->setShortcutContext(Qt::WindowShortcut);
    m_redo = new QAction(this);
    m_redo->setObjectName(QStringLiteral("mnuRedo"));
    m_redo->setShortcuts(QKeySequence::Redo);
    m_redo->setShortcutContext(Qt::WindowShortcut);
    // Window shortcuts of actions that are in no widget do not fire: the window holds them,
    // also before (or without) a menu.
    window->addAction(m_undo);
    window->addAction(m_redo);
    connect(m_undo, &QAction::triggered, this, &UndoHistory::undo);
    connect(m_redo, &QAction::triggered, this, &UndoHistory::redo);
    connect(m_stack, &QUndoStack::indexChanged, this, &UndoHistory::updateActions);
    qApp->installEventFilter(this);
    updateActions();
}

UndoHistory::~UndoHistory()
{
    qApp->removeEventFilter(this);
}

QMenu* UndoHistory::addEditMenu(QMenuBar* bar, const QString& caption)
{
    // Right after File, where desktop programs keep it.
    auto* menu = new QMenu(caption.isEmpty() ? tr("&Edit") : caption, bar);
    menu->setObjectName(QStringLiteral("mnuEdit"));
    const QList<QAction*> menus = bar->actions();
    if (menus.size() > 1)
        bar->insertMenu(menus.at(1), menu);
    else
        bar->addMenu(menu);
    menu->addAction(m_undo);
    menu->addAction(m_redo);
    // Undo stays on for the keys, as typing that is not stored is undone too; the open menu
    // shows whether there is anything.
    connect(menu, &QMenu::aboutToShow, this,
            [this] { m_undo->setEnabled(m_stack->canUndo() || (m_hasTyping && m_hasTyping())); });
    connect(menu, &QMenu::aboutToHide, this, [this] { m_undo->setEnabled(true); });
    return menu;
}

void UndoHistory::setTyping(std::function<bool()> hasTyping, std::function<void()> drop)
{
    m_hasTyping = std::move(hasTyping);
    m_dropTyping = std::move(drop);
}

void UndoHistory::add(Step step)
{
    m_stack->push(new Command(std::move(step)));
}

void UndoHistory::record(store::Connection& connection, const QString& text,
                         std::function<void()> show)
{
    const qint64 change = store::journal::lastChange(connection);
    if (change == 0 || m_recorded.value(&connection) == change)
        return;
    m_recorded.insert(&connection, change);
    // The change in force, and the revert that undid it: a redo reverts the revert, and the
    // next undo reverts what the redo recorded.
    struct Changes
    {
        qint64 done = 0;
        qint64 undone = 0;
    };
    auto changes = std::make_shared<Changes>(Changes{change, 0});
    store::Connection* c = &connection;
    const auto revert = [this, c](qint64 id, qint64* made, QString* error) {
        const model::journal::RevertResult r = model::journal::revertChange(*c, id);
        if (!r.ok) {
            *error = r.error;
            return false;
        }
        *made = r.change;
        m_recorded.insert(c, r.change);
        return true;
    };
    add({text,
         [changes, revert](QString* error) {
             return revert(changes->done, &changes->undone, error);
         },
         [changes, revert](QString* error) {
             return revert(changes->undone, &changes->done, error);
         },
         std::move(show)});
}

void UndoHistory::updateActions()
{
    m_undo->setText(m_stack->canUndo() ? tr("&Undo %1").arg(m_stack->undoText()) : tr("&Undo"));
    m_redo->setText(m_stack->canRedo() ? tr("&Redo %1").arg(m_stack->redoText()) : tr("&Redo"));
    m_redo->setEnabled(m_stack->canRedo());
}

bool UndoHistory::undo()
{
    if (m_busy)
        return false;
    if (m_hasTyping && m_hasTyping()) {
        m_dropTyping();
        return true;
    }
    if (!m_stack->canUndo())
        return false;
    const auto* command = static_cast<const Command*>(m_stack->command(m_stack->index() - 1));
    m_busy = true;
    QString error;
    const bool done = command->step().undo(&error);
    m_busy = false;
    if (!done) {
        m_dialogs.message(tr("Nothing was undone: %1").arg(error));
        return false;
    }
    m_stack->undo();
    return true;
}

bool UndoHistory::redo()
{
    if (m_busy || !m_stack->canRedo())
        return false;
    // What is typed and not stored would be measured against rows the redo changes.
    if (m_hasTyping && m_hasTyping())
        m_dropTyping();
    const auto* command = static_cast<const Command*>(m_stack->command(m_stack->index()));
    m_busy = true;
    QString error;
    const bool done = command->step().redo(&error);
    m_busy = false;
    if (!done) {
        m_dialogs.message(tr("Nothing was redone: %1").arg(error));
        return false;
    }
    m_stack->redo();
    return true;
}

bool UndoHistory::eventFilter(QObject* watched, QEvent* event)
{
    // A text field claims Ctrl+Z whether or not it has typing to take back. One with nothing
    // to take back lets the key through to the window's Undo.
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (!field || field->window() != m_window || field->isReadOnly())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool passOn = (key->matches(QKeySequence::Undo) && !field->isUndoAvailable()) ||
                        (key->matches(QKeySequence::Redo) && !field->isRedoAvailable());
    if (!passOn)
        return false;
    event->ignore();
    return true;
}

} // namespace gui
