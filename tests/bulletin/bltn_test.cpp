// The four bulletin programs on one small database: the exact text of each bulletin for a
// month, written out by hand from the rules of the bulletins, and their failures.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/bulletin/fixture.h"
#include "tests/support/files.h"

using bltntest::crlf;
using bltntest::runbltn;

namespace {

// June 1995 and its neighbours. Each star shows a case of the bulletins (see the lines they
// give below).
const std::vector<std::string> keys = {
    // SS Cyg: a mean, an outburst spread ('!'), uncertain fainter-than values, a fainter-than
    // value well below a positive ('*'), an uncertain and a doubtful day, an 'E' record with
    // a band letter, a day on which no record parses, records of May and July.
    "CYGSS 19950531 120 ABC",
    "CYGSS 19950601 123 ABC",
    "CYGSS 19950601 125 XYZ",
    "CYGSS 1995060523 85 ABC",
    "CYGSS 19950605 97 DEF",
    "CYGSS 19950612 <138: GHI",
    "CYGSS 19950612 <140: XYZ",
    "CYGSS 19950613 120 ABC",
    "CYGSS 19950613 <126 DEF",
    "CYGSS 19950614 120: GHI",
    "CYGSS 19950615 115V DEF E",
    "CYGSS 19950620 123? XYZ",
    "CYGSS 19950621 118 ABC",
    "CYGSS 19950625 12.3 BAD",
    "CYGSS 19950701 100 ZZZ",
    // U Gem: a line whose next entry would make 78 columns.
    "GEMU 19950601 150 ABC",
    "GEMU 19950602 150 ABC",
    "GEMU 19950603 150 ABC",
    "GEMU 19950604 150 ABC",
    "GEMU 19950605 <150 ABC",
    "GEMU 19950606 <150 ABC",
    "GEMU 19950607 <150 ABC",
    "GEMU 19950608 <150 ABC",
    // YY Dra: its only record of the month does not parse.
    "DRAYY 19950610 1.2.3 BAD",
    // T Leo: listed without a type.
    "LEOT 1995061523 134 KLM",
    // mu Cep: a Greek letter.
    "CEPmu 19950610 45 ABC",
    // YZ UMa: only May, and the last star of the database.
    "UMAYZ 19950520 130 ABC",
    // Peculiar objects.
    "PERGK 19950603 110 ABC",
    "PERGK 19950617 118 DEF",
    "CYGV1500 19950609 <155: GHI",
    "ANDRX 19950604 <135 ABC",
    "ANDRX 19950611 <142 XYZ",
    "CAMZ 19950617 123 ABC",
    "CAMZ 19950620 <130 DEF",
    "N_AQL_1999_2 19950602 120 ABC",
    "N_AQL_1999_2 19950602 126B QRS",
    "N_AQL_1999_2 19950622 135 DEF",
    "N_AQL_1999_2 19950625 140 TUV E",
    "N_AQL_1999_2 19950626 <145 XYZ",
    "CRBT 19950610 100 EEE E",
    "CRBT 19950611 95R RRR",
    "CRBT 19950612 96I III",
    "CRBT 19950613 97B BBB",
    "PEGIP 19950605 120: ABC",
    "PEGIP 19950607 120: DEF",
    "PEGIP 19950608 <134 GHI",
    "SCTQ 19950604 <140: ABC",
    "SCTQ 19950608 <140 DEF",
    // Long-period variables, April to June.
    "CYGchi 19950405 82 ABC",
    "CYGchi 19950408 86 DEF",
    "CYGchi 19950410 <132 GHI",
    "CYGchi 19950419 <139 ABC",
    "CYGchi 19950430 95 ABC",
    "CYGchi 19950520 88 GHI",
    "CYGchi 19950531 90 DEF",
    "CYGchi 19950609 101 XYZ",
    "CYGchi 19950610 105V EEE E",
    "CYGchi 19950620 100B BBB",
    "CYGchi 19950630 110C CCC",
    "CYGchi 19950630 107 ABC",
    "LEOR 19950415 60 ABC",
    "CASZZ 19950601 100B BBB",
    "CASZZ 19950602 100 EEE E",
};

// ANDXX has no record, DRAYY none that parses and UMAYZ none in June, so these three must leave no
// trace in the June text. The number after the type is not printed.
const std::string uglist =
    "CYGSS UGSS 1\n"
    "GEMU UGSS 2\n"
    "ANDXX UG 3\n"
    "DRAYY UGSU 4\n"
    "LEOT\n"
    "CEPmu SRC 5\n"
    "UMAYZ UGSU 6\n";

// The fields after the type steer the wording. GK Per has 1:120 and was seen at 110 and 118, so it
// reads "at maximum"; V1500 Cyg has 2:150 and <155, so it reads "at minimum". An underscore prints
// as a blank, in names and in types. CYGSS is listed here as well as in BLTNUG.LST and therefore
// appears in both sections.
const std::string peclist =
    "PERGK NL 1:120 2:150\n"
    "CYGV1500 NA 1:120 2:150\n"
    "ANDRX UGZ\n"
    "CAMZ UGZ 4x125\n"
    "N_AQL_1999_2 NA\n"
    "CRBT NR 1:100\n"
    "PEGIP UG_SU 6:100 Z:100 2 2: 1:999\n"
    "SCTQ UG 5x135\n"
    "CYGSS UGSS\n";

// Read by both bltnmira and bltnpuls. ANDXX has no records and CASZZ only a B value and an 'E'
// record, so neither gets a row; LEOR has no type and prints "()".
const std::string miralist =
    "CYGchi M 408d 3.3-14.2\n"
    "ANDXX M\n"
    "LEOR\n"
    "CASZZ SR\n";

// ABD reported nothing and must stay out of the key. GHI, QRS and TUV did report but are missing
// here, so the key shows their bare codes.
const std::string oberlist =
    "ABC Observer A (Town A)\n"
    "ABD Other\n"
    "DEF Def, G.\n"
    "KLM Klm\n"
    "XYZ Xyz, Z.\n";

// OBSER.LST can be left out because the bulletins run without it and only change the form of the
// key; a missing star list ends the run with status 1.
std::map<std::string, std::string> listfiles(bool obser = true)
{
    std::map<std::string, std::string> f = {
        {"SYS/BLTNUG.LST", uglist}, {"SYS/BLTNPEC.LST", peclist}, {"SYS/BLTNMIRA.LST", miralist}};
    if (obser) f["SYS/OBSER.LST"] = oberlist;
    return f;
}

// The width of the star name column. Wrapped lines of the first section and the month row of
// bltnpuls start below its end.
const std::string blanks11(11, ' ');

// Only the title differs between the bulletins that use this heading, so it is passed in whole,
// with the month and the day number already in it.
std::string cvhead(const std::string& title)
{
    return title + "\n" + std::string(43, ' ') + "edited by R. Vesk\n" + std::string(22, ' ') +
           "Dwarf Novae\n\n";
}

// The leading newline is the blank line after the last dwarf nova. The heading is printed even
// when no star follows it.
const std::string pectitle = "\n          Other Cataclysmic and Peculiar Objects\n\n";

// SS Cyg counts 18 columns after its type; its entries of June reach exactly 77, and the
// entry of the 21st wraps.
const std::string ssline =
    "SS Cyg     (UGSS) 124(1) 91(5)! <140:(12) 120(13)* 120:(14) 115(15) 123?(20) \n" + blanks11 +
    "118(21) ABC,DEF,GHI,XYZ\n";
// U Gem reaches 70; the entry of the 8th (8 characters) would make 78.
const std::string gemline =
    "U  Gem     (UGSS) 150(1) 150(2) 150(3) 150(4) <150(5) <150(6) <150(7) \n" + blanks11 +
    "<150(8) ABC\n";
// The record was made at hour 23 of the 15th, but the bulletin shows the day alone. The empty
// brackets are the missing type.
const std::string leoline = "T  Leo     () 134(15) KLM\n";

// The codes are sorted and come from the records that were used. BAD (lines that do not parse),
// ZZZ (July) and the observers of CRBT, which gets no line, are absent.
const std::string keywithobser =
    "\nKey to observers\n\n"
    "ABC Observer A (Town A)\n"
    "DEF Def, G.\n"
    "GHI\n"
    "KLM Klm\n"
    "QRS\n"
    "TUV\n"
    "XYZ Xyz, Z.\n";

const std::string bltnjune =
    cvhead("  ORVIN CV  Bulletin  1995.6   (JD 0d = 49869)") + ssline + gemline + leoline +
    "\x83\xca Cep     (SRC) 45(10) ABC\n" + pectitle +
    "GK Per     (NL) at maximum, 110-118 ABC,DEF\n"
    "V1500 Cyg  (NA) at minimum, <155:(9) GHI\n"
    "RX And     (UGZ) <135-<142 ABC,XYZ\n"
    "Z  Cam     (UGZ) faint state, 123(17) otherwise negative ABC,DEF\n"
    // The day list counts nominal widths: 17 + 8 + 8 + 8 + 9.
    "N AQL 1999 2 (NA) 123(2) 135(22) 140(25) <145(26) ABC,DEF,QRS,TUV,XYZ\n"
    "IP Peg     (UG SU) at maximum, 120: ABC,DEF,GHI\n"
    "Q  Sct     (UG) possibly at minimum, <140 ABC,DEF\n"
    // Nominal widths 18 + 8 + 9 + 10 + 9 + 9 + 8 + 9 = 80 stay; the 21st passes 80.
    "SS Cyg     (UGSS) 124(1) 91(5)! <140:(12) 120(13)* 120:(14) 115(15) 123?(20) 118(21) \n"
    "ABC,DEF,GHI,XYZ\n" +
    keywithobser;

// The SS Cyg line can be checked by hand: 123 and 125 on the 1st give 124(1); 85 and 97 on the 5th
// give 91(5), marked '!' for the spread of 1.2 mag; of <138: and <140: on the 12th the fainter
// limit stays; on the 13th the positive 120 wins over <126 and gets the '*'.
TEST(Bltn, JuneBulletin)
{
    auto r = runbltn("bltn", {"199506"}, keys, listfiles());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, bltnjune);
}

