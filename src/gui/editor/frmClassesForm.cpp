// The class editor's controls and their arrangement; the handlers are in frmClasses.cpp.
#include "gui/app/DataControl.h"
#include "gui/app/MenuKeys.h"
#include "gui/app/Module1.h"
#include "gui/editor/SlotPicker.h"
#include "gui/editor/frmClasses.h"
#include "store/ClassRecord.h"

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

#include <algorithm>

namespace {

QString name(const char* base, int n)
{
    return QStringLiteral("%1%2").arg(QLatin1String(base)).arg(n);
}

// Where the class record's description puts a column in this window.
const classrecord::EditorPlace& placeOf(QStringView column)
{
    return classrecord::fields()[classrecord::indexOf(column)].editor;
}

// The columns of one group of the window, in the order of their rows.
QList<const classrecord::Field*> group(classrecord::Group g)
{
    QList<const classrecord::Field*> out;
    for (const classrecord::Field& f : classrecord::fields())
        if (f.editor.group == g)
            out.append(&f);
    std::sort(out.begin(), out.end(),
              [](const auto* a, const auto* b) { return a->editor.row < b->editor.row; });
    return out;
}

template <class Control>
bool bindTo(QWidget* window, DataControl* data, const classrecord::Field& f)
{
    auto* control = window->findChild<Control*>(f.editor.objectName);
    if (control)
        data->bind(control, f.name);
    return control != nullptr;
}

// Binds every column the class record's description places in the window to the control it
// names there.
void bindColumns(QWidget* window, DataControl* data)
{
    using classrecord::Control;
    for (const classrecord::Field& f : classrecord::fields()) {
        bool bound = true;
        switch (f.editor.control) {
        case Control::None:
            break;
        case Control::Label:
            bound = bindTo<QLabel>(window, data, f);
            break;
        case Control::Text:
        case Control::Slot:
            bound = bindTo<QLineEdit>(window, data, f);
            break;
        case Control::Check:
            bound = bindTo<QCheckBox>(window, data, f);
            break;
        }
        if (!bound)
            qWarning("The class editor has no control %s for the column %s.",
                     qPrintable(f.editor.objectName), qPrintable(f.name));
    }
}

} // namespace

