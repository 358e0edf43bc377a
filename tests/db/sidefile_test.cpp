// A side file is settled only against the database it was made for: any other side file, or
// one that cannot be read, is left as it is with a message naming it, and nothing is lost.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "platform/runstatus.h"
#include "tests/db/dbtest.h"
#include "tests/support/files.h"

namespace {

using kittest::exitstatus;
using kittest::knum;
using kittest::memdb;
using files = std::map<std::string, std::vector<uint8_t>>;
using keyset = std::vector<std::string>;

// A run on a 3-slot cache: first keys in, every fifth key out; pages go to the side file.
void change(db::dbhandle* h, int first, int n)
{
    for (int i = first; i < first + n; i++) db::dbinsert(h, knum(2 * i + 1).c_str());
    for (int i = 0; i < 3000; i += 5) db::dbdelete(h, knum(2 * i).c_str());
}

// A database of the even keys below 2 * n.
void load(memdb& db, int n)
{
    db::dbhandle* h = db.open();
    for (int i = 0; i < n; i++) ASSERT_EQ(db::dbinsert(h, knum(2 * i).c_str()), 0);
    db::closedb(h);
}

// What a run leaves behind: its side file while it runs (uncommitted), or committed and not
// yet put in place (a reader held the database meanwhile). The database is as before.
std::vector<uint8_t> sidefile(memdb& db, bool committed, int first)
{
    files before = db.fs.data;
    db::dbhandle* reader = db.open();
    db::dbhandle* h = db.open(49);
    h->wal.holdmax = 0;  // every page goes to the side file as it leaves the cache
    change(h, first, 1500);
    std::vector<uint8_t> wal;
    if (committed) {
        db::closedb(h);
        wal = db.fs.data["T.WAL"];
    } else {
        for (int k = 0; k < h->nused; k++) db::writepage(h, h->cache[k]);
        wal = db.fs.data["T.WAL"];
        db::dropdb(h);
    }
    db::dropdb(reader);
    db.fs.data = before;
    return wal;
}

keyset keysof(memdb& db) { return db.check(false).keys; }

// The database, with a side file beside it, opened by the next program.
struct opened {
    bool ok;
    std::string err;
};
opened openwith(memdb& db)
{
    kittest::capturefd err(stderr);
    opened r{false, ""};
    int status = exitstatus([&] {
        db::dbhandle* h = db.open();
        r.ok = h != nullptr;
        if (h) db::closedb(h);
    });
    r.ok = r.ok && status == -1;
    r.err = err.text();
    return r;
}

TEST(SideFile, OnlyTheDatabasesOwnIsSettled)
{
    // The database: 3000 keys. Another: 192 keys of another range.
    memdb other;
    load(other, 192);
    std::vector<uint8_t> othercommitted = sidefile(other, true, 0);
    std::vector<uint8_t> otheruncommitted = sidefile(other, false, 0);

    memdb db;
    load(db, 3000);
    files base = db.fs.data;
    std::vector<uint8_t> mycommitted = sidefile(db, true, 0);
    std::vector<uint8_t> myuncommitted = sidefile(db, false, 0);
    // This database's own committed side file, settled, and then a later run.
    db.fs.data["T.WAL"] = mycommitted;
    ASSERT_TRUE(openwith(db).ok);
    ASSERT_FALSE(db.fs.exists("T.WAL"));
    {
        db::dbhandle* h = db.open(49);
        change(h, 2000, 800);
        db::closedb(h);
    }
    files later = db.fs.data;
    // The same, but the later run changes keys in leaves alone: the control block stays.
    db.fs.data = base;
    db.fs.data["T.WAL"] = mycommitted;
    ASSERT_TRUE(openwith(db).ok);
    {
        db::dbhandle* h = db.open();
        for (int i = 0; i < 3000; i += 500) db::dbinsert(h, (knum(2 * i + 1) + "x").c_str());
        db::closedb(h);
    }
    files leavesonly = db.fs.data;
    db.fs.data = base;

    enum outcome { refused, before, after };
    auto cut = [](std::vector<uint8_t> v, size_t n) {
        v.resize(n);
        return v;
    };
    auto flip = [](std::vector<uint8_t> v, size_t at) {
        v[at] ^= 0x55;
        return v;
    };
    size_t trailer = mycommitted.size() - 40;
    struct {
        const char* what;
        files state;               // the database's files
        std::vector<uint8_t> wal;  // the side file put beside them
        outcome out;
        const char* why;  // refused: the reason given
    } cases[] = {
        {"another database's committed side file", base, othercommitted, refused,
         "the control file differs from the one it was made for"},
        {"this database's older committed one, after a later run of its leaves alone", leavesonly,
         mycommitted, refused, "its pages differ from the database's"},
        {"another database's uncommitted side file", base, otheruncommitted, refused,
         "the control file differs from the one it was made for"},
        {"this database's older committed one, after a later run", later, mycommitted, refused,
         "the control file differs from the one it was made for"},
        {"this database's older uncommitted one, after a later run", later, myuncommitted, refused,
         "the control file differs from the one it was made for"},
        {"its own committed side file", base, mycommitted, after, nullptr},
        {"its own uncommitted side file", base, myuncommitted, before, nullptr},
        {"empty", base, {}, before, nullptr},
        {"cut within its header", base, cut(mycommitted, 30), before, nullptr},
        {"cut within a slot", base, cut(myuncommitted, 16384 * 3 + 100), before, nullptr},
        {"cut within its commit record", base, cut(mycommitted, trailer - 100), before, nullptr},
        {"cut within its trailer", base, cut(mycommitted, trailer + 20), before, nullptr},
        {"a byte of its commit record changed", base, flip(mycommitted, trailer - 50), before,
         nullptr},
        {"a byte of its header changed", base, flip(mycommitted, 20), refused,
         "its header is damaged"},
        {"a side file of another format", base, flip(mycommitted, 7), refused,
         "a side file of another format"},
        {"not a side file at all", base, std::vector<uint8_t>(20000, 'x'), refused,
         "not a side file"},
    };
    for (const auto& c : cases) {
        db.fs.data = c.state;
        db.fs.data["T.WAL"] = c.wal;
        files left = db.fs.data;
        keyset keysbefore = keysof(db);
        opened r = openwith(db);
        if (c.out == refused) {
            EXPECT_FALSE(r.ok) << c.what;
            EXPECT_EQ(r.err,
                      std::string("side file not of this database, left as it is - T.WAL: ") +
                          c.why + "\n")
                << c.what;
            EXPECT_EQ(db.fs.data, left) << c.what << ": nothing changed";
            continue;
        }
        EXPECT_TRUE(r.ok) << c.what << ": " << r.err;
        EXPECT_EQ(r.err, "") << c.what;
        EXPECT_FALSE(db.fs.exists("T.WAL")) << c.what;
        EXPECT_EQ(db.check().text(), "") << c.what;
        if (c.out == before) {
            EXPECT_EQ(db.fs.data, base) << c.what << ": as before the run";
        } else {
            EXPECT_NE(keysof(db), keysbefore) << c.what << ": the run counts";
        }
    }
}

TEST(SideFile, AReadErrorIsNeverAnAbsence)
{
    // Every read of the side file in turn fails: the program ends naming it and the side file
    // stays as it is. Then the next program settles it.
    for (bool committed : {false, true}) {
        memdb db;
        load(db, 3000);
        db.fs.data["T.WAL"] = sidefile(db, committed, 0);
        files left = db.fs.data;
        db.fs.readsof.clear();
        ASSERT_TRUE(openwith(db).ok);
        int reads = db.fs.readsof["T.WAL"];
        ASSERT_GE(reads, 2);
        files settled = db.fs.data;
        for (int n = 0; n < reads; n++) {
            db.fs.data = left;
            db.fs.readsof.clear();
            db.fs.failreadno["T.WAL"] = n;
            opened r = openwith(db);
            db.fs.failreadno.clear();
            std::string what = (committed ? "committed, " : "uncommitted, ") +
                               std::string("read ") + std::to_string(n) + " fails";
            EXPECT_FALSE(r.ok) << what;
            // Found while the side file is looked at, nothing is written; found while its
            // pieces are put in place, some may be: the side file is there to do it again.
            if (r.err.rfind("recovery failed", 0) == 0) {
                EXPECT_TRUE(committed) << what;
                EXPECT_EQ(r.err, "recovery failed - T.WAL: input/output error\n") << what;
                EXPECT_EQ(db.fs.data["T.WAL"], left["T.WAL"]) << what;
            } else {
                EXPECT_EQ(r.err,
                          "side file cannot be read, nothing changed - T.WAL: "
                          "input/output error\n")
                    << what;
                EXPECT_EQ(db.fs.data, left) << what;
            }
            EXPECT_TRUE(openwith(db).ok) << what;
            EXPECT_EQ(db.fs.data, settled) << what;
        }
    }
}

TEST(SideFile, NotARegularFile)
{
    // On the host: a link (to a file, dangling, to the page file) or a directory where the
    // side file would be is left as it is, and nothing is written through it.
    struct {
        const char* what;
        std::function<void()> make;
        const char* cause;
    } cases[] = {
        {"a link to a file",
         [] {
             kittest::writefile("ELSE", "else");
             ASSERT_EQ(symlink("ELSE", "H.WAL"), 0);
         },
         "a symbolic link"},
        {"a dangling link", [] { ASSERT_EQ(symlink("NOWHERE", "H.WAL"), 0); }, "a symbolic link"},
        {"a link to the page file", [] { ASSERT_EQ(symlink("H.DBF", "H.WAL"), 0); },
         "a symbolic link"},
        {"a directory", [] { ASSERT_EQ(mkdir("H.WAL", 0755), 0); }, "a directory"},
    };
    for (const auto& c : cases) {
        kittest::scopeddir dir;
        {
            kittest::capturefd out(stdout);
            db::createdb("H");
            db::dbhandle* h = db::opendb("H", 100);
            for (int i = 0; i < 300; i++) db::dbinsert(h, knum(i).c_str());
            db::closedb(h);
        }
        std::string dbf = kittest::readfile("H.DBF"), ctl = kittest::readfile("H.CTL");
        c.make();
        for (int writer = 0; writer < 2; writer++) {
            kittest::capturefd err(stderr);
            int status = exitstatus([&] {
                db::dbhandle* h = db::opendb("H", 100);
                if (!h) return;
                db::dbinsert(h, "A");
                db::closedb(h);
            });
            EXPECT_EQ(
                err.text(),
                std::string("side file cannot be used, nothing changed - H.WAL: ") + c.cause + "\n")
                << c.what;
            EXPECT_NE(status, 0) << c.what;
        }
        kittest::capturefd out(stdout), err(stderr);
        EXPECT_NE(exitstatus([] { db::createdb("H"); }), -1) << c.what << ": newdb refuses too";
        EXPECT_EQ(kittest::readfile("H.DBF"), dbf) << c.what;
        EXPECT_EQ(kittest::readfile("H.CTL"), ctl) << c.what;
        if (std::string(c.what) == "a link to a file") {
            EXPECT_EQ(kittest::readfile("ELSE"), "else") << c.what;
        }
    }
}

TEST(SideFile, InADirectoryThatCannotBeWritten)
{
    // A committed run waits in its side file; the directory no longer takes new names or
    // removals. A reader puts the run in place all the same, says that the side file stays,
    // and reads the database as the run left it; the next program does the same.
    memdb db;
    load(db, 3000);
    db.fs.data["T.WAL"] = sidefile(db, true, 0);
    files left = db.fs.data;
    ASSERT_TRUE(openwith(db).ok);
    files settled = db.fs.data;
    keyset after = keysof(db);
    db.fs.data = left;
    db.fs.dirreadonly = true;
    for (int round = 0; round < 2; round++) {
        opened r = openwith(db);
        EXPECT_TRUE(r.ok) << r.err;
        EXPECT_EQ(r.err, "side file cannot be removed - T.WAL: permission denied\n");
        EXPECT_EQ(keysof(db), after);
    }
    db.fs.dirreadonly = false;
    ASSERT_TRUE(openwith(db).ok);
    EXPECT_FALSE(db.fs.exists("T.WAL"));
    EXPECT_EQ(db.fs.data, settled);
}

}  // namespace

