#pragma once

#include <QString>

namespace base {

// Where the stores and kivo.ini live: --data-dir, then KIVO_DATA_DIR, then the program's
// own directory when it already holds stores or is marked as a portable folder (a file
// kivo.portable beside the program, as in a build tree), else the per-user data directory.
// An installed program thus never writes beside itself, even where it could.
namespace datadir {

// The file that marks the program's directory as a portable folder.
inline const QString kPortableMark = QStringLiteral("kivo.portable");
// The files of the two stores in a data directory.
inline const QString kConfigStoreFile = QStringLiteral("kivo_dat.mdb");
inline const QString kReferenceStoreFile = QStringLiteral("kivo_ref.mdb");

struct Choice
{
    QString path;
    QString source; // which rule chose the path, and why: what `kivo-cli where` reports
};

// Resolves the directory; reads the disk, never changes it.
Choice choose(const QString& option);

// Tells whether the chosen directory can hold the stores: an existing directory that can
// be written, or a missing one whose nearest existing parent can. Otherwise says why and
// how to choose another. Creates nothing: a command that only reads leaves no folder.
bool prepare(const Choice& choice, QString* error);

// Makes the directory (and its missing parents) for a command that is about to write.
bool create(const QString& dir, QString* error);

// dir joined with name, without a doubled separator.
QString filePath(const QString& dir, const QString& name);

} // namespace datadir

} // namespace base
