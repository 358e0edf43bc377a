// Readers on the host, as users meet them: a database they may only read (files without write
// permission, a read-only mount, another user's files) reads in full; a reader that keeps a
// database open never costs a writer its run.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "db/db.h"
#include "platform/dosfile.h"
#include "tests/support/files.h"
#include "tests/support/runprog.h"

namespace {

using kittest::progcase;
using kittest::progrun;
using kittest::runprog;

// 600 lines of three stars, and a report of 200 more.
std::string report(int from, int n)
{
    std::string t;
    const char* stars[] = {"CYGSS", "GEMU", "CETomicron"};
    char line[80];
    for (int i = from; i < from + n; i++) {
        std::snprintf(line, sizeof line, "%s 2026%02d%02d21 %d Obs\n", stars[i % 3],
                      1 + i / 28 % 12, 1 + i % 28, 80 + i % 60);
        t += line;
    }
    return t;
}

progrun run(const std::string& dir, const std::string& program, std::vector<std::string> args,
            const std::function<void(progcase&)>& how = nullptr)
{
    progcase c;
    c.args = std::move(args);
    c.env = {{"DB2", "OBS"}};
    c.cwd = dir;
    if (how) how(c);
    return runprog(program, c, 60);
}

// A directory with the database of the first 600 lines and the report NEW.STD.
std::string makedb()
{
    std::string dir = kittest::mktempdir();
    kittest::writefile(dir + "/OLD.STD", report(0, 600));
    kittest::writefile(dir + "/NEW.STD", report(600, 200));
    kittest::writefile(dir + "/MORE.STD", report(800, 50));
    EXPECT_EQ(run(dir, "newdb", {"OBS"}).status, 0);
    EXPECT_EQ(run(dir, "ingest", {"OLD.STD"}).status, 0);
    return dir;
}

bool canmountreadonly()
{
    return std::system(
               "unshare -m sh -c 'mount --bind /tmp /tmp && "
               "mount -o remount,bind,ro /tmp /tmp' >/dev/null 2>&1") == 0;
}

TEST(Readers, ADatabaseThatMayOnlyBeReadReadsInFull)
{
    struct {
        const char* what;
        std::function<bool(const std::string& dir)> make;  // false: cannot be made here
        std::function<void(progcase&)> how;
        const char* cause;
    } cases[] = {
        {"its files without write permission",
         [](const std::string& dir) {
             return chmod((dir + "/OBS.DBF").c_str(), 0444) == 0 &&
                    chmod((dir + "/OBS.CTL").c_str(), 0444) == 0;
         },
         nullptr, "permission denied"},
        {"on a read-only mount", [](const std::string&) { return canmountreadonly(); },
         [](progcase& c) {
             c.prefix = {"unshare", "-m", "sh", "-c",
                         "d=$PWD && mount --bind $d $d && mount -o remount,bind,ro $d $d && cd $d && "
                         "exec \"$0\" \"$@\""};
         },
         "read-only file system"},
        {"another user's, mode 0644",
         [](const std::string& dir) {
             return geteuid() == 0 && chmod(dir.c_str(), 0755) == 0 &&
                    chmod((dir + "/OBS.DBF").c_str(), 0644) == 0 &&
                    chmod((dir + "/OBS.CTL").c_str(), 0644) == 0;
         },
         [](progcase& c) { c.uid = 65534; }, "permission denied"},
    };
    for (const auto& c : cases) {
        std::string dir = makedb();
        std::string whole = run(dir, "obsspan", {"-"}).out;
        ASSERT_EQ(std::count(whole.begin(), whole.end(), '\n'), 600) << c.what;
        // A committed run waits in its side file: a reader held the database meanwhile.
        std::string after;
        {
            db::dbhandle* held = db::opendb((dir + "/OBS").c_str(), 100);
            ASSERT_NE(held, nullptr);
            progrun w = run(dir, "ingest", {"NEW.STD"}, [](progcase& p) { p.held = true; });
            EXPECT_EQ(w.status, 0) << c.what << ": " << w.err;
            after = run(dir, "obsspan", {"-"}, [](progcase& p) { p.held = true; }).out;
            db::closedb(held);
        }
        ASSERT_EQ(std::count(after.begin(), after.end(), '\n'), 800) << c.what;
        ASSERT_TRUE(kittest::readfile(dir + "/OBS.WAL") != "") << c.what;
        if (!c.make(dir)) {
            kittest::rmtree(dir);
            std::printf("%s: cannot be made here\n", c.what);
            continue;
        }
        std::string dbf = kittest::readfile(dir + "/OBS.DBF");
        // Reads through the committed run it may not settle, twice, and changes nothing.
        for (int i = 0; i < 2; i++) {
            progrun r = run(dir, "obsspan", {"-"}, [&](progcase& p) {
                if (c.how) c.how(p);
                p.held = true;
            });
            EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
            EXPECT_EQ(r.out, after) << c.what;
            EXPECT_EQ(r.err, "") << c.what;
        }
        // A writer is refused, naming the file and the cause.
        progrun w = run(dir, "ingest", {"MORE.STD"}, [&](progcase& p) {
            if (c.how) c.how(p);
            p.held = true;
        });
        EXPECT_EQ(w.status, 1) << c.what;
        EXPECT_NE(
            w.err.find(std::string("database cannot be written, nothing changed - OBS.DBF: ") +
                       c.cause + "\n"),
            std::string::npos)
            << c.what << ": " << w.err;
        EXPECT_TRUE(kittest::readfile(dir + "/OBS.DBF") == dbf) << c.what << ": changed";
        // Writable again, the next program puts the run in place.
        chmod((dir + "/OBS.DBF").c_str(), 0644);
        chmod((dir + "/OBS.CTL").c_str(), 0644);
        EXPECT_EQ(run(dir, "obsspan", {"-"}).out, after) << c.what;
        EXPECT_FALSE(platform::dosexists(dir + "/OBS.WAL")) << c.what;
        kittest::rmtree(dir);
    }
}

TEST(Readers, AnIdleReaderNeverCostsAWriterItsRun)
{
    // A program holds the database open (as pgram does while its window is open) while ingest
    // merges a report: ingest ends with status 0 at once, the reader goes on seeing the
    // database as it opened it, a program started now sees the merge, and the first one after
    // the reader has ended puts it in place.
    std::string dir = makedb();
    db::dbhandle* held = db::opendb((dir + "/OBS").c_str(), 100);
    ASSERT_NE(held, nullptr);
    auto count = [](db::dbhandle* h) {
        db::cursor c;
        db::setkey(c, "");
        int n = 0;
        while (db::getnext(h, &c) == 0) n++;
        return n;
    };
    progrun w = run(dir, "ingest", {"NEW.STD"}, [](progcase& p) { p.held = true; });
    EXPECT_EQ(w.status, 0) << w.err;
    EXPECT_LT(w.seconds, 2.0) << "the writer does not wait for the reader";
    EXPECT_EQ(count(held), 600);
    progrun now = run(dir, "obsspan", {"-"}, [](progcase& p) { p.held = true; });
    EXPECT_EQ(std::count(now.out.begin(), now.out.end(), '\n'), 800);
    // A second writer now: the first run waits to be put in place, and it cannot be while the
    // reader holds the database; it is refused after a short wait, changing nothing.
    progrun second = run(dir, "ingest", {"MORE.STD"}, [](progcase& p) { p.held = true; });
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("database in use by another program, nothing changed - OBS.DBF\n"),
              std::string::npos)
        << second.err;
    db::closedb(held);
    progrun later = run(dir, "obsspan", {"-"});
    EXPECT_EQ(later.out, now.out);
    EXPECT_FALSE(platform::dosexists(dir + "/OBS.WAL"));
    kittest::rmtree(dir);
}

}  // namespace
