/*
 * Exercises insertion into the page tree, from a single root leaf up to three levels: refused
 * keys, the cached-page shortcut, splits, and where new pages come from. A leaf takes 254 entries,
 * sentinels included; one more splits it into 127 and 128, and splitting the root also needs a
 * page for a new root. Pages come off the delete stack (delpos) first, else from the end of the
 * file (nextpos). Tests that need a special stack or position edit the files between closedb and
 * the next open, so that the new handle starts from them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/db/dbtest.h"
#include "tests/support/files.h"

namespace {

using kittest::keyat;
using kittest::knum;
using kittest::memdb;

TEST(Dbinsert, RefusedAndPresentKeysChangeNothing)
{
    memdb db;
    db::dbhandle* h = db.open();
    ASSERT_EQ(db::dbinsert(h, "A"), 0);
    db::closedb(h);
    std::string before = db.dbf() + db.ctl();
    h = db.open();
    struct {
        // One text below is written as two literals because a hex escape takes in every hex digit
        // after it, and a, b and c are hex digits.
        const char* text;
        // 2 means refused. 0 covers both a key just inserted and one already there, so it does not
        // tell whether anything changed.
        int result;
    } cases[] = {{"", 2},
                 {"\x7f", 2},
                 {"\x7f"
                  "abc",
                  2},
                 {"\x82\xa0", 2},
                 {"\xff", 2},
                 {"A", 0}};
    for (const auto& c : cases) EXPECT_EQ(db::dbinsert(h, c.text), c.result) << c.text;
    for (int s = 0; s < h->nused; s++) EXPECT_EQ(h->cache[s]->change, db::UNCHANGED);
    EXPECT_EQ(h->changed, 0);
    db::closedb(h);
    EXPECT_EQ(db.dbf() + db.ctl(), before);
}

TEST(Dbinsert, FirstKeyBetweenTheSentinelsAndLongTextsCut)
{
    memdb db;
    db::dbhandle* h = db.open();
    ASSERT_EQ(db::dbinsert(h, "M"), 0);
    std::string seventy(70, 'x');
    // A key keeps 59 characters, so 70 and 59 times 'x' are the same key and the second insertion
    // finds it present. That leaves four entries: the sentinels, "M" and the cut key.
    ASSERT_EQ(db::dbinsert(h, seventy.c_str()), 0);
    ASSERT_EQ(db::dbinsert(h, std::string(59, 'x').c_str()), 0) << "the same key once cut";
    db::closedb(h);
    const uint8_t* p = db.page(0);
    ASSERT_EQ(db::pg::ndata(p), 4);
    EXPECT_EQ(keyat(p, 0), "");
    EXPECT_EQ(keyat(p, 1), "M");
    EXPECT_EQ(keyat(p, 2), std::string(59, 'x'));
    EXPECT_EQ(keyat(p, 3), kittest::highstr());
    EXPECT_EQ(db.check().text(), "");
}

// The cached-page shortcut looks at cached leaves from slot 0 up and then at cached index pages
// from the highest slot down, so a descent starts at the lowest index page that brackets the key.
TEST(Inscache, CachedLeafFirstThenIndexPagesFromTheHighestSlot)
{
    memdb db;
    db::dbhandle* h = db.open(60);
    // Only even numbers are stored, so an odd one such as K000003 is known to be absent.
    for (int i = 0; i < 40000; i++) ASSERT_EQ(db::dbinsert(h, knum(2 * i).c_str()), 0);
    db::closedb(h);
    ASSERT_EQ(db.check().depth, 3);
    h = db.open(100);
    // The walk to K040000 caches an index page of the middle level in slot 1, its leaf in 2.
    db::cursor c;
    db::setkey(c, knum(40000).c_str());
    ASSERT_EQ(db::getnext(h, &c), 0);
    ASSERT_EQ(h->nused, 3);
    ASSERT_EQ(db::pg::pageatr(db::slotpage(h, 1)), 0);
    ASSERT_EQ(db::pg::pageatr(db::slotpage(h, 2)), 1);
    ASSERT_EQ(db::pg::root(db::slotpage(h, 1)), h->fcb.rootpos);
    const uint8_t* mid = db::slotpage(h, 1);
    const uint8_t* leaf = db::slotpage(h, 2);
    int leafn = db::pg::ndata(leaf);
    // Each key but the stored one lies just after a stored key, strictly inside its page.
    std::string inleaf = keyat(leaf, 1) + "0";
    // Adding "0" gives a key right after entry 1 and before entry 2. In an index page entry 1 is
    // the last key of a child, so this key belongs to the child after it, which is not the cached
    // leaf.
    std::string inmid = keyat(mid, 1) + "0";
    ASSERT_LT(inmid, keyat(leaf, 0));
    struct {
        const char* what;
        std::string key;
        // 0 means the shortcut settled the key, by inserting it or finding it stored. -1 means a
        // descent is still needed, starting from the page in the reported slot.
        int result, slot;
    } cases[] = {
        {"inside the cached leaf: inserted there", inleaf, 0, -1},
        {"a key of an index page is stored", keyat(mid, 5), 0, -1},
        {"inside the middle page and the root: the middle page", inmid, -1, 1},
        {"below the middle page: the root", knum(3), -1, 0},
    };
    // A match in an index page is enough to call a key stored: its entries repeat the last keys of
    // the leaves, and dbdelete renews the parent's entry when such a key goes.
    for (const auto& t : cases) {
        db::entry e;
        db::mkentry(e, t.key.c_str());
        // No case expects 99, so a slot that inscache failed to set would show.
        int slot = 99;
        EXPECT_EQ(db::inscache(h, e, &slot), t.result) << t.what;
        if (t.result != 0) {
            EXPECT_EQ(slot, t.slot) << t.what;
        }
    }
    // Of the four keys only the first was added, at index 2, right after the entry it was made
    // from.
    ASSERT_EQ(db::pg::ndata(leaf), leafn + 1);
    EXPECT_EQ(keyat(leaf, 2), inleaf);
    db::closedb(h);
    EXPECT_EQ(db.check(false).text(), "");
}

TEST(Split, FirstSplitLayout)
{
    memdb db;
    db::dbhandle* h = db.open();
    for (int i = 0; i < 252; i++) ASSERT_EQ(db::dbinsert(h, knum(i).c_str()), 0);
    // The low key, 252 keys and the high key fill the leaf exactly. It is still the only page, so
    // nextpos is one page.
    EXPECT_EQ(db::pg::ndata(db::slotpage(h, 0)), 254);
    EXPECT_EQ(h->fcb.nextpos, db::PAGESIZE);
    ASSERT_EQ(db::dbinsert(h, knum(252).c_str()), 0);
    db::closedb(h);
    EXPECT_EQ(db.ctlfield(0), 32768);
    EXPECT_EQ(db.ctlfield(1), 49152);
    EXPECT_EQ(db.ctlfield(2), -1);
    const uint8_t* left = db.page(0);
    const uint8_t* right = db.page(16384);
    const uint8_t* root = db.page(32768);
    EXPECT_EQ(db::pg::ndata(left), 127);
    EXPECT_EQ(db::pg::ndata(right), 128);
    EXPECT_EQ(keyat(right, 127), kittest::highstr());
    EXPECT_EQ(db::pg::root(left), 32768);
    EXPECT_EQ(db::pg::root(right), 32768);
    EXPECT_EQ(db::pg::prev(left), -1);
    EXPECT_EQ(db::pg::next(left), 16384);
    EXPECT_EQ(db::pg::prev(right), 0);
    EXPECT_EQ(db::pg::next(right), -1);
    EXPECT_EQ(db::pg::pageatr(root), 0);
    EXPECT_EQ(db::pg::root(root), -1);
    ASSERT_EQ(db::pg::ndata(root), 3);
    EXPECT_EQ(keyat(root, 0), "");
    // An index entry pairs a child's last key with its position. Entry 0 holds the low key and
    // leads nowhere, so the leftmost child is found through entry 1.
    EXPECT_EQ(db::pg::lowptr(root, 0), -1);
    EXPECT_EQ(keyat(root, 1), keyat(left, 126));
    EXPECT_EQ(db::pg::lowptr(root, 1), 0);
    EXPECT_EQ(keyat(root, 2), kittest::highstr());
    EXPECT_EQ(db::pg::lowptr(root, 2), 16384);
    EXPECT_EQ(db.check().text(), "");
}

TEST(Split, NewEntryGoesLeftAtIndex126AndRightAt127)
{
    // A full root leaf of lowkey, 252 keys with gaps, highkey; the new key's index decides.
    struct {
        int at;  // insertion index of the new key
        bool left;
        // Of the 255 entries the first 127 stay on the left. Index 126 is therefore the last to
        // stay, 127 becomes 0 on the right, and 200 becomes 200 - 127 = 73.
        int index;  // where it lands in its page
    } cases[] = {
        {1, true, 1}, {126, true, 126}, {127, false, 0}, {200, false, 73}, {253, false, 126}};
    for (const auto& c : cases) {
        memdb db;
        db::dbhandle* h = db.open();
        // Entry i is knum(2 * i). For at = 200 the new key is K000399, between K000398 (entry 199)
        // and K000400 (entry 200).
        for (int i = 1; i <= 252; i++) ASSERT_EQ(db::dbinsert(h, knum(2 * i).c_str()), 0);
        // knum(2 * at - 1) lies between entries at - 1 and at.
        std::string k = knum(2 * c.at - 1);
        ASSERT_EQ(db::dbinsert(h, k.c_str()), 0);
        db::closedb(h);
        const uint8_t* p = db.page(c.left ? 0 : 16384);
        EXPECT_EQ(keyat(p, c.index), k) << c.at;
        EXPECT_EQ(db.check().text(), "") << c.at;
    }
}

TEST(Split, SortedLoadLeavesEveryLeafButTheLastAt127)
{
    memdb db;
    db::dbhandle* h = db.open(60);
    const int n = 40000;  // three levels
    // Ascending keys go into the last leaf, so the 127 entries that a split leaves behind are
    // never added to.
    for (int i = 0; i < n; i++) ASSERT_EQ(db::dbinsert(h, knum(i).c_str()), 0);
    db::closedb(h);
    auto r = db.check();
    EXPECT_EQ(r.text(), "");
    EXPECT_EQ(r.depth, 3);
    ASSERT_EQ(r.keys.size(), size_t(n));
    // Walk the leaf level through NEXT from the first leaf.
    int32_t pos = db.ctlfield(0);
    while (db::pg::pageatr(db.page(pos)) == 0) pos = db::pg::lowptr(db.page(pos), 1);
    int leaves = 0, last = 0;
    for (; pos != -1; pos = db::pg::next(db.page(pos))) {
        leaves++;
        last = db::pg::ndata(db.page(pos));
        if (db::pg::next(db.page(pos)) != -1) {
            EXPECT_EQ(last, 127) << pos;
        }
    }
    // For 40002 entries this means 313 leaves of 127 (39751) and a last one of 251. The last leaf
    // starts at 128 after a split and grows from there, hence the lower bound below.
    EXPECT_EQ(127 * (leaves - 1) + last, n + 2);
    EXPECT_GE(last, 128);
}

TEST(Split, IndexSplitSetsRootOfUncachedChildrenOnDisk)
{
    // With 3 slots nearly every child of a splitting index page is out of the cache.
    memdb db;
    db::dbhandle* h = db.open(60);
    std::mt19937 rng(7);
    std::vector<int> order(60000);
    for (int i = 0; i < 60000; i++) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    // Random order spreads the splits over the whole tree. When an index page splits, the children
    // that move to the new page must name it as their ROOT, whether they are cached or not.
    for (int i : order) ASSERT_EQ(db::dbinsert(h, knum(i).c_str()), 0);
    db::closedb(h);
    auto r = db.check();
    EXPECT_EQ(r.text(), "");
    EXPECT_EQ(r.depth, 3);
    EXPECT_EQ(r.keys.size(), size_t(60000));
}

TEST(Getnewp, SplitTakesTheTopOfTheDeleteStack)
{
    memdb db;
    db::dbhandle* h = db.open();
    for (int i = 0; i < 254; i++) ASSERT_EQ(db::dbinsert(h, knum(i).c_str()), 0);
    db::closedb(h);
    // Two free pages after the tree: 49152 on top, linked to 65536.
    auto& f = db.fs.data["T.DBF"];
    // The tree uses three pages, two leaves and the root, so this appends pages 49152 and 65536. A
    // free page keeps the position of the next one in its first four bytes, with -1 at the end.
    f.resize(5 * db::PAGESIZE);
    db::put32(f.data() + 49152, 65536);
    db::put32(f.data() + 65536, -1);
    db::putfcb(db.fs.data["T.CTL"].data(), db::fcb{32768, 5 * db::PAGESIZE, 49152});
    h = db.open();
    // Fill the right leaf (129 entries) up to 254; the next key splits it.
    for (int i = 254; i < 254 + 125; i++) ASSERT_EQ(db::dbinsert(h, knum(i).c_str()), 0);
    EXPECT_EQ(h->fcb.delpos, 49152);
    ASSERT_EQ(db::dbinsert(h, knum(379).c_str()), 0);
    EXPECT_EQ(h->fcb.delpos, 65536);
    // The root has room for another child, so this split takes one page. Its link becomes the new
    // delpos, and nextpos stays because the file need not grow.
    EXPECT_EQ(h->fcb.nextpos, 5 * db::PAGESIZE);
    db::closedb(h);
    EXPECT_EQ(db::pg::prev(db.page(49152)), 16384);
    EXPECT_EQ(db.check().text(), "");
}

TEST(Getnewp, BrokenStackLinksEndTheRun)
{
    struct {
        const char* what;
        // Written into the free page 49152 and due to become delpos when that page is taken, which
        // is when it is checked. A usable link here is a multiple of 16384 below nextpos (65536),
        // or -1.
        int32_t link;
        const char* err;
    } cases[] = {
        {"misaligned link", 100, "delete stack broken - getnewp\n"},
        {"link beyond nextpos", 10 * db::PAGESIZE, "delete stack broken - getnewp\n"},
        {"link to itself", 49152, "delete stack broken - getnewp\n"},
        {"link to a cached page in use", 16384, "delete stack broken - getnewp\n"},
    };
    for (const auto& c : cases) {
        // Each case gets its own directory, so the getnewp.err read at the end is the one this
        // case wrote.
        kittest::scopeddir dir;
        memdb db;
        db::dbhandle* h = db.open();
        for (int i = 0; i < 254; i++) ASSERT_EQ(db::dbinsert(h, knum(i).c_str()), 0);
        db::closedb(h);
        auto& f = db.fs.data["T.DBF"];
        f.resize(4 * db::PAGESIZE);
        db::put32(f.data() + 49152, c.link);
        db::putfcb(db.fs.data["T.CTL"].data(), db::fcb{32768, 4 * db::PAGESIZE, 49152});
        h = db.open();
        // Filling the right leaf also brings page 16384 into the cache, which the last case relies
        // on.
        for (int i = 254; i < 254 + 125; i++) ASSERT_EQ(db::dbinsert(h, knum(i).c_str()), 0);
        kittest::capturefd err(stderr);
        int status = kittest::exitstatus([&] { db::dbinsert(h, knum(379).c_str()); });
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_EQ(err.text(), c.err) << c.what;
        EXPECT_NE(dir.file("getnewp.err").find("--- error report getnewp ---"), std::string::npos);
    }
}

TEST(Getnewp, UnreadableStackEndsTheRun)
{
    memdb db;
    db::dbhandle* h = db.open();
    for (int i = 0; i < 254; i++) ASSERT_EQ(db::dbinsert(h, knum(i).c_str()), 0);
    db::closedb(h);
    // beyond the file
    db::putfcb(db.fs.data["T.CTL"].data(), db::fcb{32768, 4 * db::PAGESIZE, 49152});
    // delpos 49152 is aligned and below nextpos (65536), but the file ends after three pages, at
    // 49152. The failure is thus in reading the page, not in its link.
    h = db.open();
    for (int i = 254; i < 254 + 125; i++) ASSERT_EQ(db::dbinsert(h, knum(i).c_str()), 0);
    kittest::capturefd err(stderr);
    EXPECT_EQ(kittest::exitstatus([&] { db::dbinsert(h, knum(379).c_str()); }), 1);
    EXPECT_EQ(err.text(), "read error - getnewp\n");
}

// Positions are 32-bit: near the end of that range an insertion that would need pages beyond
// it is refused before anything changes. A host file, which may be sparse, holds the pages.
TEST(Dbinsert, RefusedWhenItsPagesWouldPassThePositionLimit)
{
    kittest::scopeddir dir;
    {
        kittest::capturefd out(stdout);
        db::createdb("T");
    }
    db::dbhandle* h = db::opendb("T", 100);
    for (int i = 0; i < 252; i++) ASSERT_EQ(db::dbinsert(h, knum(i).c_str()), 0);
    db::closedb(h);
    // The root leaf is full; a split needs two pages, so only one left before the limit fails.
    auto setnext = [&](int32_t nextpos) {
        // Twelve bytes: the root's position, nextpos and delpos. They are replaced only while the
        // database is closed, and the root stays the leaf at 0.
        std::string ctl(12, '\0');
        db::putfcb(reinterpret_cast<uint8_t*>(ctl.data()), db::fcb{0, nextpos, -1});
        kittest::writefile(dir.path() + "/T.CTL", ctl);
    };
    setnext(db::MAXNEXTPOS - db::PAGESIZE);
    std::string before = kittest::readfile(dir.path() + "/T.DBF");
    h = db::opendb("T", 100);
    {
        kittest::capturefd err(stderr);
        EXPECT_EQ(db::dbinsert(h, knum(300).c_str()), -1);
        EXPECT_EQ(err.text(), "page file full - key not inserted\n");
        // K000100 needs no page, so a lack of room must not turn it into a failure even though its
        // leaf is full.
        EXPECT_EQ(db::dbinsert(h, knum(100).c_str()), 0) << "a key already present is fine";
    }
    db::closedb(h);
    EXPECT_EQ(kittest::readfile(dir.path() + "/T.DBF"), before);
    // Bytes 4 to 7 are nextpos, low byte first: 0x7fff8000, one page below MAXNEXTPOS, just as it
    // was set. The explicit length is needed because the first byte is zero and would end the
    // string.
    EXPECT_EQ(kittest::readfile(dir.path() + "/T.CTL").substr(4, 4),
              std::string("\x00\x80\xff\x7f", 4));

    setnext(db::MAXNEXTPOS - 2 * db::PAGESIZE);
    h = db::opendb("T", 100);
    EXPECT_EQ(db::dbinsert(h, knum(300).c_str()), 0);
    EXPECT_EQ(h->fcb.nextpos, db::MAXNEXTPOS);
    // The new leaf takes the first of the two pages left and the new root the second. nextpos may
    // therefore reach the limit exactly, but not pass it.
    EXPECT_EQ(h->fcb.rootpos, db::MAXNEXTPOS - db::PAGESIZE);
    db::cursor c;
    db::setkey(c, knum(299).c_str());
    // K000299 is not stored, so getnext moves on to the next higher key. K000300 is in the right
    // half of the split, so finding it shows that the pages at the far end can be read back.
    EXPECT_EQ(db::getnext(h, &c), 0);
    EXPECT_EQ(std::string(c.key), knum(300));
    db::closedb(h);
}

}  // namespace
