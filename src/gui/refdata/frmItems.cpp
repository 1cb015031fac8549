/*
 * Lays out and wires the window that edits the item or the special table one row at a time, with a
 * bit calculator below. items() or special() supplies the names, columns and captions, and the
 * constructor turns one of them into widgets, so both windows run the same code. The row travels
 * between the store and three bound fields through the data control; its Reposition signal then
 * passes the identifier on to the bit number field. The calculator stands apart: its fields are
 * bound to no column, so nothing typed there is stored.
 */
#include "gui/refdata/frmItems.h"
#include "gui/app/DataControl.h"
#include "gui/app/Dialogs.h"
#include "gui/app/Module1.h"
#include "model/refdata/BitMath.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gui {

namespace {
constexpr int kFieldWidth = 90;
constexpr int kNameWidth = 3 * kFieldWidth;
} // namespace

// The captions are translated where they are shown.
const frmItems::Table& frmItems::items()
{
    // Static because a window keeps only references to its table, in t and in the base class, so
    // the table must outlive every window. The inner braces fill the Names part in the order of
    // its members; two strings swapped would still compile. The labels carry this class's
    // translation context, where the constructor's tr() looks them up.
    static const Table t{
        {QStringLiteral("frmItems"), QT_TRANSLATE_NOOP("gui::RefTableWindow", "Edit Items"),
         QStringLiteral("dbItems"), QT_TRANSLATE_NOOP("gui::RefTableWindow", "Items"),
         QStringLiteral("select * from Item order by i_id"), QStringLiteral("item"),
         QStringLiteral("i_id"), QStringLiteral("i_name")},
        QT_TR_NOOP("Item &ID:"),
        QT_TR_NOOP("Items &Name:")};
    return t;
}

// Lists the same members in the same order as items(). The enabled column is left out of both, as
// the constructor binds it under one name.
const frmItems::Table& frmItems::special()
{
    static const Table t{
        {QStringLiteral("frmSpecial"), QT_TRANSLATE_NOOP("gui::RefTableWindow", "Edit Special"),
         QStringLiteral("dbSpecial"), QT_TRANSLATE_NOOP("gui::RefTableWindow", "Special"),
         QStringLiteral("select * from special order by s_id"), QStringLiteral("special"),
         QStringLiteral("s_id"), QStringLiteral("s_name")},
        QT_TR_NOOP("Special &ID:"),
        QT_TR_NOOP("Special &Name:")};
    return t;
}

