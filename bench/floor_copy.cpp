// The copy floor: the store's part of Make Copy and nothing else. Adds configuration NEW
// with every class of SOURCE in one transaction: one insert ... select for the classes.
//
//   kivo-floor-copy STORE SOURCE NEW

#include "BenchSqlite.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: kivo-floor-copy STORE SOURCE NEW\n");
        return 2;
    }
    sqlite3* db = bench::openStore(argv[1]);
    // The names here are ASCII, whose key (package_key) is the name in lower case.
    sqlite3_stmt* package = bench::prepare(
        db, "INSERT INTO package (package_name, package_key) VALUES (?1, lower(?1))");
    sqlite3_stmt* copy =
        bench::prepare(db, "INSERT INTO classdef (" + bench::columnList() + ") SELECT ?1, " +
                               bench::columnList(1) + " FROM classdef WHERE package_name = ?2");
    bench::exec(db, "BEGIN IMMEDIATE");
    sqlite3_bind_text(package, 1, argv[3], -1, SQLITE_STATIC);
    bench::step(db, package);
    sqlite3_bind_text(copy, 1, argv[3], -1, SQLITE_STATIC);
    sqlite3_bind_text(copy, 2, argv[2], -1, SQLITE_STATIC);
    bench::step(db, copy);
    bench::exec(db, "COMMIT");
    sqlite3_finalize(copy);
    sqlite3_finalize(package);
    sqlite3_close(db);
    return 0;
}
