#pragma once

#include <QStringList>

class QIODevice;

namespace cli {

// kivo-cli's commands, apart from the process: tests run them in-process. arguments are
// the whole command line as QCoreApplication::arguments() gives it, the program first; in,
// out and err stand for standard input, output and error. Every write to out and err is
// checked: one that fails makes the run fail. Returns the exit code: 0 success, 1 failure
// (one line on err), 2 a wrong command line (the reason and the usage on err).
int runCli(const QStringList& arguments, QIODevice& in, QIODevice& out, QIODevice& err);

// The --help text: every command and where the data directory comes from.
QString cliHelpText();

} // namespace cli