// The order of the steps matters: the fields come before the captions that take them as buddies,
// and createDataControl() before anything that uses db, which is null until then.
frmItems::frmItems(Module1& module, const Table& table, QWidget* parent)
    : RefTableWindow(module, table, parent), t(table)
{

    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    // The buddy is where the caption's & key leads: the key of "Item &ID:" puts the focus in
    // Text1.
    auto caption = [&](const char* name, const QString& text, QLineEdit* buddy) {
        QLabel* l = label(name, text);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(buddy);
        return l;
    };
    auto field = [this](const char* name, int width) {
        auto* f = new QLineEdit(this);
        f->setObjectName(QLatin1String(name));
        f->setFixedWidth(width);
        return f;
    };
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false); // Enter in a field must not press a button
        return b;
    };

    // Created in Tab order: identifier, name, enabled, the two buttons, then the calculator.
    Text1 = field("Text1", kFieldWidth);
    Text2 = field("Text2", kNameWidth);
    Text5 = field("Text5", kFieldWidth);
    Command1 = button("Command1", tr("&Add Record"));
    Command2 = button("Command2", tr("&Delete Record"));
    fldBitNum = field("fldBitNum", kFieldWidth / 2);
    btnCalc = button("btnCalc", tr("&Calculate"));
    fldResult = field("fldResult", kFieldWidth + 10);
    // Shown for reading only: the program writes them and never reads them back.
    fldCalcBit = field("fldCalcBit", kFieldWidth / 2);
    fldCalcBit->setReadOnly(true);
    // Tab passes this field by, but a click still reaches it, so the number can be selected and
    // copied.
    fldCalcBit->setFocusPolicy(Qt::ClickFocus);
    fldResult->setReadOnly(true);

    Label1 = caption("Label1", tr(t.idLabel), Text1);
    Label3 = label("Label3", tr("(Must be a power of 2)"));
    Label8 = caption("Label8", tr("Bit Number:"), fldCalcBit);
    Label9 = label("Label9", tr("(Max of 30)"));
    Label2 = caption("Label2", tr(t.nameLabel), Text2);
    Label5 = caption("Label5", tr("&Enabled? (1=yes):"), Text5);
    Label4 = label("Label4", tr("Bit Calculator:"));
    QFont bold = Label4->font();
    bold.setBold(true);
    Label4->setFont(bold);
    Label6 = caption("Label6", tr("&Bit Number::"), fldBitNum);
    Label7 = caption("Label7", tr("Answer::"), fldResult);
    Label10 = label("Label10", tr("(Must be between 0 and 30)"));

    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);

    createDataControl(Text1);
    db->bind(Text1, t.idColumn);
    db->bind(Text2, t.nameColumn);
    db->bind(Text5, QStringLiteral("zn_enabled"));

    // Each call places its second widget right after its first, so the pairs must run in chain
    // order, each starting where the last one ended.
    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Text5);
    setTabOrder(Text5, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, fldBitNum);
    setTabOrder(fldBitNum, btnCalc);
    setTabOrder(btnCalc, fldResult);

    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(Text1, 0, 1);
    fields->addWidget(Label3, 0, 2);
    fields->addWidget(Label8, 1, 0);
    fields->addWidget(fldCalcBit, 1, 1);
    fields->addWidget(Label9, 1, 2);
    fields->addWidget(Label2, 2, 0);
    // The name field spans columns 1 and 2, so its 270 pixels need not fit in column 1, which is
    // sized for fields of 90.
    fields->addWidget(Text2, 2, 1, 1, 2, Qt::AlignLeft);
    fields->addWidget(Label5, 3, 0);
    fields->addWidget(Text5, 3, 1);
    fields->setColumnStretch(2, 1);

    auto* rows = new QHBoxLayout;
    rows->addWidget(db);
    rows->addStretch(1);
    rows->addWidget(Command1);
    rows->addWidget(Command2);

    auto* calc = new QGridLayout;
    calc->addWidget(Label6, 0, 0);
    calc->addWidget(fldBitNum, 0, 1);
    calc->addWidget(btnCalc, 0, 2);
    calc->addWidget(Label7, 0, 3);
    calc->addWidget(fldResult, 0, 4);
    calc->addWidget(Label10, 1, 1, 1, 3, Qt::AlignLeft);
    // Column 5 holds no widget; it takes the spare width and keeps the calculator together on the
    // left.
    calc->setColumnStretch(5, 1);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(fields);
    lay->addSpacing(6);
    lay->addLayout(rows);
    lay->addSpacing(6);
    lay->addWidget(Line1);
    lay->addWidget(Label4);
    lay->addLayout(calc);
    frame(lay);
    // The window takes the size its layout asks for, and the user cannot resize it.
    lay->setSizeConstraint(QLayout::SetFixedSize);

    connect(Command1, &QPushButton::clicked, this, &frmItems::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmItems::Command2_Click);
    connect(btnCalc, &QPushButton::clicked, this, &frmItems::btnCalc_Click);
    // Connected in the constructor, so the slot is in place before Form_Load() shows the first
    // row.
    connect(db, &DataControl::Reposition, this, &frmItems::dbItems_Reposition);
}

frmItems::~frmItems() = default;

// Works from the text in Text1, not from the store, so the data control must have filled the field
// by the time it signals.
void frmItems::dbItems_Reposition()
{
    // A new row, or an identifier that is no whole number, keeps the last bit number.
    if (const auto n = model::bitmath::bitNumber(Text1->text()))
        fldCalcBit->setText(QString::number(*n));
}

// On input that gives no answer the message is shown and fldResult keeps the previous answer. The
// answer is not copied to Text1; the user types it there.
void frmItems::btnCalc_Click()
{
    if (const auto r = model::bitmath::calculatorAnswer(fldBitNum->text()))
        fldResult->setText(QString::number(*r));
    else
        m.ui->message(tr("Number must be between 0 and 30"));
}

} // namespace gui
