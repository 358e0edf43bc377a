/*
 * The tests build small databases with the real engine in temporary directories and point SYS2 at
 * them, so that the lookups find them by the path rule a program uses. The vartypedb and aliasdb
 * records carry state from call to call: the first lookup opens the database, later ones use it
 * again, and the close functions return 0 if one was open and -1 if not. For that reason a test
 * has to build its database before the first lookup with a record. Several tests use this order on
 * purpose, to show what a record remembers after a close or a failed open.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "db/db.h"
#include "db/dbname.h"
#include "records/sysdb.h"
#include "tests/support/doubles.h"
#include "tests/support/files.h"

namespace {

// Builds the database dir/name holding keys, with the engine.
void makedb(const std::string& dir, const char* name, const std::vector<std::string>& keys)
{
    std::string base = dir + "/" + name;
    {
        // Anything createdb prints goes into the capture and not among the test's own output; the
        // braces end the capture before the keys go in.
        kittest::capturefd quiet(stdout);
        db::createdb(base.c_str());
    }
    db::dbhandle* h = db::opendb(base.c_str(), 100);
    // The ASSERT macros need a function that returns void, and a failure leaves this helper only:
    // the calling test runs on, with the database absent or partly filled.
    ASSERT_NE(h, nullptr);
    for (const auto& k : keys) ASSERT_EQ(db::dbinsert(h, k.c_str()), 0) << k;
    db::closedb(h);
}

// A system directory of its own, named by SYS2 for the test.
struct sysdir {
    // Members are initialised in the order they are declared, so dir has to stand before env,
    // which reads it.
    std::string dir = kittest::mktempdir();
    kittest::mapenv env{{{"SYS2", dir}}};
    // Tests declare their sysdir first. Locals are destroyed in reverse order, so a record
    // declared after it is gone before the directory is removed.
    ~sysdir() { kittest::rmtree(dir); }
};

// The name is joined to SYS2 with a backslash, on a Linux path as well, unless the value already
// ends in a backslash or a colon: "A:" gives "A:VARTYPE". An empty or unset SYS2 gives the bare
// name.
TEST(Syspath, Sys2Rule)
{
    const struct {
        const char* what;
        const char* sys2;  // nullptr: unset
        const char* path;
    } cases[] = {
        {"a directory", "C:\\SYS", "C:\\SYS\\VARTYPE"},
        {"ending in a backslash", "C:\\SYS\\", "C:\\SYS\\VARTYPE"},
        {"a drive", "A:", "A:VARTYPE"},
        {"a Linux directory", "/var/kit", "/var/kit\\VARTYPE"},
        {"empty", "", "VARTYPE"},
        {"unset", nullptr, "VARTYPE"},
    };
    for (const auto& c : cases) {
        kittest::mapenv env;
        // A null sys2 adds no entry, which makes the unset case; the empty string is entered and
        // so is tested apart from it.
        if (c.sys2) env.vars["SYS2"] = c.sys2;
        EXPECT_EQ(records::syspath("VARTYPE"), c.path) << c.what;
    }
}

// The three outcomes in turn: a null name is refused with a fixed message, a missing database
// gives null with some message, and an existing one gives a handle that can be searched.
TEST(Opensysdb, NullNameAndMissingDatabase)
{
    sysdir s;
    {
        kittest::capturefd err(stderr);
        EXPECT_EQ(records::opensysdb(nullptr, 70), nullptr);
        EXPECT_EQ(err.text(), "illegal function call - opensysdb\nnull pointer not allowed\n");
    }
    {
        kittest::capturefd err(stderr);
        EXPECT_EQ(records::opensysdb("VARTYPE", 70), nullptr);
        EXPECT_NE(err.text(), "");  // opendb says why
    }
    // Built only now, because the block above needs the directory without a VARTYPE.
    makedb(s.dir, "VARTYPE", {"CYGSS UGSS"});
    db::dbhandle* h = records::opensysdb("VARTYPE", 70);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(records::starexist(h, "CYGSS"), 1);
    db::closedb(h);
}

// A key is a star name, a blank and a type. The type is the second word alone, so "LYRX UGSS+ZAND
// ECL" gives "UGSS+ZAND". The name has to equal the whole first word. Where nothing is found the
// result is -1 and out is made empty.
TEST(Getvartype, LooksUpTheFirstKeyOfTheStar)
{
    sysdir s;
    makedb(s.dir, "VARTYPE",
           {"CYGSS UGSS", "CYGSSX M", "LYRX UGSS+ZAND ECL", "AQLV UG", "AQLV ZZ", "ORIU"});
    const struct {
        const char* name;
        int result;
        const char* type;
    } cases[] = {
        {"CYGSS", 0, "UGSS"}, {"CYGSS", 0, "UGSS"},  // answered again from the cache
        {"CYGS", -1, ""},                            // a prefix of a star is no star
        {"CYGSSX", 0, "M"},   {"LYRX", 0, "UGSS+ZAND"},
        {"AQLV", 0, "UG"},  // the first key in key order gives the type
        {"ORIU", -1, ""},   // a key without a type is not found as its own entry
        {"ZZZ", -1, ""},    // after every key
        {"", -1, ""},         {"AQLV", 0, "UG"},
    };
    // One record serves all the cases, so the open database and the remembered lookups pass from
    // one to the next. AQLV is asked again at the end to show that the misses before it did no
    // harm.
    records::vartypedb vt;
    for (const auto& c : cases) {
        char out[db::KEYLEN];
        // Old text in out makes a miss that leaves the buffer alone show up as "junk" instead of
        // "".
        std::strcpy(out, "junk");
        EXPECT_EQ(records::getvartype(&vt, out, c.name, 0), c.result) << c.name;
        EXPECT_STREQ(out, c.type) << c.name;
    }
    char out[db::KEYLEN];
    // A key holds at most 59 characters, so a name of 59 leaves no room for a blank and a type.
    // The name of 200 is longer than any key and than out itself.
    std::string name59(59, 'A');
    EXPECT_EQ(records::getvartype(&vt, out, name59.c_str(), 0), -1);
    EXPECT_STREQ(out, "");
    std::string name200(200, 'A');
    EXPECT_EQ(records::getvartype(&vt, out, name200.c_str(), 0), -1);
}

TEST(Getvartype, CacheOutlivesAClose)
{
    sysdir s;
    makedb(s.dir, "VARTYPE", {"PERBETA EA"});
    records::vartypedb vt;
    char out[db::KEYLEN];
    EXPECT_EQ(records::getvartype(&vt, out, "PERBETA", 0), 0);
    EXPECT_STREQ(out, "EA");
    EXPECT_EQ(records::closevartype(&vt), 0);
    // The first close has already given up the database, so there is nothing left to close.
    EXPECT_EQ(records::closevartype(&vt), -1);
    // A new VARTYPE with another type: the remembered lookup still answers.
    kittest::rmtree(s.dir);
    std::string other = kittest::mktempdir();
    makedb(other, "VARTYPE", {"PERBETA XX", "PERRHO SRB"});
    kittest::mapenv env({{"SYS2", other}});
    EXPECT_EQ(records::getvartype(&vt, out, "PERBETA", 0), 0);
    EXPECT_STREQ(out, "EA");
    // PERRHO was not asked for before, so the cache can't answer. The record has to open a
    // database again after its close, and SRB is found only in the new one.
    EXPECT_EQ(records::getvartype(&vt, out, "PERRHO", 0), 0);
    EXPECT_STREQ(out, "SRB");
    EXPECT_EQ(records::closevartype(&vt), 0);
    // No sysdir owns this directory, so the test removes it itself, once the database in it is
    // closed.
    kittest::rmtree(other);
}

// A record remembers that its open failed. Later lookups with it return -1 at once, without
// another try and without another message.
TEST(Getvartype, AFailedOpenIsNotRetriedWithTheSameRecord)
{
    sysdir s;
    records::vartypedb vt;
    char out[db::KEYLEN];
    {
        kittest::capturefd err(stderr);
        EXPECT_EQ(records::getvartype(&vt, out, "CYGSS", 0), -1);
        EXPECT_NE(err.text(), "");  // opendb says why, once
    }
    // The database appears between the two lookups, so a second try would find CYGSS and return 0.
    // The -1 and the empty stderr below therefore prove that there was none.
    makedb(s.dir, "VARTYPE", {"CYGSS UGSS"});
    {
        kittest::capturefd err(stderr);
        EXPECT_EQ(records::getvartype(&vt, out, "CYGSS", 0), -1);
        EXPECT_EQ(err.text(), "");
    }
    EXPECT_STREQ(out, "");
    EXPECT_EQ(records::closevartype(&vt), -1);
    // A record of its own, as the next run has, opens it.
    records::vartypedb fresh;
    EXPECT_EQ(records::getvartype(&fresh, out, "CYGSS", 0), 0);
    EXPECT_STREQ(out, "UGSS");
}

// The name is compared with the whole first word of a key: CYGS is a prefix of CYGSS and still
// gives 0. An empty name, a null handle and a database without keys also give 0.
TEST(Starexist, FirstWordOfSomeKey)
{
    sysdir s;
    makedb(s.dir, "OBS", {"CYGSS 19990101 123 ABC", "CYGSSX 19990101 123 ABC", "LEOR 2000"});
    makedb(s.dir, "EMPTY", {});
    db::dbhandle* h = db::opendb((s.dir + "/OBS").c_str(), 100);
    ASSERT_NE(h, nullptr);
    const struct {
        const char* name;
        int found;
    } cases[] = {
        {"CYGSS", 1}, {"CYGSSX", 1}, {"CYGS", 0}, {"LEOR", 1}, {"LEO", 0}, {"ZZ", 0}, {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(records::starexist(h, c.name), c.found) << c.name;
    // 60 characters are one more than a key can hold, and 300 go far beyond it; both are plain
    // misses.
    EXPECT_EQ(records::starexist(h, std::string(60, 'C').c_str()), 0);
    EXPECT_EQ(records::starexist(h, std::string(300, 'C').c_str()), 0);
    EXPECT_EQ(records::starexist(nullptr, "CYGSS"), 0);
    db::closedb(h);
    db::dbhandle* e = db::opendb((s.dir + "/EMPTY").c_str(), 100);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(records::starexist(e, "CYGSS"), 0);
    db::closedb(e);
}

struct aliascase {
    const char* what;
    std::vector<std::string> keys;
    const char* name;
    // 0 if at least one renaming was followed, -1 if the name has no entry; out holds a name in
    // both cases.
    int result;
    const char* out;
    std::string printed;  // in verbose mode
};

// Each new name is looked up in turn until one has no entry or ten steps are done. With "A B" and
// "B C", A goes to B and then to C. The verbose line names the star asked for at each step, not
// the name reached, so that chain prints "renamed  A" twice. Ten steps round the cycle of A and B
// end on A again, and ten steps along the longer chain end on K.
TEST(Aliasname, FollowsRenamings)
{
    const std::string a = "    renamed  A\n";
    std::string ten;
    for (int i = 0; i < 10; ++i) ten += a;
    // clang-format off
    const aliascase cases[] = {
        {"a chain of two", {"A B", "B C"}, "A", 0, "C", a + a},
        {"the end of a chain", {"A B", "B C"}, "C", -1, "C", "    original  C\n"},
        {"the middle of a chain", {"A B", "B C"}, "B", 0, "C", "    renamed  B\n"},
        {"a cycle stops after ten steps", {"A B", "B A"}, "A", 0, "A", ten},
        {"a longer chain stops at ten", {"A B", "B C", "C D", "D E", "E F", "F G", "G H", "H I",
          "I J", "J K", "K L", "L M"}, "A", 0, "K", ten},
        {"blanks before the new name", {"A   B"}, "A", 0, "B", a},
        {"a prefix is not the star", {"AB C"}, "A", -1, "A", "    original  A\n"},
        {"words after the new name", {"A B extra"}, "A", 0, "B", a},
        {"no ALIAS entries", {}, "A", -1, "A", "    original  A\n"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Each case needs an ALIAS database with its own keys, and so a directory and a record of
        // its own.
        sysdir s;
        makedb(s.dir, "ALIAS", c.keys);
        records::aliasdb al;
        char out[db::KEYLEN];
        {
            kittest::capturefd so(stdout);
            EXPECT_EQ(records::aliasname(&al, out, c.name, 0, 1), c.result) << c.what;
            EXPECT_EQ(so.text(), c.printed) << c.what;
        }
        EXPECT_STREQ(out, c.out) << c.what;
        {
            // The same lookup with the last argument 0 has to give the same result and print
            // nothing.
            kittest::capturefd so(stdout);
            EXPECT_EQ(records::aliasname(&al, out, c.name, 0, 0), c.result) << c.what;
            EXPECT_EQ(so.text(), "") << c.what;
        }
        EXPECT_EQ(records::closealias(&al), 0) << c.what;
    }
}

TEST(Aliasname, LongNamesAndNoAlias)
{
    sysdir s;
    records::aliasdb al;
    EXPECT_EQ(records::closealias(&al), -1);
    std::string longname(80, 'L');
    // "OLD " and 55 characters make 59, the longest key, so this is the longest new name that a
    // star of three letters can have.
    std::string newname(55, 'N');
    makedb(s.dir, "ALIAS", {"OLD " + newname});
    char out[db::KEYLEN];
    EXPECT_EQ(records::aliasname(&al, out, "OLD", 0, 0), 0);
    EXPECT_EQ(std::string(out), newname);
    // A name no key can hold is never mapped; out gets what fits.
    EXPECT_EQ(records::aliasname(&al, out, longname.c_str(), 0, 0), -1);
    EXPECT_EQ(std::string(out), std::string(59, 'L'));
    EXPECT_EQ(records::closealias(&al), 0);
    EXPECT_EQ(records::closealias(&al), -1);
}

// Unlike aliasname, a line whose star has no entry counts as success and is copied as it is. A
// line that would grow past 59 characters gives -1, and out then holds the old line, not a cut
// one.
TEST(Aliasline, RenamesTheFirstWord)
{
    sysdir s;
    std::string old = "OLDNAME";
    std::string longer(12, 'N');
    makedb(s.dir, "ALIAS", {"CYGOLD CYGSS", "OLDNAME " + longer, "GONE "});
    // "OLDNAME" + tail of 52 characters is 59; renamed it is 64.
    std::string tail52 = " 19990101 123 ABC " + std::string(52 - 18, 'x');
    // "OLDNAME" and 47 characters make 54; with the new name of 12 it is 59, which just fits.
    std::string tail47 = " 19990101 123 ABC " + std::string(47 - 18, 'x');
    const struct {
        const char* what;
        std::string in;
        int result;
        std::string out;
        std::string printed;  // verbose
    } cases[] = {
        {"renamed", "CYGOLD 19990101 123 ABC", 0, "CYGSS 19990101 123 ABC",
         "    renamed  CYGOLD\n"},
        {"no entry", "LEOR 19990101 123 ABC", 0, "LEOR 19990101 123 ABC", "    original  LEOR\n"},
        {"a line of one word", "CYGOLD", 0, "CYGSS", "    renamed  CYGOLD\n"},
        {"renamed to exactly 59", old + tail47, 0, longer + tail47, "    renamed  OLDNAME\n"},
        {"renamed to 60 or more", old + tail52, -1, old + tail52,
         "    renamed  OLDNAME\ntoo long - " + old + tail52 + "\n"},
    };
    records::aliasdb al;
    for (const auto& c : cases) {
        char out[100];
        {
            kittest::capturefd so(stdout);
            EXPECT_EQ(records::aliasline(&al, out, c.in.c_str(), 0, 1), c.result) << c.what;
            EXPECT_EQ(so.text(), c.printed) << c.what;
        }
        EXPECT_EQ(std::string(out), c.out) << c.what;
        {
            kittest::capturefd so(stdout);
            EXPECT_EQ(records::aliasline(&al, out, c.in.c_str(), 0, 0), c.result) << c.what;
            EXPECT_EQ(so.text(), "") << c.what;
        }
    }
    // A line longer than the output buffer is cut and refused, never overrun.
    char small[16];
    std::string line = "CYGOLD 19990101 123 ABC";
    EXPECT_EQ(records::aliasline(&al, small, line.c_str(), 0, 0), -1);
    EXPECT_EQ(std::string(small), line.substr(0, 15));
    // A renamed line that fits the key length but not the buffer is refused whole.
    char tight[24];
    std::string l2 = "OLDNAME 19990101 123";  // 20; renamed 25
    // The renamed line needs 26 bytes with its NUL and tight has 24, while the old line needs 21
    // and is copied in full.
    EXPECT_EQ(records::aliasline(&al, tight, l2.c_str(), 0, 0), -1);
    EXPECT_EQ(std::string(tight), l2);
}

// replname changes the line in place. The tail has 17 characters, so a name of 42 gives exactly 59
// and passes, and one of 43 gives 60 and is refused with the line left as it was. A line that
// begins with a blank has an empty first word, so the new name is put in front of it.
TEST(Replname, FirstWordReplacedWithinTheKeyLength)
{
    const std::string tail = " 19990101 123 ABC";
    const struct {
        const char* what;
        std::string line;
        std::string word;
        int result;
        std::string after;
    } cases[] = {
        {"shorter name", "CYGOLDNAME" + tail, "CYGSS", 0, "CYGSS" + tail},
        {"longer name", "CYGSS" + tail, "CYGOLDNAME", 0, "CYGOLDNAME" + tail},
        {"a 59-character line, longer name", std::string(42, 'N') + tail, std::string(43, 'M'), -1,
         std::string(42, 'N') + tail},
        {"a 59-character line, shorter name", std::string(42, 'N') + tail, "CYGSS", 0,
         "CYGSS" + tail},
        {"exactly 59 after", "CYGSS" + tail, std::string(42, 'M'), 0, std::string(42, 'M') + tail},
        {"60 after", "CYGSS" + tail, std::string(43, 'M'), -1, "CYGSS" + tail},
        {"a line without a blank", "CYGSS", "LEOR", 0, "LEOR"},
        {"a line beginning with a blank", tail, "CYGSS", 0, "CYGSS" + tail},
    };
    for (const auto& c : cases) {
        char line[db::KEYLEN];
        // The filling leaves no zero bytes behind the text, so a longer line written without its
        // NUL would show a '#' in the comparison.
        std::memset(line, '#', sizeof line);
        std::strcpy(line, c.line.c_str());
        EXPECT_EQ(records::replname(line, c.word.c_str()), c.result) << c.what;
        EXPECT_EQ(std::string(line), c.after) << c.what;
    }
}

}  // namespace
