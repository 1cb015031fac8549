#include "classfile/Export.h"

namespace classfile {

bool exportConfiguration(Connection&, Connection&, const ExportRequest&, Progress*, int*,
                         QString* error)
{
    *error = QStringLiteral("Export is not available yet.");
    return false;
}

} // namespace classfile
