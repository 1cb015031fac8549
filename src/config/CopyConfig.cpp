#include "config/ConfigCommands.h"

namespace config {

bool copyConfig(Connection&, const QString&, const QString&, Progress*, QString* error)
{
    *error = QStringLiteral("Make Copy is not available yet.");
    return false;
}

} // namespace config
