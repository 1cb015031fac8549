#pragma once

#include <QStringList>
#include <QTextStream>

// kivo-cli's commands, apart from the process: tests run them in-process.
// Returns the exit code: 0 success, 1 failure (one line on err), 2 a wrong command line.
int runCli(const QStringList& arguments, QTextStream& out, QTextStream& err);
