#pragma once

#include <QString>

namespace store {

// The key a configuration name is compared and sorted by, kept beside the name in
// package_key. Two names have the same key exactly when they differ only in the case of
// their letters, for every letter of Windows-1252 (SQLite's own NOCASE folds A-Z alone).
// Read as plain text the keys sort as users expect of names: by the letters without their
// case and accents first ("Émile" beside "Emile", not after "zulu"), then by the accents.
// A name whose letters carry no accent has the key of its letters in lower case.
QString nameKey(const QString& name);

} // namespace store
