/*
 * Draws a known screen file, runs the program capenc on it and decodes the GIF it leaves, to
 * compare size, pixels and colour table with what was drawn. screen() writes the pattern as bit
 * planes and hands back the colour number expected for each pixel. runprog passes the file's path
 * in PC98_VRAM and returns the status, the error text and the files of the run. readgif works on a
 * path, so each GIF is first written into the temporary directory.
 */
#include <gtest/gtest.h>

#include <gif_lib.h>

#include <cstring>

#include "platform/vram.h"
#include "tests/support/files.h"
#include "tests/support/runprog.h"

namespace {

struct decoded {
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
    std::vector<std::array<int, 3>> colours;
};

// Fails unless the file holds exactly one image. The size comes from the GIF's screen and the
// pixels from the image itself, so an image smaller than its screen shows up as a mismatch.
bool readgif(const std::string& path, decoded* out)
{
    int err = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
    if (!gif) return false;
    bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1;
    if (ok) {
        out->w = gif->SWidth;
        out->h = gif->SHeight;
        const SavedImage& im = gif->SavedImages[0];
        // The raster is copied here because DGifCloseFile frees it.
        out->pixels.assign(im.RasterBits, im.RasterBits + im.ImageDesc.Width * im.ImageDesc.Height);
        ColorMapObject* map = im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : gif->SColorMap;
        for (int i = 0; map && i < map->ColorCount; i++)
            out->colours.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    }
    DGifCloseFile(gif, &err);
    return ok;
}

// A screen file with a pattern of every colour, in the directory.
std::string screen(const std::string& dir, std::vector<uint8_t>* colours)
{
    std::string path = dir + "/screen";
    uint8_t* mem = platform::mapvram(path, platform::vrammap::create);
    colours->assign(640 * 400, 0);
    for (int y = 0; y < 400; y++)
        for (int x = 0; x < 640; x++) {
            // At x = 9, y = 4 this is (1 + 1 + 36) % 8 = 6, so planes 1 and 2 get the pixel's bit
            // and plane 0 does not. The bit is 0x40 at offset 4 * 80 + 1 = 321.
            int c = (x / 7 + y / 3 + x * y) % 8;
            (*colours)[y * 640 + x] = uint8_t(c);
            int off = y * 80 + x / 8;
            uint8_t m = uint8_t(0x80 >> (x % 8));
            for (int p = 0; p < 3; p++)
                if (c & (1 << p)) mem[p * 32768 + off] |= m;
        }
    // the unshown bytes must not show up anywhere
    for (int p = 0; p < 3; p++) std::memset(mem + p * 32768 + 32000, 0xFF, 768);
    return path;
}

TEST(Capenc, WritesTheScreenPixelForPixel)
{
    std::string dir = kittest::mktempdir();
    std::vector<uint8_t> colours;
    std::string vram = screen(dir, &colours);
    // SUB/keep is there so that the directory exists; the name's backslash must come out as a
    // directory separator.
    kittest::progrun r = kittest::runprog(
        "capenc", {{"-N", "SUB\\CYGSS.GIF"}, {{"PC98_VRAM", vram}}, "", {{"SUB/keep", ""}}});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.files.count("SUB/CYGSS.GIF"));
    kittest::writefile(dir + "/out.gif", r.files["SUB/CYGSS.GIF"]);
    decoded g;
    ASSERT_TRUE(readgif(dir + "/out.gif", &g));
    EXPECT_EQ(g.w, 640);
    EXPECT_EQ(g.h, 400);
    EXPECT_EQ(g.pixels, colours);
    ASSERT_EQ(g.colours.size(), 8u);
    for (int c = 0; c < 8; c++) {
        // Bit 0 of a colour number is blue, bit 1 red and bit 2 green, so colour 3 is {255, 0,
        // 255}.
        std::array<int, 3> want = {(c & 2) ? 255 : 0, (c & 4) ? 255 : 0, (c & 1) ? 255 : 0};
        EXPECT_EQ(g.colours[c], want) << c;
    }
    kittest::rmtree(dir);
}

TEST(Capenc, ColoursFollowTheRecordedPalette)
{
    std::string dir = kittest::mktempdir();
    std::vector<uint8_t> colours;
    std::string vram = screen(dir, &colours);
    uint8_t* mem = platform::mapvram(vram, platform::vrammap::shared);
    // Only the recorded palette changes, not the planes: the GIF must keep pixel value 1 and show
    // it through another table entry.
    mem[platform::PLANEBYTES + platform::ST_COLOURS + 1] = 7;  // colour 1 shown white
    kittest::progrun r = kittest::runprog("capenc", {{"-N", "X.GIF"}, {{"PC98_VRAM", vram}}});
    ASSERT_EQ(r.status, 0) << r.err;
    kittest::writefile(dir + "/x.gif", r.files["X.GIF"]);
    decoded g;
    ASSERT_TRUE(readgif(dir + "/x.gif", &g));
    EXPECT_EQ(g.colours.at(1), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(g.pixels, colours);
    kittest::rmtree(dir);
}

TEST(Capenc, FailuresAndAnExistingFile)
{
    std::string dir = kittest::mktempdir();
    std::vector<uint8_t> colours;
    std::string vram = screen(dir, &colours);
    // Status 2 stands for a wrong command line, 1 for a run that could not do its work.
    struct {
        const char* what;
        kittest::progcase c;
        int status;
    } cases[] = {
        {"existing file kept", {{"-N", "A.GIF"}, {{"PC98_VRAM", vram}}, "", {{"A.GIF", "old"}}}, 1},
        {"no screen", {{"-N", "A.GIF"}, {}}, 1},
        {"screen file missing", {{"-N", "A.GIF"}, {{"PC98_VRAM", dir + "/none"}}}, 1},
        {"no option", {{"A.GIF"}, {{"PC98_VRAM", vram}}}, 2},
        {"other option", {{"-X", "A.GIF"}, {{"PC98_VRAM", vram}}}, 2},
        {"directory missing", {{"-N", "NODIR\\A.GIF"}, {{"PC98_VRAM", vram}}}, 1},
    };
    for (const auto& c : cases) {
        kittest::progrun r = kittest::runprog("capenc", c.c);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        EXPECT_FALSE(r.err.empty()) << c.what;
        if (c.c.files.count("A.GIF")) {
            EXPECT_EQ(r.files["A.GIF"], "old");
        } else {
            EXPECT_FALSE(r.files.count("A.GIF")) << c.what;
        }
    }
    // A file of other data is no screen, and stays as it was: capenc only ever reads.
    std::string other(110000, '\x5a');
    kittest::progrun r = kittest::runprog(
        "capenc", {{"-N", "A.GIF"}, {{"PC98_VRAM", "other.bin"}}, "", {{"other.bin", other}}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "capenc: other.bin is no graphics screen\n");
    EXPECT_EQ(r.files["other.bin"], other);
    EXPECT_FALSE(r.files.count("A.GIF"));
    kittest::rmtree(dir);
}

}  // namespace
