#pragma once

#include "TempDataDir.h"
#include "model/app/Stores.h"

#include <QString>
#include <memory>

namespace store {
class Connection;
}

namespace kivotest {

// Which stores a data directory's model::Stores reach.
enum class Backend
{
    OfTheRun, // the files of the directory, or on a server run the run's own database
    Files,    // the files of the directory, also on a server run
    Server,   // the run's own database on the test server (a server run only)
};

// Puts the stores of `stores` where `backend` says. Every test places its stores here, so
// that a test registered for both backends runs the same on each.
void placeStores(model::Stores& stores, Backend backend = Backend::OfTheRun);

// model::Stores of a data directory, placed, not opened yet: the stores as another program
// started on that directory reaches them.
std::unique_ptr<model::Stores> storesAt(const QString& dataDir,
                                        Backend backend = Backend::OfTheRun);

} // namespace kivotest

// A test's stores: a fresh data directory (on a server run with the server's stores emptied
// as well, see TempDataDir) and model::Stores on it, placed as the run keeps them. A test
// may shape the directory first (an older store, a file that is not one) and then open().
class StoreFixture
{
public:
    StoreFixture();
    StoreFixture(const StoreFixture&) = delete;
    StoreFixture& operator=(const StoreFixture&) = delete;

    // Creates the missing stores and opens both; false, with *error saying why, when they
    // cannot be opened.
    bool open(QString* error);
    // Another program on the same stores: a model::Stores with connections of its own, not
    // opened yet.
    std::unique_ptr<model::Stores> another() const;

    QString path() const { return dir.path(); }
    store::Connection& dat() const { return *m->DatDB; }
    store::Connection& ref() const { return *m->RefDB; }

    TempDataDir dir;
    std::unique_ptr<model::Stores> m;
};
