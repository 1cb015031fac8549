/*
 * Names and titles the class editor's window, and holds the module by reference, so the module
 * must outlive it.
 */
#include "editor/frmClasses.h"
#include "app/Module1.h"

frmClasses::frmClasses(Module1& module, QWidget* parent) : QDialog(parent), m(module)
{
    setObjectName(QStringLiteral("frmClasses"));
    setWindowTitle(QStringLiteral("ZN KIVO 1 - Class Configuration"));
}

frmClasses::~frmClasses() = default;

bool frmClasses::Form_Load() { return true; }
