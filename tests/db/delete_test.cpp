/*
 * Exercises deletion from the page tree: which keys are turned down, when a leaf is merged with a
 * sibling or topped up from it, and how freed pages are stacked and taken again. A test typically
 * builds a small tree, deletes through an open handle and reads the raw pages after closedb,
 * because changed pages may be held in memory until then. Positions are byte offsets of 16384 per
 * page, so 0, 16384 and 32768 are the left leaf, right leaf and root made by the first split.
 * Later tests make reads or writes fail to check what is reported.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/db/dbtest.h"
#include "tests/support/files.h"

namespace {

using kittest::keyat;
using kittest::knum;
using kittest::memdb;
using kittest::twoleaves;

TEST(Dbdelete, RefusedAndAbsentKeysChangeNothing)
{
    memdb db;
    twoleaves(db);
    std::string before = db.dbf() + db.ctl();
    db::dbhandle* h = db.open();
    // "K000000x" sorts just after a stored key, "A" before and "Z" after the K keys, so the search
    // ends in different places. Refused texts give the same 1 as absent keys.
    for (const char* k : {"", "\x7f", "\x7f\xff", "\xa0", "K000000x", "A", "Z"})
        EXPECT_EQ(db::dbdelete(h, k), 1) << k;
    for (int s = 0; s < h->nused; s++) EXPECT_EQ(h->cache[s]->change, db::UNCHANGED);
    db::closedb(h);
    EXPECT_EQ(db.dbf() + db.ctl(), before);
}

TEST(Dbdelete, RootLeafNeverRebalances)
{
    memdb db;
    db::dbhandle* h = db.open();
    ASSERT_EQ(db::dbinsert(h, "A"), 0);
    EXPECT_EQ(db::dbdelete(h, "A"), 0);
    EXPECT_EQ(db::dbdelete(h, "A"), 1);
    db::closedb(h);
    // The two entries left are the sentinels. That is far below the 127 other leaves are kept at,
    // but a root leaf has no sibling to merge with.
    EXPECT_EQ(db::pg::ndata(db.page(0)), 2);
    EXPECT_EQ(db.check().text(), "");
}

TEST(Dbdelete, LeafOf128KeepsItsSiblingUntouched)
{
    memdb db;
    twoleaves(db);
    db::dbhandle* h = db.open();
    ASSERT_EQ(db::dbdelete(h, knum(200).c_str()), 0);
    db::closedb(h);
    // The right leaf starts with 128 entries, K000126 to K000252 and the high key. One fewer is
    // 127, still enough, so nothing is merged or moved and the delete stack stays empty (-1).
    EXPECT_EQ(db::pg::ndata(db.page(16384)), 127);
    EXPECT_EQ(db::pg::ndata(db.page(0)), 127);
    EXPECT_EQ(db.ctlfield(2), -1);
    EXPECT_EQ(db.check().text(), "");
}

TEST(Dbdelete, LastKeyOfALeafGoesUpToTheParent)
{
    memdb db;
    twoleaves(db, {"K000000a"});  // the left leaf holds 128
    db::dbhandle* h = db.open();
    ASSERT_EQ(db::dbdelete(h, knum(125).c_str()), 0);
    db::closedb(h);
    // Root entry 1 carries the last key of the left leaf, so it must follow when that key goes.
    // The leaf drops from 128 to 127 and needs no sibling, so this change comes from the last key
    // alone.
    EXPECT_EQ(keyat(db.page(32768), 1), knum(124));
    EXPECT_EQ(db.check().text(), "");
}

TEST(Dbdelete, MergeThatGivesUpTheRoot)
{
    memdb db;
    twoleaves(db);
    db::dbhandle* h = db.open();
    db::loadpage(h, 16384);  // the right leaf cached: taken as the sibling
    // The left leaf drops to 126 entries, and 126 + 128 = 254 just fits one page, so both end up
    // in page 0. The root would be left with a single child and is given up too.
    ASSERT_EQ(db::dbdelete(h, knum(0).c_str()), 0);
    db::closedb(h);
    EXPECT_EQ(db.ctlfield(0), 0) << "the remaining leaf is the root";
    EXPECT_EQ(db.ctlfield(1), 49152);
    EXPECT_EQ(db.ctlfield(2), 32768) << "the old root is the top of the delete stack";
    EXPECT_EQ(db::get32(db.page(32768)), 16384) << "linked to the merged sibling";
    EXPECT_EQ(db::get32(db.page(16384)), -1);
    const uint8_t* root = db.page(0);
    EXPECT_EQ(db::pg::ndata(root), 254);
    EXPECT_EQ(db::pg::root(root), -1);
    EXPECT_EQ(db::pg::next(root), -1);
    EXPECT_EQ(keyat(root, 0), "");
    EXPECT_EQ(keyat(root, 1), knum(1));
    EXPECT_EQ(keyat(root, 253), kittest::highstr());
    auto r = db.check();
    EXPECT_EQ(r.text(), "");
    EXPECT_EQ(r.freepages, 2);
}

TEST(Dbdelete, FreedPageIsReusedFirst)
{
    memdb db;
    twoleaves(db);
    db::dbhandle* h = db.open();
    ASSERT_EQ(db::dbdelete(h, knum(0).c_str()), 0);  // the stack: 32768, then 16384
    ASSERT_EQ(h->fcb.delpos, 32768);
    ASSERT_EQ(db::dbinsert(h, knum(0).c_str()), 0);  // 254 entries
    // split: the new leaf at 32768, the root at 16384
    ASSERT_EQ(db::dbinsert(h, "K000000a"), 0);
    // Splitting a root leaf takes two pages, one for the new leaf and one for the new root. Both
    // came off the stack, which is now empty, and nextpos has not moved: the file did not grow.
    EXPECT_EQ(h->fcb.delpos, -1);
    EXPECT_EQ(h->fcb.rootpos, 16384);
    EXPECT_EQ(h->fcb.nextpos, 49152);
    db::closedb(h);
    EXPECT_EQ(db::pg::next(db.page(0)), 32768);
    EXPECT_EQ(db.check().text(), "");
}

TEST(Dbdelete, RedistributionWithASiblingOf129)
{
    memdb db;
    twoleaves(db, {"K000252a"});  // the right leaf holds 129
    db::dbhandle* h = db.open();
    // 126 entries on the left and 129 on the right make 255, one more than a page takes, so the
    // leaves cannot merge. One entry moves over instead, giving 127 and 128.
    ASSERT_EQ(db::dbdelete(h, knum(3).c_str()), 0);
    db::closedb(h);
    const uint8_t* left = db.page(0);
    const uint8_t* right = db.page(16384);
    EXPECT_EQ(db::pg::ndata(left), 127);
    EXPECT_EQ(db::pg::ndata(right), 128);
    EXPECT_EQ(keyat(left, 126), knum(126)) << "the right leaf's first key moved over";
    EXPECT_EQ(keyat(right, 0), knum(127));
    EXPECT_EQ(keyat(db.page(32768), 1), knum(126)) << "the parent learns the new last key";
    EXPECT_EQ(db.ctlfield(2), -1);
    EXPECT_EQ(db.check().text(), "");
}

// Three leaves under one root: 0 (127), 16384 (127), 49152 (129 with highkey).
void threeleaves(memdb& db)
{
    db::dbhandle* h = db.open();
    // 381 keys and two sentinels are 383 entries, 127 + 127 + 129. The third leaf is at 49152
    // because the first split already put the root at 32768.
    for (int i = 0; i < 381; i++) ASSERT_EQ(db::dbinsert(h, knum(i).c_str()), 0);
    db::closedb(h);
    auto r = db.check();
    ASSERT_EQ(r.text(), "");
    ASSERT_EQ(db::pg::ndata(db.page(16384)), 127);
    ASSERT_EQ(db::pg::ndata(db.page(49152)), 129);
}

TEST(Getsibl, SideChosenFromTheParentOrTheCache)
{
    struct {
        const char* what;
        int32_t cached;  // a leaf loaded before the deletion, -1 none
        int key;         // deleted key
        int32_t page;    // its leaf
        // 1 is the left neighbour, 2 the right one.
        int side;
        int32_t sibling;
    } cases[] = {
        {"middle leaf, nothing cached: the right one", -1, 200, 16384, 2, 49152},
        {"last leaf, nothing cached: the left one", -1, 300, 49152, 1, 16384},
        {"middle leaf, left neighbour cached", 0, 200, 16384, 1, 0},
        {"middle leaf, right neighbour cached", 49152, 200, 16384, 2, 49152},
        {"first leaf: the right one", -1, 5, 0, 2, 16384},
    };
    for (const auto& c : cases) {
        // Each case needs its own database and handle: a leaf left in the cache by an earlier case
        // would change which side is chosen.
        memdb db;
        threeleaves(db);
        db::dbhandle* h = db.open();
        if (c.cached != -1) db::loadpage(h, c.cached);
        int s = db::loadpage(h, c.page);
        // Remove the key by hand, as dbdelete does before it looks for a sibling.
        int i;
        ASSERT_EQ(db::dsearch(knum(c.key).c_str(), db::slotpage(h, s), &i), 0);
        db::delentry(h, s, i);
        EXPECT_EQ(db::getsibl(h, s), c.side) << c.what;
        // getsibl leaves the chosen sibling in h->work, the page that the Pagecat test passes on
        // to pagecat.
        EXPECT_EQ(h->work->fpos, c.sibling) << c.what;
        db::closedb(h);
    }
}

TEST(Dbdelete, MergesAcrossThreeLeavesStaySound)
{
    memdb db;
    threeleaves(db);
    db::dbhandle* h = db.open(60);
    // This empties the middle leaf's range (K000126 to K000252) and cuts into both neighbours.
    // K000000 to K000099 and K000330 to K000380 remain, 100 + 51 = 151 keys.
    for (int i = 100; i < 330; i++) ASSERT_EQ(db::dbdelete(h, knum(i).c_str()), 0) << i;
    db::closedb(h);
    auto r = db.check();
    EXPECT_EQ(r.text(), "");
    EXPECT_EQ(r.keys.size(), size_t(381 - 230));
}

TEST(Dbdelete, FailedDescentIsAFailureNotAnAbsentKey)
{
    memdb db;
    twoleaves(db);
    db::dbhandle* h = db.open();
    kittest::capturefd err(stderr);
    // readsleft is the number of reads that still succeed: 0 fails the next one, -1 lifts the
    // limit again before the close. The result must be -1, since 1 would tell the caller that the
    // key is absent.
    db.fs.readsleft = 0;
    EXPECT_EQ(db::dbdelete(h, knum(5).c_str()), -1);
    EXPECT_EQ(err.text(), "FILE read failed\nload failure - srcdown\n");
    db.fs.readsleft = -1;
    db::closedb(h);
}

TEST(Dbdelete, MissingParentEntryIsAFailure)
{
    memdb db;
    twoleaves(db);
    // Root entry 2 led to the right leaf at 16384 and now names 81920. It is patched before the
    // open so that the handle reads it. The deletion below leaves the left leaf short, and the
    // parent has no entry for the cached sibling.
    db::pg::setlowptr(db.fs.data["T.DBF"].data() + 32768, 2, 5 * db::PAGESIZE);
    db::dbhandle* h = db.open();
    db::loadpage(h, 16384);
    EXPECT_EQ(db::dbdelete(h, knum(0).c_str()), -1);
    db::closedb(h);
}

TEST(Dbdelete, EveryKeyOfADeepTreeBackToTheSentinels)
{
    memdb db;
    db::dbhandle* h = db.open(60);
    const int n = 34000;
    for (int i = 0; i < n; i++) ASSERT_EQ(db::dbinsert(h, knum(i).c_str()), 0);
    ASSERT_EQ(db::pg::pageatr(db::slotpage(h, 0)), 0);
    // The odd keys go from the top down, then the even ones from the bottom up. The first pass
    // thins leaves over the whole range, the second empties them, until one leaf with the two
    // sentinels is left.
    for (int i = n - 1; i >= 0; i -= 2) ASSERT_EQ(db::dbdelete(h, knum(i).c_str()), 0) << i;
    for (int i = 0; i < n; i += 2) ASSERT_EQ(db::dbdelete(h, knum(i).c_str()), 0) << i;
    db::closedb(h);
    auto r = db.check();
    EXPECT_EQ(r.text(), "");
    EXPECT_EQ(r.depth, 1);
    // The root is looked up in the control file because the merges decide which page survives.
    EXPECT_EQ(db::pg::ndata(db.page(db.ctlfield(0))), 2);
}

}  // namespace

namespace {

// A link written straight into the page file that does not get there ends the run (with no
// pages held in memory, where such a write goes to the file at once).
TEST(LinkWrites, FailuresEndTheRun)
{
    // clang-format off
    struct {
        const char* what;
        int keys;    // K000000 ... loaded first
        int writes;  // writes that still succeed after the side file's header
        std::function<void(db::dbhandle*)> setup, call;
        const char* err;
    } cases[] = {
        {"PREV of the page after a split leaf", 381, 0,
         [](db::dbhandle* h) {
             // The 126 suffixes, "aa" to "ev", sort between K000200 and K000201, so they all land
             // in leaf 16384 and take it from 127 to 253 entries. Of the two keys inserted later,
             // the first makes 254 and the second splits the leaf, so page 49152 needs a new PREV.
             for (int i = 0; i < 126; i++) {
                 std::string k = knum(200) + static_cast<char>('a' + i / 26) + static_cast<char>('a' + i % 26);
                 ASSERT_EQ(db::dbinsert(h, k.c_str()), 0);
             }
             ASSERT_EQ(db::pg::ndata(db::slotpage(h, db::findcache(h, 16384))), 253);
         },
         [](db::dbhandle* h) { db::dbinsert(h, "K000201a"); db::dbinsert(h, "K000201b"); },
         "write error - chprevpt\n"},
        {"the old root onto the delete stack", 253, 1, [](db::dbhandle*) {},
         [](db::dbhandle* h) { db::dbdelete(h, knum(0).c_str()); }, "write error - disproot\n"},
        {"the merged sibling onto the delete stack", 253, 0, [](db::dbhandle*) {},
         [](db::dbhandle* h) { db::dbdelete(h, knum(0).c_str()); }, "write error - pagecat\n"},
    };
    // clang-format on
    for (const auto& c : cases) {
        memdb db;
        db::dbhandle* h = db.open();
        for (int i = 0; i < c.keys; i++) ASSERT_EQ(db::dbinsert(h, knum(i).c_str()), 0);
        db::closedb(h);
        std::string before = db.dbf() + db.ctl();
        h = db.open();
        h->wal.holdmax = 0;
        c.setup(h);
        kittest::capturefd err(stderr);
        // One write for the side file's header, then those the case allows. A merge stacks the
        // sibling before the old root, so with none left the first push fails (pagecat), and with
        // one left the second (disproot).
        db.fs.writesleft = 1 + c.writes;
        int status = kittest::exitstatus([&] { c.call(h); });
        EXPECT_EQ(status, 1) << c.what;
        // rfind from position 0 tests for a prefix, so further messages may follow.
        EXPECT_EQ(err.text().rfind(c.err, 0), 0u) << c.what << ": " << err.text();
        // The copy was taken before setup ran, so the 126 insertions of the first case must not
        // show either.
        EXPECT_EQ(db.dbf() + db.ctl(), before) << c.what << ": nothing of the session counts";
        EXPECT_FALSE(db.fs.exists("T.WAL")) << c.what;
    }
}

}  // namespace

namespace {

TEST(Pagecat, SideMustBeLeftOrRight)
{
    memdb db;
    twoleaves(db);
    db::dbhandle* h = db.open();
    int s = db::loadpage(h, 0);
    ASSERT_EQ(db::readpage(h, 16384, h->work), 0);
    // 127 + 100 = 227 entries would fit one page, so a lack of room cannot be what refuses the
    // call; the side 3 is.
    db::pg::setndata(h->work->page, 100);
    int32_t parent = 0;
    db::entry handed;
    kittest::capturefd err(stderr);
    EXPECT_EQ(db::pagecat(h, s, h->work, 3, &parent, &handed), -1);
    EXPECT_EQ(err.text(), "illegal concatenation direction: 3\n");
    EXPECT_EQ(h->fcb.delpos, -1);
    db::closedb(h);
}

}  // namespace
