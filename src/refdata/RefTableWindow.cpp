/*
 * Runs a window over one reference table through a data control. setDataControl() must come before
 * Form_Load() and the two commands, which use the control; Form_Load() then points it at the
 * reference store and the table before the first Refresh().
 */
#include "refdata/RefTableWindow.h"
#include "app/Module1.h"
#include "store/DataControl.h"

RefTableWindow::RefTableWindow(Module1& module, const QString& source, QWidget* parent)
    : BoundWindow(parent), m(module), m_source(source)
{
}

void RefTableWindow::setDataControl(DataControl* control, QWidget* firstField)
{
    db = control;
    m_firstField = firstField;
    setBoundControl(control);
}

bool RefTableWindow::Form_Load()
{
    db->setDatabaseName(m.refPath(), schema::Store::Reference);
    db->setRecordSource(m_source);
    return db->Refresh();
}

void RefTableWindow::Command1_Click()
{
    // The focus moves only once the new row has begun; a window may have no first field.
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
