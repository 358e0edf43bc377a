/*
 * Tests dropkeys, purge, rekey and aliasfix through runprog, and dbcmd::replkey by direct calls. A
 * case for one of the first three builds its databases with dbfiles, runs the program, reads the
 * keys back with dbkeys from the files the run left and compares them with the expected list,
 * often computed by without or renamed. dbkeys returns keys in key order, so the expected lists
 * must be in that order too. The replkey tests work on a database of their own in a scoped
 * directory and look at return codes, keys and, after a failed deletion, the bytes of both files.
 */
#include <gtest/gtest.h>

#include "platform/runstatus.h"

#include <string>
#include <vector>

#include "db/db.h"
#include "db/dbname.h"
#include "db/page.h"
#include "dbcmd/maint.h"
#include "tests/dbcmd/fixture.h"
#include "tests/support/dbcheck.h"
#include "tests/support/doubles.h"
#include "tests/support/files.h"
#include "tests/support/runprog.h"

using dbfix::dbfiles;
using dbfix::dbkeys;
using dbfix::obskey;
using dbfix::with;
using kittest::progcase;
using kittest::runprog;

namespace {

using keylist = std::vector<std::string>;

const std::string name40(40, 'N');
// 40 characters of name and 19 of the rest. 59 is the longest key the database takes, so this one
// sits exactly at the limit.
const std::string key59 = name40 + " 20240301 123 ABC X";  // a key of 59 characters

// clang-format off
const keylist obs = {
    "CYGSS 20240301 123 ABC", "CYGSS 20240302 123 ABC", "CYGSS 20240303 123 ABC",
    "NEWA 20240301 100 XYZ",  key59,  "OLDA 20240301 100 XYZ",
};
// clang-format on

keylist without(keylist ks, const keylist& gone)
{
    // Removing keeps the order of the others, so the result can be compared with dbkeys directly.
    // A key in gone that ks lacks changes nothing.
    for (const auto& g : gone) ks.erase(std::remove(ks.begin(), ks.end(), g), ks.end());
    return ks;
}

TEST(Dropkeys, DeletesListedLines)
{
    // The cases for over-long lines depend on this length; a change to key59 must keep it.
    EXPECT_EQ(key59.size(), 59u);
    // clang-format off
    struct {
        const char* what;
        std::string list;
        std::string mode;
        std::string out;
        keylist gone;
    } cases[] = {
        {"listed lines deleted, a missing one reported",
         "CYGSS 20240301 123 ABC\nNOSUCH 20240301 1 A\nCYGSS 20240303 123 ABC\n", "",
         "not exist: NOSUCH 20240301 1 A\n", {"CYGSS 20240301 123 ABC", "CYGSS 20240303 123 ABC"}},
        {"empty line", "\n", "", "not exist: \n", {}},
        {"trailing blank is part of the key", "CYGSS 20240301 123 ABC \n", "",
         "not exist: CYGSS 20240301 123 ABC \n", {}},
        {"CR LF list", "CYGSS 20240302 123 ABC\r\n", "", "", {"CYGSS 20240302 123 ABC"}},
        {"a 59-character key", key59 + "\n", "", "", {key59}},
        {"a longer line whose first 59 characters are a key", key59 + "YZ\n", "",
         "not exist: " + key59 + "YZ\n", {}},
        {"the rest of an over-long line is no line",
         std::string(78, '-') + "CYGSS 20240302 123 ABC\n", "",
         "not exist: " + std::string(78, '-') + "CYGSS 20240302 123 ABC\n", {}},
        {"ALIAS mode: the renamed line is deleted", "OLDA 20240301 100 XYZ\n", "a",
         "    renamed  OLDA\n", {"NEWA 20240301 100 XYZ"}},
        {"ALIAS mode, upper case, a star ALIAS lacks", "CYGSS 20240302 123 ABC\n", "ALIAS",
         "    original  CYGSS\n", {"CYGSS 20240302 123 ABC"}},
        {"a second argument without a", "OLDA 20240301 100 XYZ\n", "xyz", "",
         {"OLDA 20240301 100 XYZ"}},
    };
    // clang-format on
    for (auto& c : cases) {
        progcase pc;
        pc.args = {"del.lst"};
        // An empty mode means the second argument is not passed at all, rather than passed as an
        // empty string.
        if (!c.mode.empty()) pc.args.push_back(c.mode);
        pc.env = {{"DB2", "OBS"}, {"SYS2", "sys"}};
        // SYS2 is sys, so the pairs of old and new names are found at sys/ALIAS, beside the
        // observations in OBS.
        pc.files = with(dbfiles(obs), dbfiles({"OLDA NEWA"}, "sys/ALIAS"));
        pc.files["del.lst"] = c.list;
        auto r = runprog("dropkeys", pc);
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.err, "deleting del.lst...\n") << c.what;
        EXPECT_EQ(dbkeys(r.files), without(obs, c.gone)) << c.what;
    }
}

