// The insert floor: the store's part of an import and nothing else. Adds CONFIGS
// configurations of CLASSES made-up classes each (all 59 columns) in one transaction,
// through one prepared statement reused for every row.
//
//   kivo-floor-insert STORE PREFIX CONFIGS CLASSES [--seed S] [--first K] [--no-foreign-keys]
//
// --first K starts at the configuration of index K (0 unless told), so one configuration at
// a time can go in by its own process, as kivo-cli imports them. --no-foreign-keys leaves
// the connection's foreign key check off: the store's bare insert, which the import, with its
// deferred check on the configuration, can approach but not pass.

#include "BenchSqlite.h"

#include <cstring>

int main(int argc, char** argv)
{
    long long configs = 0, classes = 0, seed = 1, first = 0;
    bool foreignKeys = true;
    bool ok =
        argc >= 5 && bench::parseCount(argv[3], &configs) && bench::parseCount(argv[4], &classes);
    for (int i = 5; ok && i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seed") && i + 1 < argc)
            ok = bench::parseCount(argv[++i], &seed);
        else if (!std::strcmp(argv[i], "--first") && i + 1 < argc)
            ok = bench::parseCount(argv[++i], &first);
        else if (!std::strcmp(argv[i], "--no-foreign-keys"))
            foreignKeys = false;
        else
            ok = false;
    }
    if (!ok) {
        std::fprintf(stderr, "usage: kivo-floor-insert STORE PREFIX CONFIGS CLASSES [--seed S] "
                             "[--first K] [--no-foreign-keys]\n");
        return 2;
    }
    sqlite3* db = bench::openStore(argv[1]);
    if (!foreignKeys)
        bench::exec(db, "PRAGMA foreign_keys = OFF");
    // The names here are ASCII, whose key (package_key) is the name in lower case.
    sqlite3_stmt* package = bench::prepare(
        db, "INSERT INTO package (package_name, package_key) VALUES (?1, lower(?1))");
    sqlite3_stmt* insert = bench::prepare(db, bench::insertClassSql());
    bench::exec(db, "BEGIN IMMEDIATE");
    for (int k = int(first); k < first + configs; ++k) {
        const std::string name = bench::configName(argv[2], k);
        for (int n = 1; n <= classes; ++n) {
            bench::bindClass(insert, name, bench::makeClass(uint64_t(seed), k, n));
            bench::step(db, insert);
        }
        sqlite3_bind_text(package, 1, name.data(), int(name.size()), SQLITE_TRANSIENT);
        bench::step(db, package);
    }
    bench::exec(db, "COMMIT");
    sqlite3_finalize(insert);
    sqlite3_finalize(package);
    sqlite3_close(db);
    return 0;
}
