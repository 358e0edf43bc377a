/*
 * Drives a database session from open to close: how the cache is sized, which slot a page takes,
 * and which failures return an error and which end the run. The tests work on memdb, whose files
 * live in memory and whose counters make later reads or writes fail, so a counter is set only once
 * the setup is done. A call expected to end the program runs inside exitstatus, which hands back
 * its status. Comparing the page and control files with an earlier copy then shows whether a
 * failed session left a trace.
 */
#include <gtest/gtest.h>

#include <climits>

#include "tests/db/dbtest.h"
#include "tests/support/files.h"

namespace {

using kittest::memdb;

// Adds n leaf pages of one entry after the root so that the cache has pages to load; nextpos
// follows.
void addpages(memdb& db, int n)
{
    auto& f = db.fs.data["T.DBF"];
    for (int k = 1; k <= n; k++) {
        std::vector<uint8_t> p(db::PAGESIZE, 0);
        db::pg::setpageatr(p.data(), 1);
        db::pg::setroot(p.data(), -1);
        db::pg::setprev(p.data(), -1);
        db::pg::setnext(p.data(), -1);
        db::pg::setndata(p.data(), 1);
        f.insert(f.end(), p.begin(), p.end());
    }
    // The control file holds rootpos, nextpos and delpos as 32-bit values, so nextpos sits at byte
    // 4. With n = 9 it becomes 10 * 16384 = 163840, just past the last page added.
    db::put32(db.fs.data["T.CTL"].data() + 4, (n + 1) * db::PAGESIZE);
}

TEST(Opendb, CacheSizeFromKilobytes)
{
    // A slot takes a page of 16 KB, and an exact multiple comes out one short: 80 gives 4, not 5,
    // and 640 gives 39. Fewer than 3 slots is refused, which puts the limit between 48 and 49. The
    // ceiling is 39, so INT_MAX must not overflow on its way there, and -1 gives the same 6 as
    // 100.
    struct {
        int kb;
        int slots;  // 0: refused
    } cases[] = {
        {-1, 6}, {100, 6}, {200, 12}, {80, 4},   {70, 4},      {60, 3},       {49, 3},
        {48, 0}, {0, 0},   {640, 39}, {641, 39}, {100000, 39}, {INT_MAX, 39},
    };
    for (const auto& c : cases) {
        memdb db;
        kittest::capturefd err(stderr);
        db::dbhandle* h = db.open(c.kb);
        if (c.slots == 0) {
            EXPECT_EQ(h, nullptr) << c.kb;
            EXPECT_EQ(err.text(), "No memory\n") << c.kb;
            continue;
        }
        ASSERT_NE(h, nullptr) << c.kb;
        EXPECT_EQ(h->ncache, c.slots) << c.kb;
        EXPECT_EQ(h->nused, 1);
        EXPECT_EQ(h->victim, 1);
        EXPECT_EQ(h->cache[0]->fpos, 0);
        EXPECT_EQ(err.text(), "") << c.kb;
        db::closedb(h);
    }
}

TEST(Opendb, Failures)
{
    struct {
        const char* what;
        const char* name;
        const char* remove;  // file taken away before opening
        size_t ctlsize;      // the control file cut to this size
        const char* err;
    } cases[] = {
        {"no name, DB2 unset", "", nullptr, 12, "Database not defined\n"},
        {"no page file", "U", nullptr, 12, "Database open failure\nDB = U.DBF\n"},
        {"no control file", "T", "T.CTL", 12, "Control file open failure\n"},
        {"short control file", "T", nullptr, 11, "Control file open failure\n"},
        {"empty page file", "T", nullptr, 12, "FILE read failed\n"},
    };
    for (const auto& c : cases) {
        memdb db;
        // Three 32-bit positions make 12 bytes, so the rows with 12 keep the control file whole
        // and 11 cuts into the last position.
        db.fs.data["T.CTL"].resize(c.ctlsize);
        if (c.remove) db.fs.data.erase(c.remove);
        // The row is recognised by its text, so rewording it in the table drops this step and the
        // open no longer fails.
        if (std::string(c.what) == "empty page file") db.fs.data["T.DBF"].clear();
        kittest::capturefd err(stderr);
        EXPECT_EQ(db::opendb(c.name, 100), nullptr) << c.what;
        EXPECT_EQ(err.text(), c.err) << c.what;
    }
}

TEST(Opendb, NameRuleOpensTheSameFiles)
{
    for (const char* name : {"T", "T.DBF", "T.X"}) {
        memdb db;
        db::dbhandle* h = db::opendb(name, 100);
        ASSERT_NE(h, nullptr) << name;
        EXPECT_EQ(h->dbfname, "T.DBF");
        EXPECT_EQ(h->ctlname, "T.CTL");
        db::closedb(h);
    }
    memdb db;
    db.env.vars["DB2"] = "T";
    db::dbhandle* h = db::opendb(nullptr, 100);
    ASSERT_NE(h, nullptr);
    db::closedb(h);
}

TEST(Chkfcb, BrokenControlBlockEndsWithoutWriting)
{
    // The rows break these rules in turn: positions are multiples of 16384, rootpos is at least 0
    // and below nextpos, and delpos is -1 for none or a position not beyond nextpos.
    struct {
        const char* what;
        int32_t rootpos, nextpos, delpos;
    } cases[] = {
        {"rootpos misaligned", 100, 16384, -1},     {"rootpos at nextpos", 16384, 16384, -1},
        {"rootpos negative", -16384, 16384, -1},    {"nextpos misaligned", 0, 16385, -1},
        {"nextpos negative", 0, -16384, -1},        {"delpos misaligned", 0, 16384, 5},
        {"delpos beyond nextpos", 0, 16384, 32768}, {"delpos negative", 0, 16384, -16384},
    };
    for (const auto& c : cases) {
        kittest::scopeddir dir;
        memdb db;
        db::putfcb(db.fs.data["T.CTL"].data(), db::fcb{c.rootpos, c.nextpos, c.delpos});
        std::string before = db.dbf() + db.ctl();
        kittest::capturefd err(stderr);
        int status = kittest::exitstatus([&] { db::opendb("T", 100); });
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_EQ(err.text(), "fatal error - fcb broken\n") << c.what;
        EXPECT_EQ(db.dbf() + db.ctl(), before) << c.what;
        char expect[200];
        // The hex column goes through uint32_t first: -16384 must print as ffffc000, where a
        // 64-bit long would widen it to ffffffffffffc000.
        std::snprintf(expect, sizeof expect,
                      "rootpos = %10ld %10lx\nnextpos = %10ld %10lx\ndelpos  = %10ld %10lx\n",
                      long(c.rootpos), (unsigned long)(uint32_t)c.rootpos, long(c.nextpos),
                      (unsigned long)(uint32_t)c.nextpos, long(c.delpos),
                      (unsigned long)(uint32_t)c.delpos);
        EXPECT_EQ(dir.file("chkfcb.err"), expect) << c.what;
    }
}

TEST(Chkfcb, DelposFiveInBothColumns)
{
    kittest::scopeddir dir;
    memdb db;
    db::putfcb(db.fs.data["T.CTL"].data(), db::fcb{0, 16384, 5});
    kittest::capturefd err(stderr);
    EXPECT_EQ(kittest::exitstatus([] { db::opendb("T", 100); }), 1);
    EXPECT_EQ(dir.file("chkfcb.err"),
              "rootpos =          0          0\n"
              "nextpos =      16384       4000\n"
              "delpos  =          5          5\n");
}

TEST(Cache, StrictTurnAndFreedSlot)
{
    memdb db;
    addpages(db, 9);
    db::dbhandle* h = db.open(100);  // 6 slots
    ASSERT_NE(h, nullptr);
    // Slot 0 keeps the root, so pages 1 to 5 fill the slots of the same number and the cache is
    // full.
    for (int k = 1; k <= 5; k++) EXPECT_EQ(db::loadpage(h, k * db::PAGESIZE), k);
    EXPECT_EQ(db::loadpage(h, 3 * db::PAGESIZE), 3) << "a cached page is found, not read";
    // Slot 1 changed: reusing it writes it back first.
    db::pg::setndata(db::slotpage(h, 1), 7);
    db::touch(h->cache[1]);
    // Page 6 finds no slot left and takes slot 1, where the turn stands; looking up page 3 did not
    // move it.
    EXPECT_EQ(db::loadpage(h, 6 * db::PAGESIZE), 1);
    EXPECT_EQ(db::pg::ndata(kittest::sessionpage(h, db::PAGESIZE).data()), 7);
    EXPECT_EQ(db::loadpage(h, 7 * db::PAGESIZE), 2);
    EXPECT_EQ(h->victim, 3);
    // A freed slot is taken next, and nothing of it is written back.
    db::pg::setndata(db::slotpage(h, 4), 9);
    db::touch(h->cache[4]);
    EXPECT_EQ(db::freeslot(h, 4), 0);
    EXPECT_EQ(db::loadpage(h, 8 * db::PAGESIZE), 4);
    // Page 4 was loaded with a count of 1; the 9 set in its slot was dropped by freeslot.
    EXPECT_EQ(db::pg::ndata(kittest::sessionpage(h, 4 * db::PAGESIZE).data()), 1);
    EXPECT_EQ(h->victim, 4) << "taking a free slot leaves the victim";
    // The victim went from 3 to 4 while slot 4 was freed and refilled, so page 9 evicts page 8
    // from that same slot and page 3 stays in slot 3.
    EXPECT_EQ(db::loadpage(h, 9 * db::PAGESIZE), 4);
    EXPECT_EQ(h->victim, 5);
    // Slot 0, the root's, cannot be freed, and 6 is one past the last slot of this cache.
    EXPECT_EQ(db::freeslot(h, 0), -1);
    EXPECT_EQ(db::freeslot(h, 6), -1);
    EXPECT_EQ(db::findcache(h, 2 * db::PAGESIZE), -1);
    EXPECT_EQ(db::findcache(h, 0), 0);
    db::closedb(h);
    EXPECT_EQ(db::pg::ndata(db.page(db::PAGESIZE)), 7) << "in place once closed";
    EXPECT_EQ(db::pg::ndata(db.page(4 * db::PAGESIZE)), 1);
}

TEST(Cache, FailedReadLeavesTheSlotFree)
{
    memdb db;
    addpages(db, 3);
    db::dbhandle* h = db.open(60);  // 3 slots
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(db::loadpage(h, db::PAGESIZE), 1);
    EXPECT_EQ(db::loadpage(h, 2 * db::PAGESIZE), 2);
    kittest::capturefd err(stderr);
    db.fs.readsleft = 0;
    EXPECT_EQ(db::loadpage(h, 3 * db::PAGESIZE), -1);
    EXPECT_EQ(err.text(), "FILE read failed\n");
    // Page 1 was evicted for a page that never arrived. The slot must be free and without a
    // position, or findcache would offer it for a page it no longer holds.
    EXPECT_EQ(h->cache[1]->change, db::FREEBUF);
    EXPECT_EQ(h->cache[1]->fpos, -1);
    EXPECT_EQ(db::findcache(h, db::PAGESIZE), -1) << "the evicted page is not claimed";
    db.fs.readsleft = -1;
    EXPECT_EQ(db::loadpage(h, db::PAGESIZE), 1);
    db::closedb(h);
}

TEST(Readpage, MisalignedPositionEndsTheRun)
{
    memdb db;
    db::dbhandle* h = db.open();
    ASSERT_NE(h, nullptr);
    kittest::capturefd err(stderr);
    // Position 100 is no multiple of the page size. Unlike a failed read, which returns -1, this
    // ends the run from inside loadpage.
    int status = kittest::exitstatus([&] { db::loadpage(h, 100); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err.text(), "fatal error - index broken\n");
}

TEST(Closedb, ReadOnlySessionLeavesTheFilesAlone)
{
    memdb db;
    std::string before = db.dbf() + db.ctl();
    db::dbhandle* h = db.open();
    ASSERT_NE(h, nullptr);
    db.fs.writesleft = 0;  // any write would fail, and end the run
    db::cursor c;
    db::setkey(c, "");
    EXPECT_EQ(db::getnext(h, &c), -1);
    db::closedb(h);
    EXPECT_EQ(db.dbf() + db.ctl(), before);
}

TEST(Closedb, AFailedPageWriteIsFatalAndChangesNothing)
{
    // Pages held in memory until the commit meet the full disk there; pages written when they
    // leave the cache (none held) meet it at the first page written.
    struct {
        const char* what;
        bool held;
        int writes;  // that get through: the side file's header, then the record's first part
        const char* err;
    } cases[] = {
        {"pages held", true, 2,
         "commit failed, nothing changed - T.WAL: no space left on the disk\n"},
        {"no page held", false, 1, "FILE write failed\n"},
    };
    for (const auto& c : cases) {
        memdb db;
        db::dbhandle* h = db.open();
        for (int i = 0; i < 300; i += 2) ASSERT_EQ(db::dbinsert(h, kittest::knum(i).c_str()), 0);
        db::closedb(h);
        std::string before = db.dbf() + db.ctl();
        h = db.open();
        ASSERT_NE(h, nullptr);
        if (!c.held) h->wal.holdmax = 0;
        for (int i = 1; i < 100; i += 2) ASSERT_EQ(db::dbinsert(h, kittest::knum(i).c_str()), 0);
        // Counted from here, so the writes are those of closedb alone. With pages held, the header
        // and the first part of the record go through and the third write fails; otherwise the
        // second write, a page, fails.
        db.fs.writesleft = c.writes;
        kittest::capturefd err(stderr);
        int status = kittest::exitstatus([&] { db::closedb(h); });
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_NE(err.text().find(c.err), std::string::npos) << c.what << ": " << err.text();
        EXPECT_EQ(db.dbf() + db.ctl(), before) << c.what << ": nothing of the session";
        EXPECT_FALSE(db.fs.exists("T.WAL")) << c.what;
    }
}

// A control file that cannot be written once the run has committed ends the run with status
// 1; the next open puts the committed run in place.
TEST(Closedb, ControlFileFailures)
{
    struct {
        const char* what;
        bool gone;
        const char* err;
    } cases[] = {
        {"control file gone", true, "fatal error - .CTL file open failure: T.CTL\n"},
        {"write fails", false, "write error - savefcb\n"},
    };
    for (const auto& c : cases) {
        memdb db;
        std::string ctlbefore = db.ctl();
        db::dbhandle* h = db.open();
        ASSERT_NE(h, nullptr);
        for (int i = 0; i < 300; i++) ASSERT_EQ(db::dbinsert(h, kittest::knum(i).c_str()), 0);
        // Copied before the failure is set up, because the control file has to be back as it was
        // for the next open: a side file is settled only against the database it was made for.
        std::vector<uint8_t> saved = db.fs.data["T.CTL"];
        if (c.gone)
            db.fs.data.erase("T.CTL");
        else
            db.fs.failwrite.insert("T.CTL");
        kittest::capturefd err(stderr);
        int status = kittest::exitstatus([&] { db::closedb(h); });
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_EQ(err.text().rfind(c.err, 0), 0u) << c.what << ": " << err.text();
        db.fs.data["T.CTL"] = saved;
        db.fs.failwrite.clear();
        EXPECT_EQ(db.ctl(), ctlbefore) << c.what;
        EXPECT_TRUE(db.fs.exists("T.WAL")) << c.what << ": the committed run waits there";
        // Opening settles T.WAL, so all 300 keys are there although the session that inserted them
        // ended with status 1.
        db::dbhandle* again = db.open();
        ASSERT_NE(again, nullptr) << c.what << err.text();
        db::closedb(again);
        EXPECT_FALSE(db.fs.exists("T.WAL")) << c.what;
        auto r = db.check();
        EXPECT_EQ(r.text(), "") << c.what;
        EXPECT_EQ(r.keys.size(), 300u) << c.what;
    }
}

TEST(Getcache, FailedWriteBackIsFatal)
{
    memdb db;
    addpages(db, 4);
    db::dbhandle* h = db.open(60);
    ASSERT_NE(h, nullptr);
    h->wal.holdmax = 0;  // the page is written when it leaves the cache
    // The root and these two pages fill the 3 slots, so loading page 3 has to evict slot 1, which
    // by then is changed and must be written first.
    db::loadpage(h, db::PAGESIZE);
    db::loadpage(h, 2 * db::PAGESIZE);
    db::pg::setndata(db::slotpage(h, 1), 2);
    db::touch(h->cache[1]);
    db.fs.writesleft = 1;  // the side file's header gets through, the page does not
    kittest::capturefd err(stderr);
    int status = kittest::exitstatus([&] { db::loadpage(h, 3 * db::PAGESIZE); });
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.text().find("FILE write failed\n"), std::string::npos);
}

}  // namespace

namespace {

TEST(Chkfcb, BrokenAtCloseWritesNothingBack)
{
    kittest::scopeddir dir;
    memdb db;
    db::dbhandle* h = db.open();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(db::dbinsert(h, "A"), 0);  // a changed root page
    // A nextpos of 100 is no multiple of 16384, so the check made at close fails. It has to come
    // before any write, or the changed root page would reach the files.
    h->fcb.nextpos = 100;
    h->changed = 1;
    std::string before = db.dbf() + db.ctl();
    kittest::capturefd err(stderr);
    int status = kittest::exitstatus([&] { db::closedb(h); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err.text(), "fatal error - fcb broken\n");
    EXPECT_EQ(db.dbf() + db.ctl(), before);
    // The first 32 characters are exactly the first line: 10 for the label, two columns of 10, the
    // space between them and the newline.
    EXPECT_EQ(dir.file("chkfcb.err").substr(0, 32), "rootpos =          0          0\n");
}

}  // namespace
