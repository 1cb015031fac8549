// The class editor's controls and their arrangement; the handlers are in frmClasses.cpp.
#include "app/MenuKeys.h"
#include "app/Module1.h"
#include "editor/SlotPicker.h"
#include "editor/frmClasses.h"
#include "store/DataControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Column names of the ammunition limits. They run parallel to kAmmoCaptions and to the ammoLabels
// and ammoFields arrays: index 2 is "maxrockets" here and "Rockets" there, so a change of order
// must be made in both lists.
const QStringList kAmmoColumns = {QStringLiteral("maxbullets"), QStringLiteral("maxshells"),
                                  QStringLiteral("maxrockets"), QStringLiteral("maxgrenades"),
                                  QStringLiteral("maxcells"),   QStringLiteral("maxslugs")};
const QStringList kAmmoCaptions = {QStringLiteral("Bullets"), QStringLiteral("Shells"),
                                   QStringLiteral("Rockets"), QStringLiteral("Grenades"),
                                   QStringLiteral("Cells"),   QStringLiteral("Slugs")};

// Joins a base and a number into an object name or a column name: "dw" and 3 give "dw3".
QString name(const char* base, int n)
{
    return QStringLiteral("%1%2").arg(QLatin1String(base)).arg(n);
}

} // namespace

