#include "gui/editor/frmClasses.h"
#include "base/MessageText.h"
#include "gui/app/DataControl.h"
#include "gui/app/Dialogs.h"
#include "gui/app/Module1.h"
#include "gui/app/UndoHistory.h"
#include "gui/app/WindowPlace.h"
#include "gui/editor/SlotPicker.h"
#include "model/classfile/Export.h"
#include "model/config/ConfigCommands.h"
#include "model/editor/ClassCommands.h"
#include "model/editor/ReferenceLists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

namespace gui {

namespace {

// Captions, tags and enabled states of a control array from its reference rows; the
// boxes without a row are hidden and carry "0".
template <std::size_t N>
void fillBoxes(const std::array<QCheckBox*, N>& boxes, const QList<model::classes::BoxRow>& rows)
{
    for (int k = 0; k < int(N); ++k) {
        QCheckBox* box = boxes[k];
        if (k < rows.size()) {
            QString caption = rows[k].name;
            box->setText(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
            box->setProperty("Tag", QString::number(rows[k].id));
            box->setEnabled(rows[k].enabled);
            box->setVisible(true);
        } else {
            box->setText({});
            box->setProperty("Tag", QStringLiteral("0"));
            box->setVisible(false);
        }
    }
}

} // namespace

QString lastChangeText(const store::journal::LastChange& change)
{
    return QCoreApplication::translate("gui::frmClasses", "Last changed by %1, %2 UTC")
        .arg(change.by, change.at.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

frmClasses::frmClasses(Module1& module, QWidget* parent) : BoundWindow(parent), m(module)
{
    setObjectName(QStringLiteral("frmClasses"));
    setWindowTitle(tr("ZN KIVO 1 - Class Configuration"));
    buildForm();
    m_history = new UndoHistory(*m.ui, this);
    m_history->addEditMenu(menu, tr("&Edit"));
    m_history->setTyping([this] { return dbClassDef->hasTyping(); },
                         [this] { dbClassDef->dropTyping(); });
    connect(dbClassDef, &DataControl::rowStored, this,
            [this](qint64 key) { recordChange(tr("Edit"), key); });
    connect(dbClassDef, &DataControl::rowDeleted, this,
            [this](qint64 key) { recordChange(tr("Delete Class"), key); });

    connect(dbClassDef, &DataControl::Reposition, this, &frmClasses::dbClassDef_Reposition);
    connect(AddClass, &QPushButton::clicked, this, &frmClasses::AddClass_Click);
    connect(Command1, &QPushButton::clicked, this, &frmClasses::Command1_Click);
    // A picker's Click is the user's choice (from the list, by keyboard or by the wheel of a
    // box that has the focus). Showing a class sets the pickers without one, so looking at
    // a class never changes what it holds.
    using Click = void (frmClasses::*)();
    const std::array<Click, 11> weaponClicks = {
        nullptr,
        nullptr,
        &frmClasses::w2_Click,
        &frmClasses::w3_Click,
        &frmClasses::w4_Click,
        &frmClasses::w5_Click,
        &frmClasses::w6_Click,
        &frmClasses::w7_Click,
        &frmClasses::w8_Click,
        &frmClasses::w9_Click,
        &frmClasses::w10_Click,
    };
    for (int s = 2; s <= 10; ++s)
        connect(w[s], &QComboBox::activated, this, weaponClicks[s]);
    connect(g[1], &QComboBox::activated, this, &frmClasses::g1_Click);
    connect(g[2], &QComboBox::activated, this, &frmClasses::g2_Click);
    connect(g[3], &QComboBox::activated, this, &frmClasses::g3_Click);
    updatePickerStates();
}

frmClasses::~frmClasses() = default;

bool frmClasses::Form_Load()
{
    dbClassDef->setDatabaseName(m.datPath(), store::schema::Store::Config);
    const QString config = m.CurrentConfig;
    if (!m.RefDB || !m.DatDB) {
        m.ui->message(tr("The class editor cannot open: the stores are not open."));
        return false;
    }

    QString error;
    QList<model::classes::PickerEntry> entries;
    if (!model::classes::enabledWeapons(*m.RefDB, &entries, &error)) {
        m.ui->message(error);
        return false;
    }
    for (int s = 2; s <= 10; ++s)
        slotpicker::fill(w[s], entries);
    if (!model::classes::enabledGrenades(*m.RefDB, &entries, &error)) {
        m.ui->message(error);
        return false;
    }
    for (int s = 1; s <= 3; ++s)
        slotpicker::fill(g[s], entries);

    QList<model::classes::BoxRow> rows;
    if (!model::classes::itemRows(*m.RefDB, kItemBoxes, &rows, &error)) {
        m.ui->message(error);
        return false;
    }
    fillBoxes(m_Check1, rows);
    if (!model::classes::specialRows(*m.RefDB, kSpecialBoxes, &rows, &error)) {
        m.ui->message(error);
        return false;
    }
    fillBoxes(m_special, rows);

    dbClassDef->setRecordSource(model::classes::classSource(), {config});
    if (!dbClassDef->Refresh())
        return false;
    if (dbClassDef->recordset()->recordCount() == 0)
        AddClass_Click();
    // Sized once the captions of the boxes are known.
    windowplace::keep(this);
    return true;
}

bool frmClasses::showClass(int classNum)
{
    store::Recordset* rs = dbClassDef->recordset();
    if (!rs)
        return false;
    // A store that cannot be read is told as such, with its reason: the class may well be
    // there.
    int position = 0;
    QString error;
    if (model::classes::classPosition(*m.DatDB, m.CurrentConfig, classNum, &position, &error)) {
        QString why;
        const bool read = rs->moveTo(position, &why);
        const QVariant shown = rs->field(QStringLiteral("class_num"));
        if (read && !shown.isNull() && shown.toInt() == classNum) {
            dbClassDef->showRecordsetRow();
            return true;
        }
        error = read ? tr("The configuration '%1' has no class %2.")
                           .arg(base::msgtext::shown(m.CurrentConfig))
                           .arg(classNum)
                     : model::classes::unreadableClass(m.CurrentConfig, classNum, why);
    }
    // The first class stays shown, as the load left it; the one message says what failed.
    QString ignored;
    rs->moveFirst(&ignored);
    dbClassDef->showRecordsetRow();
    m.ui->message(error);
    return false;
}

qint16 frmClasses::FindWeaponPos(const QString& wno_text) const
{
    return slotpicker::findPos(w[2], wno_text);
}

qint16 frmClasses::FindGrenadePos(const QString& gno_text) const
{
    return slotpicker::findPos(g[1], gno_text);
}

void frmClasses::dbClassDef_Reposition()
{
    // Each picker shows what its slot holds, also an identifier that no entry carries; with
    // no class shown they show nothing.
    if (dbClassDef->hasRow()) {
        for (int s = 2; s <= 10; ++s)
            slotpicker::showSlot(w[s], FindWeaponPos(dw[s]->text()), dw[s]->text());
        for (int s = 1; s <= 3; ++s)
            slotpicker::showSlot(g[s], FindGrenadePos(dg[s]->text()), dg[s]->text());
    } else {
        for (int s = 2; s <= 10; ++s)
            slotpicker::clearSlot(w[s]);
        for (int s = 1; s <= 3; ++s)
            slotpicker::clearSlot(g[s]);
    }
    updatePickerStates();
    showLastChange();
}

void frmClasses::showLastChange()
{
    const store::Recordset* rs = dbClassDef->recordset();
    const store::journal::LastChange* c =
        rs && rs->hasCurrent() && rs->lastChange().isKnown() ? &rs->lastChange() : nullptr;
    lblLastChange->setText(c ? lastChangeText(*c) : QString());
}

void frmClasses::updatePickerStates()
{
    const bool row = dbClassDef->hasRow();
    for (int s = 2; s <= 10; ++s)
        w[s]->setEnabled(row && w[s]->count() > 0);
    for (int s = 1; s <= 3; ++s)
        g[s]->setEnabled(row && g[s]->count() > 0);
    Command1->setEnabled(row);
}

void frmClasses::weaponClick(int slot)
{
    const QString id = slotpicker::selectedIdText(w[slot]);
    if (!id.isEmpty())
        dw[slot]->setText(id);
}

void frmClasses::grenadeClick(int slot)
{
    const QString id = slotpicker::selectedIdText(g[slot]);
    if (!id.isEmpty())
        dg[slot]->setText(id);
}

void frmClasses::AddClass_Click()
{
    store::Recordset* rs = dbClassDef->recordset();
    if (!rs)
        return;
    Hourglass busy(*m.ui);
    // The number follows the stored classes only: a number typed into the shown class
    // and not yet stored does not count.
    int n = 0;
    QString error;
    if (!model::classes::nextClassNumber(*m.DatDB, m.CurrentConfig, &n, &error)) {
        busy.release();
        m.ui->message(error);
        return;
    }
    if (n > model::classes::kMaxClassNumber) {
        busy.release();
        m.ui->message(model::classes::noNumberLeft(m.CurrentConfig));
        return;
    }
    // The shown class is stored first, as on every move. A refusal has been shown; nothing
    // is added.
    const bool stored = rs->recordCount() > 0 ? dbClassDef->moveLast() : dbClassDef->storeEdits();
    if (!stored)
        return;
    if (!model::classes::addClass(*rs, m.CurrentConfig, n, &error)) {
        busy.release();
        // A class of a configuration that another program deleted meanwhile breaks the
        // store's key; the user is told what happened, not which key.
        bool found = true;
        QString unread;
        if (model::config::exists(*m.DatDB, m.CurrentConfig, &found, &unread) && !found)
            error = tr("No class was added: the configuration '%1' no longer exists; "
                       "another program deleted it.")
                        .arg(base::msgtext::shown(m.CurrentConfig));
        m.ui->message(error);
        return;
    }
    recordChange(tr("Add Class"), rs->currentKey());
    showNewClass();
}

void frmClasses::recordChange(const QString& text, qint64 key)
{
    // Undone or redone, the classes are read again and the class of the step is shown (or,
    // when it is gone, the one at the place of the class shown).
    if (store::Connection* c = dbClassDef->connection())
        m_history->record(*c, text, [this, key] { dbClassDef->refreshAt(key); });
}

void frmClasses::showNewClass()
{
    // The recordset stands on the new row, the last one, while the fields still show the
    // class before it: show the new row as it is, storing nothing over it.
    store::Recordset* rs = dbClassDef->recordset();
    QString error;
    if (!rs->moveLast(&error))
        m.ui->message(error);
    dbClassDef->showRecordsetRow();
}

void frmClasses::Command1_Click()
{
    if (!dbClassDef->hasRow())
        return;
    if (!dbClassDef->deleteCurrent())
        return;
    dbClassDef->moveFirst();
    if (dbClassDef->recordset()->recordCount() == 0)
        m.ui->message(tr("You should add a new class before changing any fields"));
}

void frmClasses::mnuSaveAs_Click()
{
    m.ProtectOutput = true;
    DoSave();
}

void frmClasses::mnuSaveUnprotected_Click()
{
    m.ProtectOutput = false;
    DoSave();
}

void frmClasses::DoSave()
{
    // The file holds what the window shows, so the shown class is stored first.
    if (!dbClassDef->storeEdits()) {
        m.ui->message(tr("No class file was written: the shown class was not stored (see the "
                         "message before), and the file must hold what the window shows."));
        return;
    }
    const QString path = m.ui->saveFileName(classFileFilter());
    if (path.isEmpty())
        return;
    int written = 0;
    QString error;
    Hourglass busy(*m.ui);
    auto progress =
        m.ui->startProgress(tr("Exporting '%1'...").arg(base::msgtext::shown(m.CurrentConfig)));
    model::classfile::ExportRequest request{m.CurrentConfig, m.ModID, m.ProtectOutput, path};
    request.settingsFile = m.iniPath();
    const bool ok = model::classfile::exportConfiguration(*m.DatDB, *m.RefDB, request,
                                                          progress.get(), &written, &error);
    progress.reset();
    busy.release();
    if (!ok) {
        m.ui->message(error);
        return;
    }
    dbClassDef->setRecordSource(model::classes::classSource(), {m.CurrentConfig});
    dbClassDef->Refresh();
    statusBar->showMessage(windowplace::savedNote(tr("Class file"), path));
}

} // namespace gui
