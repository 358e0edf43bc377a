// The fixture of the program tests of lcshot and lcprint: a small observation database with
// VARTYPE and pattern.lst, GIF decoding and the screen the library draws for one star.
#pragma once
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>

#include "pc98/graph.h"
#include "pc98/text.h"
#include "plot/lightcurve.h"
#include "plot/pattern.h"
#include "tests/plot/plottest.h"
#include "tests/support/doubles.h"
#include "tests/support/files.h"
#include "tests/support/runprog.h"

namespace plottest {

// A decoded GIF file: palette indexes of 640 x 400 pixels and the palette.
struct gifimage {
    int width = 0, height = 0;
    std::vector<uint8_t> px;
    std::vector<std::array<uint8_t, 3>> palette;
    int at(int x, int y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
};

inline gifimage readgif(const std::string& path)
{
    gifimage img;
    int err = 0;
    GifFileType* g = DGifOpenFileName(path.c_str(), &err);
    if (!g) return img;
    if (DGifSlurp(g) == GIF_OK && g->ImageCount >= 1) {
        img.width = g->SWidth;
        img.height = g->SHeight;
        const SavedImage& si = g->SavedImages[0];
        img.px.assign(si.RasterBits, si.RasterBits + size_t(img.width) * size_t(img.height));
        const ColorMapObject* map = si.ImageDesc.ColorMap ? si.ImageDesc.ColorMap : g->SColorMap;
        for (int i = 0; map && i < map->ColorCount; i++)
            img.palette.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    }
    DGifCloseFile(g, &err);
    return img;
}

// The observations of the fixture, in a database OBS of the test directory, with VARTYPE and
// pattern.lst in its SYS subdirectory.
inline const std::vector<std::string> KEYS = {
    "AQLV1234+5 20000105 100 ABC",
    "CYGSS 19991231 90 ABC",  // before the dates: only the magnitude span sees it
    "CYGSS 20000103 100 ABC",      "CYGSS 20000110 <120 ABC", "CYGSS 20000115 110 XYZ",
    "CYGSS 20000120 115 NEW",      "CYGSS 20000125 105 HID",  "SGR+1234 20000110 80 ABC",
    "SGR+1234 20000111 81 ABC",
};
inline const char* PATTERNS = "ABC 3 303030303\nXYZ 2 5555\nHID 1 0\n* 1 6\n";

class progtest : public ::testing::Test {
protected:
    kittest::scopeddir dir;
    std::map<std::string, std::string> env;

    void SetUp() override
    {
        mkdir((dir.path() + "/SYS").c_str(), 0755);
        mkdir((dir.path() + "/out").c_str(), 0755);
        makedb(KEYS);
        diskdb(dir.path() + "/SYS/VARTYPE", {"CYGSS UGSS", "SGR+1234 M"});
        kittest::writefile(dir.path() + "/SYS/pattern.lst", PATTERNS);
        env = {{"DB2", "OBS"}, {"SYS2", dir.path() + "/SYS/"}};
    }
    void makedb(const std::vector<std::string>& keys) { diskdb(dir.path() + "/OBS", keys); }
    std::string program = "lcshot";
    kittest::progrun run(const std::vector<std::string>& args, const std::string& input = "",
                         std::map<std::string, std::string> extra = {})
    {
        kittest::progcase c;
        c.args = args;
        c.env = env;
        for (const auto& [k, v] : extra) c.env[k] = v;
        c.input = input;
        c.cwd = dir.path();
        return kittest::runprog(program, c);
    }
    bool exists(const std::string& rel)
    {
        struct stat st;
        return lstat((dir.path() + "/" + rel).c_str(), &st) == 0;
    }
};

// Where the plotters put their texts, for a window from (39, 40): the title, the star's name as
// shown with its type, in the 16-dot font from (239, 50); the banner in the 8-dot font,
// "ORVIN" from (0, 4), "light curve series" from (48, 4), "drawn by kivalo" from (480, 384).
// The screen lcshot should have drawn for one star, built in this process: the light curve as
// the library draws it over the window, the title and, unless off, the banner.
inline std::vector<uint8_t> expected(const std::string& dbdir, const char* star, const char* title,
                                     double jd0, double jd1, pc98::rect win = LCWIN,
                                     bool banner = true)
{
    kittest::mapenv env({{"SYS2", dbdir + "/SYS/"}});
    kittest::memscreen s;
    plot::patlist pats;
    pc98::pcstate pc;
    db::dbhandle* h = db::opendb((dbdir + "/OBS").c_str(), 100);
    plot::starsum sum{};
    plot::magrange(h, &sum, star);
    plot::plotrange range{jd0, jd1, sum.magmin - 2.0, sum.magmax + 2.0};
    plot::plotscale f{};
    pc98::gcls();
    plot::drawlc(&pats, pc, h, &f, &range, win, star, 1);
    pc98::gputks(title, 239, 50, 7);
    if (banner) {
        pc98::gputss("ORVIN", 0, 4, 6);
        pc98::gputss("light curve series", 48, 4, 7);
        pc98::gputss("drawn by kivalo", 480, 384, 5);
    }
    db::closedb(h);
    std::vector<uint8_t> out(640 * 400);
    for (int y = 0; y < 400; y++)
        for (int x = 0; x < 640; x++) out[size_t(y * 640 + x)] = uint8_t(s.pixel(x, y));
    return out;
}

// The pixels of colour c within the rectangle of a screen of 640 x 400 colour numbers: their
// extent and number, as "x0,y0 - x1,y1: n" ("none" without any).
inline std::string extent(const std::vector<uint8_t>& px, int c, pc98::rect r)
{
    int x0 = 640, y0 = 400, x1 = -1, y1 = -1, n = 0;
    for (int y = r.y0; y <= r.y1; y++)
        for (int x = r.x0; x <= r.x1; x++)
            if (px[size_t(y * 640 + x)] == c) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
                n++;
            }
    if (n == 0) return "none";
    return std::to_string(x0) + "," + std::to_string(y0) + " - " + std::to_string(x1) + "," +
           std::to_string(y1) + ": " + std::to_string(n);
}

// A dump of the planes as colour numbers, row by row.
inline std::vector<uint8_t> dumped(const std::string& bytes)
{
    std::vector<uint8_t> out(640 * 400);
    if (bytes.size() < 98304) return {};
    auto bit = [&](int p, int x, int y) {
        return (uint8_t(bytes[size_t(p * 32768 + y * 80 + x / 8)]) >> (7 - x % 8)) & 1;
    };
    for (int y = 0; y < 400; y++)
        for (int x = 0; x < 640; x++)
            out[size_t(y * 640 + x)] =
                uint8_t(bit(0, x, y) | bit(1, x, y) << 1 | bit(2, x, y) << 2);
    return out;
}

}  // namespace plottest
