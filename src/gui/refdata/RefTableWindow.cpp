#include "gui/refdata/RefTableWindow.h"
#include "base/MessageText.h"
#include "gui/app/DataControl.h"
#include "gui/app/MenuKeys.h"
#include "gui/app/Module1.h"
#include "gui/app/UndoHistory.h"
#include "gui/app/WindowPlace.h"
#include "model/refdata/Usage.h"

#include <QBoxLayout>
#include <QMenuBar>
#include <QStatusBar>

namespace gui {

RefTableWindow::RefTableWindow(Module1& module, const Names& names, QWidget* parent)
    : BoundWindow(parent), m(module), m_names(names)
{
    setObjectName(names.windowName);
    setWindowTitle(tr(names.title));
}

DataControl* RefTableWindow::createDataControl(QWidget* firstField)
{
    db = new DataControl(*m.ui, this);
    db->setObjectName(m_names.dataName);
    db->setCaption(tr(m_names.dataCaption));
    m_firstField = firstField;
    setBoundControl(db);
    menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("menu"));
    m_history = new UndoHistory(*m.ui, this);
    m_history->addEditMenu(menu, tr("Edi&t"));
    openMenusWithF10(menu);
    m_history->setTyping([this] { return db->hasTyping(); }, [this] { db->dropTyping(); });
    connect(db, &DataControl::rowStored, this, [this](qint64 key, bool added) {
        recordChange(added ? tr("Add Record") : tr("Edit"), key);
    });
    connect(db, &DataControl::rowDeleted, this,
            [this](qint64 key) { recordChange(tr("Delete Record"), key); });
    statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    statusBar->setSizeGripEnabled(false);
    return db;
}

void RefTableWindow::recordChange(const QString& text, qint64 key)
{
    // Undone or redone, the rows are read again and the row of the step is shown, or the
    // row at the place of the one shown when it is gone.
    if (store::Connection* c = db->connection())
        m_history->record(*c, text, [this, key] {
            statusBar->clearMessage();
            db->refreshAt(key);
        });
}

void RefTableWindow::frame(QBoxLayout* layout)
{
    layout->setMenuBar(menu);
    layout->addWidget(statusBar);
}

bool RefTableWindow::Form_Load()
{
    db->setDatabaseName(m.refPath(), store::schema::Store::Reference);
    db->setRecordSource(m_names.source);
    // Where the user left this window the last time, once its controls are laid out.
    windowplace::keep(this);
    return db->Refresh();
}

void RefTableWindow::Command1_Click()
{
    if (db->addNew() && m_firstField)
        m_firstField->setFocus();
}

void RefTableWindow::Command2_Click()
{
    // An empty table has nothing to delete; a row not yet stored is simply dropped.
    if (!db->hasRow())
        return;
    store::Recordset* rs = db->recordset();
    const bool stored = !rs->isNew();
    const qint64 id = stored ? rs->field(m_names.idColumn).toLongLong() : 0;
    const QString name = stored ? rs->field(m_names.nameColumn).toString() : QString();
    if (!db->deleteCurrent())
        return;
    db->Refresh();
    if (!stored)
        return;
    // Deleting asks nothing; what it meant for the classes is told after, with the way back.
    int classes = 0;
    QString error;
    QString use;
    if (m.DatDB &&
        model::refdata::classesUsing(*m.DatDB, *m.RefDB, m_names.table, id, &classes, &error))
        use = tr("%n classes use it", nullptr, classes);
    else
        use = tr("which classes use it cannot be read (%1)").arg(error);
    statusBar->showMessage(tr("Deleted %1 \"%2\"; %3. Ctrl+Z brings it back.")
                               .arg(id)
                               .arg(base::msgtext::shown(name), use));
}

} // namespace gui
