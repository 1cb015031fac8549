/*
 * Defines four show functions that take a module and a parent widget and do nothing.
 */
#include "refdata/RefEditors.h"

namespace refdata {
void showWeapons(Module1&, QWidget*) {}
void showGrenades(Module1&, QWidget*) {}
void showItems(Module1&, QWidget*) {}
void showSpecial(Module1&, QWidget*) {}
} // namespace refdata
