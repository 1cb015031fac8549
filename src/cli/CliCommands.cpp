#include "cli/CliCommands.h"

int runCli(const QStringList&, QTextStream&, QTextStream& err)
{
    err << "kivo-cli: no commands yet\n";
    return 2;
}
