// The start floor: what `kivo-cli list` cannot do without. Starts Qt Core (the program's
// runtime), opens the configuration store once with the C API, and writes the
// names in the list's order to standard output in one write.
//
//   kivo-floor-start STORE

#include <QCoreApplication>

#include <sqlite3.h>

#include <cstdio>
#include <string>

#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kivo-floor-start STORE\n");
        return 2;
    }
    // Opened as the program opens a store it only reads: without a -wal file no other
    // program has it open, and an immutable read-only handle leaves no -wal or -shm file
    // behind (a plain read-only one would); otherwise read and write, as a connection.
    const std::string path = argv[1];
    const bool alone = access((path + "-wal").c_str(), F_OK) != 0;
    const std::string name = alone ? "file:" + path + "?mode=ro&immutable=1" : path;
    const int flags = alone ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "open %s: %s\n", argv[1], db ? sqlite3_errmsg(db) : "out of memory");
        return 1;
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* list = nullptr;
    if (sqlite3_prepare_v2(db,
                           "select package_name from package where package_key >= ' ' "
                           "order by package_key",
                           -1, &list, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    std::string lines;
    int rc;
    while ((rc = sqlite3_step(list)) == SQLITE_ROW) {
        lines.append(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)),
                     size_t(sqlite3_column_bytes(list, 0)));
        lines += '\n';
    }
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "select: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    sqlite3_finalize(list);
    sqlite3_close(db);
    for (size_t at = 0; at < lines.size();) {
        const ssize_t n = ::write(STDOUT_FILENO, lines.data() + at, lines.size() - at);
        if (n <= 0) {
            std::perror("write");
            return 1;
        }
        at += size_t(n);
    }
    return 0;
}
