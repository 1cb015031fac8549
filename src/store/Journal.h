#pragma once

#include "store/Backend.h"
#include "store/RowUpdate.h"
#include "store/Schema.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace store {

class Connection;

// The change journal of a store: every change a command of KIVO makes is recorded here, in
// the transaction of the change itself, so a change and its record land together or not at
// all. A change is one command (its name, when, who, the configuration it concerns) and the
// rows it touched, each by its id: the columns it changed with the values before and after,
// a new row's values, a deleted row's values. Rows many at a time are recorded cheaply: new
// rows by the range of their ids (the rows themselves hold the values), the deleted classes
// of a configuration copied whole into a table of their own. The journal is kept within a
// bound (bound()); pruning it never touches the data.
namespace journal {

// The tables of the journal, made with the store and by the upgrade to the version that
// brought them.
QStringList createStatements(schema::Store store, schema::Dialect dialect);
// The statements that give a server's journal the id of each change's command: part of
// createStatements(), and what the owner's upgrade adds to a store made before it.
QStringList commandIdStatements();
// The names the journal's tables and indexes take.
QStringList names(schema::Store store);

// Names the change that the writes made on the connection within its life record: one
// command of the model. Without one, a write is named after what it does ("Edit weapon").
class Command
{
public:
    Command(const Connection& connection, const QString& name, const QString& configuration = {});
    ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    // The change is the undoing of another one.
    void setReverts(qint64 change);

private:
    const Connection& m_connection;
    QString m_name;
    QString m_configuration;
    qint64 m_reverts;
};

// The id of the change this connection recorded last (0 when none). A window takes it right
// after a command succeeded and keeps it as its undo step.
qint64 lastChange(const Connection& connection);

// Opens a write transaction for a single write made outside one, so that the write and its
// record land together; inside an open transaction it does nothing.
class ImplicitWrite
{
public:
    explicit ImplicitWrite(const Connection& connection);
    ~ImplicitWrite();
    ImplicitWrite(const ImplicitWrite&) = delete;
    ImplicitWrite& operator=(const ImplicitWrite&) = delete;
    bool begin(QString* error);
    bool commit(QString* error);

private:
    const Connection& m_connection;
    bool m_own = false;
};

// What a change records, each within the open write transaction of the change. The first
// record of a transaction adds the change itself.
// Columns of a row the change wrote, before and after.
bool recordUpdate(const Connection& connection, const schema::Table& table, qint64 id,
                  const QList<ColumnChange>& changes, QString* error);
// A row the change added, with its values as they are now.
bool recordInsert(const Connection& connection, const schema::Table& table, qint64 id,
                  QString* error);
// A row the change is about to overwrite with these values: the columns that differ, before
// and after.
bool recordOverwrite(const Connection& connection, const schema::Table& table, qint64 id,
                     const QList<QPair<QString, QVariant>>& values, QString* error);
// New rows by the range of their ids: their values are the rows themselves.
bool recordNewRows(const Connection& connection, const schema::Table& table, qint64 first,
                   qint64 last, QString* error);
// A row the change is about to delete, kept whole: called before the delete.
bool recordRemoval(const Connection& connection, const schema::Table& table, qint64 id,
                   QString* error);
// The classes of a configuration that the change is about to delete, kept whole.
bool recordClassesRemoved(const Connection& connection, const QString& configuration,
                          QString* error);
// The classes kept by another change that this change brings back (as they were kept).
bool recordClassesRestored(const Connection& connection, qint64 keptBy, QString* error);
// The classes that this change is about to delete by a condition on classdef (with `?` for
// each value), kept whole first.
bool recordClassesRemovedWhere(const Connection& connection, const QString& condition,
                               const QVariantList& values, QString* error);

// A deleted configuration stays where it is until the journal lets its change go: its row
// takes a key no name can have (U+0001 and the change's id), its classes are not touched,
// so a delete costs what changing one row does and a revert brings every class back under
// its own id. Every reader of the store leaves such a configuration out:
// The condition on package that leaves deleted configurations out.
QString livePackages();
// The condition on classdef that leaves the classes of deleted configurations out.
QString liveClasses();
// The key of the configuration that the change deleted.
QString retiredKey(qint64 change);
// Deletes the configuration of this row and name: its classes stay, out of every reader's
// sight, kept by the change.
bool retireConfiguration(const Connection& connection, qint64 id, QString* error);
// A deleted configuration holds its name in the store while it is kept; before the name
// goes to another configuration, the deleted one takes its key as its name (no user can
// give it), its classes with it.
bool freeName(const Connection& connection, const QString& name, QString* error);

// The largest id a table's rows have (0 for none), for the range of the rows a change adds.
bool maxId(const Connection& connection, const QString& table, qint64* id, QString* error);

// The statement to insert rows under ids of their own: a server's identity columns take
// them only when told to.
QString insertKeepingIds(const Connection& connection, const QString& table, const QString& columns,
                         const QString& rows);

// The newest change that recorded a row of the table, as one column of a statement that reads
// the table: "changed_at changed_by" (the time has no blank), or null for none. The row's own
// records come first; a row added with many others is found in its change's range of ids.
// A correlated subquery, so a window reads who changed a row with the row, not after it.
QString lastChangeColumn(const QString& table);

// Who made a row's last change and when, read from lastChangeColumn()'s text.
struct LastChange
{
    QString by;
    QDateTime at; // UTC; invalid for no change known
    bool isKnown() const { return at.isValid(); }
};
LastChange lastChangeOf(const QString& text);

// Values as the journal keeps them: a JSON object of column names and values.
QString encode(const QList<QPair<QString, QVariant>>& values);
QList<QPair<QString, QVariant>> decode(const QString& text);

// How much of the journal is kept: changes younger than maxAgeDays, or the newest maxChanges;
// 0 for no bound of that kind. From KIVO_JOURNAL_KEEP ("90d" for days, "5000" for changes),
// else the user's setting "journal/keep" in the same form, else 365 days.
struct Bound
{
    int maxAgeDays = 0;
    qint64 maxChanges = 0;
};
Bound bound();
// Reads a bound written as "90d" or "5000"; false for anything else.
bool parseBound(const QString& text, Bound* out);

// Drops the changes beyond the bound from the journal, within the open transaction; the data
// is never touched. On a server only a role that may delete journal rows prunes (its owner);
// for any other it does nothing.
bool prune(const Connection& connection, QString* error);

// The pruning of a change whose statements go together to the server (Backend::runTogether):
// the statements that prune the journal for a role that may, none for one that may not, and,
// the first time on a connection, the question whether it may (*asks is then true: its answer,
// 1 or 0, goes to tookMayPrune, and the pruning waits for the next change).
QList<Backend::Together> pruneTogether(const Connection& connection, bool* asks);
void tookMayPrune(const Connection& connection, const QVariant& answer);
// The change a write whose statements went together recorded, once they landed.
void landedTogether(const Connection& connection, qint64 change);

// Called by WriteTransaction: before its commit (prunes when the transaction recorded a
// change), after it (the change becomes lastChange() when it landed), and when it ends
// without one.
bool beforeCommit(const Connection& connection, QString* error);
void afterCommit(const Connection& connection, bool landed);
void began(const Connection& connection);

// A new id for the command of a change, empty when the backend's journal keeps none.
QString newCommandId(const Backend& backend);

// A commit cut off from its answer, settled (Backend::settleCutOff): true when the change
// landed, which the reporter is told (a window shows it, kivo-cli prints it); otherwise false,
// *error saying it did not land or that it cannot be told, and why.
bool tookCutOff(const Backend& backend, Backend::CutOff cut, const QString& why, QString* error);
// Who is told of a change that landed though its commit's answer never came; without one the
// notes are held for takeCutOffNotes().
void setCutOffReporter(std::function<void(const QString&)> report);
QStringList takeCutOffNotes();

} // namespace journal

} // namespace store
