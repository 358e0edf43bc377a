/*
 * Calls the plotting functions directly, without starting a program, on observations held in
 * memory and files in a scratch directory. Keys, screen, mouse and program starter are replaced by
 * doubles, so the last test can drive firstplot and then starloop through a whole run and see
 * which commands it would have started.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/spawn.h"
#include "plot/lcrun.h"
#include "plot/pattern.h"
#include "plot/starcur.h"
#include "records/dates.h"
#include "tests/plot/plottest.h"
#include "tests/support/files.h"

using plottest::memobs;

// Bounds compare as text with the key, so a bare 19990101 is a prefix of the lower bound and sorts
// before it, whatever hour it stands for.
TEST(Lcrun, CountobsBoundsAreKeyText)
{
    memobs db({
        "CYGSS 19990101 123 ABC",        // date without hours means 21 h, yet sorts first
        "CYGSS 19990101210000 124 ABC",  // equal to the lower bound's date: after it
        "CYGSS 19990101220000 125 ABC",
        "CYGSS 19990105 <130 ABC",       // fainter than
        "CYGSS 19990106 130 ABC E",      // mark E
        "CYGSS 19990107 1x0 ABC",        // does not parse
        "CYGSS 19990110210000 126 ABC",  // the upper bound's date: counted
        "CYGSS 19990110210001 126 ABC",  // after it
        "CYGSSX 19990105 100 ABC",
    });
    const char* lo = "19990101210000";
    const char* hi = "19990110210000";
    // Counted are 124, 125, <130 and 126. The mark E and the value that does not parse are left
    // out, and with 0 as the third argument <130 goes too, which leaves 3.
    EXPECT_EQ(plot::countobs(db.h, "CYGSS", 1, lo, hi), 4);
    EXPECT_EQ(plot::countobs(db.h, "CYGSS", 0, lo, hi), 3);
    // The name must match whole: CYGS is only the beginning of CYGSS, and CYGSSX is not counted
    // for CYGSS above either.
    EXPECT_EQ(plot::countobs(db.h, "CYGS", 1, lo, hi), 0);
    EXPECT_EQ(plot::countobs(db.h, "CYGSSX", 1, lo, hi), 1);
}

TEST(Lcrun, GifPathsKeepTheFileInItsDirectory)
{
    // In the star's name +, \, / and : each become # and only eight characters are kept, so no
    // name can add a directory or drive. The directory is used as given, and a backslash is added
    // even after one that is already there.
    struct {
        const char* dir;
        const char* star;
        const char* path;
    } cases[] = {
        {"", "AQLV1234+5", "AQLV1234.GIF"},
        {"", "SGR+1234", "SGR#1234.GIF"},
        {"GIF", "CYGSS", "GIF\\CYGSS.GIF"},
        {"GIF\\", "CYGSS", "GIF\\\\CYGSS.GIF"},
        {"A+B", "X+Y", "A+B\\X#Y.GIF"},
        {"out", "..\\..\\x", "out\\..#..#x.GIF"},
        {"out", "../../etc", "out\\..#..#et.GIF"},
        {"out", "C:AUTO", "out\\C#AUTO.GIF"},
        {"out", "A;rm$(x)`", "out\\A;rm$(x).GIF"},
    };
    for (const auto& c : cases) EXPECT_EQ(plot::gifpath(c.dir, c.star), c.path) << c.star;
}

TEST(Lcrun, FexistSeesFilesItCannotRead)
{
    kittest::scopeddir dir;
    kittest::writefile(dir.path() + "/SECRET.GIF", "x");
    // With no permissions the file cannot be opened by an ordinary user, so a check that tries to
    // open it would miss it.
    chmod((dir.path() + "/SECRET.GIF").c_str(), 0);
    EXPECT_EQ(plot::fexist("SECRET.GIF"), 1);
    EXPECT_EQ(plot::fexist("secret.gif"), 1);  // DOS names are case-blind
    EXPECT_EQ(plot::fexist("OTHER.GIF"), 0);
    // The link's target does not exist, so a check that follows links would say 0. The name is
    // taken all the same.
    symlink("nowhere", (dir.path() + "/LINK.GIF").c_str());
    EXPECT_EQ(plot::fexist("LINK.GIF"), 1);
    mkdir((dir.path() + "/SUB").c_str(), 0755);
    kittest::writefile(dir.path() + "/SUB/A.GIF", "x");
    EXPECT_EQ(plot::fexist("SUB\\A.GIF"), 1);
    chmod((dir.path() + "/SECRET.GIF").c_str(), 0644);
}

TEST(Lcrun, KeyWaitDirections)
{
    // Keys without a meaning are read and dropped: in the seventh case a, b and Return go, 0x08
    // answers -1, and z stays queued. Nothing is read beyond the key that decides.
    struct {
        const char* keys;
        int result;
        size_t left;
    } cases[] = {
        {" ", 1, 0},     {"\x0b", 1, 0}, {"\x0c", 1, 0},       {"\x08", -1, 0},
        {"\x0a", -1, 0}, {"\x1b", 0, 0}, {"ab\r\x08z", -1, 1}, {"\x1b ", 0, 1},
    };
    for (const auto& c : cases) {
        kittest::keyqueue kb(c.keys);
        EXPECT_EQ(plot::keywait(), c.result) << c.keys;
        EXPECT_EQ(kb.keys.size(), c.left) << c.keys;
    }
}

namespace {

// Records the programs started instead of starting them.
struct spawnlog final : platform::Spawner {
    std::vector<std::vector<std::string>> calls;
    // The answer to every call; -1 stands for a program that could not be started.
    int result = 0;
    spawnlog() { platform::setspawner(this); }
    ~spawnlog() override { platform::setspawner(nullptr); }
    int run(const std::string& program, const std::vector<std::string>& args) override
    {
        std::vector<std::string> call{program};
        call.insert(call.end(), args.begin(), args.end());
        calls.push_back(call);
        return result;
    }
};

}  // namespace

TEST(Lcrun, CapencGetsItsArgumentVectorUnchangedAndFailuresAreSaidOnce)
{
    kittest::memscreen screen;
    kittest::logmouse mouse;
    kittest::scopeddir dir;
    // Names with shell characters, and a directory with a space below, show that each path stays a
    // single argument.
    memobs db({"A;touch 20000105 100 ABC", "B$(x)`y 20000105 100 ABC"});
    for (int result : {0, 1, -1}) {
        spawnlog spawn;
        spawn.result = result;
        plot::lcrun run;
        plot::defopts(&run, plot::LCSHOT);
        run.o.copymode = 1;
        run.o.gifdir = "out dir";
        run.range.jd0 = records::str2jd("20000101");
        run.range.jd1 = records::str2jd("20000131");
        // The range is kept both as numbers and as text; the text is made from the numbers so that
        // the two agree.
        records::jd2str(run.datelo, run.range.jd0);
        records::jd2str(run.datehi, run.range.jd1);
        std::string said, errors;
        {
            // The text is read inside this block, while the captures are alive. They end before
            // the checks, so failure messages go to the real output.
            kittest::capturefd out(stdout), err(stderr);
            ASSERT_EQ(plot::firstplot(db.h, &run), 0);
            plot::starloop(db.h, &run);
            said = out.text();
            errors = err.text();
        }
        // Both stars are tried whatever the first call returned: a failure does not stop the loop.
        EXPECT_EQ(spawn.calls, (std::vector<std::vector<std::string>>{
                                   {"capenc", "-N", "out dir\\A;touch.GIF"},
                                   {"capenc", "-N", "out dir\\B$(x)`y.GIF"}}));
        EXPECT_EQ(said, "capenc -N out dir\\A;touch.GIF\ncapenc -N out dir\\B$(x)`y.GIF\n");
        const char* line = result == -1 ? "capenc could not be started for out dir\\A;touch.GIF\n"
                                        : "capenc failed with status 1 for out dir\\A;touch.GIF\n";
        // The echoed commands go to stdout, so on success stderr must not mention capenc at all.
        if (result == 0)
            EXPECT_EQ(errors.find("capenc"), std::string::npos) << errors;
        else
            EXPECT_NE(errors.find(line), std::string::npos) << errors;
        EXPECT_TRUE(screen.setpixels().empty());  // the planes are cleared after each file
    }
}
