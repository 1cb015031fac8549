#pragma once

#include <QString>

class Connection;

// The chart of a configuration drawn into a picture without a window: the classes read from
// the store in class number order, drawn by the renderer "Save Chart..." uses. Needs a
// QApplication.
namespace charts {

// kind: "limits", "ammo" or "weapons"; empty is "limits". *classes receives the number of
// classes drawn.
bool drawConfiguration(Connection& dat, Connection& ref, const QString& configName,
                       const QString& kind, const QString& path, int* classes, QString* error);

} // namespace charts
