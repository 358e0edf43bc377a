/*
 * Checks the search in a page and the walks over a database. dsearch is tried on pages made by
 * hand; getnext, getprev and scankeys run over databases of no, two and 1000 keys and over a
 * cached page put out of order. A cursor is set by setkey and then carries the walk: each
 * successful step stores the key found, and the next call goes on from there. Its slot, fpos and
 * index are hints to where that key lies; the key decides when they do not fit.
 */
#include <gtest/gtest.h>

#include "tests/db/dbtest.h"

namespace {

using kittest::knum;
using kittest::memdb;

std::string str(const db::cursor& c) { return std::string(c.key, strnlen(c.key, db::KEYLEN)); }

// A leaf holding the given keys.
std::vector<uint8_t> leaf(const std::vector<std::string>& keys)
{
    std::vector<uint8_t> p(db::PAGESIZE, 0);
    db::pg::setpageatr(p.data(), 1);
    db::pg::setndata(p.data(), static_cast<int16_t>(keys.size()));
    // Keys are stored in the order given and not sorted here, so callers must pass them ascending
    // and at most MAXDATA of them.
    for (size_t i = 0; i < keys.size(); i++) {
        db::entry e;
        db::mkentry(e, keys[i].c_str());
        db::putentry(db::pg::entryat(p.data(), static_cast<int>(i)), e);
    }
    return p;
}

TEST(Dsearch, EveryPlaceInAFullPage)
{
    std::vector<std::string> keys;
    // Even numbers from 2 to 508, which leaves an odd key free below, between and above the
    // entries.
    for (int i = 0; i < db::MAXDATA; i++) keys.push_back(knum(2 * i + 2));
    auto p = leaf(keys);
    int idx;
    EXPECT_EQ(db::dsearch("A", p.data(), &idx), -1);
    EXPECT_EQ(idx, 0);
    for (int i = 0; i < db::MAXDATA; i++) {
        EXPECT_EQ(db::dsearch(knum(2 * i + 1).c_str(), p.data(), &idx), -1) << i;
        EXPECT_EQ(idx, i) << "below entry " << i;
        EXPECT_EQ(db::dsearch(knum(2 * i + 2).c_str(), p.data(), &idx), 0) << i;
        EXPECT_EQ(idx, i) << "equal to entry " << i;
        EXPECT_EQ(db::dsearch(knum(2 * i + 3).c_str(), p.data(), &idx), -1) << i;
        // The index of a miss is where the key would be inserted; after the last entry, 253, that
        // is 254, one past the end.
        EXPECT_EQ(idx, i + 1) << "above entry " << i;
    }
}

TEST(Dsearch, SmallPages)
{
    struct {
        std::vector<std::string> keys;
        const char* key;
        // 0 and the entry's index for a hit, -1 and the place to insert for a miss: "ab!" goes
        // behind "ab " as 0x21 is above 0x20, giving 2.
        int result, index;
    } cases[] = {
        {{}, "M", -1, 0},
        {{"M"}, "A", -1, 0},
        {{"M"}, "M", 0, 0},
        {{"M"}, "Z", -1, 1},
        {{"", "M"}, "M", 0, 1},
        {{"", "M"}, "B", -1, 1},
        {{"ab", "ab "}, "ab", 0, 0},
        {{"ab", "ab "}, "ab!", -1, 2},
        {{"a~", "a\xe0"}, "a\x80", -1, 1},
    };
    for (const auto& c : cases) {
        auto p = leaf(c.keys);
        int idx = -9;
        EXPECT_EQ(db::dsearch(c.key, p.data(), &idx), c.result) << c.key;
        EXPECT_EQ(idx, c.index) << c.key;
    }
}

struct ab : ::testing::Test {
    memdb db;
    db::dbhandle* h = nullptr;
    void SetUp() override
    {
        h = db.open();
        ASSERT_EQ(db::dbinsert(h, "A"), 0);
        ASSERT_EQ(db::dbinsert(h, "B"), 0);
    }
    void TearDown() override { db::closedb(h); }
};

TEST_F(ab, StepsAndTheEnds)
{
    db::cursor c;
    db::setkey(c, "");
    EXPECT_EQ(db::getnext(h, &c), 0);
    EXPECT_EQ(str(c), "A");
    EXPECT_EQ(db::getnext(h, &c), 0);
    EXPECT_EQ(str(c), "B");
    // The failed step leaves highkey, an end key from which neither direction goes on. The empty
    // key at the other end differs: getnext starts from it again.
    EXPECT_EQ(db::getnext(h, &c), -1);
    EXPECT_EQ(str(c), kittest::highstr());
    EXPECT_EQ(db::getnext(h, &c), -1);
    EXPECT_EQ(db::getprev(h, &c), -1) << "after the end, getprev too";

    db::setkey(c, "B");
    EXPECT_EQ(db::getprev(h, &c), 0);
    EXPECT_EQ(str(c), "A");
    EXPECT_EQ(db::getprev(h, &c), -1);
    EXPECT_EQ(str(c), "");
    EXPECT_EQ(db::getprev(h, &c), -1);
    EXPECT_EQ(db::getnext(h, &c), 0) << "after the start, getnext begins again";
    EXPECT_EQ(str(c), "A");
}

TEST_F(ab, SearchTextsThatAreNoKeys)
{
    struct {
        const char* from;
        bool next;
        int result;
        // What the cursor holds afterwards. A text from 0x7F up is refused and stays as it was,
        // while running off the data leaves highkey or the empty key.
        std::string key;
    } cases[] = {
        {"AA", true, 0, "B"},
        {"AA", false, 0, "A"},
        {"0", true, 0, "A"},
        {"0", false, -1, ""},
        {"C", true, -1, kittest::highstr()},
        {"C", false, 0, "B"},
        {"\x7f", true, -1, "\x7f"},
        {"\x7f", false, -1, "\x7f"},
        {"\x90x", true, -1, "\x90x"},
        {"", false, -1, ""},
    };
    for (const auto& c : cases) {
        db::cursor cur;
        db::setkey(cur, c.from);
        int r = c.next ? db::getnext(h, &cur) : db::getprev(h, &cur);
        EXPECT_EQ(r, c.result) << c.from << (c.next ? " next" : " prev");
        EXPECT_EQ(str(cur), c.key) << c.from << (c.next ? " next" : " prev");
    }
}

TEST_F(ab, ArbitraryHintsGiveTheSameResult)
{
    struct {
        // A lies at index 1 of the root leaf at position 0, behind the empty low key. Of the hints
        // {0, 0, 1} fits; the others name a wrong entry, slot or page, or values out of range.
        int16_t slot;
        int32_t fpos;
        int16_t index;
    } hints[] = {{0, 0, 2}, {0, 0, 1}, {5, 0, 1}, {-3, 77, 9000}, {0, 16384, 1}, {0, 0, 0}};
    for (const auto& hint : hints) {
        for (bool next : {true, false}) {
            db::cursor c;
            db::setkey(c, "A");
            c.slot = hint.slot;
            c.fpos = hint.fpos;
            c.index = hint.index;
            int r = next ? db::getnext(h, &c) : db::getprev(h, &c);
            EXPECT_EQ(r, next ? 0 : -1);
            EXPECT_EQ(str(c), next ? "B" : "");
        }
    }
}

TEST(Getnext, EmptyDatabase)
{
    memdb db;
    db::dbhandle* h = db.open();
    db::cursor c;
    db::setkey(c, "");
    EXPECT_EQ(db::getnext(h, &c), -1);
    // Without data the cursor keeps the empty key; highkey appears after running off the end of
    // existing keys.
    EXPECT_EQ(str(c), "");
    EXPECT_EQ(db::getfirst(h, &c), -1);
    db::closedb(h);
}

// A two-level database of 1000 keys K000000 ... K000999 (the even ones when evens is set),
// opened with 3 slots so that leaves leave the cache as a walk goes on.
struct multileaf : ::testing::Test {
    memdb db;
    db::dbhandle* h = nullptr;
    void SetUp() override
    {
        h = db.open();
        for (int i = 0; i < 1000; i++) ASSERT_EQ(db::dbinsert(h, knum(i).c_str()), 0);
        db::closedb(h);
        h = db.open(60);
        ASSERT_NE(h, nullptr);
    }
    void TearDown() override { db::closedb(h); }
};

TEST_F(multileaf, WalksCrossLeavesBothWays)
{
    db::cursor c;
    db::setkey(c, "");
    for (int i = 0; i < 1000; i++) {
        ASSERT_EQ(db::getnext(h, &c), 0) << i;
        ASSERT_EQ(str(c), knum(i));
    }
    EXPECT_EQ(db::getnext(h, &c), -1);
    // L sorts above all the K keys, so the first step back gives K000999.
    db::setkey(c, "L");
    for (int i = 999; i >= 0; i--) {
        ASSERT_EQ(db::getprev(h, &c), 0) << i;
        ASSERT_EQ(str(c), knum(i));
    }
    EXPECT_EQ(db::getprev(h, &c), -1);
}

TEST_F(multileaf, NeighboursOfADeletedKey)
{
    // Keys at both ends of leaves: the leaf boundaries lie after every 127th key.
    for (int k : {1, 126, 127, 128, 500, 998}) {
        db::cursor c;
        db::setkey(c, knum(k).c_str());
        ASSERT_EQ(db::getnext(h, &c), 0);
        // back steps to k itself, so it holds a position found by a walk; after the delete that
        // entry is gone, and getprev must still reach k - 1.
        db::cursor back = c;
        ASSERT_EQ(db::getprev(h, &back), 0);
        ASSERT_EQ(str(back), knum(k));
        ASSERT_EQ(db::dbdelete(h, knum(k).c_str()), 0);
        EXPECT_EQ(db::getprev(h, &back), 0);
        EXPECT_EQ(str(back), knum(k - 1)) << k;
        ASSERT_EQ(db::dbinsert(h, knum(k).c_str()), 0);
        db::setkey(c, knum(k).c_str());
        ASSERT_EQ(db::dbdelete(h, knum(k).c_str()), 0);
        EXPECT_EQ(db::getnext(h, &c), 0);
        EXPECT_EQ(str(c), knum(k + 1)) << k;
        // The key must return before the next round: with 126 missing, the step back from 127
        // would give 125.
        ASSERT_EQ(db::dbinsert(h, knum(k).c_str()), 0);
    }
}

TEST_F(multileaf, Scankeys)
{
    struct {
        const char* what;
        std::string lower, upper;
        // The lower bound is left out and the upper is included: K000010 to K000020 passes 11 to
        // 20, 10 keys. first means nothing when count is 0.
        int first, count;  // keys passed: knum(first) ...
        bool ended;        // -1 rather than a positive value
    } cases[] = {
        {"upper is a key", knum(10), knum(20), 11, 10, false},
        {"a star's range", "K0001", "K0001\x7f", 100, 100, false},
        {"nothing between", knum(10), knum(10) + "!", 0, 0, false},
        {"upper below lower", knum(10), knum(5), 0, 0, false},
        {"data ends first", knum(990), "Z", 991, 9, true},
        {"from the start", "", knum(2), 0, 3, false},
    };
    for (const auto& c : cases) {
        db::cursor cur;
        db::setkey(cur, c.lower.c_str());
        std::vector<std::string> got;
        int r = db::scankeys(h, &cur, c.upper.c_str(), [&](const char* k) { got.emplace_back(k); });
        std::vector<std::string> want;
        for (int i = 0; i < c.count; i++) want.push_back(knum(c.first + i));
        EXPECT_EQ(got, want) << c.what;
        if (c.ended)
            EXPECT_EQ(r, -1) << c.what;
        else
            EXPECT_GT(r, 0) << c.what;
    }
}

}  // namespace