namespace {

TEST(SideFile, ItsNameIsThePageFilesAsFound)
{
    // Two databases whose names differ in case only, in one directory (the second a copy
    // made outside the kit): each program reaches its own side file, never the other's
    // through the case-blind match of DOS names.
    kittest::scopeddir dir;
    {
        kittest::capturefd out(stdout);
        db::createdb("OBS");
    }
    kittest::writefile("obs.DBF", kittest::readfile("OBS.DBF"));
    kittest::writefile("obs.CTL", kittest::readfile("OBS.CTL"));
    for (const char* name : {"OBS", "obs"}) {
        db::dbhandle* h = db::opendb(name, 100);
        for (int i = 0; i < 200; i++) db::dbinsert(h, (std::string(name) + knum(i)).c_str());
        db::closedb(h);
    }
    // A run on obs commits while a reader holds it: obs.WAL waits.
    db::dbhandle* reader = db::opendb("obs", 100);
    db::dbhandle* w = db::opendb("obs", 100);
    db::dbinsert(w, "obsZ");
    db::closedb(w);
    std::string wal = kittest::readfile("obs.WAL");
    ASSERT_NE(wal, "");
    std::string obsdbf = kittest::readfile("OBS.DBF"), obsctl = kittest::readfile("OBS.CTL");
    // OBS neither touches obs.WAL nor takes it for its own.
    for (const char* name : {"OBS"}) {
        kittest::capturefd err(stderr);
        db::dbhandle* h = db::opendb(name, 100);
        ASSERT_NE(h, nullptr) << name;
        db::dbinsert(h, "OBSZ");
        db::closedb(h);
        EXPECT_EQ(err.text(), "") << name;
        EXPECT_EQ(kittest::readfile("obs.WAL"), wal) << name;
    }
    EXPECT_NE(kittest::readfile("OBS.DBF"), obsdbf);
    db::closedb(reader);
    db::dbhandle* h = db::opendb("obs", 100);
    db::cursor c;
    db::setkey(c, "obsK000199");
    EXPECT_EQ(db::getnext(h, &c), 0);
    EXPECT_STREQ(c.key, "obsZ");
    db::closedb(h);
    EXPECT_FALSE(platform::dosexists("obs.WAL"));
    EXPECT_EQ(kittest::readfile("OBS.CTL").size(), obsctl.size());
}

}  // namespace
