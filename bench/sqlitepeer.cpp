/*
 * Stores text lines as the primary key of one SQLite table and reads them back in key order
 * through callbacks. The constructor sets up the connection, the table and the insert statement;
 * the read statements are prepared on first use, kept for later calls and finalized in the
 * destructor. Each run ends in a reset so that its statement can be stepped again. SQLite errors
 * all pass through one function that throws with the connection's message.
 */
#include "bench/sqlitepeer.h"

#include <stdexcept>

namespace bench {

namespace {

// Each star's name: the key up to its first blank.
size_t starlen(const char* key, size_t len)
{
    // A key without a blank counts as a name in full.
    size_t n = 0;
    while (n < len && key[n] != ' ') n++;
    return n;
}

// The pointer belongs to SQLite and holds only until the statement is stepped, reset or finalized,
// so callers use or copy the key before that.
const char* text(sqlite3_stmt* st, size_t& len)
{
    len = static_cast<size_t>(sqlite3_column_bytes(st, 0));
    return reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
}

}  // namespace

sqlitepeer::sqlitepeer(const std::string& path, bool safe)
{
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) fail(path.c_str());
    exec(safe ? "PRAGMA journal_mode=DELETE" : "PRAGMA journal_mode=OFF");
    exec(safe ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF");
    // The table must exist before the INSERT is prepared, since preparing resolves table names.
    exec("CREATE TABLE IF NOT EXISTS obs(line TEXT PRIMARY KEY) WITHOUT ROWID");
    ins_ = prepare("INSERT OR IGNORE INTO obs(line) VALUES(?1)");
}

sqlitepeer::~sqlitepeer()
{
    // Statements never prepared are still null, which finalize accepts. All must go before the
    // close, which refuses while any remain.
    for (sqlite3_stmt* st : {ins_, scan_, range_, first_, after_}) sqlite3_finalize(st);
    sqlite3_close(db_);
}

void sqlitepeer::fail(const char* what)
{
    // A failed open normally still leaves a handle carrying the message; it is null only when
    // memory for it ran out.
    throw std::runtime_error(std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : "no memory"));
}

void sqlitepeer::exec(const char* sql)
{
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
}

sqlite3_stmt* sqlitepeer::prepare(const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) fail(sql);
    return st;
}

void sqlitepeer::begin() { exec("BEGIN"); }

void sqlitepeer::insert(const char* line, size_t len)
{
    // SQLITE_STATIC makes no copy, so line must stay unchanged until the step below has run.
    sqlite3_bind_text(ins_, 1, line, static_cast<int>(len), SQLITE_STATIC);
    // A duplicate also ends in SQLITE_DONE, because of OR IGNORE.
    if (sqlite3_step(ins_) != SQLITE_DONE) fail("INSERT");
    sqlite3_reset(ins_);
}

void sqlitepeer::commit() { exec("COMMIT"); }

long sqlitepeer::scan(const keyfn& fn)
{
    if (!scan_) scan_ = prepare("SELECT line FROM obs ORDER BY line");
    long n = 0;
    int rc;
    size_t len;
    while ((rc = sqlite3_step(scan_)) == SQLITE_ROW) {
        const char* key = text(scan_, len);
        fn(key, len);
        n++;
    }
    sqlite3_reset(scan_);
    // rc still holds the last step's result, which tells the end of the rows from an error.
    if (rc != SQLITE_DONE) fail("scan");
    return n;
}

long sqlitepeer::range(const std::string& lo, const std::string& hi, const keyfn& fn)
{
    if (!range_)
        range_ = prepare("SELECT line FROM obs WHERE line > ?1 AND line <= ?2 ORDER BY line");
    sqlite3_bind_text(range_, 1, lo.data(), static_cast<int>(lo.size()), SQLITE_STATIC);
    sqlite3_bind_text(range_, 2, hi.data(), static_cast<int>(hi.size()), SQLITE_STATIC);
    long n = 0;
    int rc;
    size_t len;
    while ((rc = sqlite3_step(range_)) == SQLITE_ROW) {
        const char* key = text(range_, len);
        fn(key, len);
        n++;
    }
    sqlite3_reset(range_);
    if (rc != SQLITE_DONE) fail("range");
    return n;
}

long sqlitepeer::stars(const keyfn& fn)
{
    if (!first_) first_ = prepare("SELECT line FROM obs ORDER BY line LIMIT 1");
    if (!after_) after_ = prepare("SELECT line FROM obs WHERE line > ?1 ORDER BY line LIMIT 1");
    long n = 0;
    std::string bound;
    sqlite3_stmt* st = first_;
    int rc;
    size_t len;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const char* key = text(st, len);
        size_t name = starlen(key, len);
        fn(key, name);
        n++;
        // Copied before the reset invalidates key. After "CYGSS 202610011830 84 Kis" the bound is
        // "CYGSS \x7f", which sorts above keys whose second word starts with a digit, so the next
        // search skips the star's other lines with one lookup.
        bound.assign(key, name).append(" \x7f");
        sqlite3_reset(st);
        st = after_;
        sqlite3_bind_text(st, 1, bound.data(), static_cast<int>(bound.size()), SQLITE_STATIC);
    }
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) fail("stars");
    return n;
}

long sqlitepeer::count()
{
    sqlite3_stmt* st = prepare("SELECT count(*) FROM obs");
    // A count is never negative, so -1 can mark a failed step until the statement is finalized.
    long n = sqlite3_step(st) == SQLITE_ROW ? static_cast<long>(sqlite3_column_int64(st, 0)) : -1;
    sqlite3_finalize(st);
    if (n < 0) fail("count");
    return n;
}

}  // namespace bench