namespace {

// A damaged leaf whose keys are out of order must not turn a walk into an endless loop: a step
// that would not move strictly forwards (backwards) ends the data with a message.
TEST(Walks, KeysOutOfOrderEndTheWalk)
{
    memdb db;
    db::dbhandle* h = db.open();
    for (const char* k : {"A", "B", "C"}) ASSERT_EQ(db::dbinsert(h, k), 0);
    db::closedb(h);
    // A page whose keys are out of order is refused when it is read; one that comes out of
    // order in the cache must still end every walk. Swap the entries of B and C in the cached
    // root leaf: "", A, C, B, highkey.
    h = db.open();
    uint8_t* page = db::slotpage(h, 0);
    uint8_t tmp[db::ENTRYSIZE];
    // No touch follows, so the slot is not marked as changed and the swap stays in the cache.
    std::memcpy(tmp, db::pg::entryat(page, 2), db::ENTRYSIZE);
    std::memcpy(db::pg::entryat(page, 2), db::pg::entryat(page, 3), db::ENTRYSIZE);
    std::memcpy(db::pg::entryat(page, 3), tmp, db::ENTRYSIZE);
    kittest::capturefd err(stderr);
    db::cursor c;
    db::setkey(c, "A");
    EXPECT_EQ(db::getnext(h, &c), 0);
    EXPECT_EQ(str(c), "C");
    EXPECT_EQ(db::getnext(h, &c), -1) << "B after C is no step forwards";
    EXPECT_EQ(str(c), kittest::highstr());

    db::setkey(c, "C");
    // The hint names the entry where C now lies, since a search by key cannot be relied on in a
    // page out of order.
    c.slot = 0;
    c.fpos = 0;
    c.index = 2;
    EXPECT_EQ(db::getprev(h, &c), 0);
    EXPECT_EQ(str(c), "A");
    db::setkey(c, "B");
    c.slot = 0;
    c.fpos = 0;
    c.index = 3;
    EXPECT_EQ(db::getprev(h, &c), -1) << "C before B is no step backwards";
    EXPECT_EQ(str(c), "");

    int n = 0;
    db::setkey(c, "");
    // The limit lies above all three keys, so the broken order is what ends the scan with -1.
    EXPECT_EQ(db::scankeys(h, &c, "\x7f", [&](const char*) { ++n; }), -1);
    EXPECT_EQ(n, 2) << "A and C, then the walk ends";
    EXPECT_EQ(err.text(),
              "key order broken - getnext\nkey order broken - getprev\n"
              "key order broken - getnext\n");
    db::closedb(h);
}

}  // namespace
