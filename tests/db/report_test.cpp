/*
 * Drives the database into findings of damage or misuse and compares the texts it leaves: the
 * message on stderr, the report in a file named after the routine with .err added, and the dump of
 * the cached pages. The fixture alters a key in the stored root before opening, and its tests then
 * pass keys, positions or slot numbers that this root cannot satisfy. Findings come back as -1 or,
 * from srcdown, end the program with status 1. Reports use relative names, so the tests that make
 * them work in a scoped directory of their own.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "platform/printer.h"
#include "tests/db/dbtest.h"
#include "tests/support/files.h"

namespace {

using kittest::knum;
using kittest::memdb;

// The dump of the root of a two-leaf database whose last root entry names K000300 instead of
// highkey, as it lies unchanged in slot 0.
const char* const damagedroot =
    "FPOS = 32768\n"
    "PAGEATR = 0\n"
    "CHANGE = 0\n"
    "CHANGE = Unchanged\n"
    "ROOT = -1\n"
    "PREV = -1\n"
    "NEXT = -1\n"
    "NDATA = 3\n"
    "         -1 \n"
    "          0 K000125\n"
    "      16384 K000300\n"
    "\n";

// A two-leaf database whose root says its last child ends at K000300, opened.
struct damaged : ::testing::Test {
    kittest::scopeddir dir;
    memdb db;
    // Null when no database is open: ends() clears it after a fatal finding, and TearDown closes
    // whatever is left.
    db::dbhandle* h = nullptr;
    void SetUp() override
    {
        kittest::twoleaves(db);
        uint8_t* root = db.fs.data["T.DBF"].data() + 32768;
        // The whole key field is cleared first, or bytes of highkey would remain behind the seven
        // letters. The child pointer of the entry stays 16384, so only the key is wrong.
        std::memset(db::pg::entryat(root, 2), 0, db::KEYLEN);
        std::memcpy(db::pg::entryat(root, 2), "K000300", 7);
        h = db.open();
        ASSERT_NE(h, nullptr);
    }
    void TearDown() override
    {
        if (h) db::closedb(h);
    }
    // Runs fn, which must end the program; its status.
    int ends(const std::function<void()>& fn)
    {
        int status = kittest::exitstatus(fn);
        if (status != -1) h = nullptr;  // closed by the end
        return status;
    }
};

TEST_F(damaged, KeyTheDescentCannotPlace)
{
    kittest::capturefd err(stderr);
    std::string before = db.dbf();
    // K000400 lies above K000300, the last key in the root, so the descent finds no child to take
    // it.
    EXPECT_EQ(ends([&] { db::dbinsert(h, "K000400"); }), 1);
    EXPECT_EQ(err.text(), "illegal data - srcdown\n");
    EXPECT_EQ(dir.file("srcdown.err"), std::string("error: illegal data\n"
                                                   "new entry = K000400\n"
                                                   "entry lowptr = -1\n"
                                                   "--- error report srcdown ---\n\n"
                                                   "***  cache no.0  ***\n") +
                                           damagedroot);
    EXPECT_EQ(db.dbf(), before);
}

TEST_F(damaged, IllegalCacheNumber)
{
    kittest::capturefd err(stderr);
    db::entry e;
    db::mkentry(e, "K000001");
    // The root could place K000001, so the slot number 5 is what is reported; the dump still lists
    // slot 0, the one page loaded.
    EXPECT_EQ(ends([&] { db::srcdown(h, 5, e); }), 1);
    EXPECT_EQ(err.text(), "illegal cache number - 5 srcdown\n");
    EXPECT_EQ(dir.file("srcdown.err"), std::string("error: illegal cache number - 5\n"
                                                   "new entry = K000001\n"
                                                   "entry lowptr = -1\n"
                                                   "--- error report srcdown ---\n\n"
                                                   "***  cache no.0  ***\n") +
                                           damagedroot);
}

TEST_F(damaged, FindingsAnsweredMinusOne)
{
    db::entry absent;
    db::mkentry(absent, "ZZZ");
    db::entry far;
    db::mkentry(far, "K000400");
    db::entry badptr;
    db::mkentry(badptr, "K000001");
    // 114688, a page position no entry of the root points to.
    badptr.lowptr = 7 * db::PAGESIZE;
    const std::string cache = "***  cache no.0  ***\n" + std::string(damagedroot);
    const std::string rootpage =
        "error report -- %s -- possible disorder in page\n"
        "number of data = 3\n"
        "  0: \n"
        "  1: K000125\n"
        "  2: K000300\n";
    auto pagerep = [&](const char* routine) {
        std::string t = rootpage;
        t.replace(t.find("%s"), 2, routine);
        return t;
    };
    struct {
        // Name used in the messages and the report file, which can differ from the function
        // called: chkeyup reports as chlwkey.
        const char* routine;
        std::function<int()> call;
        const char* err;
        std::string file;
    } cases[] = {
        {"chlwlnk", [&] { return db::chlwlnk(h, 32768, absent); },
         "Illegal usage - not a member - chlwlnk\n",
         "error in chlwlnk: non-member access\nentry = ZZZ\ncache no = 0\n"
         "--- error report chlwlnk ---\n\n" +
             cache},
        {"chprevpt", [&] { return db::chprevpt(h, 100, 0); },
         "illegal position access - chprevpt\n",
         "error: bad ref ptr -- chprevpt\nref ptr = 100\n--- error report chprevpt ---\n\n" +
             cache},
        {"chnextpt", [&] { return db::chnextpt(h, 16390, 0); },
         "illegal position access - chnextpt\n",
         "error: bad ref ptr -- chnextpt\nref ptr = 16390\n--- error report chnextpt ---\n\n" +
             cache},
        {"insert", [&] { return db::insert(h->cache[0], absent, 9); },
         "illegal insertion - insert\n",
         "error: insert error\ninsert position = 9\ninsert data = ZZZ\n" + pagerep("insert")},
        {"insentry",
         [&] {
             // K000400 sorts after all three entries, so the place found is 3, one past the last
             // index, and the page report follows the routine's own lines.
             int32_t p;
             db::entry l, r;
             return db::insentry(h, h->cache[0], far, &p, &l, &r);
         },
         "illegal insert - insentry\n",
         "error: insertin position error -- insentry\ndata = K000400\nposition = 3\n" +
             pagerep("insentry") + "--- error report insentry ---\n\n" + cache},
        {"chlwkey", [&] { return db::chkeyup(h, 32768, badptr); }, "illegal ref ptr - chlwkey\n",
         "error: no coresponding ref ptr in page\nref ptr = 114688\n" + pagerep("chlwkey") +
             "--- error report chlwkey ---\n\n" + cache},
        {"lvldown", [&] { return db::lvldown(h); }, "illegal call - lvldown\n",
         "--- error report lvldown ---\n\n" + cache},
    };
    for (const auto& c : cases) {
        kittest::capturefd err(stderr);
        EXPECT_EQ(c.call(), -1) << c.routine;
        EXPECT_EQ(err.text(), c.err) << c.routine;
        // insert is given a page buffer and no handle, so its file ends after the page report; the
        // others go on with the cache dump.
        EXPECT_EQ(dir.file(std::string(c.routine) + ".err"), c.file) << c.routine;
    }
}

TEST_F(damaged, OwnLinesEmptyTheFileAppendOnlyReportsGrow)
{
    kittest::capturefd err(stderr);
    db::entry absent;
    db::mkentry(absent, "ZZZ");
    db::chlwlnk(h, 32768, absent);
    std::string once = dir.file("chlwlnk.err");
    // chlwlnk begins its file anew with its own lines and appends the cache dump, so a repeat
    // leaves one report. lvldown has no lines of its own and just appends, which leaves two.
    db::chlwlnk(h, 32768, absent);
    EXPECT_EQ(dir.file("chlwlnk.err"), once) << "the second finding replaces the first";
    db::lvldown(h);
    std::string first = dir.file("lvldown.err");
    db::lvldown(h);
    EXPECT_EQ(dir.file("lvldown.err"), first + first);
}

TEST_F(damaged, ReportsGoToThePrinterWhenTheFileCannotBeOpened)
{
    ::mkdir("chlwlnk.err", 0755);  // a directory of that name: the file cannot be opened
    ::mkdir("insert.err", 0755);
    kittest::printercapture prn;
    db::entry absent;
    db::mkentry(absent, "ZZZ");
    {
        kittest::capturefd err(stderr);
        EXPECT_EQ(db::chlwlnk(h, 32768, absent), -1);
        // The notices appear once, though both the routine's own lines and the cache dump go to
        // the printer.
        EXPECT_EQ(err.text(),
                  "Illegal usage - not a member - chlwlnk\n"
                  "error report open failure\n"
                  "report is directed to printer\n");
    }
    EXPECT_EQ(prn.text(),
              "error in chlwlnk: non-member access\nentry = ZZZ\ncache no = 0\n"
              "--- error report chlwlnk ---\n\n***  cache no.0  ***\n" +
                  std::string(damagedroot));
    // The capture keeps growing, so the text so far is remembered and cut off before the second
    // report is compared.
    std::string sofar = prn.text();
    {
        kittest::capturefd err(stderr);
        EXPECT_EQ(db::insert(h->cache[0], absent, 9), -1);
        EXPECT_EQ(err.text(), "illegal insertion - insert\n") << "no notice for own lines";
    }
    EXPECT_EQ(prn.text().substr(sofar.size()),
              "error: insert error\ninsert position = 9\ninsert data = ZZZ\n"
              "error report -- insert -- possible disorder in page\nnumber of data = 3\n"
              "  0: \n  1: K000125\n  2: K000300\n");
}

TEST_F(damaged, ALinkInTheWayIsNeverWrittenThrough)
{
    // Links named as the reports: to a file that must stay as it is, and dangling ones whose
    // targets must not be made. Each report goes to the printer, as for a file that cannot be
    // opened, with the notices where the routine writes them.
    const std::string kept = "a file the reports must not touch\n";
    kittest::writefile("kept.txt", kept);
    db::entry absent;
    db::mkentry(absent, "ZZZ");
    const std::string cache = "***  cache no.0  ***\n" + std::string(damagedroot);
    const std::string notices = "error report open failure\nreport is directed to printer\n";
    struct {
        const char* what;
        const char* link;
        const char* target;
        std::function<int()> call;
        // What call gives back: -1 from a routine that returns, or the exit status 1 when the
        // finding ends the program.
        int result;
        std::string err, printed;
    } cases[] = {
        {"own lines (w) and the cache report (a), link to a file", "chlwlnk.err", "kept.txt",
         [&] { return db::chlwlnk(h, 32768, absent); }, -1,
         "Illegal usage - not a member - chlwlnk\n" + notices,
         "error in chlwlnk: non-member access\nentry = ZZZ\ncache no = 0\n"
         "--- error report chlwlnk ---\n\n" +
             cache},
        {"the cache report alone, dangling link", "lvldown.err", "made-lvldown.txt",
         [&] { return db::lvldown(h); }, -1, "illegal call - lvldown\n" + notices,
         "--- error report lvldown ---\n\n" + cache},
        {"own lines and the page report, no notice, link to a file", "insert.err", "kept.txt",
         [&] { return db::insert(h->cache[0], absent, 9); }, -1, "illegal insertion - insert\n",
         "error: insert error\ninsert position = 9\ninsert data = ZZZ\n"
         "error report -- insert -- possible disorder in page\nnumber of data = 3\n"
         "  0: \n  1: K000125\n  2: K000300\n"},
        {"a fatal finding (last: it closes the database), dangling link", "srcdown.err",
         "made-srcdown.txt",
         [&] {
             db::entry e;
             db::mkentry(e, "K000400");
             return ends([&] { db::srcdown(h, 0, e); });
         },
         1, "illegal data - srcdown\n" + notices,
         "error: illegal data\nnew entry = K000400\nentry lowptr = -1\n"
         "--- error report srcdown ---\n\n" +
             cache},
    };
    // All four links stand before the first routine runs; a name already taken makes symlink fail
    // and stops the test here.
    for (const auto& c : cases) ASSERT_EQ(::symlink(c.target, c.link), 0) << c.link;
    for (const auto& c : cases) {
        kittest::printercapture prn;
        kittest::capturefd err(stderr);
        EXPECT_EQ(c.call(), c.result) << c.what;
        EXPECT_EQ(err.text(), c.err) << c.what;
        EXPECT_EQ(prn.text(), c.printed) << c.what;
        struct stat st;
        // lstat looks at the link itself, so a link replaced by a plain report file would be
        // noticed.
        EXPECT_TRUE(::lstat(c.link, &st) == 0 && S_ISLNK(st.st_mode)) << c.what << ": link kept";
        // The two sides must differ: for a target whose name begins with made the right side is
        // true, so it must not exist; for kept.txt it is false, so the file must still be there.
        EXPECT_NE(::lstat(c.target, &st) == 0, std::string(c.target).rfind("made", 0) == 0)
            << c.what << ": a dangling link's target is not made";
    }
    EXPECT_EQ(dir.file("kept.txt"), kept);
}

TEST(Errreport, ListsEverySlotInUse)
{
    kittest::scopeddir dir;
    memdb db;
    kittest::twoleaves(db);
    // The root is in slot 0 after opening, and the two loads fill slots 1 and 2 in this order, as
    // the expected positions 0 and 16384 show.
    db::dbhandle* h = db.open(60);
    db::loadpage(h, 0);
    db::loadpage(h, 16384);
    // A freed slot is still listed, but its dump stops after the CHANGE lines.
    db::freeslot(h, 2);
    db::pg::setndata(db::slotpage(h, 1), 2);  // keep the dump short
    db::touch(h->cache[1]);
    db::errreport(h, "test");
    std::string t = dir.file("test.err");
    EXPECT_EQ(t.substr(t.find("***  cache no.1")),
              "***  cache no.1  ***\n"
              "FPOS = 0\nPAGEATR = 1\nCHANGE = 1\nCHANGE = Changed\n"
              "ROOT = 32768\nPREV = -1\nNEXT = 16384\nNDATA = 2\n"
              "         -1 \n         -1 K000000\n\n"
              "***  cache no.2  ***\n"
              "FPOS = 16384\nPAGEATR = 1\nCHANGE = 2\nCHANGE = Deleted\n\n");
    EXPECT_EQ(t.find("cache no.3"), std::string::npos);
    // Takes back the mark set by touch, so that the page cut to 2 entries does not count as
    // changed when the database closes.
    h->cache[1]->change = db::UNCHANGED;
    db::closedb(h);
}

TEST(Dumppage, SuspectPagesAreClamped)
{
    struct {
        const char* what;
        int16_t ndata;
        int16_t change;
        bool nonul;
        int lines;  // entry lines
    } cases[] = {
        {"NDATA above 254", 300, 0, false, 254},
        {"NDATA negative", -5, 0, false, 0},
        {"illegal CHANGE", 1, 7, false, 1},
        {"key without NUL", 1, 0, true, 1},
    };
    for (const auto& c : cases) {
        auto* b = new db::pagebuf();
        b->fpos = 0;
        b->change = c.change;
        db::pg::setndata(b->page, c.ndata);
        // All 254 entries get a key, so a dump that clamps 300 to 254 prints real entries to the
        // end.
        for (int i = 0; i < db::MAXDATA; i++) std::memcpy(db::pg::entryat(b->page, i), "KEY", 3);
        // 64 bytes cover the 60 of the key and the 4 behind it, so no NUL ends the key; the dump
        // must stop after 60 letters.
        if (c.nonul) std::memset(db::pg::entryat(b->page, 0), 'x', 64);
        char* buf = nullptr;
        size_t len = 0;
        FILE* f = open_memstream(&buf, &len);
        db::dumppage(f, b);
        // The stream sets buf and len when it is closed; buf then belongs to the test, which frees
        // it.
        std::fclose(f);
        std::string t(buf, len);
        std::free(buf);
        delete b;
        int lines = 0;
        // Counts the line ends from NDATA on. With one entry these are the NDATA line, the entry
        // and the empty line, 3 in all, and 3 - 2 leaves 1.
        for (size_t at = t.find("NDATA"); (at = t.find('\n', at + 1)) != std::string::npos;)
            lines++;
        EXPECT_EQ(lines - 2, c.lines) << c.what;  // the NDATA line and the empty line
        if (c.change == 7) {
            EXPECT_NE(t.find("CHANGE = 7\nCHANGE = illegal\n"), std::string::npos);
        }
        if (c.nonul) {
            EXPECT_NE(t.find(" " + std::string(60, 'x') + "\n"), std::string::npos);
        }
    }
}

TEST(Pageudf, NothingToMoveIsReported)
{
    kittest::scopeddir dir;
    memdb db;
    kittest::twoleaves(db);
    db::dbhandle* h = db.open();
    int s = db::loadpage(h, 16384);  // 128 entries
    *h->work = *h->cache[s];
    h->work->fpos = 0;
    kittest::capturefd err(stderr);
    // Both pages hold 128 entries, so there is no surplus to move from one to the other.
    EXPECT_EQ(db::pageudf(h, s, h->work, 2), -1);
    EXPECT_EQ(err.text(), "illegal usage - pageudf\n");
    // rfind with position 0 matches at the start of the text or not at all, so this checks how the
    // file begins.
    EXPECT_EQ(dir.file("pageudf.err").rfind("--- error report pageudf ---\n\n", 0), 0u);
    db::closedb(h);
}

}  // namespace