TEST(Purge, DeletesSilently)
{
    // clang-format off
    struct {
        const char* what;
        std::string arg;
        std::string list;
        std::string err;
        keylist obsgone, othergone;
    } cases[] = {
        {"default database", "del.lst", "CYGSS 20240301 123 ABC\nNOSUCH 1 2 3\n\n",
         "deleting del.lst...\n", {"CYGSS 20240301 123 ABC"}, {}},
        {"named database", "OTHER-del.lst", "CYGSS 20240301 123 ABC\n",
         "deleting del.lst from OTHER...\n", {}, {"CYGSS 20240301 123 ABC"}},
        {"'-' first: the default database", "-del.lst", "CYGSS 20240302 123 ABC\n",
         "deleting del.lst...\n", {"CYGSS 20240302 123 ABC"}, {}},
        {"a longer line whose first 59 characters are a key", "del.lst", key59 + "YZ\n",
         "deleting del.lst...\n", {}, {}},
        {"the rest of an over-long line is no line", "del.lst",
         std::string(78, '-') + "CYGSS 20240302 123 ABC\n", "deleting del.lst...\n", {}, {}},
    };
    // clang-format on
    for (auto& c : cases) {
        progcase pc;
        pc.args = {c.arg};
        pc.env = {{"DB2", "OBS"}};
        // Both databases start with the same keys, so a deletion made in the wrong one shows in
        // one of the two comparisons below.
        pc.files = with(dbfiles(obs), dbfiles(obs, "OTHER"));
        pc.files["del.lst"] = c.list;
        auto r = runprog("purge", pc);
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        EXPECT_EQ(dbkeys(r.files), without(obs, c.obsgone)) << c.what;
        EXPECT_EQ(dbkeys(r.files, "OTHER"), without(obs, c.othergone)) << c.what;
    }
}

TEST(DeletionLists, Errors)
{
    // The list file is checked before the database: none.lst without DB2 gives the file message
    // and status 0, while an existing list without DB2 gives the database message and status 1.
    struct {
        const char* prog;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        int status;
        std::string err;
    } cases[] = {
        {"dropkeys", {}, {{"DB2", "OBS"}}, 0, "Usage: dropkeys fname\n"},
        {"purge", {}, {{"DB2", "OBS"}}, 0, "Usage: purge fname\n    or purge dbname-fname\n"},
        {"dropkeys", {"none.lst"}, {}, 0, "input file not exist - none.lst\n"},
        {"purge", {"none.lst"}, {}, 0, "input file not exist - none.lst\n"},
        {"purge", {"OTHER-none.lst"}, {}, 0, "input file not exist - none.lst\n"},
        {"dropkeys", {"del.lst"}, {}, 1, "Database not defined\n"},
        {"purge", {"del.lst"}, {}, 1, "Database not defined\n"},
    };
    for (auto& c : cases) {
        progcase pc;
        pc.args = c.args;
        pc.env = c.env;
        pc.files = dbfiles(obs);
        pc.files["del.lst"] = "CYGSS 20240301 123 ABC\n";
        auto r = runprog(c.prog, pc);
        EXPECT_EQ(r.status, c.status) << c.prog << " " << c.err;
        EXPECT_EQ(r.out, "") << c.prog << " " << c.err;
        EXPECT_EQ(r.err, c.err) << c.prog;
        EXPECT_EQ(dbkeys(r.files), obs) << c.prog << ": database untouched";
    }
}

