#include "gui/refdata/RefEditors.h"
#include "gui/app/Dialogs.h"
#include "gui/app/Module1.h"
#include "gui/refdata/frmItems.h"
#include "gui/refdata/frmWeapons.h"

namespace gui {

namespace refdata {

namespace {

// Each opening loads a fresh window, so it always shows the store as it is now.
template <typename Window, typename Table>
void show(Module1& m, const Table& table, QWidget* parent)
{
    Window w(m, table, parent);
    if (w.Form_Load())
        m.ui->showModal(&w);
}

} // namespace

void showWeapons(Module1& m, QWidget* parent)
{
    show<frmWeapons>(m, frmWeapons::weapons(), parent);
}

void showGrenades(Module1& m, QWidget* parent)
{
    show<frmWeapons>(m, frmWeapons::grenades(), parent);
}

void showItems(Module1& m, QWidget* parent)
{
    show<frmItems>(m, frmItems::items(), parent);
}

void showSpecial(Module1& m, QWidget* parent)
{
    show<frmItems>(m, frmItems::special(), parent);
}

} // namespace refdata

} // namespace gui
