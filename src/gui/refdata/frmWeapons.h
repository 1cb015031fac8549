#pragma once

#include "gui/refdata/RefTableWindow.h"

#include <QStringList>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace gui {

class DataControl;
class Module1;

// The weapon editor, and the grenade editor built alike over the other table: one row
// at a time, five bound fields, Add Record and Delete Record. Edits are stored by the
// data control as it moves and when the window closes.
class frmWeapons : public RefTableWindow
{
    Q_OBJECT
public:
    // What tells the two windows apart.
    struct Table : Names
    {
        QStringList columns;               // the five bound columns, top to bottom
        std::array<const char*, 5> labels; // their captions, in English (translated where shown)
    };
    static const Table& weapons();
    static const Table& grenades();

    frmWeapons(Module1& m, const Table& table, QWidget* parent = nullptr);
    ~frmWeapons() override;

private:
    const Table& t;
    QLabel* Label[5] = {};
    QLineEdit* Text[5] = {};
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
};

} // namespace gui
