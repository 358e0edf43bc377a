/*
 * Runs stobs, stlast, obsspan and allstars on small databases and checks what they write and the
 * status they return. Key lists come from series, literals and operator+; dbcase turns them into
 * database files and runprog runs the program on them. Expected output is taken from the same
 * lists, put in order by newestfirst for stobs and stlast, which write the newest record first, or
 * filtered by inrange for ranges of obsspan, which writes in key order. Keys compare as plain
 * text, so a bare eight-digit date sorts before the same date with an hour, and many expectations
 * rest on that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/dbcmd/fixture.h"
#include "tests/support/runprog.h"

using dbfix::dbfiles;
using dbfix::joined;
using dbfix::obskey;
using kittest::progcase;
using kittest::runprog;

namespace {

using keylist = std::vector<std::string>;

// Keys of star name at Julian Dates from + step * i, i = 0 .. n - 1, with magnitude mag.
keylist series(const std::string& name, double from, double step, int n,
               const std::string& mag = "123")
{
    keylist ks;
    // The last date is from + step * (n - 1): 100 keys from J + 50 in steps of 1 end at J + 149.
    for (int i = 0; i < n; ++i) ks.push_back(obskey(name, from + step * i, mag));
    return ks;
}

// The left list is taken by value and extended, so neither operand changes. The result is left
// then right with duplicates kept, not key order; callers sort it where order matters.
keylist operator+(keylist a, const keylist& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Sorting through reverse iterators gives descending text order. For one star with 14-digit dates
// that is newest first, and the date decides before the magnitude is reached, so mixing "<140" and
// "123" does no harm. A list of several stars would be ordered by star name first.
keylist newestfirst(keylist ks)
{
    std::sort(ks.rbegin(), ks.rend());
    return ks;
}

// DB2 names the database OBS, which is also the default path of dbfiles; the two must agree for
// the program to find its files. Tests that need another environment or an extra file change the
// returned case before running it.
progcase dbcase(const keylist& keys, std::vector<std::string> args)
{
    progcase c;
    c.args = std::move(args);
    c.env = {{"DB2", "OBS"}};
    c.files = dbfiles(keys);
    return c;
}

const double J = 2460000.0;

// All the stars share one database, so each case also shows that the walk back through one star
// stops at its neighbour in key order, as STR does at STQ.
TEST(Stobs, StopRules)
{
    // Fainter-than runs, newest first: ordinary records, then seven '<' a day apart.
    keylist run = series("STR", J + 91, 1, 7, "<140") + series("STR", J + 98, 1, 3);
    // Walking back from J + 100, the first '<' record met is J + 97. J + 97 to J + 93 are the five
    // that are written; J + 92 is the sixth in a row and ends the output without being written
    // itself.
    keylist runwritten =
        newestfirst(series("STR", J + 93, 1, 5, "<140") + series("STR", J + 98, 1, 3));
    // The newest record itself '<': it starts the run at 1.
    keylist first = series("STQ", J + 94, 1, 7, "<140");
    // With no ordinary record in front, J + 100 is the first of the run and J + 96 the fifth, so J
    // + 95 ends the output.
    keylist firstwritten = newestfirst(series("STQ", J + 96, 1, 5, "<140"));
    // A non-'<' record ends a run: five '<', one ordinary, five '<'.
    keylist reset = series("STU", J, 1, 5, "<140") + series("STU", J + 5, 1, 1) +
                    series("STU", J + 6, 1, 5, "<140");
    // Age of a '<' record against the newest: 20.5 days stops, 20.0 is written.
    keylist old = {obskey("STO", J + 100), obskey("STO", J + 79.5, "<140"), obskey("STO", J + 70)};
    // J + 70 is 30 days older than the newest record and still expected, because the age rule
    // looks at '<' records. In the STO list the same date is lost, since the walk has already
    // ended at J + 79.5.
    keylist edge = {obskey("STP", J + 100), obskey("STP", J + 80, "<140"), obskey("STP", J + 70)};
    keylist many = series("STN", J, 1, 150);
    keylist all = run + first + reset + old + edge + many;

    struct {
        const char* what;
        std::string star;
        keylist out;
    } cases[] = {
        {"150 ordinary records: the newest 100", "STN", newestfirst(series("STN", J + 50, 1, 100))},
        {"stops at the sixth fainter-than in a row", "STR", runwritten},
        {"newest record fainter-than", "STQ", firstwritten},
        {"an ordinary record resets the run", "STU", newestfirst(reset)},
        {"fainter-than 20.5 days older stops", "STO", {obskey("STO", J + 100)}},
        {"fainter-than exactly 20 days older is written", "STP", newestfirst(edge)},
        {"star without records", "STX", {}},
        {"prefix of a star name", "ST", {}},
    };
    for (auto& c : cases) {
        auto r = runprog("stobs", dbcase(all, {c.star}));
        // A star without records is no error: the status stays 0 and both output streams stay
        // empty.
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.out, joined(c.out)) << c.what;
        EXPECT_EQ(r.err, "") << c.what;
    }
}

TEST(Stobs, EarlyLimitAndNeighbours)
{
    // A limit of 20240310 is a prefix of 2024031009 and 2024031032 and sorts before both, so it
    // takes in that day at any hour; 2024 drops just the 20231231 record. CYGSS2 sorts after all
    // keys of CYGSS, because a blank is lower than '2', so the walk back must begin below it.
    keylist keys = {
        "CYGSS 20231231 100 ABC",   "CYGSS 20240309 101 ABC", "CYGSS 2024031009 102 ABC",
        "CYGSS 2024031032 103 ABC", "CYGSS 20240311 104 ABC", "CYGSS2 20240312 105 ABC",
        "CYG 20240313 106 ABC",     "STT 20240310 100 ABC",   "STT 20240311 12.3 ABC",
        "STT 20240312 100 ABC",
    };
    // For STT the walk writes 20240312, meets the record with magnitude 12.3 and ends. If that
    // record were merely skipped, 20240310 would be written as well.
    struct {
        const char* what;
        std::vector<std::string> args;
        keylist out;
    } cases[] = {
        {"no option: every record of the star, not of CYGSS2 or CYG",
         {"CYGSS"},
         {"CYGSS 20240311 104 ABC", "CYGSS 2024031032 103 ABC", "CYGSS 2024031009 102 ABC",
          "CYGSS 20240309 101 ABC", "CYGSS 20231231 100 ABC"}},
        {"a date: that day at any hour and later",
         {"CYGSS", "20240310"},
         {"CYGSS 20240311 104 ABC", "CYGSS 2024031032 103 ABC", "CYGSS 2024031009 102 ABC"}},
        {"a year",
         {"CYGSS", "2024"},
         {"CYGSS 20240311 104 ABC", "CYGSS 2024031032 103 ABC", "CYGSS 2024031009 102 ABC",
          "CYGSS 20240309 101 ABC"}},
        {"a date after every record", {"CYGSS", "2025"}, {}},
        {"the walk ends before a refused record", {"STT"}, {"STT 20240312 100 ABC"}},
        {"an over-long name matches nothing", {std::string(70, 'C')}, {}},
    };
    for (auto& c : cases) {
        auto r = runprog("stobs", dbcase(keys, c.args));
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.out, joined(c.out)) << c.what;
    }
}

TEST(Stlast, Counts)
{
    keylist many = series("STN", J, 1, 150);
    // Twelve '<' records in a row, where stobs would end after five; asked for 12, stlast has to
    // write them all.
    keylist faint = series("STF", J, 1, 12, "<140");
    // The CYGSS2 key has the latest date of the four but belongs to another star, so asking for
    // five gives three.
    keylist three = {"CYGSS 20240101 100 ABC", "CYGSS 20240102 100 ABC", "CYGSS 20240104 100 ABC",
                     "CYGSS2 20240105 100 ABC"};
    keylist refused = {"STT 20240101 100 ABC", "STT 20240103 12.3 ABC", "STT 20240104 100 ABC"};
    keylist all = many + faint + three + refused;
    // The slices below reach begin() + 120, so this list must keep at least 120 keys; it has 150.
    keylist newest = newestfirst(many);
    // 65537 is 65536 + 1: a count cut to 16 bits would be 1 and give a single record, while all
    // 150 are expected.
    struct {
        const char* what;
        std::vector<std::string> args;
        keylist out;
    } cases[] = {
        {"five of three records",
         {"CYGSS", "5"},
         {"CYGSS 20240104 100 ABC", "CYGSS 20240102 100 ABC", "CYGSS 20240101 100 ABC"}},
        {"the walk ends before a refused record", {"STT", "5"}, {"STT 20240104 100 ABC"}},
        {"two", {"STN", "2"}, keylist(newest.begin(), newest.begin() + 2)},
        {"0 means 10", {"STN", "0"}, keylist(newest.begin(), newest.begin() + 10)},
        {"no number means 10", {"STN", "abc"}, keylist(newest.begin(), newest.begin() + 10)},
        {"negative means 10", {"STN", "-4"}, keylist(newest.begin(), newest.begin() + 10)},
        {"no 100-record limit", {"STN", "120"}, keylist(newest.begin(), newest.begin() + 120)},
        {"a count beyond 16 bits", {"STN", "65537"}, newest},
        {"no fainter-than rules", {"STF", "12"}, newestfirst(faint)},
    };
    for (auto& c : cases) {
        auto r = runprog("stlast", dbcase(all, c.args));
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.out, joined(c.out)) << c.what;
        EXPECT_EQ(r.err, "") << c.what;
    }
}

// The database of the obsspan and allstars tests: a star with enough records to fill several
// leaves, CYGSS beside CYGSS2, and stars with names of 40 and 41 characters.
const std::string name40(40, 'M'), name41(41, 'N');
// BULK runs from J to J + 174.75, all within 2023, so the cases dated 2024 can list their keys by
// hand without it. The result is sorted because inrange keeps the order it is given and obsspan is
// expected to write in key order.
keylist spankeys()
{
    keylist ks = series("BULK", J, 0.25, 700);
    ks = ks +
         keylist{"CYGSS 20240101 100 ABC",   "CYGSS 2024030509 101 ABC", "CYGSS 20240305 102 ABC",
                 "CYGSS 2024030532 103 ABC", "CYGSS 20240306 104 ABC",   "CYGSS 20240401 105 ABC",
                 "CYGSS2 20240305 106 ABC",  name40 + " 20240305 1 A",   name41 + " 20240305 1 A"};
    std::sort(ks.begin(), ks.end());
    return ks;
}

// The keys of ks whose star is not longer than 40 characters, within lower-upper.
keylist inrange(const keylist& ks, const std::string& lower, const std::string& upper)
{
    keylist out;
    for (const auto& k : ks) {
        // The star is the text before the first blank; a key without a blank would count as a star
        // name in full.
        std::string star = k.substr(0, k.find(' '));
        // The 41-character star is in the database, but obsspan is expected to leave it out even
        // when no limit is given.
        if (star.size() > 40) continue;
        // Both limits are put behind the star name and compared as text. With upper 20240305 the
        // end is "CYGSS 20240305" plus 0x7f, which sorts above any digit or blank: "CYGSS
        // 2024030532 103 ABC" is inside, "CYGSS 20240306 104 ABC" is outside. An empty lower
        // leaves "CYGSS ", which every longer key of the star exceeds; an empty upper likewise
        // ends above the star's last key.
        if (k > star + " " + lower && k <= star + " " + upper + "\x7f") out.push_back(k);
    }
    return out;
}

TEST(Obsspan, Ranges)
{
    keylist ks = spankeys();
    std::string mid = obskey("BULK", J + 60).substr(5, 14);  // inside the second leaf or so
    // Skipping five characters drops "BULK ". mid keeps all 14 digits of the date, far only the 8
    // of the day, so the upper end takes in the whole of that day.
    std::string far = obskey("BULK", J + 120).substr(5, 8);
    // Limits compare character by character, not as times. From 2024030510 on, "20240305 102" is
    // out because a blank sorts below '1', and hour 09 is out too, while hour 32 is in. Between
    // 20240305000000 and 20240305235959 only the CYGSS record of hour 09 remains: the bare dates
    // sort below the lower end and hour 32 above the upper.
    struct {
        const char* what;
        std::string option;
        keylist out;
    } cases[] = {
        {"'-' alone: everything but the 41-character star", "-", inrange(ks, "", "")},
        {"lower part only",
         "20240305-",
         {"CYGSS 20240305 102 ABC", "CYGSS 2024030509 101 ABC", "CYGSS 2024030532 103 ABC",
          "CYGSS 20240306 104 ABC", "CYGSS 20240401 105 ABC", "CYGSS2 20240305 106 ABC",
          name40 + " 20240305 1 A"}},
        {"upper part only: the whole upper day", "-20240305", inrange(ks, "", "20240305")},
        {"no '-': one day",
         "20240305",
         {"CYGSS 20240305 102 ABC", "CYGSS 2024030509 101 ABC", "CYGSS 2024030532 103 ABC",
          "CYGSS2 20240305 106 ABC", name40 + " 20240305 1 A"}},
        {"a month", "202404", {"CYGSS 20240401 105 ABC"}},
        {"lower bound with an hour",
         "2024030510-20240306",
         {"CYGSS 2024030532 103 ABC", "CYGSS 20240306 104 ABC"}},
        {"across leaves", mid + "-" + far, inrange(ks, mid, far)},
        {"14-character parts", "20240305000000-20240305235959",
         inrange(ks, "20240305000000", "20240305235959")},
    };
    for (auto& c : cases) {
        auto r = runprog("obsspan", dbcase(ks, {c.option}));
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.out, joined(c.out)) << c.what;
        EXPECT_EQ(r.err, "") << c.what;
    }
    // The range across leaves really is long.
    EXPECT_GT(inrange(ks, mid, far).size(), 200u);
}

TEST(Obsspan, StarList)
{
    keylist ks = spankeys();
    // The 41-character star has a record on 20240305, so its empty output comes from the length of
    // the name. In the last case 306 characters stand before CYGSS2; a reader that took the rest
    // of a cut line for a new line would write that star's record.
    struct {
        const char* what;
        std::string list;
        keylist out;
    } cases[] = {
        {"one star, not its longer neighbour",
         "CYGSS\n",
         {"CYGSS 20240305 102 ABC", "CYGSS 2024030509 101 ABC", "CYGSS 2024030532 103 ABC"}},
        {"file order, name up to its first blank",
         "CYGSS2 rest of line\nCYGSS\n",
         {"CYGSS2 20240305 106 ABC", "CYGSS 20240305 102 ABC", "CYGSS 2024030509 101 ABC",
          "CYGSS 2024030532 103 ABC"}},
        {"empty line, unknown star, 41-character name", "\nNOSTAR\n" + name41 + "\n", {}},
        {"40-character name", name40 + "\n", {name40 + " 20240305 1 A"}},
        {"rest of an over-long line is no line", "NOSTAR" + std::string(300, ' ') + "CYGSS2\n", {}},
    };
    for (auto& c : cases) {
        progcase pc = dbcase(ks, {"20240305", "stars.lst"});
        // The list must be stored under the name passed as the second argument, relative to the
        // directory the program runs in.
        pc.files["stars.lst"] = c.list;
        auto r = runprog("obsspan", pc);
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.out, joined(c.out)) << c.what;
    }
}

TEST(Obsspan, Errors)
{
    // clang-format off
    struct {
        const char* what;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        int status;
        std::string err;
    } cases[] = {
        {"no argument", {}, {{"DB2", "OBS"}}, 0,
         "usage: obsspan option [starlist] [>outfile]\n"
         "     option: yyyymmdd-yyyymmdd to show range\n"
         "             lower or upper limit may be omitted\n"},
        {"15-character lower part", {"202403051234567-"}, {{"DB2", "OBS"}}, 0,
         "too long parameter\n"},
        {"15-character upper part", {"-202403051234567"}, {{"DB2", "OBS"}}, 0,
         "too long parameter\n"},
        {"15 characters without '-'", {"202403051234567"}, {{"DB2", "OBS"}}, 0,
         "too long parameter\n"},
        {"missing star list", {"-", "none.lst"}, {{"DB2", "OBS"}}, 1,
         "starlist(none.lst) open error\n"},
        {"database before the option", {"202403051234567-"}, {}, 1, "Database not defined\n"},
    };
    // clang-format on
    for (auto& c : cases) {
        progcase pc = dbcase(spankeys(), c.args);
        // Replaces the whole environment set by dbcase, so an empty map leaves DB2 undefined
        // although the database files are there.
        pc.env = c.env;
        auto r = runprog("obsspan", pc);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
    }
}

TEST(Obsspan, FirstLeafPointingAtItselfEnds)
{
    // The first leaf (page 0) names itself as its next page: a walk that steps off its last
    // key comes back to its first one.
    keylist ks = spankeys();
    progcase sound = dbcase(ks, {"-"});
    std::string& dbf = sound.files["OBS.DBF"];
    // The first leaf needs a successor for the damage to matter, so the file must hold more than
    // two pages of 16384 bytes.
    ASSERT_GT(dbf.size(), 2u * 16384);
    // These four bytes of page 0 hold the position of the next page; as zero they name page 0
    // itself. The change is made before the loop, so each case copies the damaged file.
    for (int i = 0; i < 4; ++i) dbf[10 + i] = 0;
    sound.damaged = true;
    struct {
        const char* what;
        std::string option;
    } cases[] = {
        {"every star", "-"},
        {"a range across the first leaf's end", "20240101-20250101"},
    };
    for (auto& c : cases) {
        progcase pc = sound;
        pc.args = {c.option};
        // A walk that never ends would show as overflowed through this cap on the output, or as
        // timedout through the limit passed to runprog.
        pc.outcap = 1 << 20;
        auto r = runprog("obsspan", pc, 20);
        EXPECT_FALSE(r.timedout || r.overflowed) << c.what;
        keylist out = dbfix::lines(r.out);
        // Records met before the damage is noticed may be written, so no exact output is expected.
        // Sorting a copy and removing equal neighbours shortens it only if some line came twice.
        keylist once = out;
        std::sort(once.begin(), once.end());
        once.erase(std::unique(once.begin(), once.end()), once.end());
        EXPECT_EQ(once.size(), out.size()) << c.what << ": a line written twice";
        EXPECT_EQ(r.status, 1) << c.what << ": the damage is reported";
        EXPECT_NE(r.err.find("broken page - readpage"), std::string::npos) << c.what;
    }
}

TEST(Allstars, EachStarOnce)
{
    // The argument has no effect on the result. Unlike obsspan, allstars is expected to list the
    // 41-character star as well.
    auto r = runprog("allstars", dbcase(spankeys(), {"ignored"}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, joined({"BULK", "CYGSS", "CYGSS2", name40, name41}));
    r = runprog("allstars", dbcase({}, {}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    // "ABC" and "ABC 1" are the same star, one key being the bare name, so ABC appears once; ABCD
    // shares the beginning but is a star of its own.
    r = runprog("allstars", dbcase({"ABC", "ABC 1", "ABCD 2", "B"}, {}));
    EXPECT_EQ(r.out, "ABC\nABCD\nB\n") << "keys without a blank";
}

TEST(Extracts, UsageAndMissingDatabase)
{
    struct {
        const char* prog;
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {"stobs",
         {},
         0,
         "usage: stobs starname [option] [>outfile]\n"
         "     option: yyyymmdd to show early limit\n"},
        {"stlast",
         {"CYGSS"},
         0,
         "usage: stlast starname num [>outfile]\n"
         "     option: num to show number of observations\n"},
        {"stobs", {"CYGSS"}, 1, "Database not defined\n"},
        {"stlast", {"CYGSS", "3"}, 1, "Database not defined\n"},
        {"allstars", {}, 1, "Database not defined\n"},
    };
    for (auto& c : cases) {
        // No environment is set in any of these cases, so a usage text with status 0 shows that
        // the arguments are checked before the database. stobs accepts a star name alone, while
        // stlast also needs the count.
        progcase pc;
        pc.args = c.args;
        auto r = runprog(c.prog, pc);
        EXPECT_EQ(r.status, c.status) << c.prog;
        EXPECT_EQ(r.out, "") << c.prog;
        EXPECT_EQ(r.err, c.err) << c.prog;
    }
}

}  // namespace
