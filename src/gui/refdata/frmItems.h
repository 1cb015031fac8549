#pragma once

#include "gui/refdata/RefTableWindow.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace gui {

class DataControl;
class Module1;

// The item editor, and the special-ability editor built alike over the other table: one
// row at a time, with the bit number of the shown identifier and a calculator that turns
// a bit number into the identifier to type. Nothing here forces identifiers to be powers
// of two; the bit number and the note beside the field are the help.
class frmItems : public RefTableWindow
{
    Q_OBJECT
public:
    // What tells the two windows apart.
    struct Table : Names
    {
        const char* idLabel; // the captions in English, translated where shown
        const char* nameLabel;
    };
    static const Table& items();
    static const Table& special();

    frmItems(Module1& m, const Table& table, QWidget* parent = nullptr);
    ~frmItems() override;

    void btnCalc_Click();
    // The data control's Reposition (dbItems, or dbSpecial in the special window).
    void dbItems_Reposition();
    void dbSpecial_Reposition() { dbItems_Reposition(); }

private:
    const Table& t;
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* fldCalcBit = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Text5 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QFrame* Line1 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* fldBitNum = nullptr;
    QPushButton* btnCalc = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* fldResult = nullptr;
    QLabel* Label10 = nullptr;
};

} // namespace gui
