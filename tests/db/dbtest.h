// Helpers of the engine tests: a database in memory files, raw page access and key names.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "db/engine.h"
#include "tests/support/dbcheck.h"
#include "tests/support/doubles.h"

namespace kittest {

// The key numbered i: "K" and six digits, so that the order of i is the key order.
inline std::string knum(int i)
{
    char b[16];
    std::snprintf(b, sizeof b, "K%06d", i);
    return b;
}

// A new database T (T.DBF, T.CTL) in memory files; DB2 is unset.
struct memdb {
    memfiles fs;
    mapenv env;
    memdb()
    {
        capturefd out(stdout);
        db::createdb("T");
    }
    db::dbhandle* open(int kb = 100) { return db::opendb("T", kb); }
    std::string dbf() { return bytes("T.DBF"); }
    std::string ctl() { return bytes("T.CTL"); }
    std::string bytes(const std::string& path)
    {
        const auto& v = fs.data[path];
        return std::string(v.begin(), v.end());
    }
    dbcheckresult check(bool strictfill = true) { return dbcheck(dbf(), ctl(), strictfill); }
    // The page at pos as stored.
    const uint8_t* page(int32_t pos) { return fs.data["T.DBF"].data() + pos; }
    int32_t ctlfield(int i) { return db::get32(fs.data["T.CTL"].data() + 4 * i); }
};

// The page at pos as the open session sees it: from its side file where it was written.
inline std::vector<uint8_t> sessionpage(db::dbhandle* h, int32_t pos)
{
    std::vector<uint8_t> p(db::PAGESIZE, 0);
    db::pfread(h, pos, p.data(), db::PAGESIZE);
    return p;
}

// The key of entry i of a page as a string.
inline std::string keyat(const uint8_t* p, int i)
{
    return std::string(db::pg::key(p, i), strnlen(db::pg::key(p, i), db::KEYLEN));
}

inline const std::string highstr() { return std::string(db::highkey, db::KEYLEN - 1); }

// A two-leaf database: K000000 ... K000252 sorted, so the left leaf at 0 holds lowkey and
// K000000 ... K000125 (127 entries), the right leaf at 16384 K000126 ... K000252 and highkey
// (128), the root at 32768. extra keys go in afterwards.
inline void twoleaves(memdb& db, const std::vector<std::string>& extra = {})
{
    db::dbhandle* h = db.open();
    for (int i = 0; i < 253; i++) EXPECT_EQ(db::dbinsert(h, knum(i).c_str()), 0);
    for (const auto& k : extra) EXPECT_EQ(db::dbinsert(h, k.c_str()), 0);
    db::closedb(h);
}

}  // namespace kittest
