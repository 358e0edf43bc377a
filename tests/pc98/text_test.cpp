/*
 * Checks the text routines by comparing the pixels of a screen in memory with those worked out
 * here from the font tables. glyphpixels gives the expected list for one glyph of 8 columns, in
 * the row by row order that setpixels uses. Kanji go through the BIOS double, whose glyph is a
 * full block, or, without it, to the host's own table. Characters of 8 columns are accepted or
 * skipped by their corner, while kanji are clipped pixel by pixel.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "pc98/graph.h"
#include "pc98/text.h"
#include "platform/fonts.h"
#include "tests/support/doubles.h"

namespace {

// The pixels a glyph of the 8 x 16 font puts at (x, y), clipped to the shown rows.
std::vector<std::string> glyphpixels(int code, int x, int y, int colour, int rows = 16)
{
    // Row first, column second, so that sorting the numbers gives setpixels' order; sorting
    // finished strings would put 10 before 9.
    std::vector<std::pair<int, int>> pts;
    for (int r = 0; r < rows; r++)
        for (int b = 0; b < 8; b++) {
            uint8_t bits = rows == 16 ? platform::font8x16[code][r] : platform::font8x8[code][r];
            if (bits & (0x80 >> b) && y + r <= 399) pts.push_back({y + r, x + b});
        }
    std::sort(pts.begin(), pts.end());
    std::vector<std::string> out;
    for (auto& p : pts)
        out.push_back(std::to_string(p.second) + "," + std::to_string(p.first) + "=" +
                      std::to_string(colour));
    return out;
}

TEST(Fonts, TablesHoldTheJisRomanSet)
{
    auto blank = [](const uint8_t* g, int n) {
        for (int i = 0; i < n; i++)
            if (g[i]) return false;
        return true;
    };
    for (int c = 0x21; c <= 0x7E; c++) {
        EXPECT_FALSE(blank(platform::font8x16[c], 16)) << c;
        if (c != 0x60) {
            EXPECT_FALSE(blank(platform::font8x8[c], 8)) << c;
        }
    }
    EXPECT_TRUE(blank(platform::font8x16[' '], 16));
    EXPECT_TRUE(blank(platform::font8x8[' '], 8));
    EXPECT_TRUE(blank(platform::font8x8[0x60], 8));
    // 5Ch is the yen sign, not the backslash: its top row is split in two, and a horizontal
    // bar crosses the lower half.
    EXPECT_NE(std::memcmp(platform::font8x16[0x5C], platform::font8x16['/'], 16), 0);
    int bars = 0;
    for (int r = 8; r < 16; r++)
        if (platform::font8x16[0x5C][r] == 0xFE || platform::font8x16[0x5C][r] == 0x7C) bars++;
    EXPECT_GE(bars, 1);
    uint8_t k[32];
    EXPECT_TRUE(platform::kanjiglyph(0x2641, k));  // Greek small alpha
    EXPECT_FALSE(platform::kanjiglyph(0x7F7F, k));
    // A failed lookup clears all 32 bytes, which held the alpha's glyph until then.
    for (uint8_t b : k) EXPECT_EQ(b, 0);
}

TEST(Text, GlyphBoundsAreTheSameForBothFonts)
{
    // The corner alone decides: 631 and 391 are the last x and y at which the large font is drawn.
    // From y 391 it shows 9 of its 16 rows, 391 to 399.
    struct {
        const char* what;
        int x, y;
        bool big, drawn;
    } cases[] = {
        {"last x", 631, 0, true, true},
        {"x 632", 632, 0, true, false},
        {"x -1", -1, 0, true, false},
        {"y 392", 0, 392, true, false},
        {"y 391 (rows 391-399 shown)", 0, 391, true, true},
        {"small y 391", 0, 391, false, true},
        {"small x 632", 632, 10, false, false},
        {"small y -1", 0, -1, false, false},
    };
    for (const auto& c : cases) {
        kittest::memscreen s;
        if (c.big)
            pc98::gputc(int16_t(c.x), int16_t(c.y), 'W', 7);
        else
            pc98::gputcs(int16_t(c.x), int16_t(c.y), 'W', 7);
        std::vector<std::string> want;
        if (c.drawn) want = glyphpixels('W', c.x, c.y, 7, c.big ? 16 : 8);
        EXPECT_EQ(s.setpixels(), want) << c.what;
        EXPECT_EQ(s.setpixels().empty(), !c.drawn) << c.what;
    }
}

TEST(Text, BottomRowsOfAGlyphFallIntoUnshownMemory)
{
    kittest::memscreen s;
    pc98::gputc(0, 391, 'W', 7);
    // rows 400..406 are bytes 32000..32560 of each plane
    bool any = false;
    for (int r = 9; r < 16; r++)
        if (platform::font8x16['W'][r]) any = true;
    // Without ink in rows 9 to 15 the comparison below would also hold for a glyph cut off at the
    // screen's edge.
    ASSERT_TRUE(any);
    for (int r = 9; r < 16; r++) EXPECT_EQ(s.plane(0)[(391 + r) * 80], platform::font8x16['W'][r]);
    kittest::memscreen t;
    pc98::gputcs(0, 391, 'W', 7);  // the 8 x 8 glyph ends on row 398
    for (int r = 0; r < 8; r++) EXPECT_EQ(t.plane(2)[(391 + r) * 80], platform::font8x8['W'][r]);
    EXPECT_EQ(t.plane(2)[399 * 80], 0);
}

TEST(Text, GlyphChangesOnlyPixelsUnderItsBits)
{
    kittest::memscreen s;
    for (int p = 0; p < 3; p++) std::memset(s.plane(p), p == 1 ? 0xFF : 0, 32768);  // all red
    // At x 3 each glyph row straddles two bytes, and colour 4 must also clear the red plane under
    // its bits: 4 is wanted, not 4 | 2 = 6.
    pc98::gputc(3, 20, 'A', 4);
    for (int r = 0; r < 16; r++)
        for (int x = 0; x < 16; x++) {
            int bit = x - 3;
            bool on = bit >= 0 && bit < 8 && (platform::font8x16['A'][r] & (0x80 >> bit));
            ASSERT_EQ(s.pixel(x, 20 + r), on ? 4 : 2) << x << "," << 20 + r;
        }
    // colour 0 over the same glyph in colour 7 erases it exactly
    kittest::memscreen t;
    pc98::gputs("Hello, world", 3, 50, 7);
    EXPECT_FALSE(t.setpixels().empty());
    pc98::gputs("Hello, world", 3, 50, 0);
    EXPECT_TRUE(t.setpixels().empty());
}

TEST(Text, StringsSkipCharactersBeyondTheBound)
{
    {
        kittest::memscreen s;
        pc98::gputs("AB", 623, 0, 7);
        auto want = glyphpixels('A', 623, 0, 7);
        auto b = glyphpixels('B', 631, 0, 7);
        want.insert(want.end(), b.begin(), b.end());
        // Each list is in row order by itself; the joined one has to be sorted again, by number
        // and not as text.
        std::sort(want.begin(), want.end(), [](const std::string& l, const std::string& r) {
            int lx, ly, rx, ry;
            std::sscanf(l.c_str(), "%d,%d", &lx, &ly);
            std::sscanf(r.c_str(), "%d,%d", &rx, &ry);
            return ly != ry ? ly < ry : lx < rx;
        });
        EXPECT_EQ(s.setpixels(), want);
    }
    {
        kittest::memscreen s;
        // B would start at 624 + 8 = 632, one past the last x.
        pc98::gputs("AB", 624, 0, 7);
        EXPECT_EQ(s.setpixels(), glyphpixels('A', 624, 0, 7));
    }
    {
        // a character left of the screen is skipped, the next one drawn at its own place
        kittest::memscreen s;
        pc98::gputss("xA", -8, 0, 7);
        EXPECT_EQ(s.setpixels(), glyphpixels('A', 0, 0, 7, 8));
    }
}

TEST(Text, SjisToJis)
{
    // A lead byte covers two JIS rows, and a trail byte from 9Fh on selects the second. 88h gives
    // (88h - 81h) * 2 + 21h = 2Fh, the trail byte 9Fh moves that on to 30h, and 9Fh - 7Eh = 21h,
    // hence 3021h. The others take in both lead ranges, up to 9Fh and from E0h, and a trail byte
    // just past the gap at 7Fh.
    struct {
        int b1, b2, jis;
    } cases[] = {{0x88, 0x9F, 0x3021}, {0xE0, 0x40, 0x5F21}, {0x81, 0x80, 0x2160},
                 {0x83, 0xBF, 0x2641}, {0x81, 0x40, 0x2121}, {0x82, 0xA0, 0x2422},
                 {0x9F, 0xFC, 0x5E7E}, {0xEA, 0xA4, 0x7426}};
    for (const auto& c : cases)
        EXPECT_EQ(pc98::sjis2jis(uint8_t(c.b1), uint8_t(c.b2)), c.jis)
            << std::hex << c.b1 << " " << c.b2;
}

TEST(Text, KanjiStringsMixBothWidths)
{
    kittest::memscreen s;
    kittest::logbios bios;
    // The literal is split because \xBF would otherwise take the hex digit C of Cyg into its
    // escape. The kanji is 16 wide, so the letters start at 116.
    pc98::gputks(
        "\x83\xBF"
        "Cyg",
        100, 10, 7);
    EXPECT_EQ(bios.calls, (std::vector<std::string>{"14 2641"}));
    // the double's glyph is a full 16 x 16 block at x 100..115
    for (int y = 10; y < 26; y++)
        for (int x = 100; x < 116; x++) ASSERT_EQ(s.pixel(x, y), 7);
    auto rest = s.setpixels();
    kittest::memscreen t;
    pc98::gputs("Cyg", 116, 10, 7);
    auto cyg = t.setpixels();
    // everything set beyond x 115 is the three letters at 116, 124, 132
    std::vector<std::string> beyond;
    for (const auto& p : rest) {
        int x = std::atoi(p.c_str());
        if (x >= 116) beyond.push_back(p);
    }
    EXPECT_EQ(beyond, cyg);
}

TEST(Text, KanjiAreClippedPixelByPixel)
{
    kittest::memscreen s;
    kittest::logbios bios;
    pc98::gputk(0x3021, 630, 390, 5);  // 10 columns and 10 rows remain
    EXPECT_EQ(s.setpixels().size(), 100u);
    EXPECT_EQ(s.pixel(630, 390), 5);
    EXPECT_EQ(s.pixel(639, 399), 5);
    EXPECT_EQ(s.plane(0)[32000 + 78], 0);  // nothing below the screen
    pc98::gcls();
    // Only the lower right quarter, 8 x 8 = 64 pixels, is on the screen.
    pc98::gputk(0x3021, -8, -8, 7);
    EXPECT_EQ(s.setpixels().size(), 64u);
}

TEST(Text, LoneLeadByteEndsTheWalk)
{
    kittest::memscreen s;
    kittest::logbios bios;
    // Were 88h to take the 0 as its second byte, the walk would run on to the B behind it.
    char text[8] = {'A', char(0x88), 0, 'B', 0};
    pc98::gputks(text, 0, 0, 7);
    EXPECT_TRUE(bios.calls.empty());
    EXPECT_EQ(s.setpixels(), glyphpixels('A', 0, 0, 7));
}

TEST(Text, RomfontFromTheHostTable)
{
    // The glyph follows two leading bytes, hence 34 for 32 bytes of pattern.
    uint8_t buf[34];
    pc98::romfont(0x2641, buf);
    uint8_t k[32];
    platform::kanjiglyph(0x2641, k);
    EXPECT_EQ(std::memcmp(buf + 2, k, 32), 0);
    kittest::memscreen s;
    // No logbios is in place here, so the host table's glyph is drawn, with one pixel for each set
    // bit.
    pc98::gputk(0x2641, 0, 0, 7);
    int n = 0;
    for (int i = 0; i < 32; i++) n += __builtin_popcount(k[i]);
    EXPECT_EQ(s.setpixels().size(), size_t(n));
}

}  // namespace
