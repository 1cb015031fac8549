#pragma once

#include <QString>

namespace store {

// A server's URI as the user gave it may hold a password where libpq does not see one, and
// libpq's reason for a URI it cannot read quotes the part it stumbled on: neither may reach a
// message. Both are told here, before anything connects.
namespace server {

// True when the URI may hold a password that libpq would read as something else: libpq ends
// the host part at the first '/', so "postgresql://alice:pa/ss@db/kivo" reads as host
// "alice", port "pa" and database "ss@db/kivo", and every message about that server would show
// the URI whole. Such a URI is told by an '@' after the host part: in the database's name, or
// after a port that is no number.
bool mayHoldSplitPassword(const QString& uri);

// libpq's reason for a URI it cannot read without what it quotes (the whole URI, a
// percent-encoded value, a parameter), any of which may be or hold a password: the words
// before the quote, and the name of an unknown parameter when it can be nothing but one (a
// bare name, in a URI that holds no '@' after its host part).
QString readingError(const QString& reason, const QString& uri);

// The program's own parameter of a server URI, which libpq does not know: pool_mode=direct
// (the default: a connection of its own on the server) or pool_mode=transaction (through a
// connection pooler that hands the server's connections from client to client at every
// transaction, where nothing that outlasts a transaction can be used). The URI without it goes to
// libpq. False, saying why, for another value.
enum class PoolMode
{
    Direct,
    Transaction
};
bool splitPoolMode(const QString& uri, QString* rest, PoolMode* mode, QString* error);

} // namespace server

} // namespace store
