#pragma once

#include <QString>

namespace store {
class Connection;
}

namespace model {

// Undoing a change that the store's journal recorded (store::journal), for the windows' Undo
// and Redo and for kivo-cli revert.
namespace journal {

struct RevertResult
{
    bool ok = false;
    qint64 change = 0; // the change the revert recorded
    QString error;
};

// Undoes one recorded change (one command) whole, in one transaction, through
// store::updateRow's rules; records the revert as a change of its own (its id in `change`),
// so that a redo is revertChange of that change. When another program changed a value since,
// it refuses and changes nothing; `error` names the field, the value now and the one it would
// restore. A deleted configuration comes back whole under its name and its rows under their
// own ids (refused when the name was taken since).
RevertResult revertChange(store::Connection& connection, qint64 change);

} // namespace journal

} // namespace model
