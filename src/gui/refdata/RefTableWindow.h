#pragma once

#include "gui/app/BoundWindow.h"

#include <QString>

class DataControl;
class Module1;
class QWidget;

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
        QString windowName;  // objectName of the window
        QString title;       // its caption
        QString dataName;    // objectName of the data control
        QString dataCaption; // the data control's caption
        QString source;      // its record source
    };

    // Opens the reference store and shows the row with the lowest identifier. False (with
    // a message shown) when it cannot.
    bool Form_Load();

    // Add Record: a new, empty row, stored when the data control moves or the window closes.
    void Command1_Click();
    // Delete Record: the shown row goes at once, then the lowest identifier is shown.
    void Command2_Click();

protected:
    RefTableWindow(Module1& m, const Names& names, QWidget* parent);
    // Creates the window's data control, named as the table says; firstField takes the
    // focus on Add Record.
    DataControl* createDataControl(QWidget* firstField);

    Module1& m;
    DataControl* db = nullptr;

private:
    const Names& m_names;
    QWidget* m_firstField = nullptr;
};
