#pragma once

#include <QStringList>
#include <QTextStream>

// kivo-cli's commands, apart from the process: tests run them in-process. arguments are
// the whole command line as QCoreApplication::arguments() gives it, the program first.
// Returns the exit code: 0 success, 1 failure (one line on err), 2 a wrong command line
// (the reason and the usage on err).
int runCli(const QStringList& arguments, QTextStream& out, QTextStream& err);

// The --help text: every command and where the data directory comes from.
QString cliHelpText();
