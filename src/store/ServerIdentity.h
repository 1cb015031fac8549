#pragma once

#include <QString>

namespace store {

namespace server {

// The server a URI names, as the files keep it beside what they pulled from it: its hosts,
// ports and database, without the user or the connection's options, so that the same
// server reached with another sslmode or time-out is the same. Empty when libpq cannot read
// the URI (store::server::checkUri tells why).
QString identity(const QString& uri);

} // namespace server

} // namespace store
