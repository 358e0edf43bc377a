/*
 * Checks how LineReader cuts a stream into lines by DOS rules and tells a failed read from the end
 * of the text, how dosfopen treats symbolic links, and how openorsay places its message after
 * buffered output. Most reader tests use streams in memory; the tests of opening work with
 * relative names in a scratch directory. The noted failure is shared by the whole process, so the
 * test that provokes one clears it before and after.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/runstatus.h"
#include "platform/textio.h"
#include "tests/support/doubles.h"
#include "tests/support/files.h"

namespace {

struct linescase {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
};

std::vector<std::string> readall(const std::string& bytes)
{
    // The cast is harmless because the stream is opened for reading only. It reads the caller's
    // bytes in place, so they must outlive it.
    FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    std::vector<std::string> got;
    {
        // The inner block ends the reader's life before its stream is closed.
        platform::LineReader r(f);
        std::string line;
        while (r.next(line)) got.push_back(line);
    }
    std::fclose(f);
    return got;
}

// 0x1A ends the text even within a line: of "a", "b", 0x1A, "c", "d" only "a" and "b" come back.
// At a line start it adds no empty line. The literals are split after \x1a because a hex escape
// would take the following "c" or "b" as another digit.
TEST(LineReader, DosTextMode)
{
    const std::string sjis = "\x83\xbf\x83\xc0 \x93\xfa\x96\x7b";
    // clang-format off
    const linescase cases[] = {
        {"LF lines", "a\nbb\n", {"a", "bb"}},
        {"CR LF reads as LF", "a\r\nbb\r\n", {"a", "bb"}},
        {"a lone CR stays", "a\rb\n", {"a\rb"}},
        {"last line without line end", "a\nb", {"a", "b"}},
        {"0x1A ends the text", "a\nb\x1a" "c\nd\n", {"a", "b"}},
        {"0x1A at a line start", "a\n\x1a" "b\n", {"a"}},
        {"empty lines", "\n\r\n\n", {"", "", ""}},
        {"Shift-JIS bytes unchanged", sjis + "\r\n", {sjis}},
        {"empty input", "", {}},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(readall(c.bytes), c.lines) << c.what;
}

TEST(LineReader, LongLinesComeWhole)
{
    std::string longline(100000, 'x');
    auto got = readall(longline + "\r\nshort\n");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], longline);
    EXPECT_EQ(got[1], "short");
}

TEST(LineReader, TellsWhetherTheLineEnded)
{
    std::string bytes = "a\nb";
    FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    platform::LineReader r(f);
    std::string line;
    bool nl = false;
    ASSERT_TRUE(r.next(line, &nl));
    EXPECT_TRUE(nl);
    // "b" has no line end, yet it is still a line: next returns true and only the flag differs.
    // The call after it returns false.
    ASSERT_TRUE(r.next(line, &nl));
    EXPECT_FALSE(nl);
    EXPECT_FALSE(r.next(line, &nl));
    std::fclose(f);
}

TEST(LineReader, AReadThatFailsIsAFailureNotTheEnd)
{
    // A directory opens as a stream but cannot be read.
    FILE* f = std::fopen("/", "r");
    ASSERT_NE(f, nullptr);
    // Cleared first, so the failure found below can only come from this read.
    platform::clearfailure();
    kittest::capturefd err(stderr);
    platform::LineReader in(f);
    std::string line;
    EXPECT_FALSE(in.next(line));
    EXPECT_EQ(err.text(), "read error - input\n");
    // next returns false here just as it does at the end of a text; the note and the message are
    // what tell the two apart.
    EXPECT_TRUE(platform::failurenoted());
    // Without this the check on the empty file below would find the old note, and so could later
    // tests.
    platform::clearfailure();
    std::fclose(f);
    // The end of a text that was read whole is no failure.
    FILE* empty = std::tmpfile();
    platform::LineReader none(empty);
    EXPECT_FALSE(none.next(line));
    EXPECT_FALSE(platform::failurenoted());
    std::fclose(empty);
}

TEST(Dosfopen, RefusingLinks)
{
    // What stands at the name: a plain file, a link to a file, a dangling link, nothing. A link
    // is refused in every mode and nothing is made or changed through it; a plain name opens as
    // fopen would.
    struct row {
        const char* what;
        const char* mode;
        const char* stands;  // "file", "link", "dangling", "none"
        bool opens;
        // For a link these are the bytes of its target; for a dangling link they are not compared.
        std::string name;  // the bytes at the name afterwards (after writing "new\n")
    };
    const row rows[] = {
        {"w on a file empties it", "w", "file", true, "new\n"},
        {"a on a file appends", "a", "file", true, "old\nnew\n"},
        {"r on a file reads", "r", "file", true, "old\n"},
        {"w on nothing creates", "w", "none", true, "new\n"},
        {"a on nothing creates", "a", "none", true, "new\n"},
        {"w through a link", "w", "link", false, "old\n"},
        {"a through a link", "a", "link", false, "old\n"},
        {"r through a link", "r", "link", false, "old\n"},
        {"w through a dangling link", "w", "dangling", false, ""},
        {"a through a dangling link", "a", "dangling", false, ""},
    };
    for (const row& r : rows) {
        kittest::scopeddir dir;
        std::string s = r.stands;
        if (s == "file") kittest::writefile("x.err", "old\n");
        if (s == "link") kittest::writefile("target", "old\n");
        // Both kinds of link point to "target"; the dangling one differs only in that no such file
        // was written.
        if (s == "link" || s == "dangling") {
            ASSERT_EQ(::symlink("target", "x.err"), 0);
        }
        // The name as DOS spells it, found case-blind when something stands there.
        FILE* f =
            platform::dosfopen(s == "none" ? "x.err" : "X.ERR", r.mode, platform::links::refuse);
        EXPECT_EQ(f != nullptr, r.opens) << r.what;
        if (f) {
            if (r.mode[0] != 'r') std::fputs("new\n", f);
            // Closing flushes the text, so it must come before the file's bytes are compared.
            EXPECT_EQ(std::fclose(f), 0) << r.what;
        }
        struct stat st;
        // lstat looks at the link itself, so a link that had been replaced by a plain file would
        // be noticed.
        if (s == "link" || s == "dangling") {
            EXPECT_TRUE(::lstat("x.err", &st) == 0 && S_ISLNK(st.st_mode)) << r.what;
            // The target must exist exactly when the row made it: an open that followed the
            // dangling link in mode w or a would have created it.
            EXPECT_EQ(::lstat("target", &st) == 0, s == "link") << r.what << ": target made";
            if (s == "link") {
                EXPECT_EQ(dir.file("target"), r.name) << r.what;
            }
        } else {
            EXPECT_EQ(dir.file("x.err"), r.name) << r.what;
        }
    }
}

TEST(Dosfopen, FollowingLinksByDefault)
{
    kittest::scopeddir dir;
    kittest::writefile("target", "old\n");
    ASSERT_EQ(::symlink("target", "x.txt"), 0);
    // Without a third argument the link is followed, so the append lands in the target.
    FILE* f = platform::dosfopen("x.txt", "a");
    ASSERT_NE(f, nullptr);
    std::fputs("new\n", f);
    std::fclose(f);
    EXPECT_EQ(dir.file("target"), "old\nnew\n");
}

TEST(Openorsay, OpensOrSaysSoAfterWhatWasWritten)
{
    kittest::scopeddir dir;
    kittest::writefile("here.txt", "x\n");
    testing::internal::CaptureStderr();
    FILE* f = platform::openorsay("here.txt", "r", "%s not exist\n", "here.txt");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(f, nullptr);
    std::fclose(f);

    // Both streams on one file: what standard output held comes before the message (the
    // child ends without flushing anything itself).
    EXPECT_EXIT(
        {
            int fd = ::open("both.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            std::fputs("before\n", stdout);
            FILE* g = platform::openorsay("none.txt", "r", "%s not exist\n", "none.txt");
            std::_Exit(g ? 2 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    // Both descriptors share one file offset, so the file shows the order of the writes. "before"
    // is there only because openorsay flushed standard output ahead of its message; _Exit would
    // have dropped it from the buffer.
    EXPECT_EQ(dir.file("both.txt"), "before\nnone.txt not exist\n");
}

}  // namespace