TEST(Bltn, KeyWithoutObserverFile)
{
    auto r = runbltn("bltn", {"199506"}, keys, listfiles(false));
    EXPECT_EQ(r.status, 0);
    // keywithobser is the exact end of bltnjune, so cutting off its length leaves the star
    // sections, which must not depend on the observer file. The key then becomes a single line of
    // codes joined by commas.
    std::string expected = bltnjune.substr(0, bltnjune.size() - keywithobser.size()) +
                           "\nKey to observers\n\nABC,DEF,GHI,KLM,QRS,TUV,XYZ\n";
    EXPECT_EQ(r.out, expected);
}

// The output must equal that of the plain lists byte for byte. A carriage return that was kept
// would show up inside a type's brackets, in an observer's line, or after LEOT, where the name is
// the last word.
TEST(Bltn, ListFilesWithCrLf)
{
    std::map<std::string, std::string> files;
    for (const auto& [name, text] : listfiles()) files[name] = crlf(text);
    auto r = runbltn("bltn", {"199506"}, keys, files);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, bltnjune);
}

TEST(Bltn, MonthWithoutData)
{
    // Both headings and the key heading are printed although no star has data in August.
    const std::string head = cvhead("  ORVIN CV  Bulletin  1995.8   (JD 0d = 49930)") + pectitle +
                             "\nKey to observers\n\n";
    auto r = runbltn("bltn", {"199508"}, keys, listfiles());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, head);
    r = runbltn("bltn", {"199508"}, keys, listfiles(false));
    // Without OBSER.LST the codes form one line, and that line is ended even when it is empty,
    // hence one newline more than above.
    EXPECT_EQ(r.out, head + "\n");
}

