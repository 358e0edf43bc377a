/*
 * Feeds hand-made database files to the pagedump program and checks the key listing it writes.
 * Pages are composed in memory by page(), joined or cut as strings, and passed in as the file
 * X.DBF. The tests cover intact pages, counts that cannot be trusted, a last page that is too
 * short, and the failures to open a file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "db/page.h"
#include "tests/support/files.h"
#include "tests/support/runprog.h"

using kittest::progcase;
using kittest::runprog;

namespace {

// A page with the given count and keys in its first slots.
std::string page(int16_t ndata, const std::vector<std::string>& keys)
{
    // The zero fill ends shorter keys with a NUL. A key of 60 bytes gets none inside its slot,
    // which the tests of full keys rely on.
    std::string p(db::PAGESIZE, '\0');
    auto* b = reinterpret_cast<uint8_t*>(p.data());
    db::pg::setpageatr(b, 1);
    db::pg::setndata(b, ndata);
    for (size_t i = 0; i < keys.size(); ++i)
        std::memcpy(db::pg::entryat(b, static_cast<int>(i)), keys[i].data(),
                    std::min<size_t>(keys[i].size(), db::KEYLEN));
    return p;
}

std::string highline() { return std::string(db::highkey, 59) + "\n"; }

TEST(Pagedump, NewDatabase)
{
    auto made = runprog("newdb", {{"OBS"}});
    auto r = runprog("pagedump", {{"OBS.DBF"}, {}, "", {{"OBS.DBF", made.files["OBS.DBF"]}}});
    EXPECT_EQ(r.status, 0);
    // The empty key in slot 0 of a new database is listed too, as an empty line before the high
    // key.
    EXPECT_EQ(r.out, "\n" + highline());
    EXPECT_EQ(r.err, "");
}

TEST(Pagedump, PagesInFileOrder)
{
    std::string file = page(3, {"", "AQLeta 19900101 40 ABC", "CYGSS 1990"}) +
                       page(2, {"CYGSS 1991", std::string(db::highkey, 59)});
    auto r = runprog("pagedump", {{"X.DBF"}, {}, "", {{"X.DBF", file}}});
    EXPECT_EQ(r.out, "\nAQLeta 19900101 40 ABC\nCYGSS 1990\nCYGSS 1991\n" + highline());
}

TEST(Pagedump, BrokenCountListsLetterSlotsCut)
{
    std::string full60(60, 'Q');  // fills its 60 bytes without a NUL
    // With a broken count a slot is listed if its first byte is an ASCII letter, and its key is
    // cut at the first byte outside printable ASCII. The empty slot before "zLast" shows that the
    // scan goes on past a gap. The split literals keep the 'c' of "cut" from being read as another
    // hex digit of the escape.
    std::vector<std::string> keys = {"Abc\x01zz",
                                     "1digit",
                                     " blank",
                                     "\xe0kanji",
                                     "ok\x7f"
                                     "cut",
                                     "ok\xe0"
                                     "cut",
                                     full60,
                                     "",
                                     "zLast"};
    const std::string expect =
        "number error, all listed here\nAbc\nok\nok\n" + full60 + "\nzLast\n";
    for (int16_t n : {0, -3, 255, 300}) {
        auto r = runprog("pagedump", {{"X.DBF"}, {}, "", {{"X.DBF", page(n, keys)}}});
        EXPECT_EQ(r.status, 0) << n;
        EXPECT_EQ(r.out, expect) << n;
    }
}

TEST(Pagedump, KeyFillingSixtyBytesIsWrittenWhole)
{
    std::string key60(60, 'K');
    auto r = runprog("pagedump", {{"X.DBF"}, {}, "", {{"X.DBF", page(1, {key60})}}});
    EXPECT_EQ(r.out, key60 + "\n");
}

TEST(Pagedump, ShortLastPageShowsNoStaleKeys)
{
    std::string first = page(2, {"AAA", "BBB"});
    // The count still says 2, but the file ends after one slot, at byte 80 of the page. The
    // missing key must come out as an empty line, not as "BBB" left from the page before.
    std::string second = page(2, {"CCC"}).substr(0, 16 + 64);  // second slot missing
    auto r = runprog("pagedump", {{"X.DBF"}, {}, "", {{"X.DBF", first + second}}});
    EXPECT_EQ(r.out, "AAA\nBBB\nCCC\n\n");
}

TEST(Pagedump, EmptyFileAndErrors)
{
    auto r = runprog("pagedump", {{"X.DBF"}, {}, "", {{"X.DBF", ""}}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");

    r = runprog("pagedump", {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Usage: pagedump fbname.dbf [>out]\n");

    r = runprog("pagedump", {{"MISSING.DBF"}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "open error\n");
    EXPECT_EQ(r.out, "");

    std::string dir = kittest::mktempdir();
    kittest::writefile(dir + "/RO.DBF", page(1, {"A"}));
    // A file that can be read but not written is still an open error, so read permission alone is
    // not enough for pagedump.
    chmod((dir + "/RO.DBF").c_str(), 0444);
    progcase c{{"RO.DBF"}};
    c.cwd = dir;
    r = runprog("pagedump", c);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "open error\n");
    kittest::rmtree(dir);
}

}  // namespace
