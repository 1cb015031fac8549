#pragma once

#include <QString>
#include <QTextStream>

class Module1;

// The commands that tell by their exit code what they found: lint (problems) and diff
// (differences). Each returns false, with *error, on trouble; otherwise *found says whether
// there was something to print.
namespace clireports {

// The problems of configuration NAME, one a line: class number, class name, field, problem,
// separated by tabs.
bool lint(Module1& m, const QString& name, QTextStream& out, bool* found, QString* error);

// What tells A and B apart, each a configuration name or a class file (see isClassFile).
// openStores opens the stores the first time a configuration is named.
bool diff(Module1& m, const QString& a, const QString& b, QTextStream& out, bool* found,
          QString* error);

// A diff argument names a class file when a file of that path exists or it ends in
// ".class"; otherwise it names a configuration.
bool isClassFile(const QString& argument);

} // namespace clireports
