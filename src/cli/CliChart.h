#pragma once

#include <QString>

class Module1;
class Output;

// kivo-cli chart: the balance charts of a configuration drawn into a picture without a
// window, through the renderer the window's "Save Chart..." uses.
namespace clichart {

// True when the command line asks for a chart. Qt Charts draws only with a QApplication,
// so main makes one (on the offscreen platform) for this command alone, before any
// argument is parsed further.
bool wantsApplication(int argc, char** argv);

// Draws the chart of kind ("limits", "ammo", "weapons"; empty is "limits") of the
// classes of configuration name into path (.svg or .png).
bool chart(Module1& m, const QString& name, const QString& path, const QString& kind, Output& out,
           QString* error);

} // namespace clichart
