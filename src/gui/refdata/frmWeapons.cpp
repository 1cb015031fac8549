/*
 * Lays out and wires the window that edits the weapon or the grenade table one row at a time.
 * weapons() or grenades() supplies the names, columns and captions, and the constructor walks its
 * two lists of five in step, so that a caption, a field and a column belong together by index.
 * From then on the data control carries values between the fields and the store, and the two
 * buttons lead to the base class.
 */
#include "gui/refdata/frmWeapons.h"
#include "gui/app/DataControl.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gui {

namespace {
constexpr int kFieldWidth = 80;
constexpr int kNameWidth = 4 * kFieldWidth;
} // namespace

// The captions are translated where they are shown.
const frmWeapons::Table& frmWeapons::weapons()
{
    // Static because the window and its base class keep references to it, not copies. The
    // identifier and name columns stand here twice, once in the Names part and once in the bound
    // columns, and the two must agree.
    static const Table t{
        {QStringLiteral("frmWeapons"), QT_TRANSLATE_NOOP("gui::RefTableWindow", "Edit Weapons"),
         QStringLiteral("dbWeapons"), QT_TRANSLATE_NOOP("gui::RefTableWindow", "Weapons"),
         QStringLiteral("select * from weapon order by w_id"), QStringLiteral("weapon"),
         QStringLiteral("w_id"), QStringLiteral("w_name")},
        {QStringLiteral("w_id"), QStringLiteral("w_name"), QStringLiteral("w_damage"),
         QStringLiteral("w_speed"), QStringLiteral("zn_enabled")},
        {QT_TR_NOOP("Weapon &ID:"), QT_TR_NOOP("Weapon &Name:"), QT_TR_NOOP("Da&mage:"),
         QT_TR_NOOP("S&peed:"), QT_TR_NOOP("&Enabled? (1=yes):")}};
    return t;
}

// Its columns and labels need the same order as in weapons(): the constructor treats index 1 as
// the name, whichever table it gets.
const frmWeapons::Table& frmWeapons::grenades()
{
    static const Table t{
        {QStringLiteral("frmGrenades"), QT_TRANSLATE_NOOP("gui::RefTableWindow", "Edit Grenades"),
         QStringLiteral("dbGrenades"), QT_TRANSLATE_NOOP("gui::RefTableWindow", "Grenades"),
         QStringLiteral("select * from grenade order by g_id"), QStringLiteral("grenade"),
         QStringLiteral("g_id"), QStringLiteral("g_name")},
        {QStringLiteral("g_id"), QStringLiteral("g_name"), QStringLiteral("g_damage"),
         QStringLiteral("g_speed"), QStringLiteral("zn_enabled")},
        {QT_TR_NOOP("Grenade &ID:"), QT_TR_NOOP("Grenade &Name:"), QT_TR_NOOP("Da&mage:"),
         QT_TR_NOOP("S&peed:"), QT_TR_NOOP("&Enabled? (1=yes):")}};
    return t;
}

frmWeapons::frmWeapons(Module1& module, const Table& table, QWidget* parent)
    : RefTableWindow(module, table, parent), t(table)
{

    // Created in Tab order: down the five fields, then the buttons, then the navigator.
    auto* fields = new QGridLayout;
    // With i = 1 this makes Label2 and Text2, 320 pixels wide for the name; the other four fields
    // get 80. Object names count from 1, the arrays from 0.
    for (int i = 0; i < 5; ++i) {
        Label[i] = new QLabel(tr(t.labels.at(size_t(i))), this);
        Label[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        Label[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Text[i] = new QLineEdit(this);
        Text[i]->setObjectName(QStringLiteral("Text%1").arg(i + 1));
        Text[i]->setFixedWidth(i == 1 ? kNameWidth : kFieldWidth);
        Label[i]->setBuddy(Text[i]);
        fields->addWidget(Label[i], i, 0);
        fields->addWidget(Text[i], i, 1, Qt::AlignLeft);
    }
    fields->setColumnStretch(1, 1);

    Command1 = new QPushButton(tr("&Add Record"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(tr("&Delete Record"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    for (QPushButton* b : {Command1, Command2})
        b->setAutoDefault(false); // Enter in a field must not add or delete a row

    // Sets db, which is null until here, so the binding, the layout and anything else that uses it
    // must follow.
    createDataControl(Text[0]);
    for (int i = 0; i < 5; ++i)
        db->bind(Text[i], t.columns.at(i));

    // Stops at 4 because each pass also takes the next field: the last one joins Text[3] to
    // Text[4].
    for (int i = 0; i < 4; ++i)
        setTabOrder(Text[i], Text[i + 1]);
    setTabOrder(Text[4], Command1);
    setTabOrder(Command1, Command2);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(db);
    bottom->addStretch(1);
    bottom->addWidget(Command1);
    bottom->addWidget(Command2);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(fields);
    lay->addSpacing(8);
    lay->addLayout(bottom);
    frame(lay);
    // Fixes the window at the size its layout asks for.
    lay->setSizeConstraint(QLayout::SetFixedSize);

    connect(Command1, &QPushButton::clicked, this, &frmWeapons::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmWeapons::Command2_Click);
}

frmWeapons::~frmWeapons() = default;

} // namespace gui
