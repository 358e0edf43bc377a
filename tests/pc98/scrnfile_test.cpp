/*
 * Checks the screen file both ways: savescrn ORs the three planes of a band of rows and writes the
 * result run-coded, and readscrn decodes it and refuses malformed input. A file holds the first
 * and last row as words, low byte first, then the coded image of 80 bytes a row. Expected files
 * are spelled out byte by byte, and a round trip ties writer and reader together.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "pc98/graph.h"
#include "pc98/scrnfile.h"
#include "platform/scrnfile.h"
#include "tests/support/doubles.h"
#include "tests/support/files.h"

namespace {

std::string bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int v : b) s += char(v);
    return s;
}

// What the run coder writes for a sequence of image bytes.
std::string coded(const std::vector<int>& image)
{
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    pc98::scrnrun run{f};
    for (int b : image) pc98::putrun(run, uint8_t(b));
    // The last run is still pending in the coder and is written only here.
    pc98::flushrun(run);
    // buf and len are valid only once the stream is flushed or closed, and buf is then the
    // caller's to free.
    std::fclose(f);
    std::string s(buf, len);
    std::free(buf);
    return s;
}

TEST(Scrnfile, RunItems)
{
    // 252 n stands for n zeros, 253 v n for n bytes v, and 254 v low high for a run too long for
    // one count byte: 256 sevens give 254 7 0 1. A lone 252, 253 or 254 would read as a marker, so
    // it goes out as a run of one, while 255 stands for itself.
    struct {
        const char* what;
        std::vector<int> image;
        std::string file;
    } cases[] = {
        {"lone 0 between others", {1, 0, 2}, bytes({1, 0, 2})},
        {"lone 252, 253, 254", {252, 253, 254}, bytes({253, 252, 1, 253, 253, 1, 253, 254, 1})},
        {"lone 255", {255}, bytes({255})},
        {"two 41h", {0x41, 0x41}, bytes({253, 0x41, 2})},
        {"two zeros", {0, 0}, bytes({252, 2})},
        {"255 equal bytes", std::vector<int>(255, 7), bytes({253, 7, 255})},
        {"256 equal bytes", std::vector<int>(256, 7), bytes({254, 7, 0, 1})},
        {"256 zeros", std::vector<int>(256, 0), bytes({254, 0, 0, 1})},
        {"nothing", {}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(coded(c.image), c.file) << c.what;
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    pc98::putword(0x1234, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buf, len), "\x34\x12");
    std::free(buf);
}

TEST(Scrnfile, BlankBands)
{
    kittest::scopeddir d;
    kittest::memscreen s;
    // 399 is 18Fh, hence 8Fh 1 in the header. Rows 20 to 399 are 380 * 80 = 30400 = 76C0h zeros,
    // stored as C0h 76h. Three rows make 240 and still fit the one-byte count; four make 320 and
    // need the long form.
    struct {
        int first, last;
        std::string file;
    } cases[] = {
        {20, 399, bytes({0x14, 0, 0x8F, 1, 0xFE, 0, 0xC0, 0x76})},
        {5, 5, bytes({5, 0, 5, 0, 0xFC, 0x50})},
        {0, 2, bytes({0, 0, 2, 0, 0xFC, 0xF0})},
        {0, 3, bytes({0, 0, 3, 0, 0xFE, 0, 0x40, 1})},
        {0, 399, bytes({0, 0, 0x8F, 1, 0xFE, 0, 0x00, 0x7D})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pc98::savescrn("BAND.PGM", uint16_t(c.first), uint16_t(c.last)), 0);
        EXPECT_EQ(d.file("BAND.PGM"), c.file) << c.first << "-" << c.last;
    }
}

TEST(Scrnfile, PlanesAreOredAndRunsCrossRowEnds)
{
    kittest::scopeddir d;
    kittest::memscreen s;
    s.plane(0)[10 * 80 + 79] = 0x80;  // blue at the end of row 10
    s.plane(2)[11 * 80 + 0] = 0x80;   // green at the start of row 11
    s.plane(1)[11 * 80 + 1] = 0x01;   // red
    s.plane(0)[11 * 80 + 1] = 0x10;   // blue over the same byte
    EXPECT_EQ(pc98::savescrn("X.PGM", 10, 11), 0);
    // 79 zeros, the two 80h on either side of the row end as one run, 01h | 10h = 11h, then 78
    // zeros: 160 bytes for two rows.
    EXPECT_EQ(d.file("X.PGM"), bytes({10, 0, 11, 0, 252, 79, 253, 0x80, 2, 0x11, 252, 78}));
}

TEST(Scrnfile, RowsOutOfRangeGiveNoFile)
{
    kittest::scopeddir d;
    kittest::memscreen s;
    kittest::capturefd err(stderr);
    struct {
        int first, last;
    } cases[] = {{400, 399}, {0, 400}, {10, 9}, {65535, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(pc98::savescrn("R.PGM", uint16_t(c.first), uint16_t(c.last)), -1);
    EXPECT_EQ(access((d.path() + "/R.PGM").c_str(), F_OK), -1);
    EXPECT_EQ(err.text(), "");
}

TEST(Scrnfile, FileNotCreated)
{
    kittest::scopeddir d;
    kittest::memscreen s;
    kittest::capturefd err(stderr);
    // The scratch directory has no NODIR, and the backslash must count as a separator, or a file
    // of that whole name would be created.
    EXPECT_EQ(pc98::savescrn("NODIR\\X.PGM", 0, 0), -1);
    EXPECT_EQ(err.text(), "file open failure - NODIR\\X.PGM\r\n");
}

TEST(Scrnfile, FailedWriteIsReportedAndTheFileRemoved)
{
    kittest::memscreen s;
    for (int p = 0; p < 3; p++)
        for (int i = 0; i < 32000; i++) s.plane(p)[i] = uint8_t(i * 7 + i / 80);  // hardly any runs
    EXPECT_EQ(pc98::savescrn("/dev/full", 0, 399), -1);
    struct stat sb {};
    EXPECT_EQ(stat("/dev/full", &sb), 0);  // a device is never removed

    // A file that may grow only to 1000 bytes: the write fails part way.
    kittest::scopeddir d;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The size limit holds for a whole process, hence the child. Going over it raises SIGXFSZ,
        // which would end the child; ignored, it lets the write fail with an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit rl = {1000, 1000};
        setrlimit(RLIMIT_FSIZE, &rl);
        _exit(pc98::savescrn("BIG.PGM", 0, 399) == -1 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(access((d.path() + "/BIG.PGM").c_str(), F_OK), -1);
}

// What savescrn writes, readscrn gives back: the rows and the OR of the planes, for a screen
// whose bytes hardly repeat (mostly literals and every kind of item) and for a blank one.
TEST(Scrnfile, ReadBackGivesTheRowsAndTheImage)
{
    kittest::scopeddir d;
    kittest::memscreen s;
    struct {
        const char* what;
        int first, last;
        bool blank;
    } cases[] = {
        {"busy band", 20, 399, false}, {"one row", 7, 7, false}, {"blank screen", 0, 399, true}};
    for (const auto& c : cases) {
        // The masks 49h, 92h and 24h share no bit and together make FFh, so the OR of the planes
        // gives the pattern byte back. The first 40 of every 300 bytes are zero, which puts zero
        // runs among the literals.
        for (int p = 0; p < 3; p++)
            for (int i = 0; i < 32000; i++)
                s.plane(p)[i] =
                    c.blank ? 0 : uint8_t((i % 300 < 40 ? 0 : i * 7 + i / 80) & (0x49 << p));
        ASSERT_EQ(pc98::savescrn("R.PGM", uint16_t(c.first), uint16_t(c.last)), 0);
        std::string file = d.file("R.PGM");
        std::vector<uint8_t> image(32000, 0xEE);
        uint16_t first = 0, last = 0;
        ASSERT_EQ(platform::readscrn(reinterpret_cast<const uint8_t*>(file.data()), file.size(),
                                     &first, &last, image.data()),
                  0)
            << c.what;
        EXPECT_EQ(first, c.first) << c.what;
        EXPECT_EQ(last, c.last) << c.what;
        // readscrn puts the first saved row at the start of image, so only n bytes are compared,
        // and off shifts the screen side.
        size_t n = size_t(c.last - c.first + 1) * 80;
        std::string want;
        for (size_t i = 0; i < n; i++) {
            size_t off = size_t(c.first) * 80 + i;
            want += char(s.plane(0)[off] | s.plane(1)[off] | s.plane(2)[off]);
        }
        EXPECT_EQ(std::string(image.begin(), image.begin() + long(n)), want) << c.what;
    }
}

TEST(Scrnfile, ReadRefusesWhatIsNoScreenFile)
{
    // The image must decode to exactly 80 bytes a row. The planes dump gets past the header, its
    // zeros meaning row 0 to row 0, and fails because far more than 80 bytes follow.
    struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"empty", ""},
        {"header cut", bytes({0, 0, 0})},
        {"last row 400", bytes({0, 0, 0x90, 1, 252, 80})},
        {"first row after last", bytes({2, 0, 1, 0, 252, 80})},
        {"image one byte short", bytes({0, 0, 0, 0, 252, 79})},
        {"image one byte long", bytes({0, 0, 0, 0, 252, 80, 1})},
        {"run beyond the image", bytes({0, 0, 0, 0, 253, 7, 81})},
        {"zero run cut", bytes({0, 0, 0, 0, 253, 7, 79, 252})},
        {"short run cut", bytes({0, 0, 0, 0, 252, 79, 253, 7})},
        {"long run cut", bytes({0, 0, 0, 0, 254, 7, 80})},
        {"a planes dump", std::string(98304, '\0')},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> image(32000);
        uint16_t first = 9, last = 9;
        EXPECT_EQ(platform::readscrn(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size(),
                                     &first, &last, image.data()),
                  -1)
            << c.what;
        EXPECT_EQ(first, 9) << c.what;
    }
    std::vector<uint8_t> image(32000);
    uint16_t first, last;
    // 79 zeros and a run of one 7 fill the row; the coder would write that 7 as a plain byte, but
    // the reader takes the run as well.
    std::string ok = bytes({0, 0, 0, 0, 252, 79, 253, 7, 1});
    EXPECT_EQ(platform::readscrn(reinterpret_cast<const uint8_t*>(ok.data()), ok.size(), &first,
                                 &last, image.data()),
              0);
    EXPECT_EQ(image[79], 7);
}

}  // namespace
