#include "classfile/Import.h"

namespace classfile {

bool importClassFile(Connection&, const QString&, const QString&, Progress*, int*, QString* error)
{
    *error = QStringLiteral("Import is not available yet.");
    return false;
}

bool checkClassFile(const QString&, int*, QString* error)
{
    *error = QStringLiteral("Check is not available yet.");
    return false;
}

} // namespace classfile
