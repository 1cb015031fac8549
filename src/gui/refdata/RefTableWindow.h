#pragma once

#include "gui/app/BoundWindow.h"

#include <QString>

class QBoxLayout;
class QMenuBar;
class QStatusBar;
class QWidget;

namespace gui {

class DataControl;
class Module1;
class UndoHistory;

// A reference table edited one row at a time: the data control over the reference store,
// opened through its own connection, "Add Record" and "Delete Record". The weapon and
// grenade editors and the item and special editors are built on it.
class RefTableWindow : public BoundWindow
{
    Q_OBJECT
public:
    // The names that tell one table's window from another's.
    struct Names
    {
        QString windowName;      // objectName of the window
        const char* title;       // its caption, in English (translated where shown)
        QString dataName;        // objectName of the data control
        const char* dataCaption; // the data control's caption, in English
        QString source;          // its record source
        QString table;           // the table it edits, its identifier and name columns
        QString idColumn;
        QString nameColumn;
    };

    // Opens the reference store and shows the row with the lowest identifier. False (with
    // a message shown) when it cannot.
    bool Form_Load();

    // Add Record: a new, empty row, stored when the data control moves or the window closes.
    void Command1_Click();
    // Delete Record: the shown row goes at once, then the lowest identifier is shown. The
    // status bar says how many classes use it; Undo brings it back.
    void Command2_Click();

protected:
    RefTableWindow(Module1& m, const Names& names, QWidget* parent);
    // Creates the window's data control, named as the table says; firstField takes the
    // focus on Add Record.
    DataControl* createDataControl(QWidget* firstField);
    // Puts the Edit menu above the window's controls and the status bar below them.
    void frame(QBoxLayout* layout);
    void recordChange(const QString& text, qint64 key);

    Module1& m;
    DataControl* db = nullptr;
    QMenuBar* menu = nullptr;
    QStatusBar* statusBar = nullptr;
    UndoHistory* m_history = nullptr;

private:
    const Names& m_names;
    QWidget* m_firstField = nullptr;
};

} // namespace gui
