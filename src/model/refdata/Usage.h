#pragma once

#include <QString>

namespace store {
class Connection;
}

namespace model {

namespace refdata {

// How many classes, of every configuration, use a reference row: a weapon or grenade by its
// identifier in one of their slots, an item or ability by the box that stands for it ticked
// (the class editor's box of its place in identifier order; a row beyond the boxes has
// none). `table` is "weapon", "grenade", "item" or "special". False, with the store's
// reason, when the classes or the reference rows cannot be read.
bool classesUsing(store::Connection& dat, store::Connection& ref, const QString& table, qint64 id,
                  int* count, QString* error);

} // namespace refdata

} // namespace model
