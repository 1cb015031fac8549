#include "gui/refdata/RefTableWindow.h"
#include "gui/app/DataControl.h"
#include "gui/app/Module1.h"
#include "gui/app/WindowPlace.h"

RefTableWindow::RefTableWindow(Module1& module, const Names& names, QWidget* parent)
    : BoundWindow(parent), m(module), m_names(names)
{
    setObjectName(names.windowName);
    setWindowTitle(names.title);
}

DataControl* RefTableWindow::createDataControl(QWidget* firstField)
{
    db = new DataControl(*m.ui, this);
    db->setObjectName(m_names.dataName);
    db->setCaption(m_names.dataCaption);
    m_firstField = firstField;
    setBoundControl(db);
    return db;
}

bool RefTableWindow::Form_Load()
{
    db->setDatabaseName(m.refPath(), schema::Store::Reference);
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
    if (db->deleteCurrent())
        db->Refresh();
}
