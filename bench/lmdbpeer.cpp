/*
 * Keeps lines as the keys of one LMDB database and reads them back in key order. The constructor
 * opens the environment and the database handle that later calls share. Writing goes begin,
 * insert, commit, with the write transaction held in txn_ between them; each read makes a reader,
 * whose transaction and cursor end with the call. Failure codes go through check, which throws,
 * while a duplicate on insert and the end of a walk count as normal.
 */
#include "bench/lmdbpeer.h"

#include <cstring>
#include <stdexcept>

namespace bench {

namespace {

// The largest the file may grow to: room for far more than the benchmarks' 10M keys. It is
// address space only; the file takes the pages it uses.
const size_t MAPSIZE = size_t{64} << 30;

// Keys carry no terminating zero, so len bounds the search; a key without a blank counts whole.
size_t starlen(const char* key, size_t len)
{
    size_t n = 0;
    while (n < len && key[n] != ' ') n++;
    return n;
}

MDB_val val(const char* p, size_t n) { return MDB_val{n, const_cast<char*>(p)}; }

const char* bytes(const MDB_val& v) { return static_cast<const char*>(v.mv_data); }

// Puts the cursor on the first key strictly after text (as the kit's getnext goes).
int seekafter(MDB_cursor* cur, const std::string& text, MDB_val& key)
{
    MDB_val data;
    key = val(text.data(), text.size());
    int rc = mdb_cursor_get(cur, &key, &data, MDB_SET_RANGE);  // the first key >= text
    // MDB_SET_RANGE also stops on a key equal to text, which must be stepped over to keep the
    // bound exclusive.
    if (rc == MDB_SUCCESS && key.mv_size == text.size() &&
        std::memcmp(key.mv_data, text.data(), text.size()) == 0)
        rc = mdb_cursor_get(cur, &key, &data, MDB_NEXT);
    return rc;
}

}  // namespace

lmdbpeer::lmdbpeer(const std::string& path, bool writable)
{
    check(mdb_env_create(&env_), "mdb_env_create");
    check(mdb_env_set_mapsize(env_, MAPSIZE), "mdb_env_set_mapsize");
    check(mdb_env_open(env_, path.c_str(), MDB_NOSUBDIR | (writable ? 0 : MDB_RDONLY), 0644),
          path.c_str());
    MDB_txn* txn = nullptr;
    check(mdb_txn_begin(env_, nullptr, writable ? 0 : MDB_RDONLY, &txn), "mdb_txn_begin");
    int rc = mdb_dbi_open(txn, nullptr, 0, &dbi_);
    if (rc != MDB_SUCCESS) mdb_txn_abort(txn);
    check(rc, "mdb_dbi_open");
    // The handle is usable by later transactions only once this one commits, so a read-only open
    // commits too.
    check(mdb_txn_commit(txn), "mdb_txn_commit");
}

lmdbpeer::~lmdbpeer()
{
    // Lines inserted but not committed are dropped here, before the environment goes.
    if (txn_) mdb_txn_abort(txn_);
    mdb_env_close(env_);
}

void lmdbpeer::check(int rc, const char* what)
{
    if (rc != MDB_SUCCESS) throw std::runtime_error(std::string(what) + ": " + mdb_strerror(rc));
}

void lmdbpeer::begin() { check(mdb_txn_begin(env_, nullptr, 0, &txn_), "mdb_txn_begin"); }

void lmdbpeer::insert(const char* line, size_t len)
{
    MDB_val key = val(line, len), data = val("", 0);
    int rc = mdb_put(txn_, dbi_, &key, &data, MDB_NOOVERWRITE);
    if (rc != MDB_KEYEXIST) check(rc, "mdb_put");
}

void lmdbpeer::commit()
{
    MDB_txn* txn = txn_;
    txn_ = nullptr;  // a commit ends the transaction whether it succeeds or not
    check(mdb_txn_commit(txn), "mdb_txn_commit");
}

lmdbpeer::reader::reader(lmdbpeer& p)
{
    p.check(mdb_txn_begin(p.env_, nullptr, MDB_RDONLY, &txn), "mdb_txn_begin");
    int rc = mdb_cursor_open(txn, p.dbi_, &cur);
    // The destructor does not run when a constructor throws, so the transaction is ended by hand
    // before check.
    if (rc != MDB_SUCCESS) mdb_txn_abort(txn);
    p.check(rc, "mdb_cursor_open");
}

lmdbpeer::reader::~reader()
{
    mdb_cursor_close(cur);
    mdb_txn_abort(txn);
}

long lmdbpeer::scan(const keyfn& fn)
{
    reader r(*this);
    MDB_val key, data;
    long n = 0;
    int rc = mdb_cursor_get(r.cur, &key, &data, MDB_FIRST);
    for (; rc == MDB_SUCCESS; rc = mdb_cursor_get(r.cur, &key, &data, MDB_NEXT)) {
        fn(bytes(key), key.mv_size);
        n++;
    }
    if (rc != MDB_NOTFOUND) check(rc, "scan");
    return n;
}

long lmdbpeer::range(const std::string& lo, const std::string& hi, const keyfn& fn)
{
    reader r(*this);
    MDB_val key, data, top = val(hi.data(), hi.size());
    long n = 0;
    int rc = seekafter(r.cur, lo, key);
    for (; rc == MDB_SUCCESS; rc = mdb_cursor_get(r.cur, &key, &data, MDB_NEXT)) {
        // Compares in the database's own key order; a key equal to hi is still passed on.
        if (mdb_cmp(r.txn, dbi_, &key, &top) > 0) return n;
        fn(bytes(key), key.mv_size);
        n++;
    }
    if (rc != MDB_NOTFOUND) check(rc, "range");
    return n;
}

long lmdbpeer::stars(const keyfn& fn)
{
    reader r(*this);
    MDB_val key, data;
    std::string bound;
    long n = 0;
    int rc = mdb_cursor_get(r.cur, &key, &data, MDB_FIRST);
    while (rc == MDB_SUCCESS) {
        size_t name = starlen(bytes(key), key.mv_size);
        fn(bytes(key), name);
        n++;
        // From "CASTU 2026..." the bound is "CASTU \x7f", past that star's lines, so one seek
        // reaches the next star.
        bound.assign(bytes(key), name).append(" \x7f");
        rc = seekafter(r.cur, bound, key);
    }
    if (rc != MDB_NOTFOUND) check(rc, "stars");
    return n;
}

long lmdbpeer::count()
{
    reader r(*this);
    MDB_stat st;
    // The total comes from LMDB's own statistics, without a walk.
    check(mdb_stat(r.txn, dbi_, &st), "mdb_stat");
    return static_cast<long>(st.ms_entries);
}

}  // namespace bench
