#pragma once

class QWidget;

namespace gui {

class Module1;

// Openers of the Update menu: each loads its window anew and shows it modally.
namespace refdata {
void showWeapons(Module1& m, QWidget* parent);
void showGrenades(Module1& m, QWidget* parent);
void showItems(Module1& m, QWidget* parent);
void showSpecial(Module1& m, QWidget* parent);
} // namespace refdata

} // namespace gui