// Every key of ks with the first word old replaced by renamed.
keylist renamed(const keylist& ks, const std::string& old, const std::string& to)
{
    keylist out;
    // The whole first word must equal old, so OL and OLDX stay as they are when OLD is renamed.
    // The rest of the key, from the blank on, is kept.
    for (const auto& k : ks)
        out.push_back(k.substr(0, k.find(' ')) == old ? to + k.substr(old.size()) : k);
    // A new name can move keys past their neighbours: OLD renamed to A comes before OL.
    std::sort(out.begin(), out.end());
    return out;
}

// Reading the keys back shows only what a walk through them finds, so the two files are also
// examined with dbcheck.
void expectsound(const kittest::progrun& r, const char* what)
{
    auto check = kittest::dbcheck(r.files.at("OBS.DBF"), r.files.at("OBS.CTL"));
    EXPECT_TRUE(check.problems.empty()) << what << "\n" << check.text();
}

TEST(Rekey, Renames)
{
    // OL and OLDX are the neighbours of OLD in key order; a comparison by prefix alone would take
    // OLDX along.
    keylist few = {"OL 20240301 100 ABC",    "OLD 20240301 100 ABC",  "OLD 20240302 100 ABC",
                   "OLD 2024030321 100 ABC", "OLDX 20240301 100 ABC", "ZZZ 20240301 100 ABC"};
    keylist big;
    for (int i = 0; i < 700; ++i) big.push_back(obskey("BIG", 2460000.0 + i));
    for (int i = 0; i < 300; ++i) big.push_back(obskey("AFTER", 2460000.0 + i));
    // 21 characters and 36 more make 57. Renaming OLD to OLDER adds two and reaches 59, which
    // still fits; OLDEST adds three and reaches 60, which does not.
    std::string long57 = "OLD 20240301 100 ABC " + std::string(36, 'x');
    keylist toolong = {"OLD 20240301 100 ABC", long57};
    // clang-format off
    struct {
        const char* what;
        keylist keys;
        std::string from, to;
        std::string out;
        keylist after;
    } cases[] = {
        {"three records, neighbours untouched", few, "OLD", "NEWNAME", "",
         renamed(few, "OLD", "NEWNAME")},
        {"to a name below the old one", few, "OLD", "A", "", renamed(few, "OLD", "A")},
        {"to a longer name that begins with the old one", few, "OLD", "OLDY", "",
         renamed(few, "OLD", "OLDY")},
        {"equal names", few, "OLD", "OLD", "", few},
        {"a star without records", few, "NONE", "NEW", "", few},
        {"a star over several leaves", big, "BIG", "CAB", "", renamed(big, "BIG", "CAB")},
        {"a renamed key of 59 characters", toolong, "OLD", "OLDER", "",
         {"OLDER 20240301 100 ABC", "OLDER" + long57.substr(3)}},
        {"a renamed key of 60 characters keeps its name", toolong, "OLD", "OLDEST",
         "too long - " + long57 + "\n", {long57, "OLDEST 20240301 100 ABC"}},
    };
    // clang-format on
    for (auto& c : cases) {
        progcase pc;
        pc.args = {c.from, c.to};
        pc.env = {{"DB2", "OBS"}};
        pc.files = dbfiles(c.keys);
        auto r = runprog("rekey", pc);
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.err, "") << c.what;
        EXPECT_EQ(dbkeys(r.files), c.after) << c.what;
        expectsound(r, c.what);
    }
    EXPECT_EQ(long57.size(), 57u);
}

