/*
 * Runs the record functions over files of real observations and over real star names. Each line
 * goes through chkline and parseline, and its Julian Date is turned back into digits and compared
 * with the date in the line. The test of the lines is skipped when the shared data is not there;
 * the test of the names needs no files.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/textio.h"
#include "records/dates.h"
#include "records/obsrec.h"
#include "records/starname.h"
#include "records/stdline.h"
#include "tests/support/files.h"

namespace {

// Each entry is both the name of a data file and the star name that the lines in it must carry.
const char* const stars[] = {"AQLeta", "AURepsilon", "CAMZ",     "CAReta", "CASAA",
                             "CASTU",  "CEPdelta",   "CYGCH",    "CYGSS",  "CYGchi",
                             "DORR",   "ORIS",       "ORIalpha", "SCOU",   "UMIT"};

// Every real observation line passes the check, parses, and its date comes back from its
// Julian Date as the same 14 digits (a missing hour written as 21, missing minutes as 00).
TEST(RealData, EveryLineChecksParsesAndRoundTrips)
{
    // One file stands for the whole set; once it is found, a missing file of another star is a
    // failure and not a reason to skip.
    if (kittest::shareddata("aavso/CYGSS.std").empty()) GTEST_SKIP() << "no shared data";
    long lines = 0;
    for (const char* star : stars) {
        std::string path = kittest::shareddata(std::string("aavso/") + star + ".std");
        FILE* f = std::fopen(path.c_str(), "r");
        ASSERT_NE(f, nullptr) << path;
        platform::LineReader in(f);
        std::string line;
        int bad = 0;
        while (in.next(line)) {
            ++lines;
            int code = records::chkline(line.c_str());
            records::obsrec r;
            int parsed = records::parseline(r, line.c_str());
            // The date is the second word, cut out here without the help of the parser under test.
            std::string date = line.substr(line.find(' ') + 1);
            date = date.substr(0, date.find(' '));
            // A bare date means noon, so 19990101 becomes 19990101210000. Ten digits get "0000"
            // added and twelve get "00", which matches the form that jd2str writes.
            std::string full = date.size() == 8 ? date + "210000" : date;
            while (full.size() < 14) full += "00";
            char back[15];
            records::jd2str(back, r.m.jd);
            if (code != 0 || parsed != 0 || std::string(r.name) != star || full != back) {
                // Only the first five bad lines of a star are printed, but all are counted for the
                // check after the loop.
                if (++bad <= 5)
                    ADD_FAILURE() << line << ": code " << code << ", parsed " << parsed
                                  << ", date back " << back;
            }
        }
        std::fclose(f);
        EXPECT_EQ(bad, 0) << star;
    }
    // The fixed total catches a reader that stops early, which the checks on single lines would
    // miss. It must be changed together with the data.
    EXPECT_EQ(lines, 149090);
}

// The second form is for output without Greek glyphs; the two differ only where the stored name
// has a Greek letter.
TEST(RealData, DisplayNamesOfTheStars)
{
    const struct {
        const char* stored;
        std::string glyph;
        const char* plain;
    } cases[] = {
        {"AQLeta", "\x83\xC5 Aql", "eta Aql"},
        {"AURepsilon", "\x83\xC3 Aur", "epsilon Aur"},
        {"CAMZ", "Z  Cam", "Z  Cam"},
        {"CASTU", "TU Cas", "TU Cas"},
        {"CEPdelta", "\x83\xC2 Cep", "delta Cep"},
        {"CYGchi", "\x83\xD4 Cyg", "chi Cyg"},
        {"DORR", "R  Dor", "R  Dor"},
        {"ORIalpha", "\x83\xBF Ori", "alpha Ori"},
        {"UMIT", "T  UMi", "T  UMi"},
    };
    for (const auto& c : cases) {
        char out[records::DISPLEN];
        records::dispname(out, c.stored);
        EXPECT_EQ(std::string(out), c.glyph) << c.stored;
        records::dispplain(out, c.stored);
        EXPECT_STREQ(out, c.plain) << c.stored;
    }
}

}  // namespace
