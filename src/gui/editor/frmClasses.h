#pragma once

#include "gui/app/BoundWindow.h"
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
    void buildControls();
    void buildLayout();
    void setTabOrderChain();
    void weaponClick(int slot);
    void grenadeClick(int slot);
    void showNewClass();
    void updatePickerStates();

    Module1& m;
    QMenuBar* menu = nullptr;

    QLabel* Label22 = nullptr; // "Config Name:"
    QLabel* Label31 = nullptr; // the configuration's name, bound to package_name
    QLabel* Label16 = nullptr; // "Class Name:"
    QLineEdit* fldClassName = nullptr;
    QLabel* Label17 = nullptr; // "Model Name:"
    QLineEdit* fldModel = nullptr;
    QLabel* Label18 = nullptr; // "Red Skin:"
    QLineEdit* fldSkin1 = nullptr;
    QLabel* Label13 = nullptr; // "Blue Skin:"
    QLineEdit* fldSkin2 = nullptr;
    QLabel* Label23 = nullptr;  // "Class Num:"
    QLineEdit* Text1 = nullptr; // the class number, bound to class_num
    QLabel* Label20 = nullptr;  // "Max Armor:"
    QLineEdit* fldArmor = nullptr;
    QLabel* Label21 = nullptr; // "Max Speed:"
    QLineEdit* fldSpeed = nullptr;
    QLabel* Label19 = nullptr; // "Max Health:"
    QLineEdit* fldHealth = nullptr;
    QLabel* Label24 = nullptr; // "Decoy Skin # (blue):"
    QLineEdit* fldDecoySkin = nullptr;
    DataControl* dbClassDef = nullptr;
    QPushButton* AddClass = nullptr;
    QPushButton* Command1 = nullptr; // "Delete Class"
    QLabel* Label32 = nullptr;       // the note that export is in the File menu

    QGroupBox* Frame1 = nullptr; // "Weapons": the ten weapon slots
    QGroupBox* Frame2 = nullptr; // "Grenades": the three grenade slots
    QGroupBox* Frame3 = nullptr; // "Items": the item boxes
    QGroupBox* Frame4 = nullptr; // "Special": the special-ability boxes
    QGroupBox* Frame5 = nullptr; // "Ammo Limits"
    QLabel* Label12 = nullptr;   // weapon 1, always the Blaster: a caption, not a picker
    // Indexed by slot number: w[2]..w[10], dw[1]..dw[10], g[1]..g[3], dg[1]..dg[3].
    std::array<QLabel*, 11> weaponRowLabels{};         // "1." .. "10." (Label2 .. Label11)
    std::array<QComboBox*, 11> w{};                    // the weapon slot pickers
    std::array<QLineEdit*, 11> dw{};                   // hidden, bound to w1..w10
    std::array<QLabel*, 4> grenadeRowLabels{};         // "1." .. "3." (Label1, Label14, Label15)
    std::array<QComboBox*, 4> g{};                     // the grenade slot pickers
    std::array<QLineEdit*, 4> dg{};                    // hidden, bound to g1..g3
    std::array<QCheckBox*, kItemBoxes> m_Check1{};     // items, bound to i1..i8
    std::array<QCheckBox*, kSpecialBoxes> m_special{}; // abilities, bound to s1..s21
    std::array<QLabel*, 6> ammoLabels{};               // "Bullets" .. "Slugs" (Label25 .. Label30)
    std::array<QLineEdit*, 6> ammoFields{};            // maxbullets .. maxslugs
};
