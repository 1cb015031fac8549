#pragma once

#include "base/FileWriter.h"

#include <QString>

namespace store {
class Connection;
}
namespace model {
class Stores;
}

namespace cli {

class Output;

// kivo-cli chart: the balance charts of a configuration drawn into a picture without a
// window, through the renderer the window's "Save Chart..." uses. Qt Charts draws only
// inside a QApplication and brings Qt Widgets, Qt SVG and OpenGL along, which would double
// the start of every other command; so kivo-cli hands the chart to its companion program,
// kivo-chart, which is kivo-cli with the renderer.
namespace chart {

// How the companion program draws (gui::charts::drawConfiguration): registered by its main, so
// kivo-cli itself never links the renderer.
using Draw = bool (*)(store::Connection& dat, store::Connection& ref, const QString& configName,
                      const QString& kind, int page, const QString& path,
                      const base::ProtectedFiles& protect, int* classes, int* firstClass,
                      int* pages, QString* error);
void setDraw(Draw draw);

struct Request
{
    QString dataDir;
    QString server; // the stores' server; empty for the files of dataDir
    QString configName;
    QString path;
    QString kind;
    int page = 0; // the page of classes to draw, from 1; 0 for every class
};

// A chart kivo-cli can draw: the kind is empty (limits) or one of limits, ammo and weapons,
// and the file's name ends in .svg or .png, which say the picture's format. Otherwise false
// with the reason, a wrong command line.
bool checkRequest(const QString& kind, const QString& path, QString* why);

// Draws the chart, or has the companion program draw it. *code is the exit code to give.
bool chart(model::Stores& m, const Request& request, Output& out, int* code, QString* error);

// Where the companion program lies: beside kivo-cli (a build tree, a portable folder) or in
// the installed program's libexec folder.
QString companionProgram();

} // namespace chart

} // namespace cli
