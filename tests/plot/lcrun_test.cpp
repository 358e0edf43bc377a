#include <gtest/gtest.h>

#include <sys/stat.h>

#include "plot/lcrun.h"
#include "tests/plot/plottest.h"
#include "tests/support/files.h"

using plottest::memobs;

TEST(Lcrun, CountobsBoundsAreKeyText)
{
    memobs db({
        "CYGSS 19990101 123 ABC",          // date without hours means 21 h, yet sorts first
        "CYGSS 19990101210000 124 ABC",    // equal to the lower bound's date: after it
        "CYGSS 19990101220000 125 ABC",
        "CYGSS 19990105 <130 ABC",         // fainter than
        "CYGSS 19990106 130 ABC E",        // mark E
        "CYGSS 19990107 1x0 ABC",          // does not parse
        "CYGSS 19990110210000 126 ABC",    // the upper bound's date: counted
        "CYGSS 19990110210001 126 ABC",    // after it
        "CYGSSX 19990105 100 ABC",
    });
    const char* lo = "19990101210000";
    const char* hi = "19990110210000";
    EXPECT_EQ(countobs(db.h, "CYGSS", 1, lo, hi), 4);
    EXPECT_EQ(countobs(db.h, "CYGSS", 0, lo, hi), 3);
    EXPECT_EQ(countobs(db.h, "CYGS", 1, lo, hi), 0);
    EXPECT_EQ(countobs(db.h, "CYGSSX", 1, lo, hi), 1);
}

TEST(Lcrun, GifPathsKeepTheFileInItsDirectory)
{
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
    for (const auto& c : cases) EXPECT_EQ(gifpath(c.dir, c.star), c.path) << c.star;
}

TEST(Lcrun, FexistSeesFilesItCannotRead)
{
    kittest::scopeddir dir;
    kittest::writefile(dir.path() + "/SECRET.GIF", "x");
    chmod((dir.path() + "/SECRET.GIF").c_str(), 0);
    EXPECT_EQ(fexist("SECRET.GIF"), 1);
    EXPECT_EQ(fexist("secret.gif"), 1);  // DOS names are case-blind
    EXPECT_EQ(fexist("OTHER.GIF"), 0);
    symlink("nowhere", (dir.path() + "/LINK.GIF").c_str());
    EXPECT_EQ(fexist("LINK.GIF"), 1);
    mkdir((dir.path() + "/SUB").c_str(), 0755);
    kittest::writefile(dir.path() + "/SUB/A.GIF", "x");
    EXPECT_EQ(fexist("SUB\\A.GIF"), 1);
    chmod((dir.path() + "/SECRET.GIF").c_str(), 0644);
}
