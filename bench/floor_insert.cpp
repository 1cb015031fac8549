// The insert floor: the store's part of an import and nothing else. Adds CONFIGS
// configurations of CLASSES made-up classes each (all 59 columns) in one transaction,
// through one prepared statement reused for every row.
//
//   kivo-floor-insert STORE PREFIX CONFIGS CLASSES [SEED]

#include "BenchSqlite.h"

int main(int argc, char** argv)
{
    long long configs = 0, classes = 0, seed = 1;
    if ((argc != 5 && argc != 6) || !bench::parseCount(argv[3], &configs) ||
        !bench::parseCount(argv[4], &classes) ||
        (argc == 6 && !bench::parseCount(argv[5], &seed))) {
        std::fprintf(stderr, "usage: kivo-floor-insert STORE PREFIX CONFIGS CLASSES [SEED]\n");
        return 2;
    }
    sqlite3* db = bench::openStore(argv[1]);
    // The names here are ASCII, whose key (package_key) is the name in lower case.
    sqlite3_stmt* package = bench::prepare(
        db, "INSERT INTO package (package_name, package_key) VALUES (?1, lower(?1))");
    sqlite3_stmt* insert = bench::prepare(db, bench::insertClassSql());
    bench::exec(db, "BEGIN IMMEDIATE");
    for (int k = 0; k < configs; ++k) {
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