TEST(Bltn, HeaderDayNumbers)
{
    // "JD 0d" is the day before the 1st, so adding the day of the month gives the date's day
    // number. Day 0 of January 1996 is 50083; March adds 31 + 29 and gives 50143, December adds
    // 335 and gives 50418, so the last two fail if the leap day is lost. The month is printed
    // without a leading zero.
    struct {
        const char* month;
        const char* title;
    } cases[] = {
        {"199601", "  ORVIN CV  Bulletin  1996.1   (JD 0d = 50083)"},
        {"199603", "  ORVIN CV  Bulletin  1996.3   (JD 0d = 50143)"},
        {"199612", "  ORVIN CV  Bulletin  1996.12   (JD 0d = 50418)"},
        // Month 00 is day 0 of January.
        {"199500", "  ORVIN CV  Bulletin  1995.0   (JD 0d = 49718)"},
    };
    for (const auto& c : cases) {
        // The heading does not depend on the records, so an empty database is enough.
        auto r = runbltn("bltn", {c.month}, {}, listfiles());
        EXPECT_EQ(r.status, 0) << c.month;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.title) << c.month;
    }
}

TEST(Bltn2, JuneBulletin)
{
    // What sets bltn2 apart from bltn: the full Julian Date in the title, "mu" spelled out, a day
    // after every value of the peculiar objects where bltn gives a range or a single value, and
    // the same wrapped SS Cyg line in both sections.
    const std::string expected =
        cvhead("  ORVIN CV  Bulletin  1995.6   (JD 0d = 2449869)") + ssline + gemline + leoline +
        "mu Cep     (SRC) 45(10) ABC\n" + pectitle +
        "GK Per     (NL) at maximum, 110(3) 118(17) ABC,DEF\n"
        "V1500 Cyg  (NA) at minimum, <155:(9) GHI\n"
        "RX And     (UGZ) <135(4) <142(11) ABC,XYZ\n"
        "Z  Cam     (UGZ) faint state, 123(17) <130(20) ABC,DEF\n"
        "N AQL 1999 2 (NA) 123(2) 135(22) 140(25) <145(26) ABC,DEF,QRS,TUV,XYZ\n"
        "IP Peg     (UG SU) at maximum, 120:(5) 120:(7) <134(8) ABC,DEF,GHI\n"
        "Q  Sct     (UG) possibly at minimum, <140:(4) <140(8) ABC,DEF\n" +
        ssline + keywithobser;
    auto r = runbltn("bltn2", {"199506"}, keys, listfiles());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expected);
}

