/*
 * Checks how stored star names become display names and how lines become listing lines. A stored
 * name starts with the constellation in capitals, and the display form moves it behind the
 * designation in mixed case, as CYGSS becomes SS Cyg. dispname writes a Greek letter as a two-byte
 * glyph and dispplain spells it out. fmtline uses the display form for headings and lines up the
 * magnitudes of data lines. Overlong input is tried against guard bytes behind the buffers.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <sstream>
#include <string>

#include "records/starname.h"

namespace {

// The glyph bytes of the Greek letter with the given number (alpha 1 ... omega 24).
std::string glyph(int g) { return std::string{'\x83', static_cast<char>(0xBE + g)}; }

// A stored name with its two display forms, which are the same unless a Greek letter was
// recognised.
struct namecase {
    const char* what;
    const char* stored;
    std::string withglyph;
    std::string plain;
};

// A one-letter designation gets an extra blank so that constellations line up, as in "T  Leo"
// under "SS Cyg". Capitals matter: the constellation must be in upper case and the Greek letter in
// lower case. A '_' is kept behind a known constellation but becomes a blank in a name without
// one.
TEST(Dispname, DisplayForms)
{
    const namecase cases[] = {
        {"two-letter designation", "CYGSS", "SS Cyg", "SS Cyg"},
        {"one letter: two blanks", "LEOT", "T  Leo", "T  Leo"},
        {"mixed case CrB", "CRBR", "R  CrB", "R  CrB"},
        {"mixed case UMa", "UMAW", "W  UMa", "W  UMa"},
        {"numbered designation", "AQLV1494", "V1494 Aql", "V1494 Aql"},
        {"Greek letter", "LYRalpha", glyph(1) + " Lyr", "alpha Lyr"},
        {"Greek letter and one digit", "ORIpi1", glyph(16) + "1  Ori", "pi1 Ori"},
        {"the last Greek letter", "CYGomega", glyph(24) + " Cyg", "omega Cyg"},
        {"eta is not found inside theta", "CYGtheta", glyph(8) + " Cyg", "theta Cyg"},
        {"upper-case Greek stays as it is", "LYRALPHA", "ALPHA Lyr", "ALPHA Lyr"},
        {"the abbreviation alone", "CYG", " Cyg", " Cyg"},
        {"a prefixed name keeps its '_'", "SGRN_1998", "N_1998 Sgr", "N_1998 Sgr"},
        {"no known prefix: '_' becomes a blank", "N_SGR_1998", "N SGR 1998", "N SGR 1998"},
        {"no known prefix", "PG1234+567", "PG1234+567", "PG1234+567"},
        {"shorter than three characters", "CY", "CY", "CY"},
        {"short with '_'", "A_", "A ", "A "},
        {"lower-case abbreviation is not one", "cygSS", "cygSS", "cygSS"},
        {"empty", "", "", ""},
        {"a Greek name without a constellation", "alpha", "alpha", "alpha"},
    };
    for (const auto& c : cases) {
        char out[records::DISPLEN];
        records::dispname(out, c.stored);
        EXPECT_EQ(std::string(out), c.withglyph) << c.what;
        records::dispplain(out, c.stored);
        EXPECT_EQ(std::string(out), c.plain) << c.what;
    }
}

// With "RR" in front only the spelling of the abbreviation can differ, and "beta" repeats the
// check through the glyph path.
TEST(Dispname, AllConstellationsInTheirMixedCase)
{
    const char* mixed =
        "And Ant Aps Aql Aqr Ara Ari Aur Boo Cae Cam Cap Car Cas Cen Cep Cet Cha Cir CMa CMi "
        "Cnc Col Com CrA CrB Crt Cru Crv CVn Cyg Del Dor Dra Equ Eri For Gem Gru Her Hor Hya "
        "Hyi Ind Lac Leo Lep Lib LMi Lup Lyn Lyr Men Mic Mon Mus Nor Oct Oph Ori Pav Peg Per "
        "Phe Pic PsA Psc Pup Pyx Ret Scl Sco Sct Ser Sex Sge Sgr Tau Tel TrA Tri Tuc UMa UMi "
        "Vel Vir Vol Vul";
    std::istringstream in(mixed);
    std::string abbr;
    int n = 0;
    while (in >> abbr) {
        std::string upper = abbr;
        // toupper takes an int that must be in the range of unsigned char, hence the inner cast.
        for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        char out[records::DISPLEN];
        records::dispplain(out, (upper + "RR").c_str());
        EXPECT_EQ(std::string(out), "RR " + abbr);
        records::dispname(out, (upper + "beta").c_str());
        EXPECT_EQ(std::string(out), glyph(2) + " " + abbr);
        ++n;
    }
    // Guards the list above: a lost blank or entry would otherwise just test fewer names.
    EXPECT_EQ(n, 88);
}

// The order of the table matters, since letter g must give glyph(g). TAUtau2 shows that the
// constellation and the Greek letter of the same name are kept apart. The digit takes a third
// column, so two blanks follow it.
TEST(Dispname, AllGreekLetters)
{
    const char* letters[] = {"alpha", "beta",    "gamma",   "delta", "epsilon", "zeta",
                             "eta",   "theta",   "iota",    "kappa", "lambda",  "mu",
                             "nu",    "xi",      "omicron", "pi",    "rho",     "sigma",
                             "tau",   "upsilon", "phi",     "chi",   "psi",     "omega"};
    for (int g = 1; g <= 24; ++g) {
        char out[records::DISPLEN];
        records::dispname(out, (std::string("TAU") + letters[g - 1] + "2").c_str());
        EXPECT_EQ(std::string(out), glyph(g) + "2  Tau") << letters[g - 1];
    }
}

// The '#' bytes lie behind the DISPLEN characters that the functions may use. A length below
// DISPLEN shows that the terminating null is inside, and an intact '#' that nothing was written
// past the end.
TEST(Dispname, LongNamesNeverOverrunTheBuffer)
{
    const std::string longs[] = {
        "CYG" + std::string(120, 'V'), "LYRalpha" + std::string(120, '1'), std::string(150, 'X'),
        "CYG" + std::string(56, 'V'),  // a name of key length fits whole
    };
    for (const auto& name : longs) {
        char out[records::DISPLEN + 8];
        std::memset(out, '#', sizeof out);
        records::dispname(out, name.c_str());
        EXPECT_LT(std::strlen(out), static_cast<size_t>(records::DISPLEN));
        EXPECT_EQ(out[records::DISPLEN], '#');
        records::dispplain(out, name.c_str());
        EXPECT_LT(std::strlen(out), static_cast<size_t>(records::DISPLEN));
    }
    char out[records::DISPLEN];
    // 56 letters and " Cyg" make 60 characters, so DISPLEN must be at least 61.
    records::dispplain(out, ("CYG" + std::string(56, 'V')).c_str());
    EXPECT_EQ(std::string(out), std::string(56, 'V') + " Cyg");
    // When a name is too long the designation is cut, not the constellation.
    records::dispname(out, ("CYG" + std::string(120, 'V')).c_str());
    EXPECT_EQ(std::string(out).substr(std::strlen(out) - 4), " Cyg");
}

// Counting stops at the first character that is not a digit, '<' or '-'. So "<-12V" is 4 wide,
// "12.34" counts only its integer part, and a leading ':' or letter gives 0.
TEST(Magwidth, LeadingDigitsAndSigns)
{
    const struct {
        const char* text;
        int width;
    } cases[] = {
        {"123", 3},   {"85", 2},      {"<140:", 4}, {"-5", 2},   {"<-12V", 4},
        {"12.34", 2}, {"123 ABC", 3}, {":12", 0},   {"V123", 0}, {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(records::magwidth(c.text), c.width) << c.text;
}

// A line starting with '#' becomes a blank and the display name. Other lines lose their first four
// characters, the year, and get one blank and a magnitude padded to a width of 4 as magwidth
// counts it. So 85 gets two blanks of padding and <140 none, and decimals stick out to the right.
// With no magnitude the padding is still written, which gives five blanks for an empty line.
TEST(Fmtline, ListingLines)
{
    const struct {
        const char* what;
        std::string line;
        std::string out;
    } cases[] = {
        {"a star's heading line", "#CYGSS", " SS Cyg"},
        {"a heading of one-letter designation", "#LEOT", " T  Leo"},
        {"a heading with a Greek letter", "#LYRalpha", " " + glyph(1) + " Lyr"},
        {"a heading without a known prefix", "#N_SGR_1998", " N SGR 1998"},
        {"three-digit magnitude: one blank of padding", "19990105 123 ABC", "0105  123"},
        {"two digits: two blanks", "19990105 85 ABC", "0105   85"},
        {"fainter-than: the '<' counts", "19990105 <140 ABC", "0105 <140"},
        {"a magnitude with a point aligns its integer part", "19990105 12.34 ABC", "0105   12.34"},
        {"five wide: no padding", "19990105 <-123 ABC", "0105 <-123"},
        {"the line ends after the magnitude", "19990105 123", "0105  123"},
        {"no word after the first", "19990105", "0105     "},
        {"shorter than four characters", "199", "     "},
        {"empty", "", "     "},
    };
    for (const auto& c : cases) {
        char out[records::FMTLEN];
        records::fmtline(out, c.line.c_str());
        EXPECT_EQ(std::string(out), c.out) << c.what;
    }
}

// The inputs stretch each part that is copied: the first word, the magnitude and the name in a
// heading. The guard bytes work as in the test of long names.
TEST(Fmtline, LongLinesNeverOverrunTheBuffer)
{
    const std::string longs[] = {
        "1999" + std::string(400, 'D'),
        "1999" + std::string(200, 'D') + " " + std::string(200, '1'),
        "#CYG" + std::string(300, 'V'),
    };
    for (const auto& line : longs) {
        char out[records::FMTLEN + 8];
        std::memset(out, '#', sizeof out);
        records::fmtline(out, line.c_str());
        EXPECT_LT(std::strlen(out), static_cast<size_t>(records::FMTLEN));
        EXPECT_EQ(out[records::FMTLEN], '#');
    }
    // A line of 255 characters fits whole.
    std::string line = "1999" + std::string(120, 'D') + " " + std::string(130, '1');
    // Of the 255 characters the year is dropped, which leaves 120 + 1 + 130 = 251, so FMTLEN must
    // be at least 252. The wide magnitude gets no padding.
    char out[records::FMTLEN];
    records::fmtline(out, line.c_str());
    EXPECT_EQ(std::string(out), std::string(120, 'D') + " " + std::string(130, '1'));
}

}  // namespace
