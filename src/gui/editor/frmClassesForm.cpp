#include "gui/app/BlueLabel.h"
#include "gui/app/DataControl.h"
#include "gui/app/MenuKeys.h"
#include "gui/app/Module1.h"
#include "gui/app/WindowPlace.h"
#include "gui/editor/SlotPicker.h"
#include "gui/editor/frmClasses.h"
#include "model/editor/Captions.h"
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
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

namespace gui {

// The class editor's controls and their arrangement; the handlers are in frmClasses.cpp. The
// fields come from the class record's description: each group of it is one column of the top
// band or one frame of the lower band, its rows in the order of their places, each with its
// caption label, so a column is placed, named, labelled and reached by Tab from there alone.

namespace {

using store::classrecord::Control;
using store::classrecord::Field;
using store::classrecord::Group;

// The columns of one group of the window, in the order of their rows.
QList<const Field*> group(Group g)
{
    QList<const Field*> out;
    for (const Field& f : store::classrecord::fields())
        if (f.editor.group == g)
            out.append(&f);
    std::sort(out.begin(), out.end(),
              [](const auto* a, const auto* b) { return a->editor.row < b->editor.row; });
    return out;
}

// The three columns of the top band, left to right. The third holds the navigator and the
// buttons above its fields.
constexpr Group kTopColumns[] = {Group::TopLeft, Group::TopMiddle, Group::TopRight};

// The frames of the lower band, in reading order: left to right, each column top to bottom.
struct Frame
{
    Group group;
    const char* name;
    const char* caption; // its access key moves the focus to its first control
    int column;
    int spacing; // between its rows
};
constexpr Frame kFrames[] = {
    {Group::Weapons, "Frame1", QT_TRANSLATE_NOOP("gui::frmClasses", "&Weapons"), 0, 3},
    {Group::Grenades, "Frame2", QT_TRANSLATE_NOOP("gui::frmClasses", "&Grenades"), 0, 3},
    {Group::Items, "Frame3", QT_TRANSLATE_NOOP("gui::frmClasses", "&Items"), 1, 2},
    {Group::Ammo, "Frame5", QT_TRANSLATE_NOOP("gui::frmClasses", "A&mmo Limits"), 1, 3},
    {Group::Special, "Frame4", QT_TRANSLATE_NOOP("gui::frmClasses", "&Special"), 2, 1},
};
constexpr int kLowerColumns = 3;

QLabel* captionLabel(const Field& f, QWidget* parent)
{
    auto* l = new QLabel(model::captions::shown(f.editor.label), parent);
    l->setObjectName(f.editor.labelName);
    return l;
}

template <class Control> bool bindTo(QWidget* window, DataControl* data, const Field& f)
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
    for (const Field& f : store::classrecord::fields()) {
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

void frmClasses::buildForm()
{
    menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("menu"));
    QMenu* mnuFile = menu->addMenu(tr("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    QAction* mnuSaveAs = mnuFile->addAction(tr("Save &As..."));
    mnuSaveAs->setObjectName(QStringLiteral("mnuSaveAs"));
    QAction* mnuSaveUnprotected = mnuFile->addAction(tr("Save &Unprotected..."));
    mnuSaveUnprotected->setObjectName(QStringLiteral("mnuSaveUnprotected"));
    connect(mnuSaveAs, &QAction::triggered, this, &frmClasses::mnuSaveAs_Click);
    connect(mnuSaveUnprotected, &QAction::triggered, this, &frmClasses::mnuSaveUnprotected_Click);
    openMenusWithF10(menu);

    // A name is fourteen wide letters wide, a number eight digits and a margin.
    const int textWidth = fontMetrics().horizontalAdvance(QLatin1Char('M')) * 14;
    const int numberWidth = fontMetrics().horizontalAdvance(QLatin1Char('0')) * 8 + 12;
    auto textField = [&](const Field& f, QLabel* caption, QWidget* parent) {
        auto* field = new QLineEdit(parent);
        field->setObjectName(f.editor.objectName);
        field->setFixedWidth(f.kind == store::schema::Kind::Text ? textWidth : numberWidth);
        caption->setBuddy(field);
        return field;
    };
    // Reading order: the top band column by column, then the frames.
    QList<QWidget*> tabChain;

    // The top band: a line for the note, then the rows of the columns, each column's fields
    // standing at the foot of the band.
    auto* top = new QGridLayout;
    top->setHorizontalSpacing(12);
    int bandRows = 0;
    for (Group band : kTopColumns)
        bandRows = qMax(bandRows, int(group(band).size()));
    for (int c = 0; c < int(std::size(kTopColumns)); ++c) {
        const int column = 2 * c; // the captions; the fields stand right of them
        if (kTopColumns[c] == Group::TopRight) {
            dbClassDef = new DataControl(*m.ui, this);
            setBoundControl(dbClassDef);
            dbClassDef->setObjectName(QStringLiteral("dbClassDef"));
            dbClassDef->setCaption(tr("Class Def"));
            AddClass = new QPushButton(tr("&Add  Class"), this);
            AddClass->setObjectName(QStringLiteral("AddClass"));
            Command1 = new QPushButton(tr("&Delete Class"), this);
            Command1->setObjectName(QStringLiteral("Command1"));
            // Enter in a field must not press a button of the window.
            for (QPushButton* b : {AddClass, Command1}) {
                b->setAutoDefault(false);
                b->setDefault(false);
            }
            top->addWidget(dbClassDef, 1, column, 2, 2, Qt::AlignBottom);
            auto* buttons = new QHBoxLayout;
            buttons->addWidget(AddClass);
            buttons->addWidget(Command1);
            top->addLayout(buttons, 3, column, 1, 2);
            for (const char* nav : {"btnFirst", "btnPrevious", "btnNext", "btnLast"})
                if (auto* b = dbClassDef->findChild<QToolButton*>(QLatin1String(nav)))
                    tabChain.append(b);
            tabChain << AddClass << Command1;
        }
        const QList<const Field*> fields = group(kTopColumns[c]);
        for (int r = 0; r < fields.size(); ++r) {
            const Field& f = *fields[r];
            QLabel* caption = captionLabel(f, this);
            QWidget* control = nullptr;
            if (f.editor.control == Control::Label) {
                // Shown only, in blue bold, and selectable for copying.
                auto* shown = new BlueLabel(this);
                shown->setObjectName(f.editor.objectName);
                shown->setAccessibleName(model::captions::shown(f.caption));
                shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
                QFont bold = shown->font();
                bold.setBold(true);
                shown->setFont(bold);
                control = shown;
            } else {
                control = textField(f, caption, this);
                tabChain.append(control);
            }
            const int row = 1 + bandRows - int(fields.size()) + r;
            top->addWidget(caption, row, column);
            top->addWidget(control, row, column + 1, Qt::AlignLeft);
        }
    }
    auto* note = new BlueLabel(tr("(Note: Use File Menu To Export to Class File)"), this);
    note->setObjectName(QStringLiteral("Label32"));
    top->addWidget(note, 0, 2, 1, 4, Qt::AlignRight);
    top->setColumnStretch(1, 1);
    top->setColumnStretch(3, 1);

    // The lower band: the frames, a row of the description to each row of a frame.
    QList<QGroupBox*> frames[kLowerColumns];
    for (const Frame& spec : kFrames) {
        auto* frame = new QGroupBox(tr(spec.caption), this);
        frame->setObjectName(QLatin1String(spec.name));
        frames[spec.column].append(frame);
        const QList<const Field*> fields = group(spec.group);
        if (fields.isEmpty())
            continue;
        if (fields.first()->editor.control == Control::Check) {
            // A control array: one box to each flag, its caption and tag from the reference
            // row that it stands for (filled at the load).
            auto* boxes = new QVBoxLayout(frame);
            boxes->setSpacing(spec.spacing);
            for (const Field* f : fields) {
                auto* box = new QCheckBox(frame);
                box->setObjectName(f->editor.objectName);
                box->setProperty("Tag", QStringLiteral("0"));
                if (spec.group == Group::Items)
                    m_Check1.at(f->editor.row) = box;
                else
                    m_special.at(f->editor.row) = box;
                boxes->addWidget(box);
                tabChain.append(box);
            }
            boxes->addStretch(1);
            continue;
        }
        // Rows of a caption and a text field, or of a slot's number and its picker, which
        // takes the frame's width.
        auto* grid = new QGridLayout(frame);
        grid->setVerticalSpacing(spec.spacing);
        if (fields.first()->editor.control == Control::Slot)
            grid->setColumnStretch(1, 1);
        for (int r = 0; r < fields.size(); ++r) {
            const Field& f = *fields[r];
            QLabel* caption = captionLabel(f, frame);
            if (f.editor.control == Control::Text) {
                grid->addWidget(caption, r, 0);
                grid->addWidget(textField(f, caption, frame), r, 1, Qt::AlignLeft);
                tabChain.append(caption->buddy());
                continue;
            }
            // A slot: the row's number, the picker the user chooses from, and behind it the
            // hidden field that holds the identifier, bound to the column, read by the
            // picker and stored by the data control. The fixed first weapon has no picker.
            const int slot = f.editor.row + 1;
            const bool weapon = spec.group == Group::Weapons;
            auto* hidden = new QLineEdit(this);
            hidden->setObjectName(f.editor.objectName);
            hidden->setAccessibleName(model::captions::shown(f.caption));
            hidden->setFocusPolicy(Qt::NoFocus);
            hidden->hide();
            if (weapon)
                dw.at(slot) = hidden;
            else
                dg.at(slot) = hidden;
            QWidget* shown = nullptr;
            if (!f.file.fixedText.isEmpty()) {
                auto* fixed = new QLabel(QStringLiteral("Blaster"), frame);
                fixed->setObjectName(QStringLiteral("Label12"));
                fixed->setAccessibleName(tr("%1: Blaster").arg(model::captions::shown(f.caption)));
                shown = fixed;
            } else {
                auto* picker = new SlotPickerBox(frame);
                picker->setObjectName(f.name);
                picker->setAccessibleName(model::captions::shown(f.caption));
                caption->setBuddy(picker);
                if (weapon)
                    w.at(slot) = picker;
                else
                    g.at(slot) = picker;
                tabChain.append(picker);
                shown = picker;
            }
            grid->addWidget(caption, r, 0, Qt::AlignRight);
            grid->addWidget(shown, r, 1);
        }
    }
    // A column of one frame fills the band's height; the frames of a longer one stand at its
    // top.
    auto* lower = new QHBoxLayout;
    for (const QList<QGroupBox*>& column : frames) {
        if (column.size() == 1) {
            lower->addWidget(column.first(), 1);
            continue;
        }
        auto* stack = new QVBoxLayout;
        for (QGroupBox* frame : column)
            stack->addWidget(frame);
        stack->addStretch(1);
        lower->addLayout(stack, 1);
    }

    const windowplace::Frame frame = windowplace::scrolling(this);
    frame.outer->setMenuBar(menu);
    auto* main = new QVBoxLayout(frame.content);
    main->addLayout(top);
    main->addSpacing(6);
    main->addLayout(lower, 1);
    statusBar = windowplace::addStatusBar(this, frame.outer);
    // Who changed the shown class last, from the journal: at the right, beside the notes of
    // the exports.
    lblLastChange = new QLabel(statusBar);
    lblLastChange->setObjectName(QStringLiteral("lblLastChange"));
    lblLastChange->setTextFormat(Qt::PlainText);
    statusBar->addPermanentWidget(lblLastChange);

    for (int i = 1; i < tabChain.size(); ++i)
        setTabOrder(tabChain[i - 1], tabChain[i]);
    bindColumns(this, dbClassDef);
}

} // namespace gui
