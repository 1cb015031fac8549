#pragma once

#include "store/ClassRecord.h"

namespace store {

// Groups of class columns by what they mean to the mod, read from the class record's
// description: the checks and the charts pick their columns here.
namespace classrecord {

// Health, armour and speed: the plain words of the limits line.
inline bool isBodyLimit(const Field& f)
{
    return f.file.line == Line::Limits && f.file.bit < 0;
}

// The six ammunition limits.
inline bool isAmmoLimit(const Field& f)
{
    return f.file.line == Line::Ammo;
}

inline bool isLimit(const Field& f)
{
    return isBodyLimit(f) || isAmmoLimit(f);
}

// A weapon or grenade slot whose identifier the user chooses (not the fixed first weapon).
inline bool isChosenSlot(const Field& f)
{
    return (f.file.line == Line::Weapon || f.file.line == Line::Grenade) &&
           f.file.fixedText.isEmpty();
}

inline bool isGrenadeSlot(const Field& f)
{
    return f.file.line == Line::Grenade;
}

} // namespace classrecord

} // namespace store
