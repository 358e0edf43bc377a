// Runs that change a database are all or nothing: a failing disk at any write, a commit that
// cannot be had, a side file left behind; and the locks between sessions.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "platform/runstatus.h"
#include "tests/db/dbtest.h"
#include "tests/support/files.h"

namespace {

using kittest::exitstatus;
using kittest::knum;
using kittest::memdb;
using keyset = std::vector<std::string>;

// A database of 3000 keys K000000, K000002, ... and a session on a 3-slot cache that inserts
// the odd keys up to 2999 and deletes every fourth even key: pages are evicted into the side
// file, split, merged and freed, and new pages are taken from the end of the file.
struct sweep {
    memdb db;
    std::map<std::string, std::vector<uint8_t>> before;
    keyset beforekeys, afterkeys;

    sweep()
    {
        db::dbhandle* h = db.open();
        for (int i = 0; i < 6000; i += 2) EXPECT_EQ(db::dbinsert(h, knum(i).c_str()), 0);
        db::closedb(h);
        before = db.fs.data;
        beforekeys = db.check().keys;
        std::set<std::string> after(beforekeys.begin(), beforekeys.end());
        for (int i = 1; i < 3000; i += 2) after.insert(knum(i));
        for (int i = 0; i < 6000; i += 8) after.erase(knum(i));
        afterkeys.assign(after.begin(), after.end());
    }

    // The changes of the session: the odd keys in, every fourth even key out.
    static void change(db::dbhandle* h)
    {
        for (int i = 1; i < 3000; i += 2) db::dbinsert(h, knum(i).c_str());
        for (int i = 0; i < 6000; i += 8) db::dbdelete(h, knum(i).c_str());
    }

    static void session(db::dbhandle* h)
    {
        change(h);
        db::closedb(h);
    }