TEST(Bltn2, HeaderGivesTheFullJulianDay)
{
    auto r = runbltn("bltn2", {"199601"}, {}, listfiles());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "  ORVIN CV  Bulletin  1996.1   (JD 0d = 2450083)");
}

// An empty cell is five characters wide, like a filled one such as "  84 ", so the columns stay
// aligned.
const std::string cell_ = " --- ";

// A row has nine cells, three for each of three months, split at the 10th and the 20th. For chi
// Cyg in April, 82 and 86 average to 84, <132 on the 10th and <139 on the 19th leave the fainter
// <139, and 95 falls in the last third. In May the 20th already belongs to the last third, where
// 88 and 90 give 89.
TEST(Bltnmira, JuneBulletin)
{
    const std::string expected =
        "     Long-Period Variables  1995.06\n"
        "chi Cyg    "
        "  84 <139   95 "  // April: 8.2 and 8.6; <13.2 and <13.9; 9.5 on the 30th
        " ---  ---   89 "  // May: 8.8 on the 20th and 9.0 on the 31st
        " 101  ---  107 "  // June: the 'E', B and C records left out
        " (M 408d 3.3-14.2) ABC,DEF,GHI,XYZ\n"
        "R  Leo     "
        " ---   60  --- " +
        cell_ + cell_ + cell_ + cell_ + cell_ + cell_ + " () ABC\n";
    auto r = runbltn("bltnmira", {"199506"}, keys, listfiles());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expected);

    // The same run again with CR LF lists has to give identical text.
    std::map<std::string, std::string> files;
    for (const auto& [name, text] : listfiles()) files[name] = crlf(text);
    EXPECT_EQ(runbltn("bltnmira", {"199506"}, keys, files).out, expected) << "CR LF list";
}