// Creates every control first and binds the data columns last, since bind needs both the data
// control and the finished widget. buildLayout and setTabOrderChain use the pointers set here, so
// this must run before them.
void frmClasses::buildControls()
{
    auto label = [this](const QString& objectName, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(objectName);
        return l;
    };
    // Makes a field and ties it to its caption, which must therefore exist already. A width of 0
    // or less would leave the field free to stretch.
    auto field = [this](const QString& objectName, QLabel* caption, int width) {
        auto* f = new QLineEdit(this);
        f->setObjectName(objectName);
        if (width > 0)
            f->setFixedWidth(width);
        caption->setBuddy(f);
        return f;
    };
    // Widths follow the window's font at the time of this call: 14 times the width of "M" for
    // names, 8 digits and 12 pixels for numbers. A font set later does not change them.
    const int textWidth = fontMetrics().horizontalAdvance(QLatin1Char('M')) * 14;
    const int numberWidth = fontMetrics().horizontalAdvance(QLatin1Char('0')) * 8 + 12;

    menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("menu"));
    QMenu* mnuFile = menu->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    QAction* mnuSaveAs = mnuFile->addAction(QStringLiteral("Save &As..."));
    mnuSaveAs->setObjectName(QStringLiteral("mnuSaveAs"));
    QAction* mnuSaveUnprotected = mnuFile->addAction(QStringLiteral("Save &Unprotected..."));
    mnuSaveUnprotected->setObjectName(QStringLiteral("mnuSaveUnprotected"));
    connect(mnuSaveAs, &QAction::triggered, this, &frmClasses::mnuSaveAs_Click);
    connect(mnuSaveUnprotected, &QAction::triggered, this, &frmClasses::mnuSaveUnprotected_Click);
    openMenusWithF10(menu);

    Label22 = label(QStringLiteral("Label22"), QStringLiteral("Config Name:"));
    // Starts empty; the binding to package_name below supplies the text. As it shows a value and
    // not a caption, it gets an accessible name that says what the value is.
    Label31 = label(QStringLiteral("Label31"), {});
    Label31->setAccessibleName(QStringLiteral("Config Name"));
    Label31->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette blue = Label31->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    Label31->setPalette(blue);
    QFont bold = Label31->font();
    bold.setBold(true);
    Label31->setFont(bold);
    Label16 = label(QStringLiteral("Label16"), QStringLiteral("Class Name:"));
    fldClassName = field(QStringLiteral("fldClassName"), Label16, textWidth);
    Label17 = label(QStringLiteral("Label17"), QStringLiteral("Model Name:"));
    fldModel = field(QStringLiteral("fldModel"), Label17, textWidth);
    Label18 = label(QStringLiteral("Label18"), QStringLiteral("Red Skin:"));
    fldSkin1 = field(QStringLiteral("fldSkin1"), Label18, textWidth);
    Label13 = label(QStringLiteral("Label13"), QStringLiteral("Blue Skin:"));
    fldSkin2 = field(QStringLiteral("fldSkin2"), Label13, textWidth);
    Label23 = label(QStringLiteral("Label23"), QStringLiteral("Class Num:"));
    Text1 = field(QStringLiteral("Text1"), Label23, numberWidth);
    Label20 = label(QStringLiteral("Label20"), QStringLiteral("Max Armor:"));
    fldArmor = field(QStringLiteral("fldArmor"), Label20, numberWidth);
    Label21 = label(QStringLiteral("Label21"), QStringLiteral("Max Speed:"));
    fldSpeed = field(QStringLiteral("fldSpeed"), Label21, numberWidth);
    Label19 = label(QStringLiteral("Label19"), QStringLiteral("Max Health:"));
    fldHealth = field(QStringLiteral("fldHealth"), Label19, numberWidth);

    // m.ui is dereferenced here, so it must be set before the controls are built.
    dbClassDef = new DataControl(*m.ui, this);
    setBoundControl(dbClassDef);
    dbClassDef->setObjectName(QStringLiteral("dbClassDef"));
    dbClassDef->setCaption(QStringLiteral("Class Def"));
    AddClass = new QPushButton(QStringLiteral("&Add  Class"), this);
    AddClass->setObjectName(QStringLiteral("AddClass"));
    Command1 = new QPushButton(QStringLiteral("&Delete Class"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    // Enter in a field must not press a button of the window.
    for (QPushButton* b : {AddClass, Command1}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    Label24 = label(QStringLiteral("Label24"), QStringLiteral("Decoy Skin # (blue):"));
    fldDecoySkin = field(QStringLiteral("fldDecoySkin"), Label24, numberWidth);
    Label32 = label(QStringLiteral("Label32"),
                    QStringLiteral("(Note: Use File Menu To Export to Class File)"));
    QPalette note = Label32->palette();
    note.setColor(QPalette::WindowText, Qt::blue);
    Label32->setPalette(note);

    // A frame's access key moves the focus to its first control.
    Frame1 = new QGroupBox(QStringLiteral("&Weapons"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // Slots count from 1 to match the column names, so element 0 of the slot arrays stays null and
    // must not be used.
    for (int s = 1; s <= 10; ++s) {
        weaponRowLabels[s] = new QLabel(QStringLiteral("%1.").arg(s), Frame1);
        weaponRowLabels[s]->setObjectName(name("Label", s + 1)); // Label2 .. Label11
    }
    // Slot 1 shows a fixed text and has no picker: w[1] stays null, and loops over w start at 2.
    // The slot still has a hidden field, dw[1], bound to column w1.
    Label12 = new QLabel(QStringLiteral("Blaster"), Frame1);
    Label12->setObjectName(QStringLiteral("Label12"));
    Label12->setAccessibleName(QStringLiteral("Weapon 1: Blaster"));
    for (int s = 2; s <= 10; ++s) {
        w[s] = new SlotPickerBox(Frame1);
        w[s]->setObjectName(name("w", s));
        w[s]->setAccessibleName(QStringLiteral("Weapon %1").arg(s));
        weaponRowLabels[s]->setBuddy(w[s]);
    }

    Frame2 = new QGroupBox(QStringLiteral("&Grenades"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    // Indexed by slot; entry 0 only fills the place that the loop skips. The names do not follow
    // one another, so they cannot be built from the slot number as the weapon labels' names are.
    const char* grenadeLabelNames[] = {"", "Label1", "Label14", "Label15"};
    for (int s = 1; s <= 3; ++s) {
        grenadeRowLabels[s] = new QLabel(QStringLiteral("%1.").arg(s), Frame2);
        grenadeRowLabels[s]->setObjectName(QLatin1String(grenadeLabelNames[s]));
        g[s] = new SlotPickerBox(Frame2);
        g[s]->setObjectName(name("g", s));
        g[s]->setAccessibleName(QStringLiteral("Grenade %1").arg(s));
        grenadeRowLabels[s]->setBuddy(g[s]);
    }

    // The bound side of the slots: never shown, read by the pickers and stored by the
    // data control.
    auto hidden = [this](const QString& objectName, const QString& accessible) {
        // The field is a child of the window but goes into no layout. The explicit hide keeps it
        // invisible when the window is shown, and without a focus policy Tab cannot land on it.
        auto* f = new QLineEdit(this);
        f->setObjectName(objectName);
        f->setAccessibleName(accessible);
        f->setFocusPolicy(Qt::NoFocus);
        f->hide();
        return f;
    };
    // This loop starts at 1, unlike the one for the pickers, because the first weapon's column is
    // bound as well.
    for (int s = 1; s <= 10; ++s)
        dw[s] = hidden(name("dw", s), QStringLiteral("Weapon %1").arg(s));
    for (int s = 1; s <= 3; ++s)
        dg[s] = hidden(name("dg", s), QStringLiteral("Grenade %1").arg(s));

    Frame3 = new QGroupBox(QStringLiteral("&Items"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    // The boxes are created without captions; object names count from 0, Check1_0 to Check1_7.
    for (int k = 0; k < kItemBoxes; ++k) {
        m_Check1[k] = new QCheckBox(Frame3);
        m_Check1[k]->setObjectName(name("Check1_", k));
        m_Check1[k]->setProperty("Tag", QStringLiteral("0"));
    }

    // The access key is M, as A already belongs to AddClass; one key on two controls of a window
    // would be ambiguous.
    Frame5 = new QGroupBox(QStringLiteral("A&mmo Limits"), this);
    Frame5->setObjectName(QStringLiteral("Frame5"));
    for (int a = 0; a < 6; ++a) {
        ammoLabels[a] = new QLabel(kAmmoCaptions[a], Frame5);
        // Gives Label25 to Label30, for a from 0 to 5.
        ammoLabels[a]->setObjectName(name("Label", 25 + a));
        ammoFields[a] = new QLineEdit(Frame5);
        // The object name is the column name itself, so renaming a column in kAmmoColumns also
        // renames the field's object.
        ammoFields[a]->setObjectName(kAmmoColumns[a]);
        ammoFields[a]->setFixedWidth(numberWidth);
        ammoLabels[a]->setBuddy(ammoFields[a]);
    }

    Frame4 = new QGroupBox(QStringLiteral("&Special"), this);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    for (int k = 0; k < kSpecialBoxes; ++k) {
        m_special[k] = new QCheckBox(Frame4);
        m_special[k]->setObjectName(name("special_", k));
        m_special[k]->setProperty("Tag", QStringLiteral("0"));
    }

    dbClassDef->bind(Label31, QStringLiteral("package_name"));
    dbClassDef->bind(fldClassName, QStringLiteral("class_name"));
    dbClassDef->bind(fldModel, QStringLiteral("model_name"));
    dbClassDef->bind(fldSkin1, QStringLiteral("skin_name1"));
    dbClassDef->bind(fldSkin2, QStringLiteral("skin_name2"));
    dbClassDef->bind(Text1, QStringLiteral("class_num"));
    dbClassDef->bind(fldArmor, QStringLiteral("max_armor"));
    dbClassDef->bind(fldSpeed, QStringLiteral("max_speed"));
    dbClassDef->bind(fldHealth, QStringLiteral("max_health"));
    dbClassDef->bind(fldDecoySkin, QStringLiteral("decoyskin"));
    // Weapon and grenade columns are bound to the hidden fields, not to the pickers. The names
    // invite a mix-up: "w3" is the object name of a picker and also the column that dw[3] is bound
    // to.
    for (int s = 1; s <= 10; ++s)
        dbClassDef->bind(dw[s], name("w", s));
    for (int s = 1; s <= 3; ++s)
        dbClassDef->bind(dg[s], name("g", s));
    // Boxes count from 0 and columns from 1: Check1_0 is bound to i1 and Check1_7 to i8. The
    // ability boxes below shift the same way, from special_0 with s1 to special_20 with s21.
    for (int k = 0; k < kItemBoxes; ++k)
        dbClassDef->bind(m_Check1[k], name("i", k + 1));
    for (int a = 0; a < 6; ++a)
        dbClassDef->bind(ammoFields[a], kAmmoColumns[a]);
    for (int k = 0; k < kSpecialBoxes; ++k)
        dbClassDef->bind(m_special[k], name("s", k + 1));
}

// Arranges the controls in a top band and, below it, three columns of frames. The hidden slot
// fields are left out on purpose, since they are never shown.
void frmClasses::buildLayout()
{
    // Six grid columns form three pairs of caption and control: 0 and 1, 2 and 3, 4 and 5. addRow
    // takes the caption's column and puts the control in the next one.
    auto* top = new QGridLayout;
    top->setHorizontalSpacing(12);
    top->addWidget(Label32, 0, 2, 1, 4, Qt::AlignRight);
    auto addRow = [top](int row, int col, QLabel* caption, QWidget* control) {
        top->addWidget(caption, row, col);
        top->addWidget(control, row, col + 1, Qt::AlignLeft);
    };
    addRow(1, 0, Label22, Label31);
    addRow(2, 0, Label16, fldClassName);
    addRow(3, 0, Label17, fldModel);
    addRow(4, 0, Label18, fldSkin1);
    addRow(5, 0, Label13, fldSkin2);
    addRow(2, 2, Label23, Text1);
    addRow(3, 2, Label20, fldArmor);
    addRow(4, 2, Label21, fldSpeed);
    addRow(5, 2, Label19, fldHealth);
    // Covers rows 1 and 2 of the last pair, so the buttons go to row 3 and the decoy skin to row
    // 5. Anything added to these cells would overlap the data control.
    top->addWidget(dbClassDef, 1, 4, 2, 2, Qt::AlignBottom);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AddClass);
    buttons->addWidget(Command1);
    top->addLayout(buttons, 3, 4, 1, 2);
    addRow(5, 4, Label24, fldDecoySkin);
    // Spare width goes to the control columns of the first two pairs; the fields keep their fixed
    // width and the gaps after them grow.
    top->setColumnStretch(1, 1);
    top->setColumnStretch(3, 1);

    // A layout constructed with a frame is installed on it at once, so the frame needs no
    // setLayout call.
    auto* weapons = new QGridLayout(Frame1);
    weapons->setVerticalSpacing(3);
    for (int s = 1; s <= 10; ++s) {
        weapons->addWidget(weaponRowLabels[s], s - 1, 0, Qt::AlignRight);
        // Row is slot minus 1, so slot 10 lands in row 9. The cast gives both branches a common
        // type, as a QLabel pointer and a QComboBox pointer have none; the branch itself keeps the
        // null w[1] out of the layout.
        weapons->addWidget(s == 1 ? static_cast<QWidget*>(Label12) : w[s], s - 1, 1);
    }
    weapons->setColumnStretch(1, 1);
    auto* grenades = new QGridLayout(Frame2);
    grenades->setVerticalSpacing(3);
    for (int s = 1; s <= 3; ++s) {
        grenades->addWidget(grenadeRowLabels[s], s - 1, 0, Qt::AlignRight);
        grenades->addWidget(g[s], s - 1, 1);
    }
    grenades->setColumnStretch(1, 1);
    auto* items = new QVBoxLayout(Frame3);
    items->setSpacing(2);
    for (QCheckBox* b : m_Check1)
        items->addWidget(b);
    // The stretch takes the spare height, so the boxes stay together at the top of the frame
    // instead of spreading out.
    items->addStretch(1);
    auto* ammo = new QGridLayout(Frame5);
    ammo->setVerticalSpacing(3);
    for (int a = 0; a < 6; ++a) {
        ammo->addWidget(ammoLabels[a], a, 0);
        ammo->addWidget(ammoFields[a], a, 1, Qt::AlignLeft);
    }
    auto* abilities = new QVBoxLayout(Frame4);
    abilities->setSpacing(1);
    for (QCheckBox* b : m_special)
        abilities->addWidget(b);
    abilities->addStretch(1);

    auto* left = new QVBoxLayout;
    left->addWidget(Frame1);
    left->addWidget(Frame2);
    left->addStretch(1);
    auto* middle = new QVBoxLayout;
    middle->addWidget(Frame3);
    middle->addWidget(Frame5);
    middle->addStretch(1);
    auto* lower = new QHBoxLayout;
    // Equal stretch factors share the spare width evenly among the three columns.
    lower->addLayout(left, 1);
    lower->addLayout(middle, 1);
    lower->addWidget(Frame4, 1);

    auto* main = new QVBoxLayout(this);
    // The menu bar is handed to the layout as its menu bar, which places it above the contents and
    // outside their margins.
    main->setMenuBar(menu);
    main->addLayout(top);
    main->addSpacing(6);
    main->addLayout(lower, 1);
}

// Collects the controls in one list and links neighbours. A new control that takes the focus must
// be added here at its place on the screen, or Tab reaches it out of order.
void frmClasses::setTabOrderChain()
{
    // Reading order: the top band column by column, then the frames left to right.
    QList<QWidget*> chain = {fldClassName, fldModel, fldSkin1, fldSkin2,
                             Text1,        fldArmor, fldSpeed, fldHealth};
    // The navigation buttons belong to the data control and are looked up by object name. One that
    // is not found is left out, and the chain closes over the gap.
    for (const char* nav : {"btnFirst", "btnPrevious", "btnNext", "btnLast"})
        if (auto* b = dbClassDef->findChild<QToolButton*>(QLatin1String(nav)))
            chain.append(b);
    chain << AddClass << Command1 << fldDecoySkin;
    // Starts at 2 because w[1] is null; a null entry would break the links on both sides of it.
    for (int s = 2; s <= 10; ++s)
        chain.append(w[s]);
    for (int s = 1; s <= 3; ++s)
        chain.append(g[s]);
    for (QCheckBox* b : m_Check1)
        chain.append(b);
    for (QLineEdit* f : ammoFields)
        chain.append(f);
    for (QCheckBox* b : m_special)
        chain.append(b);
    // Links each control to the one before it, from the front, so every call extends an order
    // already set. With all four navigation buttons found the list has 62 entries and takes 61
    // calls.
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}
