#pragma once

#include "store/BoundWindow.h"
#include <array>

class DataControl;
class Module1;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;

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
    void Command1_Click();

    void mnuSaveAs_Click();
    void mnuSaveUnprotected_Click();
    void DoSave();

    // The control arrays of the item and ability boxes.
    QCheckBox* Check1(int index) const { return m_Check1.at(index); }
    QCheckBox* special(int index) const { return m_special.at(index); }

private:
    void buildControls();
    void buildLayout();
    void setTabOrderChain();
    void weaponClick(int slot);
    void grenadeClick(int slot);
    void showNewClass();
    void updatePickerStates();

    Module1& m;
    QMenuBar* menu = nullptr;

    QLabel* Label22 = nullptr;
    QLabel* Label31 = nullptr;
    QLabel* Label16 = nullptr;
    QLineEdit* fldClassName = nullptr;
    QLabel* Label17 = nullptr;
    QLineEdit* fldModel = nullptr;
    QLabel* Label18 = nullptr;
    QLineEdit* fldSkin1 = nullptr;
    QLabel* Label13 = nullptr;
    QLineEdit* fldSkin2 = nullptr;
    QLabel* Label23 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label20 = nullptr;
    QLineEdit* fldArmor = nullptr;
    QLabel* Label21 = nullptr;
    QLineEdit* fldSpeed = nullptr;
    QLabel* Label19 = nullptr;
    QLineEdit* fldHealth = nullptr;
    QLabel* Label24 = nullptr;
    QLineEdit* fldDecoySkin = nullptr;
    DataControl* dbClassDef = nullptr;
    QPushButton* AddClass = nullptr;
    QPushButton* Command1 = nullptr;
    QLabel* Label32 = nullptr;

    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QLabel* Label12 = nullptr;
    // Indexed by slot number: w[2]..w[10], dw[1]..dw[10], g[1]..g[3], dg[1]..dg[3].
    std::array<QLabel*, 11> weaponRowLabels{};
    std::array<QComboBox*, 11> w{};
    std::array<QLineEdit*, 11> dw{};
    std::array<QLabel*, 4> grenadeRowLabels{};
    std::array<QComboBox*, 4> g{};
    std::array<QLineEdit*, 4> dg{};
    std::array<QCheckBox*, kItemBoxes> m_Check1{};
    std::array<QCheckBox*, kSpecialBoxes> m_special{};
    std::array<QLabel*, 6> ammoLabels{};
    std::array<QLineEdit*, 6> ammoFields{};
};
