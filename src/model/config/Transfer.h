#pragma once

#include <QString>

class Connection;
class Progress;

// Copying the configurations and the reference rows of one pair of stores into another:
// the files of a data directory to a server (push) or back (pull).
namespace config {

struct TransferResult
{
    int configurations = 0; // copied, replaced ones included
    int classes = 0;
    int replacedConfigurations = 0;
    int referenceRows = 0; // added or overwritten
    int replacedReferenceRows = 0;
    int unchangedReferenceRows = 0; // the same on both sides, left alone
    // The copy was refused because a configuration or a reference row is on the target
    // already (with other values); replacing would have copied it.
    bool refusedPresent = false;
};

// Copies every configuration with all its classes (every column of the class record) and
// every reference row (weapon, grenade, item, special) from the source stores to the target
// stores.
//
// A configuration whose name the target holds already (compared as every name is, by its
// key) is refused, naming it, unless replace: then the target's configuration is replaced
// whole. A reference row whose identifier the target holds with other values is refused
// unless replace (then overwritten); one with the same values is left; a new one is added.
//
// Everything is read and checked before anything is written, and each target is written in
// one transaction. The configurations and the reference rows are two stores, whose commits
// cannot be one: both transactions are checked to be sound (no statement failed, the
// connection still there) before the first commit, the reference store commits first and
// the configuration store only after it. Every refusal, every failed statement, a cancel
// and a connection lost before the commits leave both targets as they were. Only when the
// configuration store's own commit fails after the reference store's did, the reference
// rows stay; *error says so, and running the copy again then copies the configurations
// (the rows now there are the same and left alone).
bool transfer(Connection& fromDat, Connection& fromRef, Connection& toDat, Connection& toRef,
              bool replace, Progress* progress, TransferResult* result, QString* error);

} // namespace config
