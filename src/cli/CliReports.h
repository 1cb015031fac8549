#pragma once

#include <QString>

namespace model {
class Stores;
}
class QIODevice;

namespace cli {

class Output;

// The commands that tell by their exit code what they found: lint (problems) and diff
// (differences). Each returns false, with *error, on trouble; otherwise *found says whether
// there was something to print.
namespace reports {

// The problems of configuration NAME, one a line: class number, class name, field, problem,
// separated by tabs.
bool lint(model::Stores& m, const QString& name, Output& out, bool* found, QString* error);

// Standard input and the name messages give it.
struct Input
{
    QIODevice* device;
    QString name;
};

// What tells A and B apart, each a configuration name or a class file (see isClassFile), or
// "-" for a class file on standard input. The stores are opened the first time a
// configuration is named.
bool diff(model::Stores& m, const QString& a, const QString& b, const Input& stdinput, Output& out,
          bool* found, QString* error);

// A diff argument names a class file when a file of that path exists or it ends in
// ".class"; otherwise it names a configuration ("-" is standard input before either).
bool isClassFile(const QString& argument);

} // namespace reports

} // namespace cli
