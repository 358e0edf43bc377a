/*
 * Checks how the outcome of a run becomes its exit status: lost standard output or a noted failure
 * turns status 0 into 1, and a status that is already nonzero stays. The first tests call the
 * platform functions directly, with the cases that redirect or close standard output in death-test
 * children. The later ones take a table of programs, run each row once with its output collected
 * and once onto /dev/full, and compare the table with the directory of built programs. A new
 * program therefore needs a row in the table or a name in the silent set.
 */
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/progexit.h"
#include "platform/runstatus.h"
#include "tests/dbcmd/fixture.h"
#include "tests/support/runprog.h"

namespace {

// The anchors make the message the whole of standard error, so a second copy or other text around
// it fails the case.
const char* const lost = "^write error - standard output\n$";

// Standard output of a death test's child onto path.
void stdoutto(const char* path)
{
    // Only descriptor 1 is swapped, beneath stdio: text already in stdout's buffer stays there and
    // goes to the new path at the next flush.
    int fd = ::open(path, O_WRONLY);
    ::dup2(fd, 1);
    ::close(fd);
}

TEST(Runstatus, NotedFailures)
{
    // The note is state of the whole process, so the test starts by clearing what an earlier one
    // may have left.
    platform::clearfailure();
    EXPECT_FALSE(platform::failurenoted());
    platform::notefailure();
    // Noted twice, cleared once: the note is a flag, not a count.
    platform::notefailure();
    EXPECT_TRUE(platform::failurenoted());
    platform::clearfailure();
    EXPECT_FALSE(platform::failurenoted());
}

TEST(Runstatus, EndrunTurnsLostOutputAndNotedFailuresIntoStatus1)
{
    // Each case runs in a child of its own: endrun closes standard output.
    auto write = [](const char* path) {
        // The path is captured by value because the returned function runs after write has
        // returned. The text stays in stdout's buffer, so a full device shows up only at the flush
        // in endrun.
        return [path] {
            stdoutto(path);
            std::fputs("x\n", stdout);
        };
    };
    struct {
        const char* what;
        std::function<void()> before;  // standard output and the run before endrun
        int status;                    // given to endrun
        int ends;
        const char* err;  // standard error, as a pattern
    } cases[] = {
        {"output taken", write("/dev/null"), 0, 0, "^$"},
        {"a full device at the last flush", write("/dev/full"), 0, 1, lost},
        {"a status of the program's own stays", write("/dev/full"), 2, 2, lost},
        {"a full device, nothing written", [] { stdoutto("/dev/full"); }, 0, 0, "^$"},
        {"a stream already in error, though the last flush succeeds",
         [] {
             // Without a buffer the write fails at once and sets the stream's error flag. With
             // one, the text would wait, reach /dev/null at the last flush, and nothing would be
             // lost.
             std::setvbuf(stdout, nullptr, _IONBF, 0);
             stdoutto("/dev/full");
             std::fputs("x\n", stdout);
             stdoutto("/dev/null");
         },
         0, 1, lost},
        {"closed from the start, written to",
         [] {
             ::close(1);
             // The text waits in the buffer and is lost when it is flushed to the closed
             // descriptor, hence status 1. The next case closes the descriptor too but has nothing
             // to lose, so it stays 0.
             std::fputs("x\n", stdout);
         },
         0, 1, lost},
        {"closed from the start, never written to", [] { ::close(1); }, 0, 0, "^$"},
        {"a noted failure", platform::notefailure, 0, 1, "^$"},
        {"a noted failure keeps another status", platform::notefailure, 3, 3, "^$"},
        {"a noted failure and lost output",
         [&] {
             // The second pair of parentheses runs the function that write returns. Two reasons
             // for failure still give status 1 and a single message.
             write("/dev/full")();
             platform::notefailure();
         },
         0, 1, lost},
        {"a cleared failure",
         [] {
             platform::notefailure();
             platform::clearfailure();
         },
         0, 0, "^$"},
    };
    for (const auto& c : cases) {
        // _Exit runs no exit handlers and flushes no stream, so the message and the status seen
        // here come from endrun alone.
        EXPECT_EXIT(
            {
                c.before();
                std::_Exit(platform::endrun(c.status));
            },
            ::testing::ExitedWithCode(c.ends), c.err)
            << c.what;
    }
}

TEST(Runstatus, ProgexitEndsThroughEndrun)
{
    // Status 0 becomes 1 because the output is lost; 1 and 3 come out as given. No _Exit follows
    // progexit, so a progexit that returned would fail the case.
    for (int status : {0, 1, 3}) {
        EXPECT_EXIT(
            {
                stdoutto("/dev/full");
                std::fputs("x\n", stdout);
                platform::progexit(status);
            },
            ::testing::ExitedWithCode(status == 0 ? 1 : status), lost)
            << status;
    }
    // Nothing is written here, so the note alone makes the status 1, and standard error stays
    // empty.
    EXPECT_EXIT(
        {
            platform::notefailure();
            platform::progexit(0);
        },
        ::testing::ExitedWithCode(1), "^$");
}

// Every program that writes standard output, with a small case that makes it write something.
struct progrow {
    const char* program;
    std::vector<std::string> args;
    std::string input;
    // What the run starts with, and also the baseline its databases are compared with afterwards.
    dbfix::files files;
    // Set after the variables common to all rows, so a row can replace one of those.
    std::map<std::string, std::string> env;
};

std::vector<progrow> programs()
{
    const dbfix::files obs = dbfix::dbfiles({"CYGSS 20000103 100 ABC", "CYGSS 20000110 110 ABC"});
    const dbfix::files vartype = dbfix::dbfiles({"CYGSS UGSS"}, "sys/VARTYPE");
    const dbfix::files sys = dbfix::with(vartype, dbfix::dbfiles({}, "sys/ALIAS"));
    const dbfix::files both = dbfix::with(obs, sys);
    // Adds a row's own files to the observations and the sys files that most database rows share.
    auto plus = [&](dbfix::files more) { return dbfix::with(both, more); };
    const std::string report = "CYGSS 2000010120 100 Abc\nCYGSS 2000020120 100 Abc\n";
    const std::string varying =
        "SINE 2000010121 8.00 ABC\nSINE 2000010221 8.50 ABC\n"
        "SINE 2000010321 8.20 ABC\nSINE 2000010521 8.70 ABC\n";
    const std::string longname(45, 'N');
    // A row must end with status 0 and write at least one byte when its output is taken; otherwise
    // the run onto the full device proves nothing.
    return {
        // report files
        {"repval", {}, report, {}, {}},
        {"repval2", {}, report, {}, {}},
        {"repfilter", {}, report, {}, {}},
        {"ingest", {"R.STD"}, "", plus({{"R.STD", "NEWSTAR 2000010116 123 Abc\n"}}), {}},
        {"olderthan", {"20000201", "10"}, "X 20000101\n", {}, {}},
        {"jd2date", {}, "2451545.0\n", {}, {}},
        {"date2jd", {}, "20000101\n", {}, {}},
        {"year19", {}, "X 000101 1 A\n", {}, {}},
        {"shiftobs", {"0.5"}, "X 20000101 12.5 Abc\n", {}, {}},
        {"uniqname", {}, "X a\n", {}, {}},
        {"lineprefix", {"p"}, "", {}, {}},
        {"lineappend", {"s"}, "a\n", {}, {}},
        {"linecount", {}, "", {}, {}},
        // database commands
        {"newdb", {"NEW"}, "", {}, {}},
        {"pagedump", {"OBS.DBF"}, "", obs, {}},
        {"lapse", {"20000301", "10"}, "", plus({{"sys/LAPSE.LST", "CYGSS\n"}}), {}},
        {"lapsemir", {"20000301", "10"}, "", plus({{"sys/LAPSEMIR.LST", "CYGSS\n"}}), {}},
        {"lapsedate", {"20000301", "10"}, "", plus({{"sys/LAPSE.LST", "CYGSS\n"}}), {}},
        {"lapse2", {"list.txt", "20000301", "10"}, "", plus({{"list.txt", "CYGSS\n"}}), {}},
        {"stobs", {"CYGSS"}, "", both, {}},
        {"stlast", {"CYGSS", "5"}, "", both, {}},
        {"obsspan", {"2000"}, "", both, {}},
        {"allstars", {}, "", both, {}},
        {"dropkeys", {"keys.txt"}, "", plus({{"keys.txt", "NONE 20000101 100 ABC\n"}}), {}},
        {"rekey", {"CYGSS", longname}, "", both, {}},
        {"aliasfix", {}, "CYGSS 20000103 100 ABC\n", both, {}},
        {"kindpick", {"kind.lst"}, "CYGSS 20000103 100 ABC\n", plus({{"kind.lst", "UG*\n"}}), {}},
        {"showtype", {"CYGSS"}, "", both, {}},
        {"untyped", {}, "#NONE\n", both, {}},
        {"typemiss", {}, "NONE\n", both, {}},
        {"unknownstars", {}, "NONE 20000101 100 ABC\n", both, {}},
        // bulletins
        {"bltn", {"200001"}, "", plus({{"sys/BLTNUG.LST", ""}, {"sys/BLTNPEC.LST", ""}}), {}},
        {"bltn2", {"200001"}, "", plus({{"sys/BLTNUG.LST", ""}, {"sys/BLTNPEC.LST", ""}}), {}},
        {"bltnmira", {"200001"}, "", plus({{"sys/BLTNMIRA.LST", ""}}), {}},
        {"bltnpuls", {"200001"}, "", plus({{"sys/BLTNMIRA.LST", ""}}), {}},
        // the plotter and the analysis programs: their questions, then the end of the answers
        {"lcshot", {}, "", both, {}},
        {"lcprint", {}, "", both, {}},
        {"pgram", {}, "", plus({{"in.txt", "mouse 360 5 L\n"}}), {{"PC98_INPUT", "in.txt"}}},
        {"pgfile", {}, "sine.std\n5 6 0.5\n", {{"sine.std", varying}}, {}},
        {"biascor",
         {"in.std", "out.std", "corr.txt"},
         "",
         {{"in.std", "CYGSS 20000101 10.00V A\nCYGSS 20000101 10.40V B\n"}},
         {}},
        // the generator of sample reports
        {"obsgen", {"-n", "1"}, "", {}, {}},
    };
}

// The programs that never write standard output themselves.
const std::set<std::string> silent = {"purge", "classify", "capenc", "pc98run", "pc98view"};

TEST(Runstatus, EveryProgramFailsOnAFullOutputDevice)
{
    for (const progrow& p : programs()) {
        kittest::progcase c;
        c.args = p.args;
        c.input = p.input;
        c.files = p.files;
        c.env = {{"DB2", "OBS"}, {"SYS2", "sys"}, {"PC98_PRN", "prn.txt"}};
        for (const auto& [k, v] : p.env) c.env[k] = v;
        // The run with its output collected comes first: it shows that the case itself succeeds,
        // so a status 1 in the second run comes from the device.
        auto ok = kittest::runprog(p.program, c);
        EXPECT_EQ(ok.status, 0) << p.program << "\n" << ok.err;
        EXPECT_NE(ok.out, "") << p.program << ": the case writes something";

        c.outpath = "/dev/full";
        auto full = kittest::runprog(p.program, c);
        EXPECT_EQ(full.status, 1) << p.program << "\n" << full.err;
        const std::string message = "write error - standard output\n";
        // find gives the first occurrence, so the first must also be the one that ends the text.
        // The message has 30 bytes: after 12 bytes of other text it must stand at 12 of 42, while
        // two copies alone give 0 instead of 30.
        EXPECT_EQ(full.err.find(message), full.err.size() - message.size())
            << p.program << ": the message, once, last\n"
            << full.err;
        // Status 1 means nothing changed: every database is as it was, none was made.
        for (const auto& [name, bytes] : full.files) {
            // A name of four characters or fewer gets an empty extension and is passed over.
            std::string ext = name.size() > 4 ? name.substr(name.size() - 4) : "";
            if (ext != ".DBF" && ext != ".CTL" && ext != ".WAL") continue;
            auto was = p.files.find(name);
            // The end test comes first, so the bytes are compared only for a file the row
            // supplied; a database file not among them counts as made.
            EXPECT_TRUE(was != p.files.end() && was->second == bytes)
                << p.program << ": " << name << (was == p.files.end() ? " made" : " changed");
        }
    }
}

TEST(Runstatus, TheTableHoldsEveryProgram)
{
    // Starts as a copy of the silent names; the table's programs are added to it.
    std::set<std::string> listed = silent;
    for (const progrow& p : programs()) listed.insert(p.program);
    std::set<std::string> built;
    DIR* d = ::opendir(KIT_BIN_DIR);
    ASSERT_NE(d, nullptr);
    // Names that begin with a dot, "." and ".." among them, are skipped. Everything else in the
    // directory counts as a program.
    while (struct dirent* e = ::readdir(d))
        if (e->d_name[0] != '.') built.insert(e->d_name);
    ::closedir(d);
    // Equality works both ways: a built program without a row fails, and so does a listed name
    // that was not built.
    EXPECT_EQ(listed, built);
}

}  // namespace
