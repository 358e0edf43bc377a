/*
 * Checks how DOS file names and file calls come out on the host's file system. The tests make
 * their files under relative names, so each sets up its scopeddir before anything else. Names then
 * go in with backslashes or in another case and must reach the file on disk, whether through
 * hostpath itself, the file calls or the calls that test, rename and remove.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "platform/dosfile.h"
#include "tests/support/files.h"

using kittest::scopeddir;

namespace {

TEST(HostPath, BackslashesAndCaseBlindLastComponent)
{
    scopeddir d;
    kittest::writefile("SYS/VARTYPE.DBF", "x");
    kittest::writefile("SYS/pattern.lst", "y");
    EXPECT_EQ(platform::hostpath("SYS\\VARTYPE.DBF"), "SYS/VARTYPE.DBF");
    EXPECT_EQ(platform::hostpath("SYS\\vartype.dbf"), "SYS/VARTYPE.DBF");
    EXPECT_EQ(platform::hostpath("SYS\\PATTERN.LST"), "SYS/pattern.lst");
    EXPECT_EQ(platform::hostpath("SYS\\NEW.DBF"), "SYS/NEW.DBF") << "a new name stays as built";
    EXPECT_EQ(platform::hostpath("sys\\VARTYPE.DBF"), "sys/VARTYPE.DBF")
        << "only the last component is matched blind to case";
    // pattern.lst lies in SYS and not in the current directory, so nothing matches here and the
    // name keeps the case it was given.
    EXPECT_EQ(platform::hostpath("Pattern.Lst"), "Pattern.Lst");
    kittest::writefile("ALIAS.CTL", "z");
    EXPECT_EQ(platform::hostpath("alias.ctl"), "ALIAS.CTL");
}

TEST(HostFiles, CreateReadWriteSeek)
{
    scopeddir d;
    auto& fs = platform::files();
    int fd = fs.create("A.DBF");
    ASSERT_GE(fd, 0);
    EXPECT_EQ(fs.write(fd, "hello", 5), 5);
    // Lands beyond the five bytes written so far and stretches the file to 16384 + 1 = 16385
    // bytes. The later read of 8 bytes at 16384 therefore gets 1, and a seek to the end answers
    // 16385.
    EXPECT_EQ(fs.writeat(fd, 16384, "x", 1), 1);
    EXPECT_EQ(fs.seek(fd, 1, platform::whence::set), 1);
    char buf[8] = {};
    EXPECT_EQ(fs.read(fd, buf, 4), 4);
    EXPECT_STREQ(buf, "ello");
    EXPECT_EQ(fs.readat(fd, 16384, buf, 8), 1);
    EXPECT_EQ(fs.seek(fd, 0, platform::whence::end), 16385);
    EXPECT_EQ(fs.close(fd), 0);

    struct stat st;
    ASSERT_EQ(stat("A.DBF", &st), 0);
    // The mask can be read only by setting it, so the old value goes back at once.
    mode_t mask = umask(022);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask) << "created as the user's umask says";
    EXPECT_EQ(fs.open("a.dbf", platform::openmode::read) >= 0, true) << "case-blind open";
}

TEST(HostFiles, ReadOnlyAttributeHoldsForRoot)
{
    scopeddir d;
    kittest::writefile("RO.DBF", "data");
    chmod("RO.DBF", 0444);
    auto& fs = platform::files();
    // The host lets root write to a file of mode 0444, so under root the refusal has to come from
    // the platform's own look at the mode.
    EXPECT_EQ(fs.open("RO.DBF", platform::openmode::readwrite), -1);
    EXPECT_EQ(fs.create("RO.DBF"), -1);
    int fd = fs.open("RO.DBF", platform::openmode::read);
    EXPECT_GE(fd, 0);
    fs.close(fd);
    EXPECT_EQ(fs.open("MISSING.DBF", platform::openmode::read), -1);
}

}  // namespace

namespace {

TEST(DosNames, ExistsRemoveRenameSameFile)
{
    scopeddir d;
    kittest::writefile("GIF/CYGSS.GIF", "gif");
    kittest::writefile("SECRET.GIF", "x");
    chmod("SECRET.GIF", 0);
    symlink("NOWHERE", "DANGLING.GIF");
    EXPECT_TRUE(platform::dosexists("GIF\\cygss.gif")) << "case-blind, DOS separators";
    EXPECT_TRUE(platform::dosexists("SECRET.GIF")) << "an unreadable file exists";
    EXPECT_TRUE(platform::dosexists("DANGLING.GIF")) << "a dangling link exists";
    EXPECT_FALSE(platform::dosexists("GIF\\OTHER.GIF"));

    EXPECT_TRUE(platform::dossamefile("GIF\\CYGSS.GIF", "./GIF/../GIF/cygss.gif"));
    EXPECT_FALSE(platform::dossamefile("GIF\\CYGSS.GIF", "SECRET.GIF"));
    // Equal names are not enough: with no file behind them there is nothing to be the same.
    EXPECT_FALSE(platform::dossamefile("MISSING", "MISSING"));

    EXPECT_EQ(platform::dosrename("GIF\\CYGSS.GIF", "GIF\\CYG+SS.GIF"), 0);
    EXPECT_TRUE(platform::dosexists("GIF/CYG+SS.GIF"));
    EXPECT_EQ(platform::dosremove("GIF\\CYG+SS.GIF"), 0);
    EXPECT_FALSE(platform::dosexists("GIF/CYG+SS.GIF"));
    EXPECT_EQ(platform::dosremove("GIF"), -1) << "only regular files are removed";
    EXPECT_EQ(platform::dosremove("/dev/null"), -1) << "never a device";
}

}  // namespace

namespace {

}  // namespace