// The month asked for is the last of the three, and counting back must change the year. December
// 31 lands in the third cell and February 1 in the seventh; a wrong year would leave the December
// cells empty.
TEST(Bltnmira, MonthsAcrossTheYear)
{
    // For 199502 the months are 199412, 199501 and 199502.
    auto r = runbltn("bltnmira", {"199502"}, {"LEOR 19941231 60 ABC", "LEOR 19950201 70 DEF"},
                     {{"SYS/BLTNMIRA.LST", "LEOR Mira\n"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "     Long-Period Variables  1995.02\n"
              "R  Leo      ---  ---   60  ---  ---  ---   70  ---  ---  (Mira) ABC,DEF\n");
}

// bltnpuls gives one mean a month for the twelve months ending with the one asked for. For chi
// Cyg, 82, 86 and 95 in April average 87.67 and print as 88, the two fainter-than values being
// ignored; 88 and 90 in May give 89; 101 and 107 in June give 104, without the 'E', B and C
// records.
TEST(Bltnpuls, JuneBulletin)
{
    // July to March, for which the database holds no record of these stars.
    std::string nine;
    for (int i = 0; i < 9; ++i) nine += cell_;
    // One expected output line a source line.
    // clang-format off
    const std::string expected =
        "      Pulsating Variables  1995.06\n"
        "              Pulsating Variables\n\n" +
        blanks11 + " Jul  Aug  Sep  Oct  Nov  Dec  Jan  Feb  Mar  Apr  May  Jun \n" +
        "chi Cyg    " + nine + "  88   89  104 \n" +
        " (M)    ABC,DEF,GHI,XYZ\n" +
        "R  Leo     " + nine + "  60 " + cell_ + cell_ + "\n" +
        " ()     ABC\n";
    // clang-format on
    auto r = runbltn("bltnpuls", {"199506"}, keys, listfiles());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expected);
}

// The row ends with the month asked for, so March starts it at April. Month 00 is accepted here
// and gives the same row as December, while bltnmira refuses it.
TEST(Bltnpuls, MonthRow)
{
    struct {
        const char* month;
        const char* row;
    } cases[] = {
        {"199512", " Jan  Feb  Mar  Apr  May  Jun  Jul  Aug  Sep  Oct  Nov  Dec "},
        {"199503", " Apr  May  Jun  Jul  Aug  Sep  Oct  Nov  Dec  Jan  Feb  Mar "},
        {"199500", " Jan  Feb  Mar  Apr  May  Jun  Jul  Aug  Sep  Oct  Nov  Dec "},
    };
    for (const auto& c : cases) {
        auto r = runbltn("bltnpuls", {c.month}, {}, listfiles());
        EXPECT_EQ(r.status, 0) << c.month;
        std::istringstream in(r.out);
        std::string line;
        // Leaves the fourth line in the string: the row comes after two title lines and a blank
        // one.
        for (int i = 0; i < 4; ++i) std::getline(in, line);
        EXPECT_EQ(line, blanks11 + c.row) << c.month;
    }
}

TEST(Bulletins, Failures)
{
    // The dwarf nova section is already written when bltn finds BLTNPEC.LST missing, so that case
    // expects this text on standard output together with the error and status 1.
    const std::string ughead = cvhead("  ORVIN CV  Bulletin  1995.6   (JD 0d = 49869)") + ssline +
                               gemline + leoline + "\x83\xca Cep     (SRC) 45(10) ABC\n" + pectitle;
    auto nopec = listfiles();
    nopec.erase("SYS/BLTNPEC.LST");
    auto nolists = std::map<std::string, std::string>{};
    // The list lies in the current directory and not under SYS, for the case that runs with SYS2
    // empty.
    auto inhere = std::map<std::string, std::string>{{"BLTNMIRA.LST", miralist}};
    // clang-format off
    struct {
        const char* what;
        const char* program;
        // bltnmira splits the argument check. A wrong length gives "YYYYMM argument error", but a
        // month outside 01 to 12, or the years 1899 and 2100, give "illegal year or month", and
        // that comes after the list is opened: with month 13 and no list, the missing list is what
        // gets reported.
        std::vector<std::string> args;
        std::map<std::string, std::string> files;
        // Overrides for one case; an empty value stands for a variable that is not set. The
        // messages show how SYS2 becomes a path: "SYS" gets a backslash, "SYS\" does not get a
        // second one, and an empty value leaves the bare file name.
        std::map<std::string, std::string> env;
        int status;
        // Expected in full when the run fails; the one case with status 0 leaves both empty.
        std::string out, err;
    } cases[] = {
        {"bltn without argument", "bltn", {}, listfiles(), {}, 1, "", "usage: bltn YYYYMM\n"},
        {"bltn2 says bltn", "bltn2", {}, listfiles(), {}, 1, "", "usage: bltn YYYYMM\n"},
        {"bltnmira without argument", "bltnmira", {}, listfiles(), {}, 1, "",
         "usage: bltnmira YYYYMM\n"},
        {"bltnpuls says bltnmira", "bltnpuls", {}, listfiles(), {}, 1, "",
         "usage: bltnmira YYYYMM\n"},
        {"five characters", "bltn", {"19956"}, listfiles(), {}, 1, "", "YYYYMM argument error\n"},
        {"seven characters", "bltn2", {"1995061"}, listfiles(), {}, 1, "",
         "YYYYMM argument error\n"},
        {"bltnmira seven characters", "bltnmira", {"1995061"}, listfiles(), {}, 1, "",
         "YYYYMM argument error\n"},
        {"bltnpuls five characters", "bltnpuls", {"19956"}, listfiles(), {}, 1, "",
         "YYYYMM argument error\n"},
        // A month above 12 or not made of digits would index the month tables outside them.
        {"bltn month 13", "bltn", {"199513"}, listfiles(), {}, 1, "", "YYYYMM argument error\n"},
        {"bltn month of letters", "bltn", {"1995ab"}, listfiles(), {}, 1, "",
         "YYYYMM argument error\n"},
        {"bltn year of letters", "bltn", {"19x506"}, listfiles(), {}, 1, "",
         "YYYYMM argument error\n"},
        {"bltn2 month 99", "bltn2", {"199599"}, listfiles(), {}, 1, "", "YYYYMM argument error\n"},
        {"bltnpuls month 13", "bltnpuls", {"199513"}, listfiles(), {}, 1, "",
         "YYYYMM argument error\n"},
        {"bltnpuls month 0/", "bltnpuls", {"19950/"}, listfiles(), {}, 1, "",
         "YYYYMM argument error\n"},
        {"bltnmira month 13", "bltnmira", {"199513"}, listfiles(), {}, 1, "",
         "illegal year or month\n"},
        {"bltnmira month 00", "bltnmira", {"199500"}, listfiles(), {}, 1, "",
         "illegal year or month\n"},
        {"bltnmira year 1899", "bltnmira", {"189912"}, listfiles(), {}, 1, "",
         "illegal year or month\n"},
        {"bltnmira year 2100", "bltnmira", {"210001"}, listfiles(), {}, 1, "",
         "illegal year or month\n"},
        {"bltnmira list before the month", "bltnmira", {"199513"}, nolists, {}, 1, "",
         "SYS\\BLTNMIRA.LST not exist\n"},
        {"DB2 unset", "bltn", {"199506"}, listfiles(), {{"DB2", ""}}, 1, "",
         "Database not defined\n"},
        {"DB2 unset bltn2", "bltn2", {"199506"}, listfiles(), {{"DB2", ""}}, 1, "",
         "Database not defined\n"},
        {"DB2 unset bltnmira", "bltnmira", {"199506"}, listfiles(), {{"DB2", ""}}, 1, "",
         "Database not defined\n"},
        {"DB2 unset bltnpuls", "bltnpuls", {"199506"}, listfiles(), {{"DB2", ""}}, 1, "",
         "Database not defined\n"},
        {"no BLTNUG.LST", "bltn", {"199506"}, nolists, {}, 1, "", "SYS\\BLTNUG.LST not exist\n"},
        {"no BLTNUG.LST bltn2", "bltn2", {"199506"}, nolists, {}, 1, "",
         "SYS\\BLTNUG.LST not exist\n"},
        {"no BLTNPEC.LST", "bltn", {"199506"}, nopec, {}, 1, ughead,
         "SYS\\BLTNPEC.LST not exist\n"},
        {"SYS2 unset: the current directory", "bltn", {"199506"}, listfiles(), {{"SYS2", ""}},
         1, "", "BLTNUG.LST not exist\n"},
        {"SYS2 ending in a backslash", "bltnpuls", {"199506"}, nolists, {{"SYS2", "SYS\\"}}, 1,
         "", "SYS\\BLTNMIRA.LST not exist\n"},
        {"SYS2 unset, list in the current directory", "bltnmira", {"199506"}, inhere,
         {{"SYS2", ""}}, 0, "", ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        auto r = runbltn(c.program, c.args, keys, c.files, c.env);
        EXPECT_EQ(r.status, c.status) << c.what;
        if (c.status == 0) {
            // Enough to show that the list was found and the bulletin begun; its content is
            // checked in the bltnmira tests.
            EXPECT_EQ(r.out.substr(0, 10), "     Long-") << c.what;
        } else {
            EXPECT_EQ(r.out, c.out) << c.what;
        }
        EXPECT_EQ(r.err, c.err) << c.what;
    }
}

// Each filler is sized so that the second name starts just past the limit: "GEMU UGSS " has 10
// characters and 245 more make 255, so CYGSS begins at the 256th. The LEOT line after it must
// still be read as a line of its own.
TEST(Bltn, LongListLineIsOneStar)
{
    // Past the first 255 characters of a list line (254 of OBSER.LST) the rest of the line is
    // dropped; it must not be read as a star or an observer of its own.
    std::string ug = "GEMU UGSS " + std::string(245, 'x') + "CYGSS UGSS\nLEOT\n";
    // 9 + 246 is again 255. The usual 4x125 field of CAMZ is not there, so the expected text lacks
    // the "faint state" of the June bulletin.
    std::string pec = "CAMZ UGZ " + std::string(246, 'y') + "CYGSS UGSS\n";
    // 4 + 250 is 254, the limit for OBSER.LST. The whole text comes back in the key, and KLM, who
    // did observe T Leo, must appear as a bare code and not as "KLM Fake".
    std::string abc = "ABC " + std::string(250, 'a');
    auto r = runbltn(
        "bltn", {"199506"}, keys,
        {{"SYS/BLTNUG.LST", ug}, {"SYS/BLTNPEC.LST", pec}, {"SYS/OBSER.LST", abc + "KLM Fake\n"}});
    EXPECT_EQ(r.status, 0);
    // No SS Cyg line may appear in either section, although the database has plenty of June
    // records for it.
    EXPECT_EQ(r.out, cvhead("  ORVIN CV  Bulletin  1995.6   (JD 0d = 49869)") + gemline + leoline +
                         pectitle +
                         "Z  Cam     (UGZ) 123(17) otherwise negative ABC,DEF\n"
                         "\nKey to observers\n\n" +
                         abc + "\nDEF\nKLM\n");
}

TEST(Bltn, AfterNewdbAndIngest)
{
    // The road of a report: newdb, ingest (which refuses the line of month 13), bltn.
    std::string dir = kittest::mktempdir();
    // One case object is reused for the three programs, so they share the directory and the
    // environment and each finds the files the one before it left.
    kittest::progcase c;
    c.cwd = dir;
    c.env = {{"DB2", "OBS"}, {"SYS2", "SYS"}};
    c.args = {"OBS"};
    // ASSERT, because without a database the two later runs would only add misleading failures.
    ASSERT_EQ(kittest::runprog("newdb", c).status, 0);
    kittest::writefile(dir + "/RP.STD",
                       "CYGSS 19950601 123 ABC\n"
                       "CYGSS 19950601 125 XYZ\n"
                       "CYGSS 19950605 <140: DEF\n"
                       "CYGSS 19951301 120 ABC\n");
    c.args = {"RP.STD"};
    auto in = kittest::runprog("ingest", c);
    // The refused line is quoted on standard output, and the lines before it are still stored, as
    // the bulletin below shows.
    EXPECT_NE(in.out.find("err data   6 CYGSS 19951301 120 ABC"), std::string::npos) << in.out;
    c.args = {"199506"};
    // BLTNPEC.LST is empty but has to exist, since bltn fails without it. OBSER.LST is left out,
    // so the key is the line joined by commas.
    c.files = {{"SYS/BLTNUG.LST", "CYGSS UGSS\n"}, {"SYS/BLTNPEC.LST", ""}};
    auto r = kittest::runprog("bltn", c);
    // The output is already held in r, so the directory can go before the expectations are
    // checked.
    kittest::rmtree(dir);
    EXPECT_EQ(r.status, 0);
    // 123 and 125 give 124(1), and the 5th keeps its uncertain limit. The observers are those of
    // the three stored lines.
    EXPECT_EQ(r.out, cvhead("  ORVIN CV  Bulletin  1995.6   (JD 0d = 49869)") +
                         "SS Cyg     (UGSS) 124(1) <140:(5) ABC,DEF,XYZ\n" + pectitle +
                         "\nKey to observers\n\nABC,DEF,XYZ\n");
}

}  // namespace
