// Randomised runs of insertions and deletions against a std::set, with the consistency
// checker after each close and walks of the database compared with the set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <set>

#include "tests/db/dbtest.h"

namespace {

using kittest::memdb;
using model = std::set<std::string>;

// The kb that gives n cache slots.
int kbfor(int slots) { return (slots * 16390 + 1023) / 1024; }

// A key of 1 to 70 bytes: a printable first byte, then printable or 8-bit bytes. shortkeys
// draws from a small alphabet so that keys share long prefixes and repeat.
std::string randomkey(std::mt19937& rng, bool shortkeys)
{
    int len = shortkeys ? 1 + static_cast<int>(rng() % 6) : 1 + static_cast<int>(rng() % 70);
    std::string k;
    for (int i = 0; i < len; i++) {
        unsigned c;
        // Short keys start with A, B or C and go on with any of the six characters, 0x90 included.
        // Long keys start in 0x21 to 0x7E and go on in 0x20 to 0x7E or, one time in eight, 0x80 to
        // 0xFF. No byte is ever NUL, so c_str() hands over the whole key.
        if (shortkeys)
            c = "ABC a\x90"[rng() % (i == 0 ? 3 : 6)];
        else if (i == 0)
            c = 0x21 + rng() % 0x5E;
        else
            c = rng() % 8 == 0 ? 0x80 + rng() % 0x80 : 0x20 + rng() % 0x5F;
        k += static_cast<char>(c);
    }
    return k;
}

// Cuts a text to what fits in KEYLEN with its NUL, so that the model holds the same bytes as the
// database gives back.
std::string stored(const std::string& text) { return text.substr(0, db::KEYLEN - 1); }

// A key of the model near a random text (the model must not be empty).
std::string pick(const model& m, std::mt19937& rng)
{
    // A text above every key wraps round to the first one; with an empty model that would
    // dereference end().
    auto it = m.lower_bound(stored(randomkey(rng, false)));
    return it == m.end() ? *m.begin() : *it;
}
std::string str(const db::cursor& c) { return std::string(c.key, strnlen(c.key, db::KEYLEN)); }

// Compares the database's walks with the model.
void verify(db::dbhandle* h, const model& m, std::mt19937& rng, const std::string& what)
{
    std::vector<std::string> fwd, back;
    db::cursor c;
    db::setkey(c, "");
    while (db::getnext(h, &c) == 0) fwd.push_back(str(c));
    // std::string compares bytes as unsigned, so the walk must put 0x90 after 'a' to agree with
    // the set.
    ASSERT_EQ(fwd, std::vector<std::string>(m.begin(), m.end())) << what << ": getnext walk";
    // Start above every key the generator makes: "~" then 0xFF bytes.
    std::string start = "~" + std::string(58, '\xff');
    db::setkey(c, start.c_str());
    while (db::getprev(h, &c) == 0) back.push_back(str(c));
    // Strictly below, because getprev does not return the key it starts from, and a long key could
    // equal start.
    std::vector<std::string> want;
    for (auto it = m.begin(); it != m.end(); ++it)
        if (*it < start) want.push_back(*it);
    std::reverse(want.begin(), want.end());
    ASSERT_EQ(back, want) << what << ": getprev walk";

    // Odd rounds start from a key that is present, even ones from a random text that mostly is
    // not. With keys A and C, both B and C must give A as the previous key; the next one is C
    // after B, and none after C.
    for (int t = 0; t < 30; t++) {
        std::string from = stored(randomkey(rng, false));
        if (!m.empty() && t % 2) from = pick(m, rng);
        db::setkey(c, from.c_str());
        auto up = m.upper_bound(from);
        int r = db::getnext(h, &c);
        ASSERT_EQ(r, up == m.end() ? -1 : 0) << what << ": next after " << from;
        if (r == 0) {
            ASSERT_EQ(str(c), *up) << what;
        }
        // getnext has moved the cursor, so it is set again before going the other way.
        db::setkey(c, from.c_str());
        auto lo = m.lower_bound(from);
        r = db::getprev(h, &c);
        ASSERT_EQ(r, lo == m.begin() ? -1 : 0) << what << ": prev before " << from;
        if (r == 0) {
            ASSERT_EQ(str(c), *std::prev(lo)) << what;
        }

        // The bound extends from by one to three equal bytes. If from already has the full length,
        // the cut bound equals from and the range is empty.
        std::string upper = from + std::string(1 + rng() % 3, static_cast<char>(0x40 + rng() % 60));
        db::setkey(c, from.c_str());
        std::vector<std::string> got;
        int s = db::scankeys(h, &c, upper.c_str(), [&](const char* k) { got.emplace_back(k); });
        // upper_bound at both ends leaves from out and takes a key equal to the bound in.
        std::vector<std::string> inrange(m.upper_bound(from), m.upper_bound(stored(upper)));
        ASSERT_EQ(got, inrange) << what << ": scan " << from << " .. " << upper;
        // A negative result means the scan ran off the last key; otherwise it stopped at a key
        // above the bound.
        ASSERT_EQ(s < 0, m.upper_bound(stored(upper)) == m.end()) << what;
    }
}

// Call it after closedb, as it looks at the files and not at a handle. The depth is set before the
// assertions, so the caller has it even when they fail.
void checkfiles(memdb& db, const model& m, const std::string& what, int* depth = nullptr)
{
    auto r = db.check();
    if (depth) *depth = r.depth;
    ASSERT_EQ(r.text(), "") << what;
    ASSERT_EQ(r.keys, std::vector<std::string>(m.begin(), m.end())) << what;
}

enum class order { sorted, reversed, random };

struct scenario {
    const char* what;
    order load;
    // Counts draws, not distinct keys: repeats leave the model smaller.
    int keys;   // loaded first
    int mixed;  // random inserts and deletes afterwards
    int slots;  // cache slots
    bool shortkeys;
    unsigned seed;
    int depth;  // levels after the load
};

// googletest finds this by its name and prints the scenario's text instead of its raw bytes.
void PrintTo(const scenario& s, std::ostream* os) { *os << s.what; }

const scenario scenarios[] = {
    {"sorted load, small cache", order::sorted, 34000, 8000, 3, false, 1, 3},
    {"reversed load, 4 slots", order::reversed, 20000, 8000, 4, false, 2, 2},
    {"random load, 6 slots", order::random, 20000, 10000, 6, false, 3, 2},
    {"random load to three levels", order::random, 60000, 20000, 7, false, 7, 3},
    {"random load, 39 slots", order::random, 12000, 12000, 39, false, 4, 2},
    {"short keys, many repeats", order::random, 3000, 6000, 5, true, 5, 2},
    {"small database", order::random, 600, 4000, 3, false, 6, 2},
};

struct Model : ::testing::TestWithParam<scenario> {};

TEST_P(Model, InsertDeleteAgainstASet)
{
    const scenario& sc = GetParam();
    SCOPED_TRACE(sc.what);
    // One generator feeds the keys, the choices and the probes in verify, so an extra draw
    // anywhere changes everything after it in the scenario.
    std::mt19937 rng(sc.seed);
    memdb db;
    model m;
    std::vector<std::string> keys;
    while (static_cast<int>(keys.size()) < sc.keys)
        keys.push_back(stored(randomkey(rng, sc.shortkeys)));
    if (sc.load == order::sorted) std::sort(keys.begin(), keys.end());
    // Sorting through reverse iterators leaves the keys in descending order.
    if (sc.load == order::reversed) std::sort(keys.rbegin(), keys.rend());

    db::dbhandle* h = db.open(kbfor(sc.slots));
    ASSERT_NE(h, nullptr);
    // Guards the rounding in kbfor: 3 slots need 49170 bytes, which gives 49 KB and no room for a
    // fourth.
    ASSERT_EQ(h->ncache, sc.slots);
    for (const auto& k : keys) {
        ASSERT_EQ(db::dbinsert(h, k.c_str()), 0) << k;
        m.insert(k);
    }
    verify(h, m, rng, "after the load");
    db::closedb(h);
    int depth = 0;
    checkfiles(db, m, "after the load", &depth);
    EXPECT_EQ(depth, sc.depth);

    h = db.open(kbfor(sc.slots));
    for (int i = 0; i < sc.mixed; i++) {
        std::string k;
        if (!m.empty() && rng() % 2) {
            k = pick(m, rng);
        } else {
            k = stored(randomkey(rng, sc.shortkeys));
        }
        // Three steps in five delete. About half the keys come from the model, so with long keys
        // some 30% of steps remove one and 20% add one: the database slowly shrinks.
        if (rng() % 5 < 3) {
            // Taken before the model changes: dbdelete returns 1 for a key that is not there.
            int want = m.count(k) ? 0 : 1;
            ASSERT_EQ(db::dbdelete(h, k.c_str()), want) << "delete " << k;
            m.erase(k);
        } else {
            ASSERT_EQ(db::dbinsert(h, k.c_str()), 0) << "insert " << k;
            m.insert(k);
        }
        if (i % 2500 == 2499) verify(h, m, rng, "during the mixed run");
    }
    db::closedb(h);
    checkfiles(db, m, "after the mixed run");

    // Empty it in random order: however deep it was, a root leaf of the sentinels remains.
    h = db.open(kbfor(sc.slots));
    std::vector<std::string> left(m.begin(), m.end());
    std::shuffle(left.begin(), left.end(), rng);
    for (size_t i = 0; i < left.size(); i++) {
        ASSERT_EQ(db::dbdelete(h, left[i].c_str()), 0) << left[i];
        m.erase(left[i]);
        if (i % 5000 == 4999) {
            verify(h, m, rng, "while emptying");
        }
    }
    verify(h, m, rng, "empty");
    db::closedb(h);
    checkfiles(db, m, "empty");
    const uint8_t* root = db.page(db.ctlfield(0));
    EXPECT_EQ(db::pg::pageatr(root), 1);
    EXPECT_EQ(db::pg::ndata(root), 2);
}

INSTANTIATE_TEST_SUITE_P(Runs, Model, ::testing::ValuesIn(scenarios),
                         [](const ::testing::TestParamInfo<scenario>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "sorted load, small cache" becomes sorted_load__small_cache. Two
                             // texts that differ only in punctuation would clash.
                             std::string name;
                             for (const char* p = info.param.what; *p; p++)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

}  // namespace
