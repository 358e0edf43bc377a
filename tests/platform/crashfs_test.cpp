/*
 * Tests a simulated file system that tracks two states: the live one, given by reads and files(),
 * and the durable one, given by durablefiles(). Data becomes durable by a sync of its file, names
 * by a syncdir of their directory, and powercut settles what is still pending by its policy: drop,
 * keep or torn. The tests load some files, make calls, perhaps arm a failure or a stop, then
 * compare one or both states. Locks, refused kinds of file and failures on demand are covered at
 * the end.
 */
#include "tests/support/crashfs.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using kittest::crashfs;
using platform::fault;
using platform::filekind;
using platform::lockmode;
using platform::openmode;

namespace {

using texts = std::map<std::string, std::string>;

// Turns the bytes into strings so that whole states can be compared with literals and read in a
// failure message.
texts text(const std::map<std::string, std::vector<uint8_t>>& files)
{
    texts out;
    for (const auto& f : files) out[f.first] = std::string(f.second.begin(), f.second.end());
    return out;
}

// What is loaded counts as durable from the start, without any sync; the expected states after a
// drop rely on this.
void load(crashfs& fs, const texts& files)
{
    std::map<std::string, std::vector<uint8_t>> bytes;
    for (const auto& f : files) bytes[f.first].assign(f.second.begin(), f.second.end());
    fs.load(bytes);
}

// Gives back what writeat returns: the number of bytes written, or -1.
int put(crashfs& fs, int fd, int64_t pos, const std::string& s)
{
    return fs.writeat(fd, pos, s.data(), static_cast<int32_t>(s.size()));
}

// What a power cut leaves of each sequence of calls: with drop only what was synced, with keep
// everything; the live state is the one keep gives.
TEST(CrashFs, DataAtItsFilesSyncNamesAtTheirDirectorysSync)
{
    const texts start = {{"A", "old"}, {"D/B", "bee"}};
    // One sequence of calls and both states it may end in. Before the cut, keep is also the live
    // state and drop the durable one, so each case is checked twice over.
    struct step {
        const char* what;
        std::function<void(crashfs&)> run;
        texts drop, keep;
    };
    // The handles opened here are not closed before the cut; durability must not depend on a
    // close.
    auto rw = [](crashfs& fs, const char* name) { return fs.open(name, openmode::readwrite); };
    const std::vector<step> cases = {
        {"a write waits for its file's sync",
         [&](crashfs& fs) { put(fs, rw(fs, "A"), 0, "new"); },
         start,
         {{"A", "new"}, {"D/B", "bee"}}},
        {"a synced write is durable",
         [&](crashfs& fs) {
             int fd = rw(fs, "A");
             put(fs, fd, 0, "new");
             EXPECT_EQ(fs.sync(fd), 0);
         },
         {{"A", "new"}, {"D/B", "bee"}},
         {{"A", "new"}, {"D/B", "bee"}}},
        {"the sync of another file makes nothing durable",
         [&](crashfs& fs) {
             put(fs, rw(fs, "A"), 0, "new");
             EXPECT_EQ(fs.sync(rw(fs, "D/B")), 0);
         },
         start,
         {{"A", "new"}, {"D/B", "bee"}}},
        {"a truncate waits for the sync",
         [&](crashfs& fs) { fs.truncate(rw(fs, "A"), 1); },
         start,
         {{"A", "o"}, {"D/B", "bee"}}},
        {"create empties an existing file at its sync",
         [&](crashfs& fs) { EXPECT_EQ(fs.sync(fs.create("A")), 0); },
         {{"A", ""}, {"D/B", "bee"}},
         {{"A", ""}, {"D/B", "bee"}}},
        {"a new file without syncdir is lost, synced or not",
         [&](crashfs& fs) {
             // The sync covers the data only. With the name still pending, a cut leaves no entry
             // through which the synced bytes could be reached.
             int fd = fs.create("C");
             put(fs, fd, 0, "sea");
             EXPECT_EQ(fs.sync(fd), 0);
         },
         start,
         {{"A", "old"}, {"C", "sea"}, {"D/B", "bee"}}},
        {"a new file with syncdir but no sync is there empty",
         [&](crashfs& fs) {
             // The reverse of the case before: the name is durable and its three bytes are not, so
             // a drop leaves C with length 0.
             put(fs, fs.createexact("C"), 0, "sea");
             EXPECT_EQ(fs.syncdir("C"), 0);
         },
         {{"A", "old"}, {"C", ""}, {"D/B", "bee"}},
         {{"A", "old"}, {"C", "sea"}, {"D/B", "bee"}}},
        {"the syncdir of another directory keeps no name",
         [&](crashfs& fs) {
             // syncdir takes the path of a file and syncs the directory that holds it. "A" lies in
             // the top directory, so the new name in D stays pending.
             EXPECT_EQ(fs.sync(fs.create("D/C")), 0);
             EXPECT_EQ(fs.syncdir("A"), 0);
         },
         start,
         {{"A", "old"}, {"D/B", "bee"}, {"D/C", ""}}},
        {"the syncdir of its own directory does",
         [&](crashfs& fs) {
             // A backslash separates directories as a slash does, so D\C belongs to the directory
             // that syncdir("D/B") syncs, though the name is listed as it was spelt.
             EXPECT_EQ(fs.sync(fs.create("D\\C")), 0);
             EXPECT_EQ(fs.syncdir("D/B"), 0);
         },
         {{"A", "old"}, {"D/B", "bee"}, {"D\\C", ""}},
         {{"A", "old"}, {"D/B", "bee"}, {"D\\C", ""}}},
        {"a removed name comes back without syncdir",
         [&](crashfs& fs) {
             EXPECT_EQ(fs.remove("A"), 0);
             EXPECT_EQ(fs.removeexact("D/B"), 0);
         },
         start,
         {}},
        {"and is gone with it",
         [&](crashfs& fs) {
             EXPECT_EQ(fs.remove("A"), 0);
             // X does not exist; only the directory part of the path matters.
             EXPECT_EQ(fs.syncdir("X"), 0);
         },
         {{"D/B", "bee"}},
         {{"D/B", "bee"}}},
        {"a rename waits for syncdir",
         [&](crashfs& fs) { EXPECT_EQ(fs.renameexact("A", "C"), 0); },
         start,
         {{"C", "old"}, {"D/B", "bee"}}},
        {"a rename to another directory is durable in each at its syncdir",
         [&](crashfs& fs) {
             // The rename is pending in two directories. Syncing D makes the new entry durable,
             // replacing "bee", while the removal of A waits for the top directory, so a drop
             // leaves "old" under both names.
             EXPECT_EQ(fs.renameexact("A", "D/B"), 0);
             EXPECT_EQ(fs.syncdir("D/B"), 0);
         },
         {{"A", "old"}, {"D/B", "old"}},
         {{"D/B", "old"}}},
    };
    for (const auto& c : cases) {
        for (auto p : {crashfs::policy::drop, crashfs::policy::keep}) {
            crashfs fs;
            load(fs, start);
            c.run(fs);
            // Both states are checked before the cut as well, whichever policy follows.
            EXPECT_EQ(text(fs.files()), c.keep) << c.what;
            EXPECT_EQ(text(fs.durablefiles()), c.drop) << c.what;
            fs.powercut(p);
            const texts& want = p == crashfs::policy::drop ? c.drop : c.keep;
            EXPECT_EQ(text(fs.files()), want) << c.what;
            EXPECT_EQ(text(fs.durablefiles()), want) << c.what << ": all durable after the cut";
        }
    }
}

// A sync that fails loses what it could not write, though reads still give it: a later sync
// makes durable only what came after.
TEST(CrashFs, FailedSyncLosesItsBytesForGood)
{
    // A way to make the next sync of A fail, armed after the write so that the failing sync has
    // bytes to lose.
    struct way {
        const char* what;
        std::function<void(crashfs&)> arm;
    };
    const std::vector<way> ways = {
        {"the next sync call fails", [](crashfs& fs) { fs.failsyncat = 0; }},
        {"the second one, a syncdir counted first",
         [](crashfs& fs) {
             // failsyncat counts sync and syncdir calls together, from 0: the syncdir uses up
             // number 0 and the sync of A is number 1.
             fs.failsyncat = 1;
             EXPECT_EQ(fs.syncdir("B"), 0);
         }},
        {"the syncs of the file fail", [](crashfs& fs) { fs.failsync = {"A"}; }},
    };
    for (const auto& w : ways) {
        for (auto p : {crashfs::policy::drop, crashfs::policy::keep}) {
            crashfs fs;
            load(fs, {{"A", "old"}});
            int fd = fs.open("A", openmode::readwrite);
            put(fs, fd, 0, "AAAA");
            w.arm(fs);
            EXPECT_EQ(fs.sync(fd), -1) << w.what;
            EXPECT_EQ(fs.lastfault(), fault::io) << w.what;
            EXPECT_EQ(fs.bytes("A"), "AAAA") << w.what << ": reads still see the bytes";
            // failsync works by name and lasts until it is cleared, unlike failsyncat, so without
            // this the third way would fail the next sync too.
            fs.failsync.clear();
            // Writing at 6 in a file of four bytes leaves a gap at 4 and 5 that reads as zeros.
            put(fs, fd, 6, "BB");
            EXPECT_EQ(fs.sync(fd), 0) << w.what << ": the failure was for one call";
            EXPECT_EQ(fs.bytes("A"), std::string("AAAA\0\0BB", 8)) << w.what;
            fs.powercut(p);
            // The durable file was "old", three bytes. Only "BB" at 6 was added by the good sync,
            // so bytes 3 to 5 are zeros and "AAAA" is gone. Even keep does not bring it back:
            // bytes of a failed sync are no longer pending.
            EXPECT_EQ(fs.bytes("A"), std::string("old\0\0\0BB", 8)) << w.what;
        }
    }

    // A syncdir that fails leaves its names pending: a cut may keep them or not.
    for (auto p : {crashfs::policy::drop, crashfs::policy::keep}) {
        crashfs fs;
        fs.create("C");
        // For a syncdir the entry is matched with the path passed to it.
        fs.failsync = {"C"};
        EXPECT_EQ(fs.syncdir("C"), -1);
        EXPECT_EQ(fs.lastfault(), fault::io);
        fs.powercut(p);
        // Unlike the data of a failed sync, the name is still pending, so the policy decides
        // whether C survives.
        EXPECT_EQ(fs.kind("C"), p == crashfs::policy::drop ? filekind::none : filekind::regular);
    }
}

// Killed at call n: that call and every later one fail and change nothing, so the state is
// the one the first n calls left.
TEST(CrashFs, StopAtFailsThatCallAndAllLaterOnes)
{
    // A program of calls that each count as one, run in order because later steps use what earlier
    // ones made. The steps reach fd through this, so a program must be used where it was built: in
    // a copy they would still set and read the fd of the first object.
    struct program {
        int fd = -1;
        std::vector<std::function<int(crashfs&)>> steps = {
            [this](crashfs& fs) { return fd = fs.create("W"); },
            [this](crashfs& fs) { return put(fs, fd, 0, "head"); },
            [this](crashfs& fs) { return fs.write(fd, "body", 4); },
            [this](crashfs& fs) { return fs.truncate(fd, 6); },
            [this](crashfs& fs) { return fs.sync(fd); },
            [](crashfs& fs) { return fs.syncdir("W"); },
            [](crashfs& fs) { return fs.renameexact("W", "V"); },
            [](crashfs& fs) { return fs.remove("A"); },
            [](crashfs& fs) { return fs.createexact("X"); },
            [](crashfs& fs) { return fs.removeexact("X"); },
        };
    };
    const int total = static_cast<int>(program().steps.size());
    // n runs up to total inclusive; the last round is one in which the stop is never reached.
    for (int n = 0; n <= total; n++) {
        texts live, durable;
        {
            // The reference makes just the first n calls and has no stop, so it shows the state
            // the stopped run must end in.
            crashfs ref;
            load(ref, {{"A", "a"}});
            program prog;
            for (int k = 0; k < n; k++) ASSERT_GE(prog.steps[k](ref), 0) << k;
            EXPECT_EQ(ref.calls(), n) << "one number for each call";
            live = text(ref.files());
            durable = text(ref.durablefiles());
        }
        crashfs fs;
        load(fs, {{"A", "a"}});
        // Calls are numbered from 0. With 3, create, writeat and write succeed, and truncate is
        // the first to fail.
        fs.stopat = n;
        program prog;
        for (int k = 0; k < total; k++) {
            int r = prog.steps[k](fs);
            // Success is any result from 0 up, since the steps return a handle, a byte count or 0.
            EXPECT_EQ(r >= 0, k < n) << "stopped at " << n << ", call " << k;
            if (k >= n) {
                EXPECT_EQ(fs.lastfault(), fault::io);
            }
        }
        EXPECT_EQ(fs.stopped(), n < total) << n;
        EXPECT_EQ(fs.calls(), n) << "the stopped call and those after it are not counted";
        // The views used by the tests still work on a stopped file system; only the program's own
        // calls fail.
        EXPECT_EQ(text(fs.files()), live) << n;
        EXPECT_EQ(text(fs.durablefiles()), durable) << n;
        // With 0 the create failed and there is no handle to try; with total nothing was stopped.
        if (n == 0 || n == total) continue;
        char buf[4];
        EXPECT_EQ(fs.readat(prog.fd, 0, buf, 1), -1) << "reads too";
        EXPECT_EQ(fs.size(prog.fd), -1);
        EXPECT_EQ(fs.seek(prog.fd, 0, platform::whence::set), -1);
        EXPECT_EQ(fs.lock(prog.fd, 0, lockmode::shared, 0), -1);
        EXPECT_EQ(fs.close(prog.fd), -1);
        EXPECT_EQ(fs.open("A", openmode::read), -1);
        // exists and kind have no error result, so a stopped program sees A as absent although it
        // is there. Only lastfault tells this from a name that is really missing.
        EXPECT_FALSE(fs.exists("A"));
        EXPECT_EQ(fs.kind("A"), filekind::none);
        EXPECT_EQ(fs.lastfault(), fault::io);
    }
}

// After a kill the system still holds what the program wrote: a second program reads it, and
// its sync makes it durable.
TEST(CrashFs, RestartKeepsPendingDataAndCountsOn)
{
    crashfs fs;
    load(fs, {{"A", "old"}});
    int fd = fs.open("A", openmode::readwrite);
    ASSERT_EQ(put(fs, fd, 0, "new"), 3);
    ASSERT_EQ(fs.lock(fd, 0, lockmode::exclusive, 0), 0);
    // The write was call 0, and neither open nor lock is counted, so the sync is call 1 and meets
    // the stop.
    fs.stopat = 1;
    EXPECT_EQ(fs.sync(fd), -1);
    EXPECT_TRUE(fs.stopped());

    // Lifts the stop and drops handles and locks, but keeps the pending data and the count of
    // calls.
    fs.restart();
    EXPECT_FALSE(fs.stopped());
    EXPECT_EQ(fs.size(fd), -1) << "the killed program's handles are gone";
    int again = fs.open("A", openmode::readwrite);
    ASSERT_GE(again, 0);
    EXPECT_EQ(fs.lock(again, 0, lockmode::exclusive, 0), 0) << "and its locks";
    EXPECT_EQ(fs.bytes("A"), "new");
    EXPECT_EQ(text(fs.durablefiles()), (texts{{"A", "old"}})) << "still pending";
    EXPECT_EQ(fs.sync(again), 0);
    EXPECT_EQ(fs.calls(), 2) << "counting goes on from the stopped call";
    // The strictest cut: "new" survives only because the second program's sync covered bytes that
    // the first one wrote.
    fs.powercut(crashfs::policy::drop);
    EXPECT_EQ(fs.bytes("A"), "new");
}

// A torn cut keeps any 4 KB pieces of a write, old and new side by side.
TEST(CrashFs, TornKeepsAnyBlocksOfAWrite)
{
    // Four whole blocks, so the write below can start and end inside a block with old bytes on
    // both sides.
    const std::string old(4 * 4096, 'o');
    std::set<std::string> seen;
    for (unsigned seed = 0; seed < 200; seed++) {
        crashfs fs;
        load(fs, {{"A", old}});
        int fd = fs.open("A", openmode::readwrite);
        // From the middle of block 0 to the middle of block 2: three pieces.
        put(fs, fd, 2048, std::string(8192, 'n'));
        fs.powercut(crashfs::policy::torn, seed);
        std::string got = fs.bytes("A");
        ASSERT_EQ(got.size(), old.size());
        std::string pieces;
        // The write covers 2048 to 10240 and is split at multiples of 4096, which gives pieces of
        // 2048, 4096 and 2048 bytes.
        for (auto [from, to] : {std::pair{2048, 4096}, {4096, 8192}, {8192, 10240}}) {
            std::string piece = got.substr(from, to - from);
            ASSERT_TRUE(piece == std::string(piece.size(), 'o') ||
                        piece == std::string(piece.size(), 'n'))
                << "a piece lands whole: seed " << seed;
            pieces += piece[0];
        }
        // Leaving out the write means the first 2048 bytes and the last 16384 - 10240 = 6144.
        EXPECT_EQ(got.substr(0, 2048) + got.substr(10240), old.substr(0, 2048 + 6144))
            << "nothing outside the write";
        seen.insert(pieces);
    }
    // Three pieces, each kept or lost, make 2 * 2 * 2 = 8 mixes, and the 200 seeds must reach them
    // all.
    EXPECT_EQ(seen.size(), 8u) << "every mix of old and new pieces";

    // The same seed tears the same way.
    std::set<std::string> once;
    // Two runs with one seed must add a single entry to the set, which makes a failing seed
    // repeatable.
    for (int run = 0; run < 2; run++) {
        crashfs fs;
        load(fs, {{"A", old}});
        put(fs, fs.open("A", openmode::readwrite), 0, std::string(16384, 'n'));
        fs.powercut(crashfs::policy::torn, 7);
        once.insert(fs.bytes("A"));
    }
    EXPECT_EQ(once.size(), 1u);
}

// Kept pieces land in any order: an older write over a newer one, with the newer one kept.
TEST(CrashFs, TornReordersOverlappingWrites)
{
    std::set<std::string> seen;
    for (unsigned seed = 0; seed < 200; seed++) {
        crashfs fs;
        load(fs, {{"A", std::string(4096, 'o')}});
        int fd = fs.open("A", openmode::readwrite);
        put(fs, fd, 2048, std::string(2048, 'a'));  // older, the second half
        put(fs, fd, 0, std::string(4096, 'b'));     // newer, the whole block
        fs.powercut(crashfs::policy::torn, seed);
        std::string got = fs.bytes("A");
        // Two bytes tell the outcomes apart: the first is covered by b alone, the last by both
        // writes. "oo" is neither kept, "oa" only a, and "bb" either b alone or b over a.
        seen.insert(std::string(1, got[0]) + got[4095]);
    }
    // "ba": b landed (its first half shows it), then a over it; no in-order subset gives that.
    EXPECT_EQ(seen, (std::set<std::string>{"oo", "oa", "bb", "ba"}));
}

// Name operations kept by a torn cut are applied in order; a rename of a name not kept is not.
TEST(CrashFs, TornKeepsNamesInOrder)
{
    std::set<texts> seen;
    for (unsigned seed = 0; seed < 100; seed++) {
        crashfs fs;
        load(fs, {{"A", "a"}});
        // Makes the data of B durable but not its name, so the create and the rename are both left
        // for the cut to decide.
        EXPECT_EQ(fs.sync(fs.create("B")), 0);
        EXPECT_EQ(fs.renameexact("B", "C"), 0);
        fs.powercut(crashfs::policy::torn, seed);
        seen.insert(text(fs.files()));
    }
    // Keeping neither leaves A alone, the create alone gives B, and both give C. The rename alone
    // has no B to act on and again leaves A alone, so there are three outcomes for four choices.
    EXPECT_EQ(seen,
              (std::set<texts>{{{"A", "a"}}, {{"A", "a"}, {"B", ""}}, {{"A", "a"}, {"C", ""}}}));
}

// A lock belongs to a handle and covers one byte position of one file, so two handles of the same
// program can be in each other's way. The steps share one file system and each meets the locks
// that earlier ones left, so their order matters.
TEST(CrashFs, LocksConflictBetweenHandles)
{
    crashfs fs;
    load(fs, {{"A", "a"}, {"B", "b"}});
    std::map<std::string, int> fd = {{"w1", fs.open("A", openmode::readwrite)},
                                     {"w2", fs.open("A", openmode::readwrite)},
                                     {"r", fs.open("A", openmode::read)},
                                     {"b", fs.open("B", openmode::readwrite)}};
    struct step {
        const char* handle;
        int64_t offset;
        lockmode mode;
        int want;
        const char* why;
    };
    const step steps[] = {
        {"w1", 0, lockmode::shared, 0, "shared"},
        {"w2", 0, lockmode::shared, 0, "shared beside shared"},
        {"r", 0, lockmode::shared, 0, "a read handle may share"},
        {"w2", 0, lockmode::exclusive, -1, "exclusive beside shared ones"},
        {"r", 1, lockmode::exclusive, -1, "exclusive needs a handle open for writing"},
        {"w1", 1, lockmode::exclusive, 0, "another byte is free"},
        {"w2", 1, lockmode::shared, -1, "shared beside exclusive"},
        {"b", 1, lockmode::exclusive, 0, "another file is free"},
        {"w1", 0, lockmode::none, 0, "release"},
        {"r", 0, lockmode::none, 0, "release"},
        {"w2", 0, lockmode::exclusive, 0, "its own shared lock changes in place"},
        {"w1", 0, lockmode::shared, -1, "held"},
    };
    // After the two releases no handle but w2 holds byte 0 of A, so its exclusive request, refused
    // earlier, now succeeds and in turn blocks w1.
    for (const auto& s : steps)
        EXPECT_EQ(fs.lock(fd[s.handle], s.offset, s.mode, 1000), s.want) << s.why;
    EXPECT_EQ(fs.close(fd["w2"]), 0);
    EXPECT_EQ(fs.lock(fd["w1"], 0, lockmode::exclusive, 0), 0) << "its locks went with the close";
}

// A name that is not a regular file is refused by every call, for its cause.
TEST(CrashFs, KindsRefusedWithTheirFault)
{
    const std::pair<filekind, fault> cases[] = {{filekind::link, fault::link},
                                                {filekind::directory, fault::directory},
                                                {filekind::other, fault::notregular}};
    for (auto [k, f] : cases) {
        crashfs fs;
        load(fs, {{"A", "a"}});
        // Gives the name a kind without any content: exists, kind and found see L, while files()
        // does not list it.
        fs.kinds["L"] = k;
        EXPECT_EQ(fs.kind("L"), k);
        EXPECT_TRUE(fs.exists("L"));
        EXPECT_EQ(fs.found("L"), "L");
        const std::pair<const char*, std::function<int()>> calls[] = {
            {"openexact", [&] { return fs.openexact("L", openmode::read); }},
            {"createexact", [&] { return fs.createexact("L"); }},
            {"removeexact", [&] { return fs.removeexact("L"); }},
            {"renameexact", [&] { return fs.renameexact("A", "L"); }},
        };
        for (const auto& c : calls) {
            EXPECT_EQ(c.second(), -1) << c.first;
            EXPECT_EQ(fs.lastfault(), f) << c.first;
        }
        // The plain open gives the same fault for all three kinds, where the exact calls name the
        // particular one.
        EXPECT_EQ(fs.open("L", openmode::read), -1);
        EXPECT_EQ(fs.lastfault(), fault::notregular);
        EXPECT_EQ(fs.create("L"), -1);
        EXPECT_EQ(fs.remove("L"), -1);
        EXPECT_EQ(text(fs.files()), (texts{{"A", "a"}})) << "nothing changed";
    }
}

TEST(CrashFs, ReadAndWriteFailuresOnDemand)
{
    crashfs fs;
    load(fs, {{"A", "abc"}, {"B", "xyz"}});
    int a = fs.open("A", openmode::readwrite), b = fs.open("B", openmode::readwrite);
    char buf[4];
    // Counted from 0 and over read and readat together, so the first call below passes and the
    // second fails.
    fs.failreadat = 1;
    EXPECT_EQ(fs.readat(a, 0, buf, 3), 3);
    EXPECT_EQ(fs.read(a, buf, 3), -1) << "the second read from now";
    EXPECT_EQ(fs.lastfault(), fault::io);
    // All three bytes come back, so neither the readat nor the failed read moved the handle's
    // position.
    EXPECT_EQ(fs.read(a, buf, 3), 3) << "only that one";
    // By name, and for as long as the name is in the set; reads of A go on working.
    fs.failread = {"B"};
    EXPECT_EQ(fs.readat(b, 0, buf, 3), -1);
    EXPECT_EQ(fs.lastfault(), fault::io);
    EXPECT_EQ(fs.readat(a, 0, buf, 3), 3);

    fs.failwrite = {"B"};
    EXPECT_EQ(put(fs, b, 0, "q"), -1);
    EXPECT_EQ(fs.lastfault(), fault::io);
    // The one-byte write below uses up the room that is left, and what follows must manage without
    // any.
    fs.writesleft = 1;
    EXPECT_EQ(put(fs, a, 0, "A"), 1);
    EXPECT_EQ(fs.write(a, "B", 1), -1) << "the disk is full";
    EXPECT_EQ(fs.lastfault(), fault::nospace);
    EXPECT_EQ(fs.truncate(a, 10), -1) << "growing is a write";
    EXPECT_EQ(fs.truncate(a, 1), 0) << "cutting takes no room";
    // A is "Abc" cut to one byte. B is as loaded, since the refused write left nothing behind.
    EXPECT_EQ(text(fs.files()), (texts{{"A", "A"}, {"B", "xyz"}}));
}

}  // namespace
