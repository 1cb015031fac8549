/*
 * A store's place is told by one field of model::Stores: an empty Server means the files of the
 * data directory, a URI means the database it names. The field is filled right after construction
 * and before openStores() is called.
 */
#include "StoreFixture.h"
#include "TestServer.h"

#include "store/Database.h"

namespace kivotest {

void placeStores(model::Stores& stores, Backend backend)
{
    switch (backend) {
    case Backend::OfTheRun:
        stores.Server = testserver::uri();
        break;
    case Backend::Files:
        stores.Server.clear();
        break;
    case Backend::Server:
        if (!testserver::active())
            qFatal("the stores are asked for on the test server, but this is no server run "
                   "(tests/support/on_server.sh gives one)");
        stores.Server = testserver::uri();
        break;
    }
}

std::unique_ptr<model::Stores> storesAt(const QString& dataDir, Backend backend)
{
    auto stores = std::make_unique<model::Stores>(dataDir);
    placeStores(*stores, backend);
    return stores;
}

} // namespace kivotest

// dir is declared before m, so the directory exists and the server's stores are already emptied
// when storesAt() runs.
StoreFixture::StoreFixture() : m(kivotest::storesAt(dir.path())) {}

bool StoreFixture::open(QString* error)
{
    return m->openStores(error);
}

std::unique_ptr<model::Stores> StoreFixture::another() const
{
    // Server is copied, not placed anew, so a test that changed it on m gets a second program on
    // the same stores.
    auto other = std::make_unique<model::Stores>(m->DataDir);
    other->Server = m->Server;
    return other;
}
