// The select floor: the store's part of an export and nothing else. For each NAME, reads
// the configuration's classes in class_num order through one prepared statement reused
// for every configuration, and prints every column of every row to OUTDIR/floor-K.txt.
//
//   kivo-floor-select STORE OUTDIR NAME...

#include "BenchSqlite.h"

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: kivo-floor-select STORE OUTDIR NAME...\n");
        return 2;
    }
    sqlite3* db = bench::openStore(argv[1]);
    sqlite3_stmt* select = bench::prepare(db, "SELECT " + bench::columnList() +
                                                  " FROM classdef WHERE package_name = ?1"
                                                  " ORDER BY class_num");
    for (int k = 3; k < argc; ++k) {
        const std::string path = std::string(argv[2]) + "/floor-" + std::to_string(k - 2) + ".txt";
        FILE* out = std::fopen(path.c_str(), "wb");
        if (!out) {
            std::perror(path.c_str());
            return 1;
        }
        sqlite3_bind_text(select, 1, argv[k], -1, SQLITE_STATIC);
        int rc;
        while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
            for (int c = 0; c < bench::kColumnCount; ++c) {
                if (c)
                    std::fputc(' ', out);
                const auto* text = sqlite3_column_text(select, c);
                if (text)
                    std::fwrite(text, 1, size_t(sqlite3_column_bytes(select, c)), out);
            }
            std::fputs("\r\n", out);
        }
        if (rc != SQLITE_DONE)
            bench::fail(db, "select");
        sqlite3_reset(select);
        if (std::fclose(out) != 0) {
            std::perror(path.c_str());
            return 1;
        }
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return 0;
}
