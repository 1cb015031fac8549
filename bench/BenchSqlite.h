#pragma once

// The SQLite side shared by the floors and the store generator: open a store the way the
// program's connections do, run a statement, bind a class row. Any failure ends the
// benchmark program with the store's own message.

#include "BenchRows.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

[[noreturn]] inline void fail(sqlite3* db, const std::string& what)
{
    std::fprintf(stderr, "%s: %s\n", what.c_str(), db ? sqlite3_errmsg(db) : "out of memory");
    std::exit(1);
}

inline void exec(sqlite3* db, const std::string& sql)
{
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), msg ? msg : "?");
        std::exit(1);
    }
}

// The same connection settings as the program's: WAL, a busy timeout, foreign keys on.
inline sqlite3* openStore(const char* path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail(db, std::string("open ") + path);
    sqlite3_busy_timeout(db, 5000);
    exec(db, "PRAGMA journal_mode = WAL");
    exec(db, "PRAGMA foreign_keys = ON");
    return db;
}

inline sqlite3_stmt* prepare(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) !=
        SQLITE_OK)
        fail(db, "prepare " + sql);
    return st;
}

inline void step(sqlite3* db, sqlite3_stmt* st)
{
    if (sqlite3_step(st) != SQLITE_DONE)
        fail(db, sqlite3_sql(st));
    sqlite3_reset(st);
}

// "INSERT INTO classdef (59 columns) VALUES (?1, ..., ?59)"
inline std::string insertClassSql()
{
    std::string marks;
    for (int i = 1; i <= kColumnCount; ++i)
        marks.append(i > 1 ? ", ?" : "?").append(std::to_string(i));
    return "INSERT INTO classdef (" + columnList() + ") VALUES (" + marks + ")";
}

inline void bindClass(sqlite3_stmt* st, const std::string& config, const ClassRow& c)
{
    int p = 1;
    auto text = [&](const std::string& s) {
        sqlite3_bind_text(st, p++, s.data(), int(s.size()), SQLITE_TRANSIENT);
    };
    auto num = [&](int v) { sqlite3_bind_int(st, p++, v); };
    text(config);
    num(c.classNum);
    text(c.className);
    text(c.model);
    text(c.skin1);
    text(c.skin2);
    num(c.decoy);
    num(c.health);
    num(c.armor);
    num(c.speed);
    for (int a : c.ammo)
        num(a);
    for (int k = 1; k <= 10; ++k)
        num(c.w[k]);
    for (int k = 1; k <= 3; ++k)
        num(c.g[k]);
    for (int k = 1; k <= 9; ++k)
        num(c.items[k]);
    for (int k = 1; k <= 21; ++k)
        num(c.special[k]);
}

} // namespace bench
