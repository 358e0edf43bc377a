// The LMDB peer of the benchmarks: the std lines in an LMDB environment the way a user of its
// C library would keep them, for enginebench (in-process) and the lmdbpeer program (whole
// processes, bench/run).
//
// One file (MDB_NOSUBDIR, with its lock file beside it), the unnamed database, the whole line as
// the key and an empty value; a load is one write transaction of mdb_put calls with
// MDB_NOOVERWRITE (a line already present is ignored, as the kit ignores it), committed with
// LMDB's default durability (the commit flushes the data file to the disk). The reads are the
// kit's read cases, each in a read transaction of its own: a full scan in key order, the keys
// of one star, and the walk over the distinct stars.
#pragma once
#include <lmdb.h>

#include <cstddef>
#include <functional>
#include <string>

namespace bench {

// Receives keys (or star names) in key order.
using keyfn = std::function<void(const char* key, size_t len)>;

class lmdbpeer {
public:
    // Opens the environment in the file path, made when missing (writable), or an existing one
    // for reading only. A failure here or in any call below throws std::runtime_error with
    // LMDB's words.
    lmdbpeer(const std::string& path, bool writable);
    ~lmdbpeer();
    lmdbpeer(const lmdbpeer&) = delete;
    lmdbpeer& operator=(const lmdbpeer&) = delete;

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
    // A read transaction and a cursor on the database, ended when it goes.
    struct reader {
        explicit reader(lmdbpeer& p);
        ~reader();
        MDB_txn* txn = nullptr;
        MDB_cursor* cur = nullptr;
    };

    void check(int rc, const char* what);

    MDB_env* env_ = nullptr;
    MDB_dbi dbi_ = 0;
    MDB_txn* txn_ = nullptr;  // the write transaction between begin and commit
};

}  // namespace bench