    // Runs the session with every write from the n-th on failing: the status it ended with.
    int run(int n)
    {
        db.fs.data = before;
        db.fs.writesleft = n;
        kittest::capturefd err(stderr);
        int status = exitstatus([&] {
            db::dbhandle* h = db.open(kbfor3());
            if (h) session(h);
        });
        db.fs.writesleft = -1;
        return status;
    }
    static int kbfor3() { return 49; }
};

TEST(Atomic, AFullDiskAtAnyWriteLeavesTheBeforeOrTheAfterSet)
{
    sweep s;
    // The number of writes of the whole run, counted on a disk that never fills.
    s.db.fs.data = s.before;
    int writes0 = s.db.fs.writes;
    ASSERT_EQ(s.run(-1), -1);
    int total = s.db.fs.writes - writes0;
    ASSERT_EQ(s.db.check().keys, s.afterkeys);
    ASSERT_GT(total, 20);

    int befores = 0, afters = 0;
    for (int n = 0; n <= total; n++) {
        int status = s.run(n);
        std::string what = "writes failing from the " + std::to_string(n) + "th on";
        if (n < total) {
            EXPECT_EQ(status, 1) << what;
        }
        // A disk still full when the next program opens the database: it can be refused,
        // but nothing may get worse.
        {
            kittest::capturefd err(stderr);
            s.db.fs.writesleft = 0;
            exitstatus([&] {
                if (db::dbhandle* h = s.db.open()) db::closedb(h);
            });
            s.db.fs.writesleft = -1;
        }
        // The next program that opens it settles what the run left.
        {
            kittest::capturefd err(stderr);
            db::dbhandle* h = s.db.open();
            ASSERT_NE(h, nullptr) << what << ": " << err.text();
            db::closedb(h);
        }
        EXPECT_FALSE(s.db.fs.exists("T.WAL")) << what;
        auto r = s.db.check(false);
        ASSERT_EQ(r.text(), "") << what;
        if (r.keys == s.beforekeys) {
            befores++;
            EXPECT_EQ(s.db.fs.data, s.before) << what << ": byte for byte as before";
        } else {
            ASSERT_EQ(r.keys, s.afterkeys) << what;
            afters++;
        }
    }
    // Failures before the commit record keep the old database, those after it the new one.
    EXPECT_GT(befores, 0);
    EXPECT_GT(afters, 1);
}

TEST(Atomic, DamageDiscardsTheSession)
{
    // A session that meets damage commits nothing, whatever it changed before: the files stay
    // byte for byte as it found them.
    sweep s;
    s.db.fs.data = s.before;
    kittest::scopeddir dir;
    kittest::capturefd err(stderr);
    // The leaf after the one that holds K004000 gets a broken header.
    db::dbhandle* h = s.db.open();
    db::cursor c;
    db::setkey(c, knum(4000).c_str());
    ASSERT_EQ(db::getnext(h, &c), 0);
    int32_t next = db::pg::next(db::slotpage(h, c.slot));
    db::closedb(h);
    ASSERT_NE(next, -1);
    db::pg::setndata(s.db.fs.data["T.DBF"].data() + next, 0);
    auto damaged = s.db.fs.data;

    platform::clearfailure();
    h = s.db.open(sweep::kbfor3());
    for (int i = 1; i < 2000; i += 2) ASSERT_EQ(db::dbinsert(h, knum(i).c_str()), 0);
    ASSERT_TRUE(!h->wal.held.empty()) << "the session holds changed pages";
    db::setkey(c, knum(4000).c_str());
    while (db::getnext(h, &c) == 0) {
    }
    EXPECT_NE(err.text().find("broken page - readpage\n"), std::string::npos);
    db::closedb(h);
    EXPECT_TRUE(platform::failurenoted());
    platform::clearfailure();
    EXPECT_EQ(s.db.fs.data, damaged) << "the files are as the session found them";
    EXPECT_NE(dir.file("readpage.err").find("broken field = NDATA\n"), std::string::npos);
}

TEST(Atomic, SideFileLeftBehind)
{
    // What a run killed at some moment leaves: a side file with or without its commit record.
    sweep s;
    ASSERT_EQ(s.run(-1), -1);
    auto after = s.db.fs.data;
    // Stop the run at the copy: the commit record is written, the page file is not touched.
    struct {
        const char* what;
        bool committed;
    } cases[] = {{"no commit record", false}, {"commit record", true}};
    for (const auto& c : cases) {
        s.db.fs.data = s.before;
        kittest::capturefd err(stderr);
        std::map<std::string, std::vector<uint8_t>> left;
        // Run until closedb has written the commit record (or all slots), then take the files
        // as they are at that moment: the failing writes stand for the kill.
        db::dbhandle* h = s.db.open(sweep::kbfor3());
        h->wal.holdmax = 0;  // every page goes to the side file as it leaves the cache
        sweep::change(h);
        for (int k = 0; k < h->nused; k++) db::writepage(h, h->cache[k]);
        if (c.committed) {
            s.db.fs.failwrite.insert("T.CTL");
            exitstatus([&] { db::closedb(h); });
            s.db.fs.failwrite.clear();
        } else {
            left = s.db.fs.data;
            // the side file is discarded by the handle: put it back as the kill left it
            db::dropdb(h);
            s.db.fs.data = left;
        }
        ASSERT_TRUE(s.db.fs.exists("T.WAL")) << c.what;
        db::dbhandle* again = s.db.open();
        ASSERT_NE(again, nullptr) << c.what << err.text();
        db::closedb(again);
        EXPECT_FALSE(s.db.fs.exists("T.WAL")) << c.what;
        if (c.committed)
            EXPECT_EQ(s.db.fs.data, after) << c.what;
        else
            EXPECT_EQ(s.db.fs.data, s.before) << c.what;
    }
}

TEST(Locks, OneWriterAtATimeAndReadersNeverCostACommit)
{
    memdb db;
    kittest::twoleaves(db);
    kittest::capturefd err(stderr);

    // A second writer while the first holds the write lock: it ends, changing nothing.
    db::dbhandle* first = db.open();
    db::dbhandle* second = db.open();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    db::walbegin(first);
    ASSERT_EQ(db::dbinsert(second, "B"), 0);
    EXPECT_EQ(exitstatus([&] { db::closedb(second); }), 1);
    EXPECT_NE(
        err.text().find("database being changed by another program, nothing changed - T.DBF\n"),
        std::string::npos);
    ASSERT_EQ(db::dbinsert(first, "A"), 0);
    db::closedb(first);
    auto keys = db.check().keys;
    EXPECT_EQ(keys.front(), "A");
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "B"), 0);

    // A commit while a reader has the database open: the run counts and waits in its side
    // file. The reader goes on seeing the database as it opened it; a program that opens it
    // now reads the run through the side file; the first one to have it alone settles it.
    auto committed = db.fs.data;
    auto before = [](db::dbhandle* h, const char* key) {
        db::cursor c;
        db::setkey(c, key);
        return db::getprev(h, &c) == 0 ? std::string(c.key) : std::string();
    };
    db::dbhandle* reader = db.open();
    db::dbhandle* writer = db.open();
    ASSERT_EQ(db::dbinsert(writer, "C"), 0);
    EXPECT_EQ(exitstatus([&] { db::closedb(writer); }), -1) << "the writer ends as it should";
    EXPECT_TRUE(db.fs.exists("T.WAL"));
    EXPECT_EQ(db.fs.data["T.DBF"], committed["T.DBF"]) << "nothing in place while read";
    EXPECT_EQ(before(reader, "D"), "A") << "the reader opened before the run";
    db::dbhandle* later = db.open();
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(before(later, "D"), "C") << "a program opened after it reads it through";
    // A writer that opened before the commit saw the database without it: it cannot write.
    ASSERT_EQ(db::dbinsert(reader, "E"), 0);
    EXPECT_EQ(exitstatus([&] { db::closedb(reader); }), 1);
    EXPECT_NE(err.text().find("database changed by another program since it was opened, "
                              "nothing changed - T.DBF\n"),
              std::string::npos);
    // One that read it through may, once it has the database alone: the run is put in
    // place first.
    ASSERT_EQ(db::dbinsert(later, "F"), 0);
    db::closedb(later);
    EXPECT_FALSE(db.fs.exists("T.WAL"));
    keys = db.check().keys;
    EXPECT_TRUE(std::count(keys.begin(), keys.end(), "C") &&
                std::count(keys.begin(), keys.end(), "F"));
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "E"), 0);
}