void frmClasses::buildControls()
{
    auto label = [this](const QString& objectName, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(objectName);
        return l;
    };
    auto field = [this](const QString& objectName, QLabel* caption, int width) {
        auto* f = new QLineEdit(this);
        f->setObjectName(objectName);
        if (width > 0)
            f->setFixedWidth(width);
        caption->setBuddy(f);
        return f;
    };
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

    Label22 = label(QStringLiteral("Label22"), placeOf(u"package_name").label);
    Label31 = label(placeOf(u"package_name").objectName, {});
    Label31->setAccessibleName(
        classrecord::fields()[classrecord::indexOf(u"package_name")].caption);
    Label31->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette blue = Label31->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    Label31->setPalette(blue);
    QFont bold = Label31->font();
    bold.setBold(true);
    Label31->setFont(bold);
    Label16 = label(QStringLiteral("Label16"), placeOf(u"class_name").label);
    fldClassName = field(placeOf(u"class_name").objectName, Label16, textWidth);
    Label17 = label(QStringLiteral("Label17"), placeOf(u"model_name").label);
    fldModel = field(placeOf(u"model_name").objectName, Label17, textWidth);
    Label18 = label(QStringLiteral("Label18"), placeOf(u"skin_name1").label);
    fldSkin1 = field(placeOf(u"skin_name1").objectName, Label18, textWidth);
    Label13 = label(QStringLiteral("Label13"), placeOf(u"skin_name2").label);
    fldSkin2 = field(placeOf(u"skin_name2").objectName, Label13, textWidth);
    Label23 = label(QStringLiteral("Label23"), placeOf(u"class_num").label);
    Text1 = field(placeOf(u"class_num").objectName, Label23, numberWidth);
    Label20 = label(QStringLiteral("Label20"), placeOf(u"max_armor").label);
    fldArmor = field(placeOf(u"max_armor").objectName, Label20, numberWidth);
    Label21 = label(QStringLiteral("Label21"), placeOf(u"max_speed").label);
    fldSpeed = field(placeOf(u"max_speed").objectName, Label21, numberWidth);
    Label19 = label(QStringLiteral("Label19"), placeOf(u"max_health").label);
    fldHealth = field(placeOf(u"max_health").objectName, Label19, numberWidth);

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
    Label24 = label(QStringLiteral("Label24"), placeOf(u"decoyskin").label);
    fldDecoySkin = field(placeOf(u"decoyskin").objectName, Label24, numberWidth);
    Label32 = label(QStringLiteral("Label32"),
                    QStringLiteral("(Note: Use File Menu To Export to Class File)"));
    QPalette note = Label32->palette();
    note.setColor(QPalette::WindowText, Qt::blue);
    Label32->setPalette(note);

    // A frame's access key moves the focus to its first control.
    Frame1 = new QGroupBox(QStringLiteral("&Weapons"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    for (int s = 1; s <= 10; ++s) {
        weaponRowLabels[s] = new QLabel(QStringLiteral("%1.").arg(s), Frame1);
        weaponRowLabels[s]->setObjectName(name("Label", s + 1)); // Label2 .. Label11
    }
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
        auto* f = new QLineEdit(this);
        f->setObjectName(objectName);
        f->setAccessibleName(accessible);
        f->setFocusPolicy(Qt::NoFocus);
        f->hide();
        return f;
    };
    for (int s = 1; s <= 10; ++s)
        dw[s] = hidden(name("dw", s), QStringLiteral("Weapon %1").arg(s));
    for (int s = 1; s <= 3; ++s)
        dg[s] = hidden(name("dg", s), QStringLiteral("Grenade %1").arg(s));

    Frame3 = new QGroupBox(QStringLiteral("&Items"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    for (int k = 0; k < kItemBoxes; ++k) {
        m_Check1[k] = new QCheckBox(Frame3);
        m_Check1[k]->setObjectName(name("Check1_", k));
        m_Check1[k]->setProperty("Tag", QStringLiteral("0"));
    }

    Frame5 = new QGroupBox(QStringLiteral("A&mmo Limits"), this);
    Frame5->setObjectName(QStringLiteral("Frame5"));
    const QList<const classrecord::Field*> ammo = group(classrecord::Group::Ammo);
    Q_ASSERT(ammo.size() == qsizetype(ammoFields.size()));
    for (int a = 0; a < int(ammoFields.size()); ++a) {
        ammoLabels[a] = new QLabel(ammo[a]->editor.label, Frame5);
        ammoLabels[a]->setObjectName(name("Label", 25 + a));
        ammoFields[a] = new QLineEdit(Frame5);
        ammoFields[a]->setObjectName(ammo[a]->editor.objectName);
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

    bindColumns(this, dbClassDef);
}

void frmClasses::buildLayout()
{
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
    top->addWidget(dbClassDef, 1, 4, 2, 2, Qt::AlignBottom);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AddClass);
    buttons->addWidget(Command1);
    top->addLayout(buttons, 3, 4, 1, 2);
    addRow(5, 4, Label24, fldDecoySkin);
    top->setColumnStretch(1, 1);
    top->setColumnStretch(3, 1);

    auto* weapons = new QGridLayout(Frame1);
    weapons->setVerticalSpacing(3);
    for (int s = 1; s <= 10; ++s) {
        weapons->addWidget(weaponRowLabels[s], s - 1, 0, Qt::AlignRight);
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
    lower->addLayout(left, 1);
    lower->addLayout(middle, 1);
    lower->addWidget(Frame4, 1);

    auto* main = new QVBoxLayout(this);
    main->setMenuBar(menu);
    main->addLayout(top);
    main->addSpacing(6);
    main->addLayout(lower, 1);
}

void frmClasses::setTabOrderChain()
{
    // Reading order: the top band column by column, then the frames left to right.
    QList<QWidget*> chain = {fldClassName, fldModel, fldSkin1, fldSkin2,
                             Text1,        fldArmor, fldSpeed, fldHealth};
    for (const char* nav : {"btnFirst", "btnPrevious", "btnNext", "btnLast"})
        if (auto* b = dbClassDef->findChild<QToolButton*>(QLatin1String(nav)))
            chain.append(b);
    chain << AddClass << Command1 << fldDecoySkin;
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
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}
