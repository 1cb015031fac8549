#pragma once

struct pg_conn;

namespace store {

// What a PostgreSQL server says beside its answers: notices and warnings (a note on a name it
// shortened, a user's trigger that raises one, a database whose collation changed). They are
// no part of a command's answer, and libpq would print them on standard error beside the one
// line a command prints when it fails: they become Qt's notes (category kivo.server.notice),
// which kivo-cli shows under KIVO_DEBUG.
namespace server {

// From now on, what the server says on this connection becomes a note.
void noteNotices(pg_conn* connection);

// libpq prints what the server says while a connection is being made on standard error
// itself: a notice processor can only be set on the connection Qt's driver hands over once it
// is made. While an object of this class lives, standard error is a file of its own; what
// libpq wrote there becomes a note when it goes. Left alone (nothing held) when the system
// gives no such file.
class HeldStandardError
{
public:
    HeldStandardError();
    ~HeldStandardError();
    HeldStandardError(const HeldStandardError&) = delete;
    HeldStandardError& operator=(const HeldStandardError&) = delete;

private:
    void close();
    int m_saved = -1;
    int m_file = -1;
};

} // namespace server

} // namespace store
