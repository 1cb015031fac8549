#pragma once

#include "base/FileWriter.h"
#include "store/Database.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace model {

// The two stores of a data directory (or of a server) and the Mod ID of its kivo.ini: what the
// windows (through Module1) and kivo-cli both work on.
class Stores
{
public:
    explicit Stores(const QString& dataDir);
    ~Stores();
    Stores(const Stores&) = delete;
    Stores& operator=(const Stores&) = delete;

    // Checks both stores that exist, read-only, and only then upgrades, creates (from the
    // schema) and opens them: a start that fails creates no store. A file that exists but
    // is not a store is never changed; the message names it and the reason.
    bool openStores(QString* error);
    // The check alone: every store that exists is one this program can open. Creates and
    // changes nothing on disk, for commands that only look. versions, when given, receives
    // the configuration store's version and the reference store's (0 for one missing).
    bool checkStores(QString* error, int (*versions)[2] = nullptr) const;

    // Sets ModID from kivo.ini; "0" when the file is missing, unreadable or empty. False,
    // with "0" and *error saying why, when kivo.ini is not a regular file or too large to be
    // a settings file.
    bool ReadModID(QString* error);
    // Writes ModID to kivo.ini as a whole (the old file or the new one, never half), synced
    // to the disk; a pipe or a device in its place is refused, not replaced.
    bool WriteModID(QString* error);
    // Set Mod ID: refuses an identifier that kivo.ini cannot hold (a quote, a line break, a
    // character without a single-byte form); otherwise the identifier holds for the run, and
    // the result tells whether kivo.ini took it.
    enum class SetResult
    {
        Refused,
        Saved,
        NotSaved
    };
    SetResult SetModID(const QString& id, QString* error);
    // The same for a command that ends once it is done: no run goes on for the identifier to
    // hold in, so it is set only when kivo.ini took it, and the message says it was not saved.
    bool SaveModID(const QString& id, QString* error);

    // Where each store is: its file in DataDir, or Server when one is set (both stores are
    // then schemas of the server's database).
    QString datPath() const;
    QString refPath() const;
    QString iniPath() const;
    // Which stores these are, for the user: "Data directory: DIR", or "Server: HOST, database
    // DB" (never a password: the URI carries none).
    QString shownPlace() const;
    // The files no file the program writes may replace: kivo.ini, the data directory's
    // stores (also with the stores on a server) and their journal files, and the open stores.
    base::ProtectedFiles protectedFiles() const;

    QString DataDir;
    QString Server; // the server of the stores (a PostgreSQL URI); empty for the files of DataDir
    QString ModID = QStringLiteral("0");
    std::unique_ptr<store::Connection> DatDB;
    std::unique_ptr<store::Connection> RefDB;
    // What opening the stores upgraded, one note a store, naming the copy kept of it.
    QStringList UpgradeNotes;

private:
    void noteUpgrades();
};

} // namespace model