TEST(Rekey, RefusedNamesChangeNothing)
{
    keylist few = {"OLD 20240301 100 ABC", "OLD 20240302 100 ABC"};
    // A blank inside the new name would end the star name early: "NEW NAME" would turn the records
    // into those of a star NEW with NAME in place of the date. The other names are empty, a lone
    // blank, or begin with byte 0x7f or higher. Each is refused before any record changes.
    for (std::string to : {std::string(""), std::string("NEW NAME"), std::string("\x7fNEW"),
                           std::string("\x80NEW"), std::string("\xffNEW"), std::string(" ")}) {
        progcase pc;
        pc.args = {"OLD", to};
        pc.env = {{"DB2", "OBS"}};
        pc.files = dbfiles(few);
        auto r = runprog("rekey", pc);
        EXPECT_EQ(r.status, 1) << "[" << to << "]";
        EXPECT_EQ(r.out, "") << "[" << to << "]";
        EXPECT_EQ(r.err, "illegal new name - " + to + "\nrename failed\n") << "[" << to << "]";
        EXPECT_EQ(dbkeys(r.files), few) << "[" << to << "]";
    }
}

TEST(Rekey, UsageAndDatabase)
{
    // DB2 stays undefined throughout: one argument gives the usage text and status 0, so the
    // database is looked for only once both names are present.
    progcase pc;
    pc.args = {"OLD"};
    auto r = runprog("rekey", pc);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Usage:  rekey oldname newname\n");
    pc.args = {"OLD", "NEW"};
    r = runprog("rekey", pc);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Database not defined\n");
}

TEST(Replkey, PutsTheOldKeyBackWhenTheNewOneIsRefused)
{
    kittest::scopeddir dir;
    db::createdb("T");
    // The handle has the same name as the namespace. This works because a name before :: is never
    // looked up as a variable, so db::opendb still means the namespace.
    db::dbhandle* db = db::opendb("T", 100);
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(db::dbinsert(db, "A 1"), 0);
    // Both refused calls must leave "A 1" in place; otherwise the later rename to "D 1" could not
    // return 0.
    EXPECT_EQ(dbcmd::replkey(db, "A 1", "\x80 1"), dbcmd::RENREFUSED);
    EXPECT_EQ(dbcmd::replkey(db, "A 1", ""), dbcmd::RENREFUSED);
    // With no old key to replace, the new one must not be inserted either; the list read at the
    // end has no "C 1".
    EXPECT_EQ(dbcmd::replkey(db, "B 1", "C 1"), -1) << "an old key not present";
    EXPECT_EQ(dbcmd::replkey(db, "A 1", "D 1"), 0);
    db::cursor c;
    db::setkey(c, "");
    keylist keys;
    while (db::getnext(db, &c) == 0) keys.push_back(c.key);
    EXPECT_EQ(keys, keylist{"D 1"});
    db::closedb(db);
}

