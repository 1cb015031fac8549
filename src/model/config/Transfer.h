#pragma once

#include <QString>
#include <QStringList>

namespace store {
class Connection;
}
namespace base {
class Progress;
}

namespace model {

// push and pull: the configurations and the reference rows of the data directory's files and
// of a server, each moved the other way with what changed on either side since they last
// met.
namespace config {

// Both pairs of stores, and the server as the files keep their bases by it
// (store::server::identity).
struct SyncStores
{
    store::Connection& localDat;
    store::Connection& localRef;
    store::Connection& serverDat;
    store::Connection& serverRef;
    QString server;
};

// How many fields that --replace overwrote are named one by one; the rest are counted.
constexpr int kListedOverwrites = 20;

struct TransferResult
{
    int configurations = 0; // added to the target or changed there
    int classes = 0;        // added to the target or changed there
    int deletedConfigurations = 0;
    int deletedClasses = 0;
    int renamedConfigurations = 0;
    int mergedClasses = 0;          // that took fields of both sides
    int replacedConfigurations = 0; // whose own changes on the target --replace overwrote
    int referenceRows = 0;          // added or overwritten
    int replacedReferenceRows = 0;
    int unchangedReferenceRows = 0; // the same on both sides, left alone
    // What --replace overwrote of the target's own, one field a line, the first
    // kListedOverwrites of them; overwrittenFields counts them all.
    QStringList overwritten;
    qint64 overwrittenFields = 0;
    // The copy was refused for what is on the target (a name without a base, a reference row
    // with other values, a field changed on both sides): replacing would have copied it.
    bool refusedPresent = false;
};

// A configuration of the source and its copy on the target are compared with their base
// (what the files last pulled from the server or pushed to it), class by class (by class
// number) and field by field: a field changed on one side takes that side's value; changed on
// both to different values, it is a conflict. A class added on one side is added when its
// number is free on the other, a class deleted on one side and untouched on the other is
// deleted, anything else is a conflict; so is a configuration deleted on one side and changed
// on the other. A configuration renamed on one side only takes that name. A configuration
// without a base whose name the target holds (compared as every name is, by its key) is
// refused, naming it. Every conflict refuses the whole copy, naming each class, field and
// value. With replace, the target's copy becomes the source's whole, and *result says what of
// the target's own changes that overwrote.
//
// A reference row whose identifier the target holds with other values is refused unless
// replace (then overwritten); one with the same values is left; a new one is added.
//
// Each target store lands in one transaction, in which every check is made. A configuration
// is read and compared one at a time, so no store is ever held whole. push takes the server's
// write lock for its one transaction there; pull reads the server in one snapshot and takes
// no lock on it. The configurations and the reference rows are two stores, whose commits
// cannot be one: both transactions are checked to be sound before the first commit, the
// reference store commits first and the configuration store only after it (and the files'
// bases last, on a push). Every refusal, every failed statement, a cancel and a connection
// lost before the commits leave every store as it was. Only when the configuration store's
// own commit fails after the reference store's did, the reference rows stay; *error says so,
// and running the copy again then copies the configurations.
bool push(const SyncStores& stores, bool replace, base::Progress* progress, TransferResult* result,
          QString* error);
bool pull(const SyncStores& stores, bool replace, base::Progress* progress, TransferResult* result,
          QString* error);

// What tells the files' configuration NAME from its copy on the server (the one its base
// names, or the one of its name), tab-separated a line: class number, class name, field,
// value here, value on the server, and who changed it since the base ("changed here", "changed
// on the server", "changed on both sides", or "no base"); a class only one side has: class
// number, class name, "only here" or "only on the server"; the name, when the two differ:
// "", "", "name", the name here, the name there, who. Empty when they are the same. False,
// saying why, when either cannot be read or the configuration is on neither side.
bool diffWithServer(const SyncStores& stores, const QString& name, QStringList* lines,
                    QString* error);

} // namespace config

} // namespace model
