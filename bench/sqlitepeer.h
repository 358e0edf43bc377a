// The SQLite peer of the benchmarks: the std lines kept the way a user of SQLite's C library
// would keep them, for enginebench (in-process) and the sqlitepeer program (whole processes,
// bench/run).
//
// The table is obs(line TEXT PRIMARY KEY) WITHOUT ROWID, the whole line as the key; a load is
// one prepared INSERT OR IGNORE bound per line (a duplicate line is ignored, as the kit ignores
// it), all in one transaction. Two modes: fast (journal_mode=OFF, synchronous=OFF) and safe
// (journal_mode=DELETE, synchronous=FULL, SQLite's defaults). The reads are the kit's read
// cases: a full scan in key order, the keys of one star, and the walk over the distinct stars.
#pragma once
#include <sqlite3.h>

#include <cstddef>
#include <functional>
#include <string>

namespace bench {

// Receives keys (or star names) in key order.
using keyfn = std::function<void(const char* key, size_t len)>;

class sqlitepeer {
public:
    // Opens the database file at path, made with its table when missing. A failure here or
    // in any call below throws std::runtime_error with SQLite's words.
    sqlitepeer(const std::string& path, bool safe);
    ~sqlitepeer();
    sqlitepeer(const sqlitepeer&) = delete;
    sqlitepeer& operator=(const sqlitepeer&) = delete;

    void begin();
    // Adds one line as a key; a line already present is ignored.
    void insert(const char* line, size_t len);
    void commit();

    // Every key in order; the number of keys.
    long scan(const keyfn& fn);
    // The keys above lo up to and including hi, in order; their number.
    long range(const std::string& lo, const std::string& hi, const keyfn& fn);
    // Each star once, in key order (the first word of a key), found as the kit's allstars
    // finds it: the first key, then the first key after "STAR \x7f", and so on; their number.
    long stars(const keyfn& fn);
    long count();

private:
    void exec(const char* sql);
    sqlite3_stmt* prepare(const char* sql);
    [[noreturn]] void fail(const char* what);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* ins_ = nullptr;
    sqlite3_stmt* scan_ = nullptr;
    sqlite3_stmt* range_ = nullptr;
    sqlite3_stmt* first_ = nullptr;
    sqlite3_stmt* after_ = nullptr;
};

}  // namespace bench
