/*
 * Tests the programs that keep and use the VARTYPE database, whose keys have the form "star type",
 * and the matching functions wildeq and splittype beneath them. Most cases go through syscase,
 * which puts a VARTYPE under the directory sys and points SYS2 at it, then run one program and
 * compare status, output and messages. Classify changes the database and is checked by reading the
 * keys back, while the other programs are checked by the lines they let through. Unknownstars
 * works on the observation database named by DB2 instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbcmd/vtype.h"
#include "tests/dbcmd/fixture.h"
#include "tests/support/runprog.h"

using dbfix::dbfiles;
using dbfix::dbkeys;
using dbfix::with;
using kittest::progcase;
using kittest::runprog;

namespace {

using keylist = std::vector<std::string>;

// Builds a run with the given keys stored as sys/VARTYPE. Tests for a missing VARTYPE cannot use
// it, so they fill a progcase by hand with SYS2 set to a directory that they do not supply.
progcase syscase(const keylist& vartype, std::vector<std::string> args,
                 const std::string& input = "")
{
    progcase c;
    c.args = std::move(args);
    c.env = {{"SYS2", "sys"}};
    c.files = dbfiles(vartype, "sys/VARTYPE");
    c.input = input;
    return c;
}

TEST(Classify, SetsAndDeletes)
{
    // "CYGSS", a blank and 53 letters make a key of 5 + 1 + 53 = 59 characters, the longest
    // accepted. One more letter gives 60 and is refused. The case names count 58 and 59 because
    // they leave out the blank.
    std::string type53(53, 'T');
    keylist base = {"CYGSS UGSS", "CYGSS2 M", "ORIU M"};
    // clang-format off
    struct {
        const char* what;
        keylist before;
        std::vector<std::string> args;
        std::string err;
        keylist after;
    } cases[] = {
        {"a new star", base, {"LEOR", "M"}, "", {"CYGSS UGSS", "CYGSS2 M", "LEOR M", "ORIU M"}},
        {"a new star beside a longer name", {"CYGSS2 M"}, {"CYGSS", "UGSS"}, "",
         {"CYGSS UGSS", "CYGSS2 M"}},
        {"replace a type", base, {"CYGSS", "UGSS+ZAND"}, "already exists - changed\n",
         {"CYGSS UGSS+ZAND", "CYGSS2 M", "ORIU M"}},
        {"name and type of 58 characters", {}, {"CYGSS", type53}, "", {"CYGSS " + type53}},
        {"name and type of 59 characters", {}, {"CYGSS", type53 + "T"}, "too long name\n", {}},
        {"blank in the name", base, {"CYG SS", "M"}, "illegal space in name\n", base},
        {"blank in the type", base, {"LEOR", "S R"}, "illegal space in name\n", base},
        {"-d deletes", base, {"CYGSS", "-d"}, "", {"CYGSS2 M", "ORIU M"}},
        {"-D deletes", base, {"ORIU", "-D"}, "", {"CYGSS UGSS", "CYGSS2 M"}},
        {"-d and more letters", base, {"ORIU", "-dx"}, "", {"CYGSS UGSS", "CYGSS2 M"}},
        {"-d deletes every entry of the star", {"CYGSS UGSS", "CYGSS ZAND", "CYGSS2 M"},
         {"CYGSS", "-d"}, "", {"CYGSS2 M"}},
        {"-d of a star without entry", base, {"LEOR", "-d"}, "", base},
        {"-d of a prefix of a star", base, {"CYG", "-d"}, "", base},
        {"-d with a 37-character name", {std::string(37, 'N') + " M", "ORIU M"},
         {std::string(37, 'N'), "-d"}, "", {"ORIU M"}},
        {"-d with a 38-character name", {std::string(38, 'N') + " M"},
         {std::string(38, 'N'), "-d"}, "too long name\r\n", {std::string(38, 'N') + " M"}},
    };
    // clang-format on
    for (auto& c : cases) {
        auto r = runprog("classify", syscase(c.before, c.args));
        // Refused input also ends with status 0, so the message and the unchanged keys are what
        // tell a refusal from a success.
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        // Comparing the whole key list also catches damage to neighbours, such as CYGSS2 when
        // CYGSS is deleted.
        EXPECT_EQ(dbkeys(r.files, "sys/VARTYPE"), c.after) << c.what;
    }
}

TEST(Classify, UsageAndMissingVartype)
{
    auto r = runprog("classify", syscase({}, {"CYGSS"}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Usage:  classify name type(or -d)\n");
    progcase c;
    c.args = {"CYGSS", "UGSS"};
    c.env = {{"SYS2", "nosys"}};
    r = runprog("classify", c);
    EXPECT_EQ(r.status, 1);
    // The wording of this message is left open; the test asks just that there is one.
    EXPECT_NE(r.err, "");
}

// VARTYPE and report lines of the kindpick, showtype and typemiss tests.
const keylist types = {"CYGSS UGSS+ZAND", "EMPT UGSS+", "LEOR SR/M extra words", "NOBLANK",
                       "ORIU M"};
// Besides the typed stars the report has a star without an entry (NONE), one whose entry has no
// type (NOBLANK) and a line that starts with a blank. Kindpick must drop these three even for the
// pattern "*".
const std::string report =
    "CYGSS 20240301 123 ABC\nORIU 20240301 100 XYZ\nLEOR 1\nEMPT 1\nNONE 1\nNOBLANK 1\n"
    " CYGSS leading blank\n";

TEST(Kindpick, Patterns)
{
    const std::string cyg = "CYGSS 20240301 123 ABC\n", ori = "ORIU 20240301 100 XYZ\n",
                      leo = "LEOR 1\n", emp = "EMPT 1\n";
    struct {
        const char* what;
        // A line passes if one pattern matches one whole alternative of its star's type. For "ZA",
        // "M" and "SR" the star LEOR with type SR/M fits twice but is written once, and "ZA" does
        // not match ZAND, since it has no '*'. In the over-long line the trailing "M" would let
        // ORIU and LEOR through if it were taken as a pattern of its own.
        std::string patterns;
        std::string out;
    } cases[] = {
        {"UG* matches the alternative UGSS", "UG*\n", cyg + emp},
        {"ZAND matches the second alternative", "ZAND\n", cyg},
        {"UG alone matches nothing", "UG\n", ""},
        {"alternatives after '/'", "M\n", ori + leo},
        {"'*' matches every typed star", "*\n", cyg + ori + leo + emp},
        {"an empty pattern matches an empty alternative", "\n", emp},
        {"characters after '*' are not looked at", "UGSS*X\n", cyg + emp},
        {"a longer pattern does not match", "UGSSX\n", ""},
        {"several patterns", "ZA\nM\nSR\n", ori + leo},
        {"the rest of an over-long line is no pattern", std::string(255, 'Q') + "M\n", ""},
        {"CR LF pattern file", "M\r\n", ori + leo},
    };
    for (auto& c : cases) {
        progcase pc = syscase(types, {"kind.lst"}, report);
        pc.files["kind.lst"] = c.patterns;
        auto r = runprog("kindpick", pc);
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.err, "") << c.what;
    }
}

TEST(Kindpick, PatternFileLimits)
{
    std::string lines99, lines100;
    for (int i = 0; i < 98; ++i) lines99 += "X\n";
    lines99 += "M\n";
    lines100 = lines99 + "Y\n";
    struct {
        const char* what;
        // The text limit counts one byte more than the letters of each line. Two lines of 4092 and
        // 1 letters need 4093 + 2 = 4095 bytes and load, while 4093 and 1 letters need 4096 and
        // fail.
        std::string patterns;
        int status;
        std::string out, err;
    } cases[] = {
        {"99 lines", lines99, 0, "ORIU 1\n", ""},
        {"100 lines", lines100, 1, "", "typelist load error\n"},
        {"4095 bytes of text", std::string(4094, 'M') + "\n", 0, "", ""},
        {"4096 bytes of text", std::string(4095, 'M') + "\n", 1, "", "typelist load error\n"},
        {"two entries of 4095 bytes", std::string(4092, 'M') + "\nM\n", 0, "ORIU 1\n", ""},
        {"two entries of 4096 bytes", std::string(4093, 'M') + "\nM\n", 1, "",
         "typelist load error\n"},
        {"an empty file", "", 0, "", ""},
    };
    for (auto& c : cases) {
        progcase pc = syscase(types, {"kind.lst"}, "ORIU 1\n");
        pc.files["kind.lst"] = c.patterns;
        auto r = runprog("kindpick", pc);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
    }
}

TEST(Kindpick, Errors)
{
    auto r = runprog("kindpick", syscase(types, {}, report));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Usage: kindpick typelist <infile >outfile\n");
    r = runprog("kindpick", syscase(types, {"none.lst"}, report));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "typelist open failure\n");
    // Without VARTYPE every line is dropped after one message.
    progcase pc;
    pc.args = {"kind.lst"};
    pc.env = {{"SYS2", "nosys"}};
    pc.files = {{"kind.lst", "*\n"}};
    pc.input = report;
    r = runprog("kindpick", pc);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
    // Takes the first message with its newline and looks for it again in the rest. Without a
    // newline, find gives npos, the added 1 wraps to 0 and first is empty; an empty string is
    // always found, so the check then fails.
    std::string first = r.err.substr(0, r.err.find('\n') + 1);
    EXPECT_EQ(r.err.find(first, first.size()), std::string::npos) << "one message: " << r.err;
}

TEST(Showtype, NamesAndTypes)
{
    struct {
        const char* what;
        std::vector<std::string> args;
        // Names without a type are passed over silently, with status 0. Standard input is read
        // when there are no arguments, and LEOR after the empty line must not show up.
        std::string input, out;
    } cases[] = {
        {"arguments in order", {"ORIU", "NONE", "CYGSS"}, "", "ORIU M\nCYGSS UGSS+ZAND\n"},
        {"the type is one word", {"LEOR"}, "", "LEOR SR/M\n"},
        {"a key without a type", {"NOBLANK"}, "", ""},
        {"standard input up to the first empty line",
         {},
         "CYGSS 1\nORIU x y\n\nLEOR\n",
         "CYGSS UGSS+ZAND\nORIU M\n"},
        {"a line of a blank is no empty line", {}, " \nORIU\n", "ORIU M\n"},
        {"an over-long name", {std::string(70, 'C')}, "", ""},
    };
    for (auto& c : cases) {
        auto r = runprog("showtype", syscase(types, c.args, c.input));
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.err, "") << c.what;
    }
}

TEST(Untyped, HashLines)
{
    // The word after '#' is looked up, and lines without '#' are ignored even when their star has
    // no type, as with NONE2. A lone '#' gives an empty name, which is written as an empty line.
    // The name of 70 letters must come out whole, although it is longer than a key can be.
    auto r = runprog("untyped", syscase(types, {},
                                        "#CYGSS comment\n#NONE\n#\nORIU\n#CYGSS2\nNONE2\n#" +
                                            std::string(70, 'L') + "\n"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "NONE\n\nCYGSS2\n" + std::string(70, 'L') + "\n");
    EXPECT_EQ(r.err, "");
    r = runprog("untyped", syscase(types, {"x"}, "#NONE\n"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Usage: untyped <filename.p [>outfile]\n");
    progcase pc;
    pc.env = {{"SYS2", "nosys"}};
    pc.input = "#NONE\n";
    r = runprog("untyped", pc);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
}

TEST(Typemiss, FirstWords)
{
    // CYGS is the beginning of the known star CYGSS and must still be reported, so the lookup has
    // to compare whole names.
    auto r = runprog("typemiss",
                     syscase(types, {"ignored"},
                             "CYGSS 1\nNONE 2\nCYGS 3\nORIU\n" + std::string(70, 'L') + " 4\n"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "NONE\nCYGS\n" + std::string(70, 'L') + "\n");
    EXPECT_EQ(r.err, "");
    progcase pc;
    pc.env = {{"SYS2", "nosys"}};
    r = runprog("typemiss", pc);
    EXPECT_EQ(r.status, 1);
}

TEST(Unknownstars, NewStarsOnly)
{
    progcase pc;
    pc.env = {{"DB2", "OBS"}};
    pc.files = dbfiles({"CYGSS 20240301 123 ABC", "ORIU 20240301 100 XYZ"});
    // Blanks and tabs before the first word are skipped, so "  CYGSS x" counts as known and is
    // dropped. Lines without a word pass through unchanged, and NEWSTAR is written both times, as
    // the output is not reduced to distinct stars.
    pc.input =
        "CYGSS 20240302 1 A\nNEWSTAR 20240301 1 A\n\n  CYGSS x\n\tNEWSTAR\tx\n"
        "CYGSS2 1\nCYGS 1\n\t \n";
    auto r = runprog("unknownstars", pc);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "NEWSTAR 20240301 1 A\n\n\tNEWSTAR\tx\nCYGSS2 1\nCYGS 1\n\t \n");
    EXPECT_EQ(r.err, "");
    pc.env = {};
    r = runprog("unknownstars", pc);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
}

// The matching rules on their own.
TEST(Wildeq, Table)
{
    struct {
        const char* pattern;
        const char* text;
        // Upper and lower case differ. A '*' ends the comparison with a match, so "U*G" accepts
        // "UXX", and without it both strings must have the same length.
        int match;
    } cases[] = {
        {"UG*", "UGSS", 1}, {"UG*", "UG", 1},  {"UG*", "U", 0},    {"*", "", 1},
        {"", "", 1},        {"", "M", 0},      {"M", "", 0},       {"M", "MM", 0},
        {"MM", "M", 0},     {"U*G", "UXX", 1}, {"ug*", "UGSS", 0}, {"UGSS", "UGSS", 1},
    };
    for (auto& c : cases)
        EXPECT_EQ(dbcmd::wildeq(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

TEST(Splittype, Alternatives)
{
    dbcmd::strlist l;
    ASSERT_EQ(dbcmd::splittype(l, "UGSS+ZAND/M"), 0);
    ASSERT_EQ(l.n, 3);
    EXPECT_STREQ(l.item[0], "UGSS");
    EXPECT_STREQ(l.item[1], "ZAND");
    EXPECT_STREQ(l.item[2], "M");
    // The list is used again without being reset: three pieces afterwards, not six, show that
    // splittype starts it afresh.
    ASSERT_EQ(dbcmd::splittype(l, "+/"), 0);
    ASSERT_EQ(l.n, 3) << "empty pieces count";
    EXPECT_STREQ(l.item[2], "");
    // LISTMAX copies of "A+" end in a separator, so an empty last piece makes LISTMAX + 1 pieces,
    // one too many. Removing the final '+' leaves exactly LISTMAX, which fit.
    std::string many;
    for (int i = 0; i < dbcmd::LISTMAX; ++i) many += "A+";
    EXPECT_EQ(dbcmd::splittype(l, many.c_str()), -1) << "100 pieces";
    many.pop_back();
    EXPECT_EQ(dbcmd::splittype(l, many.c_str()), 0) << "99 pieces";
}

}  // namespace