TEST(Locks, OnTheHostASecondWriterWaitsThenGivesUp)
{
    // Two handles on real files: the locks belong to the open file, so they shut each other
    // out as two programs would, after the wait.
    kittest::scopeddir dir;
    {
        kittest::capturefd out(stdout);
        db::createdb("H");
    }
    db::dbhandle* first = db::opendb("H", 100);
    db::dbhandle* second = db::opendb("H", 100);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr) << "readers share the database";
    db::walbegin(first);
    kittest::capturefd err(stderr);
    ASSERT_EQ(db::dbinsert(second, "B"), 0);
    EXPECT_EQ(exitstatus([&] { db::closedb(second); }), 1);
    EXPECT_EQ(err.text(), "database being changed by another program, nothing changed - H.DBF\n");
    ASSERT_EQ(db::dbinsert(first, "A"), 0);
    db::closedb(first);
    EXPECT_FALSE(kittest::readfile(dir.path() + "/H.DBF").find("A") == std::string::npos);
    EXPECT_EQ(platform::dosexists("H.WAL"), false);
}

TEST(Opendb, ControlBlocksThatCannotBeRight)
{
    // Each is a broken control block: the run ends with status 1 and changes nothing.
    struct {
        const char* what;
        db::fcb f;
        int pages;  // pages in the page file
    } cases[] = {
        {"pages beyond nextpos (a run that never closed)", {0, db::PAGESIZE, -1}, 3},
        {"delpos at nextpos", {0, 2 * db::PAGESIZE, 2 * db::PAGESIZE}, 2},
        {"rootpos at nextpos", {db::PAGESIZE, db::PAGESIZE, -1}, 1},
    };
    for (const auto& c : cases) {
        kittest::scopeddir dir;
        memdb db;
        db.fs.data["T.DBF"].resize(static_cast<size_t>(c.pages) * db::PAGESIZE);
        db::putfcb(db.fs.data["T.CTL"].data(), c.f);
        auto before = db.fs.data;
        kittest::capturefd err(stderr);
        EXPECT_EQ(exitstatus([&] { db.open(); }), 1) << c.what;
        EXPECT_EQ(err.text(), "fatal error - fcb broken\n") << c.what;
        EXPECT_EQ(db.fs.data, before) << c.what;
        EXPECT_NE(dir.file("chkfcb.err"), "") << c.what;
    }
    // A page file shorter than nextpos is a database whose last pages were never written.
    memdb shortfile;
    db::putfcb(shortfile.fs.data["T.CTL"].data(), db::fcb{0, 3 * db::PAGESIZE, -1});
    db::dbhandle* h = shortfile.open();
    EXPECT_NE(h, nullptr);
    if (h) db::closedb(h);
}

