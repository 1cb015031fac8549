#pragma once

#include <QString>

namespace model {

// The captions of the class record's fields and of the overview's columns as a window shows
// them, in the user's language. The record and the columns keep the English captions: they
// are what a class file's messages, kivo-cli, Copy's line of columns and Paste read.
namespace captions {

// A caption ("Max Armor") or a caption label of the class editor ("Max Armor:") as shown;
// "Weapon 3", "Grenade 2", "Item 4" and "Special 7" keep their numbers, and a slot's row
// number ("3.") or a caption without a translation stays as it is.
QString shown(const QString& caption);

} // namespace captions

} // namespace model
