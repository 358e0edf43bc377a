// The checker itself: each kind of damage made by hand in a sound database is named; and the
// program runner, which checks every database a run leaves.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

#include "tests/db/dbtest.h"
#include "tests/support/files.h"
#include "tests/support/runprog.h"

namespace {

using kittest::knum;
using kittest::memdb;

// Builds one sound image, proves it clean, then gives each case its own copy with one deliberate
// change and looks for the expected finding in the checker's report.
TEST(Dbcheck, NamesEachKindOfDamage)
{
    // Three leaves (0, 16384, 49152) under the root at 32768, and one free page at 65536.
    memdb sound;
    {
        db::dbhandle* h = sound.open();
        // Sorted inserts fill the leaves unevenly. With lowkey and highkey there are 383 entries:
        // 127 in the leaf at 0 (up to K000125), 127 at 16384 (K000126 to K000252) and 129 at
        // 49152. The cases rely on these counts: cutting the last leaf to 128 entries drops
        // exactly highkey.
        for (int i = 0; i < 381; i++) EXPECT_EQ(db::dbinsert(h, knum(i).c_str()), 0);
        db::closedb(h);
        auto& f = sound.fs.data["T.DBF"];
        f.resize(5 * db::PAGESIZE);
        // The fifth page becomes a free list of one: delpos names it and its link of -1 ends the
        // list. Raising nextpos to five pages without this would leave a page that is neither in
        // the tree nor free, which is the state the "a page lost" case makes by setting delpos to
        // -1.
        db::put32(f.data() + 65536, -1);
        db::putfcb(sound.fs.data["T.CTL"].data(), db::fcb{32768, 5 * db::PAGESIZE, 65536});
    }
    // Without a clean start, a finding below could come from the setup and not from the case's
    // damage.
    ASSERT_EQ(sound.check().text(), "");

    using bytes = std::vector<uint8_t>;
    auto at = [](bytes& f, int32_t pos) { return f.data() + pos; };
    struct {
        const char* what;
        std::function<void(bytes& dbf, bytes& ctl)> damage;
        // Part of the expected report, matched as a substring because one change can break several
        // rules. Cutting the leaf at 16384 to 100 entries, for example, also makes K000225 its
        // last key while its parent entry still says K000252.
        const char* finding;
    } cases[] = {
        {"two keys swapped",
         [&](bytes& f, bytes&) {
             // Both entries are read before either is written, so K000129 and K000130 trade places
             // whole and only their order is wrong.
             db::entry a, b;
             db::getentry(db::pg::entryat(at(f, 16384), 3), a);
             db::getentry(db::pg::entryat(at(f, 16384), 4), b);
             db::putentry(db::pg::entryat(at(f, 16384), 3), b);
             db::putentry(db::pg::entryat(at(f, 16384), 4), a);
         },
         "keys out of order"},
        {"PREV off the chain", [&](bytes& f, bytes&) { db::pg::setprev(at(f, 49152), 0); },
         "PREV breaks the level chain"},
        {"NEXT off the chain", [&](bytes& f, bytes&) { db::pg::setnext(at(f, 0), 49152); },
         "NEXT breaks the level chain"},
        {"index key not the child's highest",
         [&](bytes& f, bytes&) { std::memcpy(db::pg::entryat(at(f, 32768), 1), "K000124", 7); },
         "highest key differs"},
        {"ROOT wrong", [&](bytes& f, bytes&) { db::pg::setroot(at(f, 16384), 0); },
         "ROOT does not name the parent"},
        {"underfull leaf", [&](bytes& f, bytes&) { db::pg::setndata(at(f, 16384), 100); },
         "holds 100 entries"},
        {"no highkey at the end", [&](bytes& f, bytes&) { db::pg::setndata(at(f, 49152), 128); },
         "does not end with highkey"},
        {"leaf entry with a lowptr", [&](bytes& f, bytes&) { db::pg::setlowptr(at(f, 0), 5, 0); },
         "leaf entry with a lowptr"},
        {"stale bytes after a key's NUL",
         [&](bytes& f, bytes&) { db::pg::entryat(at(f, 0), 5)[50] = 'x'; }, "bytes after the NUL"},
        {"leaf and index mixed", [&](bytes& f, bytes&) { db::pg::setpageatr(at(f, 16384), 0); },
         "leaf and index pages on one level"},
        {"free page linked to itself", [&](bytes& f, bytes&) { db::put32(at(f, 65536), 65536); },
         "cycle"},
        {"free page in the tree", [&](bytes&, bytes& c) { db::put32(c.data() + 8, 16384); },
         "also in the tree"},
        {"free link misaligned", [&](bytes& f, bytes&) { db::put32(at(f, 65536), 100); },
         "not a page position"},
        {"a page lost", [&](bytes&, bytes& c) { db::put32(c.data() + 8, -1); },
         "pages below nextpos"},
        {"child named twice", [&](bytes& f, bytes&) { db::pg::setlowptr(at(f, 32768), 2, 0); },
         "reached twice"},
        {"rootpos negative", [&](bytes&, bytes& c) { db::put32(c.data(), -16384); },
         "control block broken"},
    };
    for (const auto& c : cases) {
        memdb db;
        // Replaces the files the constructor made with a fresh copy of the sound ones, so damage
        // never carries over from one case to the next.
        db.fs.data = sound.fs.data;
        c.damage(db.fs.data["T.DBF"], db.fs.data["T.CTL"]);
        std::string found = db.check().text();
        EXPECT_NE(found.find(c.finding), std::string::npos) << c.what << ":\n" << found;
    }
}

TEST(Dbcheck, UnderfullPagesAllowedWhenAsked)
{
    memdb db;
    db::dbhandle* h = db.open();
    // 300 keys make two leaves, 127 entries on the left and 175 on the right, so the cut below
    // leaves just one page underfull.
    for (int i = 0; i < 300; i++) EXPECT_EQ(db::dbinsert(h, knum(i).c_str()), 0);
    db::closedb(h);
    // The left leaf cut to 100 entries, its parent entry following.
    uint8_t* f = db.fs.data["T.DBF"].data();
    db::pg::setndata(f, 100);
    // Entry 99 is now the leaf's last, K000098. Its key must be copied to the root's entry for
    // this leaf, or the relaxed check would still find a highest key that differs. Only the KEYLEN
    // key bytes are copied, so the root entry keeps its lowptr.
    std::memcpy(db::pg::entryat(f + 32768, 1), db::pg::entryat(f, 99), db::KEYLEN);
    EXPECT_NE(db.check().text().find("holds 100 entries"), std::string::npos);
    EXPECT_EQ(db.check(false).text(), "");
}

// Runs small system programs over placed files and compares what the runner reports. A page file
// without its control file counts as a fault only if the run made or changed it.
TEST(Runner, ChecksEveryDatabaseARunLeaves)
{
    memdb db;
    const std::string dbf = db.dbf(), ctl = db.ctl();
    std::string broken = ctl;
    // Bytes 4 to 7 of the control file hold nextpos, between rootpos and delpos.
    broken[4] = 1;            // nextpos off a page boundary
    kittest::scopeddir here;  // for the runs in a directory of their own
    // clang-format off
    struct {
        const char* what;
        std::string program;
        // In the initialisers below, the first member holds the program's arguments, the fourth
        // the files placed before the run and the sixth, where given, the directory to run in.
        kittest::progcase c;
        const char* fault;  // what the check finds; "" for nothing
    } cases[] = {
        {"sound, in a subdirectory", "/bin/true", {{}, {}, "", {{"SYS/V.DBF", dbf}, {"SYS/V.CTL", ctl}}}, ""},
        {"broken", "/bin/true", {{}, {}, "", {{"T.DBF", dbf}, {"T.CTL", broken}}}, "T.DBF: control block broken\n"},
        {"extensions in lower case", "/bin/true", {{}, {}, "", {{"t.dbf", dbf}, {"t.ctl", broken}}},
         "t.dbf: control block broken\n"},
        {"side file left by a run that ended", "/bin/true",
         {{}, {}, "", {{"T.DBF", dbf}, {"T.CTL", ctl}, {"T.WAL", "DBWAL"}}},
         "T.WAL: side file left by a run that ended\n"},
        {"page file made alone", "/bin/sh", {{"-c", "cp T.DBF N.DBF"}, {}, "", {{"T.DBF", dbf}, {"T.CTL", ctl}}},
         "N.DBF: without its control file\n"},
        {"page file removed", "/bin/sh", {{"-c", "rm T.DBF"}, {}, "", {{"T.DBF", dbf}, {"T.CTL", ctl}}},
         "T.CTL: without its page file\n"},
        {"page file placed alone, left alone", "/bin/true", {{}, {}, "", {{"X.DBF", dbf}}}, ""},
        {"page file alone in the run's directory, left alone", "/bin/true",
         {{}, {}, "", {{"Y.DBF", dbf}}, "", here.path()}, ""},
        {"page file alone in the run's directory, changed", "/bin/sh",
         {{"-c", "echo >>Z.DBF"}, {}, "", {{"Z.DBF", dbf}}, "", here.path()}, "Z.DBF: without its control file\n"},
    };
    // clang-format on
    for (const auto& c : cases) {
        ::testing::TestPartResultArray failures;
        // Declared outside the block so that it outlives the interceptor. The interceptor must be
        // gone before the checks below, or their own failures would land in the array and not in
        // the test's result.
        kittest::progrun r;
        {
            ::testing::ScopedFakeTestPartResultReporter intercept(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                &failures);
            r = kittest::runprog(c.program, c.c);
        }
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.dbfaults, c.fault) << c.what;
        // The runner must raise exactly one test failure for a faulty database and none otherwise;
        // an empty fault string starts with NUL, which selects 0.
        ASSERT_EQ(failures.size(), *c.fault ? 1 : 0) << c.what;
        for (int i = 0; i < failures.size(); i++)
            EXPECT_NE(std::string(failures.GetTestPartResult(i).message()).find(c.fault),
                      std::string::npos)
                << c.what;
    }

    // Damaged on purpose, nothing is checked; a side file of a run the runner killed waits for
    // the next open.
    kittest::progcase damaged{{}, {}, "", {{"T.DBF", dbf}, {"T.CTL", broken}}};
    // The same broken pair was reported in the table above, so an empty result here comes from
    // this flag alone.
    damaged.damaged = true;
    EXPECT_EQ(kittest::runprog("/bin/true", damaged).dbfaults, "");
    kittest::progcase killed{
        {"10"}, {}, "", {{"T.DBF", dbf}, {"T.CTL", broken}, {"T.WAL", "DBWAL"}}};
    // The program would sleep for 10 seconds, so the kill comes first. The control file is broken
    // here too: the empty result shows that the whole check is skipped after a kill, not just the
    // one for side files.
    killed.killafter = 0.1;
    kittest::progrun r = kittest::runprog("/bin/sleep", killed);
    EXPECT_TRUE(r.killed);
    EXPECT_EQ(r.dbfaults, "");
}

}  // namespace
