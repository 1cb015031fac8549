#pragma once

#include <QString>

// Where the stores and kivo.ini live: --data-dir, then KIVO_DATA_DIR, then the program's
// own directory (a build tree or a portable folder keeps its stores beside the program);
// an installed program whose directory cannot be written and holds no stores uses the
// per-user data directory instead.
namespace datadir {

struct Choice
{
    QString path;
    QString source; // "--data-dir", "KIVO_DATA_DIR", "program directory", "per-user directory"
};

Choice choose(const QString& option);

// Makes sure the directory exists and can be written; otherwise says why and how to
// change it.
bool prepare(const Choice& choice, QString* error);

// dir joined with name, without a doubled separator.
QString filePath(const QString& dir, const QString& name);

} // namespace datadir