TEST(Replkey, ADeletionThatFailsHalfWayChangesNothing)
{
    // Three leaves of keys in ascending order: the first (page 0) holds 127 entries, so a
    // deletion there takes a sibling; the root (32768) names the second leaf (16384) through
    // a position beyond the file, so the sibling cannot be read. dbdelete then answers -1
    // with the key already gone from the leaf: nothing of the session may reach the files.
    kittest::scopeddir dir;
    db::createdb("T");
    db::dbhandle* db = db::opendb("T", 100);
    ASSERT_NE(db, nullptr);
    keylist all;
    // 381 is 3 times 127, which gives the three leaves; with the root the file has four pages.
    for (int i = 0; i < 381; ++i) all.push_back(obskey("OLD", 2460000.0 + i));
    for (const auto& k : all) ASSERT_EQ(db::dbinsert(db, k.c_str()), 0);
    db::closedb(db);
    std::string dbf = kittest::readfile("T.DBF");
    ASSERT_EQ(dbf.size(), 4u * db::PAGESIZE);
    uint8_t* page2 = reinterpret_cast<uint8_t*>(&dbf[2 * db::PAGESIZE]);
    // Confirms that this entry really leads to the second leaf before it is changed. If the page
    // layout ever differs, the test stops here instead of damaging some other field.
    ASSERT_EQ(db::pg::lowptr(page2, 2), 16384);
    // Page 20 lies far beyond the end of a four-page file, so reading the sibling must fail.
    db::pg::setlowptr(page2, 2, 20 * db::PAGESIZE);
    // dbf now holds the damaged image, and the comparison at the end is against that image.
    kittest::writefile("T.DBF", dbf);
    std::string ctl = kittest::readfile("T.CTL");

    db = db::opendb("T", 100);
    ASSERT_NE(db, nullptr);
    {
        // The inner block limits the capture of stderr to the failing call.
        kittest::capturefd err(stderr);
        // all[0] is the lowest key and so lies in the first leaf, the one too small to lose an
        // entry without its sibling. NEW is as long as OLD, so length cannot be the reason for the
        // failure.
        EXPECT_EQ(dbcmd::replkey(db, all[0].c_str(), ("NEW" + all[0].substr(3)).c_str()), -1);
        EXPECT_NE(err.text().find("FILE read failed"), std::string::npos);
    }
    // Closing is the last chance for changed pages to be written, so the files are compared after
    // it.
    db::closedb(db);
    EXPECT_EQ(kittest::readfile("T.DBF"), dbf) << "the record is kept under its old name";
    EXPECT_EQ(kittest::readfile("T.CTL"), ctl);
    // The engine was called directly here and not through runprog, so the failure it recorded is
    // cleared before other tests run.
    platform::clearfailure();
}

TEST(Aliasfix, RenamesReportLines)
{
    // 22 characters and 36 more make 58, the longest line aliasfix accepts; one more and the line
    // is reported and not passed on.
    std::string l58 = "OLDA 20240301 100 XYZ " + std::string(36, 'x');
    std::string l59 = l58 + "y";
    // The line has 46 characters, but its new name is 20 long instead of 5, which would make 61.
    // It is then written unchanged and reported, unlike a line too long at the start, which is
    // dropped.
    std::string grows = "SHORT " + std::string(40, 'x');
    std::string longname(20, 'L');
    struct {
        const char* what;
        std::string in, out, err;
    } cases[] = {
        {"renamed", "OLDA 20240301 100 XYZ\n", "NEWA 20240301 100 XYZ\n", ""},
        {"a 58-character line is renamed", l58 + "\n", "NEWA" + l58.substr(4) + "\n", ""},
        {"a 59-character line is too long", l59 + "\n", "", "too long - " + l59 + "\n"},
        {"a star ALIAS lacks passes", "CYGSS 20240301 123 ABC\n", "CYGSS 20240301 123 ABC\n", ""},
        {"a rename that would be too long", grows + "\n", grows + "\n",
         "rename error - " + grows + "\n"},
        {"empty line", "\n", "\n", ""},
        {"CR LF and a last line without one", "OLDA 1\r\nOLDA 2", "NEWA 1\nNEWA 2\n", ""},
        {"the rest of an over-long line is no line",
         std::string(255, '-') + "OLDA 20240301 100 XYZ\n", "",
         "too long - " + std::string(255, '-') + "OLDA 20240301 100 XYZ\n"},
    };
    for (auto& c : cases) {
        progcase pc;
        pc.env = {{"SYS2", "sys"}};
        // One database entry is one pair: the old name, a blank and the new name.
        pc.files = dbfiles({"OLDA NEWA", "SHORT " + longname}, "sys/ALIAS");
        // aliasfix works as a filter, reading lines from its input and writing them to its output.
        // A CR before the line end is dropped, and a last line without a line end gets one.
        pc.input = c.in;
        auto r = runprog("aliasfix", pc);
        EXPECT_EQ(r.status, 0) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
    }
    // Without ALIAS the lines pass unchanged.
    progcase pc;
    // There is no ALIAS database under nosys, and that is not treated as an error.
    pc.env = {{"SYS2", "nosys"}};
    pc.input = "OLDA 1\nOLDA 2\n";
    auto r = runprog("aliasfix", pc);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "OLDA 1\nOLDA 2\n");
}

}  // namespace
