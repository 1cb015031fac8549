#pragma once

#include "base/FileWriter.h"

#include <QString>

class Connection;

// The chart of a configuration drawn into a picture without a window: the classes read from
// the store in class number order, drawn by the renderer "Save Chart..." uses. Needs a
// QApplication.
namespace charts {

// kind: "limits", "ammo" or "weapons"; empty is "limits". The picture never replaces one of
// the protected files. *classes receives the number of classes drawn.
bool drawConfiguration(Connection& dat, Connection& ref, const QString& configName,
                       const QString& kind, const QString& path, const ProtectedFiles& protect,
                       int* classes, QString* error);

} // namespace charts