TEST(Readpage, BrokenPageHeadersAreDamage)
{
    // The right leaf (16384) of a two-leaf database, damaged field by field. Its left
    // neighbour walks into it.
    struct {
        const char* what;
        std::function<void(uint8_t*)> damage;
        const char* field;
    } cases[] = {
        {"PAGEATR 2", [](uint8_t* p) { db::pg::setpageatr(p, 2); }, "PAGEATR"},
        {"NDATA 0", [](uint8_t* p) { db::pg::setndata(p, 0); }, "NDATA"},
        {"NDATA 255", [](uint8_t* p) { db::pg::setndata(p, 255); }, "NDATA"},
        {"NDATA -1", [](uint8_t* p) { db::pg::setndata(p, -1); }, "NDATA"},
        {"ROOT itself", [](uint8_t* p) { db::pg::setroot(p, 16384); }, "ROOT"},
        {"ROOT misaligned", [](uint8_t* p) { db::pg::setroot(p, 100); }, "ROOT"},
        {"PREV beyond nextpos", [](uint8_t* p) { db::pg::setprev(p, 1 << 20); }, "PREV"},
        {"NEXT itself", [](uint8_t* p) { db::pg::setnext(p, 16384); }, "NEXT"},
        {"all zeros", [](uint8_t* p) { std::memset(p, 0, db::PAGESIZE); }, "NDATA"},
    };
    for (const auto& c : cases) {
        kittest::scopeddir dir;
        memdb db;
        kittest::twoleaves(db);
        c.damage(db.fs.data["T.DBF"].data() + 16384);
        platform::clearfailure();
        kittest::capturefd err(stderr);
        db::dbhandle* h = db.open();
        ASSERT_NE(h, nullptr) << c.what;
        db::cursor cur;
        db::setkey(cur, "");
        int n = 0;
        while (db::getnext(h, &cur) == 0) n++;
        EXPECT_EQ(n, 126) << c.what << ": the walk ends at the damage";
        db::closedb(h);
        EXPECT_EQ(err.text().rfind("broken page - readpage\n", 0), 0u) << c.what << err.text();
        EXPECT_NE(dir.file("readpage.err").find(std::string("broken field = ") + c.field),
                  std::string::npos)
            << c.what;
        EXPECT_TRUE(platform::failurenoted()) << c.what;
        platform::clearfailure();
    }
    // A page file that reads as zeros has no root to open.
    kittest::scopeddir dir;
    memdb zeros;
    std::fill(zeros.fs.data["T.DBF"].begin(), zeros.fs.data["T.DBF"].end(), 0);
    kittest::capturefd err(stderr);
    EXPECT_EQ(zeros.open(), nullptr);
    EXPECT_EQ(err.text(), "broken page - readpage\n");
    platform::clearfailure();
}

TEST(Srcdown, ALoopInTheIndexIsDamageNotAnEndlessDescent)
{
    kittest::scopeddir dir;
    memdb db;
    kittest::twoleaves(db);
    // The root (32768) names itself as the child of its last entry.
    db::pg::setlowptr(db.fs.data["T.DBF"].data() + 32768, 2, 32768);
    auto before = db.fs.data;
    kittest::capturefd err(stderr);
    db::dbhandle* h = db.open();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(exitstatus([&] { db::dbinsert(h, "K000300"); }), 1);
    EXPECT_EQ(err.text(), "descent loop - srcdown\n");
    EXPECT_NE(dir.file("srcdown.err")
                  .find("error: descent loop\nnew entry = K000300\nentry lowptr = 32768\n"),
              std::string::npos);
    EXPECT_EQ(db.fs.data, before);
    platform::clearfailure();
}

TEST(Getnext, AWalkThatCannotGoOnIsDamage)
{
    // Three leaves (0, 16384, 49152) of K000000 ... K000380: 126, 127 and 128 keys. A chain
    // that leads elsewhere is met by the walk (the page it leads to does not link back); a
    // damaged key is met when its page is read.
    struct {
        const char* what;
        std::function<void(uint8_t* dbf)> damage;
        int keys;  // keys the walk gives before the damage
        const char* err;
        const char* file;
    } cases[] = {
        {"the middle leaf's NEXT leads back to the first",
         [](uint8_t* f) { db::pg::setnext(f + 16384, 0); }, 253, "level chain broken - getnext\n",
         "getnext.err"},
        {"a key's first byte became 0x80",
         [](uint8_t* f) { *db::pg::entryat(f + 16384, 5) = 0x80; }, 126, "broken page - readpage\n",
         "readpage.err"},
        {"a key's first byte became 0x00",
         [](uint8_t* f) { *db::pg::entryat(f + 16384, 5) = 0x00; }, 126, "broken page - readpage\n",
         "readpage.err"},
        {"a key's first byte became 0x7F",
         [](uint8_t* f) { *db::pg::entryat(f + 16384, 5) = 0x7F; }, 126, "broken page - readpage\n",
         "readpage.err"},
        {"a key without its NUL", [](uint8_t* f) { *(db::pg::entryat(f + 16384, 5) + 59) = 'x'; },
         126, "broken page - readpage\n", "readpage.err"},
    };
    for (const auto& c : cases) {
        kittest::scopeddir dir;
        memdb db;
        std::vector<std::string> extra;
        for (int i = 253; i < 381; i++) extra.push_back(knum(i));
        kittest::twoleaves(db, extra);
        c.damage(db.fs.data["T.DBF"].data());
        platform::clearfailure();
        kittest::capturefd err(stderr);
        db::dbhandle* h = db.open();
        db::cursor cur;
        db::setkey(cur, "");
        int n = 0;
        while (db::getnext(h, &cur) == 0 && n < 1000) n++;
        EXPECT_EQ(n, c.keys) << c.what;
        db::closedb(h);
        EXPECT_EQ(err.text(), c.err) << c.what;
        EXPECT_NE(dir.file(c.file), "") << c.what;
        EXPECT_TRUE(platform::failurenoted()) << c.what;
        platform::clearfailure();
    }
}

}  // namespace
