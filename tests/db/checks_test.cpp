// What writes and walks check: a damaged page that a write would trust, or a walk would pass
// over, is reported as damage, and a session that met it changes nothing.
#include <gtest/gtest.h>

#include <functional>

#include "platform/runstatus.h"
#include "tests/db/dbtest.h"
#include "tests/support/files.h"

namespace {

using kittest::exitstatus;
using kittest::knum;
using kittest::memdb;
using files = std::map<std::string, std::vector<uint8_t>>;

// Three leaves (0, 16384, 49152) under the root (32768): K000000 ... K000380.
void threeleaves(memdb& db)
{
    std::vector<std::string> extra;
    for (int i = 253; i < 381; i++) extra.push_back(knum(i));
    kittest::twoleaves(db, extra);
}

// A sorted load of n keys: with n above 254 * 127 the tree has three levels.
void sortedload(memdb& db, int n)
{
    db::dbhandle* h = db.open();
    for (int i = 0; i < n; i++) ASSERT_EQ(db::dbinsert(h, knum(i).c_str()), 0);
    db::closedb(h);
}

// The number of keys a walk from the start gives in one session, walked twice.
std::pair<int, int> walktwice(memdb& db)
{
    db::dbhandle* h = db.open();
    std::pair<int, int> n{0, 0};
    for (int* count : {&n.first, &n.second}) {
        db::cursor c;
        db::setkey(c, "");
        while (db::getnext(h, &c) == 0 && *count < 100000) ++*count;
    }
    exitstatus([&] { db::closedb(h); });
    return n;
}

// Moves the root of a database to the first position beyond nextpos that is a multiple of
// 64 KiB: its children's ROOT and the control block follow, the old place is left unused.
void moveroot(memdb& db)
{
    auto& dbf = db.fs.data["T.DBF"];
    int32_t root = db.ctlfield(0), next = db.ctlfield(1);
    int32_t to = (next + 65535) / 65536 * 65536;
    dbf.resize(static_cast<size_t>(to) + db::PAGESIZE, 0);
    std::memcpy(dbf.data() + to, dbf.data() + root, db::PAGESIZE);
    const uint8_t* r = dbf.data() + to;
    for (int i = 0; i < db::pg::ndata(r); i++)
        if (db::pg::lowptr(r, i) != -1) db::pg::setroot(dbf.data() + db::pg::lowptr(r, i), to);
    db::putfcb(db.fs.data["T.CTL"].data(), db::fcb{to, to + db::PAGESIZE, -1});
}

TEST(Checks, DamageThatAWriteOrAWalkWouldTrust)
{
    struct {
        const char* what;
        std::function<void(memdb&)> make;  // the database, damaged
        std::function<void(memdb&)> run;   // what meets the damage
        const char* err;                   // the report's line on standard error
        const char* file;                  // its diagnostic file
        const char* finding;               // the finding's line in it
    } cases[] = {
        {"delpos names a live index page whose link reads as page 0",
         [](memdb& db) {
             sortedload(db, 254 * 127 + 2000);
             moveroot(db);
             // The first page of the level below the root, which the run reads and then
             // leaves behind in its cache: its first bytes are PAGEATR 0 and the low half of
             // ROOT, a multiple of 64 KiB: they read as the link 0.
             const uint8_t* r = db.page(db.ctlfield(0));
             int32_t victim = db::pg::lowptr(r, 1);
             ASSERT_EQ(db::pg::pageatr(db.page(victim)), 0);
             db::putfcb(db.fs.data["T.CTL"].data(),
                        db::fcb{db.ctlfield(0), db.ctlfield(1), victim});
         },
         [](memdb& db) {
             db::dbhandle* h = db.open(49);
             db::cursor c;
             db::setkey(c, "");
             for (int i = 0; i < 1000; i++) db::getnext(h, &c);
             for (int i = 0; i < 300; i++) db::dbinsert(h, ("Z" + knum(i)).c_str());
             db::closedb(h);
         },
         "delete stack broken - getnewp\n", "getnewp.err",
         "error: the delete stack names a page in use\n"},
        {"an index entry names a child beyond nextpos",
         [](memdb& db) {
             sortedload(db, 253 * 127);
             // The root is nearly full: the split that fills it splits it too, and the new
             // right half's children get their ROOT written.
             uint8_t* r = db.fs.data["T.DBF"].data() + db.ctlfield(0);
             int n = db::pg::ndata(r);
             db::pg::setlowptr(r, n - 5, db.ctlfield(1) + 64 * db::PAGESIZE);
         },
         [](memdb& db) {
             db::dbhandle* h = db.open();
             for (int i = 0; i < 400; i++) db::dbinsert(h, ("Z" + knum(i)).c_str());
             db::closedb(h);
         },
         "illegal position access - chlwrtpn\n", "chlwrtpn.err",
         "error: bad ref ptr -- chlwrtpn\n"},
        {"the first leaf swapped with the last",
         [](memdb& db) {
             threeleaves(db);
             auto& f = db.fs.data["T.DBF"];
             std::swap_ranges(f.begin(), f.begin() + db::PAGESIZE, f.begin() + 49152);
         },
         [](memdb& db) { walktwice(db); }, "child page broken - srcdown\n", "srcdown.err",
         "error: child page does not match its index entry\n"},
        {"the middle leaf left out of the chain at both ends",
         [](memdb& db) {
             threeleaves(db);
             auto& f = db.fs.data["T.DBF"];
             db::pg::setnext(f.data(), 49152);
             db::pg::setprev(f.data() + 49152, 0);
         },
         [](memdb& db) { EXPECT_EQ(walktwice(db), std::make_pair(126, 126)); },
         "level chain broken - getnext\n", "getnext.err", "neighbour = 49152\n"},
        {"a key without its NUL, walked twice in one session",
         [](memdb& db) {
             threeleaves(db);
             *(db::pg::entryat(db.fs.data["T.DBF"].data() + 16384, 5) + 59) = 'x';
         },
         [](memdb& db) { EXPECT_EQ(walktwice(db), std::make_pair(126, 126)); },
         "broken page - readpage\n", "readpage.err", "broken field = key\n"},
    };
    for (const auto& c : cases) {
        kittest::scopeddir dir;
        memdb db;
        c.make(db);
        files damaged = db.fs.data;
        platform::clearfailure();
        kittest::capturefd err(stderr);
        int status = exitstatus([&] { c.run(db); });
        EXPECT_TRUE(status == 1 || platform::failurenoted()) << c.what;
        EXPECT_EQ(err.text().rfind(c.err, 0), 0u) << c.what << ": " << err.text();
        EXPECT_NE(dir.file(c.file).find(c.finding), std::string::npos) << c.what;
        std::fprintf(stdout, "%s: %s %s\n", c.what, err.text().c_str(), dir.file(c.file).c_str());
        EXPECT_EQ(db.fs.data, damaged) << c.what << ": nothing of the session counts";
        platform::clearfailure();
    }
}

TEST(Checks, AnUpwardWalkThroughALoopOfParentsEnds)
{
    // Two index pages beyond the tree, each the other's parent and last child: the key update
    // that climbs from one to the other would never reach the root.
    kittest::scopeddir dir;
    memdb db;
    kittest::twoleaves(db);
    auto& f = db.fs.data["T.DBF"];
    f.resize(5 * db::PAGESIZE, 0);
    for (int32_t pos : {49152, 65536}) {
        uint8_t* p = f.data() + pos;
        db::pg::setpageatr(p, 0);
        db::pg::setroot(p, pos == 49152 ? 65536 : 49152);
        db::pg::setprev(p, -1);
        db::pg::setnext(p, -1);
        db::pg::setndata(p, 1);
        db::entry e;
        db::mkentry(e, "K1");
        e.lowptr = pos == 49152 ? 65536 : 49152;
        db::putentry(db::pg::entryat(p, 0), e);
    }
    db::putfcb(db.fs.data["T.CTL"].data(), db::fcb{32768, 5 * db::PAGESIZE, -1});
    kittest::capturefd err(stderr);
    db::dbhandle* h = db.open();
    ASSERT_NE(h, nullptr);
    db::entry e;
    db::mkentry(e, "K1");
    e.lowptr = 65536;
    EXPECT_EQ(db::chkeyup(h, 49152, e), -1);
    EXPECT_EQ(err.text(), "parent loop - chkeyup\n");
    EXPECT_NE(dir.file("chkeyup.err").find("error: parent links form a loop\n"), std::string::npos);
    db::dropdb(h);
    platform::clearfailure();
}

TEST(Checks, TheRootHasNoParent)
{
    kittest::scopeddir dir;
    memdb db;
    kittest::twoleaves(db);
    db::pg::setroot(db.fs.data["T.DBF"].data() + 32768, 0);
    kittest::capturefd err(stderr);
    EXPECT_EQ(db.open(), nullptr);
    EXPECT_EQ(err.text(), "broken page - readpage\n");
    EXPECT_NE(dir.file("readpage.err").find("broken field = ROOT\n"), std::string::npos);
    platform::clearfailure();
}

}  // namespace
