#pragma once

#include "gui/app/BoundWindow.h"
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QStatusBar;

namespace store::journal {
struct LastChange;
}

namespace gui {

class DataControl;

// "Last changed by alice, 2026-12-19 10:31 UTC": a row's last change as the windows show it.
QString lastChangeText(const store::journal::LastChange& change);
class Module1;
class UndoHistory;

// The class editor: the classes of the configuration in CurrentConfig, one at a time.
class frmClasses : public BoundWindow
{
    Q_OBJECT
public:
    static constexpr int kItemBoxes = 8;
    static constexpr int kSpecialBoxes = 21;

    frmClasses(Module1& m, QWidget* parent = nullptr);
    ~frmClasses() override;

    // The load sequence; false (with a message shown) when the window cannot open.
    bool Form_Load();
    // After the load: shows the class of that number instead of the first, storing nothing.
    // False (with a message shown, and the first class shown) when there is no such class.
    bool showClass(int classNum);

    // Slot pickers: the position of the entry for a hidden field's identifier text; -1 when
    // no entry carries it (the picker then shows the identifier itself).
    qint16 FindWeaponPos(const QString& wno_text) const;
    qint16 FindGrenadePos(const QString& gno_text) const;

    void dbClassDef_Reposition();
    // A picker's Click: the user chose an entry; the hidden field takes the entry's id.
    void w2_Click() { weaponClick(2); }
    void w3_Click() { weaponClick(3); }
    void w4_Click() { weaponClick(4); }
    void w5_Click() { weaponClick(5); }
    void w6_Click() { weaponClick(6); }
    void w7_Click() { weaponClick(7); }
    void w8_Click() { weaponClick(8); }
    void w9_Click() { weaponClick(9); }
    void w10_Click() { weaponClick(10); }
    void g1_Click() { grenadeClick(1); }
    void g2_Click() { grenadeClick(2); }
    void g3_Click() { grenadeClick(3); }

    void AddClass_Click();
    void Command1_Click(); // "Delete Class"

    void mnuSaveAs_Click();
    void mnuSaveUnprotected_Click();
    void DoSave();

    // The control arrays of the item boxes (Check1) and the ability boxes (special).
    QCheckBox* Check1(int index) const { return m_Check1.at(index); }
    QCheckBox* special(int index) const { return m_special.at(index); }

private:
    // The controls, their arrangement and the tab order, from the class record's
    // description (frmClassesForm.cpp).
    void buildForm();
    void weaponClick(int slot);
    void grenadeClick(int slot);
    void showNewClass();
    void recordChange(const QString& text, qint64 key);
    void updatePickerStates();
    void showLastChange();

    Module1& m;
    QMenuBar* menu = nullptr;
    QStatusBar* statusBar = nullptr; // where an export went
    QLabel* lblLastChange = nullptr; // who changed the shown class last, and when
    UndoHistory* m_history = nullptr;

    DataControl* dbClassDef = nullptr;
    QPushButton* AddClass = nullptr;
    QPushButton* Command1 = nullptr; // "Delete Class"
    // Indexed by slot number: w[2]..w[10], dw[1]..dw[10], g[1]..g[3], dg[1]..dg[3].
    std::array<QComboBox*, 11> w{};                    // the weapon slot pickers
    std::array<QLineEdit*, 11> dw{};                   // hidden, bound to w1..w10
    std::array<QComboBox*, 4> g{};                     // the grenade slot pickers
    std::array<QLineEdit*, 4> dg{};                    // hidden, bound to g1..g3
    std::array<QCheckBox*, kItemBoxes> m_Check1{};     // items, bound to i1..i8
    std::array<QCheckBox*, kSpecialBoxes> m_special{}; // abilities, bound to s1..s21
};

} // namespace gui
