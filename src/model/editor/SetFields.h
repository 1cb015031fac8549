#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace store {
class Connection;
}

namespace model {

namespace classes {

// Sets fields of one class by their column names, each from its text as the class editor
// takes it (the same conversion and checks), in one change that the journal records as
// `command`. The class's configuration and number name it; neither can be set here. Fails,
// changing nothing, on an unknown column, a refused value or a conflict.
bool setFields(store::Connection& dat, const QString& config, int classNum,
               const QList<QPair<QString, QString>>& fields, QString* error,
               const QString& command = QStringLiteral("Set"));

} // namespace classes

} // namespace model
