#pragma once

#include "base/FileWriter.h"

#include <QString>

namespace store {
class Connection;
}

namespace gui {

// The chart of a configuration drawn into a picture without a window: the classes read from
// the store in class number order, drawn by the renderer "Save Chart..." uses. Needs a
// QApplication.
namespace charts {

// kind: "limits", "ammo" or "weapons"; empty is "limits". page: 0 for every class, or the
// page of the chart window's (from 1), drawn as the window draws it. The picture never
// replaces one of the protected files. *classes receives the number of classes drawn,
// *firstClass the place of the first of them (from 1), *pages the number of pages.
bool drawConfiguration(store::Connection& dat, store::Connection& ref, const QString& configName,
                       const QString& kind, int page, const QString& path,
                       const base::ProtectedFiles& protect, int* classes, int* firstClass,
                       int* pages, QString* error);

} // namespace charts

} // namespace gui
