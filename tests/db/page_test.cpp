/*
 * Pins down the ground rules of the database: how keys are ordered and padded, how integers lie in
 * a page, how file names come from a database name, and how a failed creation ends. Most tests run
 * a table of cases through one loop and print the case on failure. The comparison and packing
 * tests call plain functions on local buffers; the name and creation tests first set up an
 * environment or a file system in memory, which the called code then uses.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "db/dbname.h"
#include "db/page.h"
#include "tests/support/doubles.h"

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

TEST(KeyOrder, UnsignedBytesProperPrefixFirst)
{
    struct {
        const char* what;
        std::string a, b;
        int order;
    } cases[] = {
        {"prefix sorts first", "ab", "ab ", -1},
        {"ab before b", "ab", "b", -1},
        {"8-bit byte after 0x7E", "a\xe0", "a~", 1},
        {"equal", "CYGSS 19900101", "CYGSS 19900101", 0},
        {"CYGSS2 after the CYGSS range", "CYGSS2 1", "CYGSS \x7f", 1},
        {"highkey above any text", db::highkey, "~~~~", 1},
        {"lowkey below any text", "", "A", -1},
    };
    for (const auto& c : cases) {
        char a[db::KEYLEN] = {}, b[db::KEYLEN] = {};
        c.a.copy(a, db::KEYLEN - 1);
        c.b.copy(b, db::KEYLEN - 1);
        // Bytes must count as unsigned: 0xE0 is 224 and sorts after 0x7E, 126, but as a signed
        // char it would be -32 and sort before it.
        EXPECT_EQ(sign(db::keycmp(a, b)), c.order) << c.what;
    }
}

// The order of whole key fields is the byte order of their texts: keys that share long
// prefixes, differ in 8-bit bytes or in the last bytes of a field, one a prefix of the other.
TEST(KeyOrder, WholeFieldsCompareAsBytes)
{
    std::mt19937 rng(7);
    const char alphabet[] = {'A', 'B', ' ', 'a', '\x7e', '\x7f', '\x80', '\xff'};
    // Keeps the first from bytes of f and redraws the rest. from may be at most KEYLEN - 1, or the
    // modulo would be by zero; at 59 the length can only be 59 and nothing is redrawn.
    auto field = [&](std::string& f, int from) {
        f.resize(db::KEYLEN, '\0');
        // at most 59: a NUL follows
        int len = from + static_cast<int>(rng() % (db::KEYLEN - from));
        for (int i = from; i < len; i++) f[i] = alphabet[rng() % 8];
        // b starts as a copy of a, so a shorter draw must clear the end of the old text.
        std::fill(f.begin() + len, f.end(), '\0');
    };
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    std::string a, b;
    for (int t = 0; t < 200000; t++) {
        field(a, 0);
        b = a;
        // The same up to some byte of a's text, then others.
        field(b, static_cast<int>(rng() % (strnlen(a.data(), db::KEYLEN) + 1)));
        ASSERT_EQ(sign(db::fieldcmp(a.data(), b.data())), sign(db::keycmp(a.data(), b.data())))
            << t << ": " << a << " / " << b;
    }
}

TEST(KeyRules, EndKeysAndSentinels)
{
    EXPECT_TRUE(db::endkey(""));
    EXPECT_TRUE(db::endkey("\x7f"));
    EXPECT_TRUE(db::endkey("\x80x"));
    EXPECT_TRUE(db::endkey(db::highkey));
    EXPECT_FALSE(db::endkey("A"));
    EXPECT_FALSE(db::endkey(" "));
    EXPECT_EQ(static_cast<unsigned char>(db::highkey[0]), 0x7F);
    for (int i = 1; i < 59; ++i) EXPECT_EQ(static_cast<unsigned char>(db::highkey[i]), 0xFF) << i;
    EXPECT_EQ(db::highkey[59], 0);
}

TEST(MkEntry, KeepsTheFirst59BytesZeroPadded)
{
    db::entry e;
    db::mkentry(e, std::string(70, 'k').c_str());
    EXPECT_EQ(std::string(e.key), std::string(59, 'k'));
    EXPECT_EQ(e.lowptr, -1);
    // The entry still holds 59 letters k here, so the loop below fails unless mkentry clears the
    // whole field behind AB.
    db::mkentry(e, "AB");
    for (int i = 2; i < db::KEYLEN; ++i) EXPECT_EQ(e.key[i], 0);
}

TEST(LittleEndian, FieldsRoundTrip)
{
    uint8_t b[4];
    // -2 is 0xFFFFFFFE, so its lowest byte 0xFE comes first; 16384 below is 0x4000 and puts 0x40
    // into the second byte.
    db::put32(b, -2);
    EXPECT_EQ(b[0], 0xFE);
    EXPECT_EQ(b[3], 0xFF);
    EXPECT_EQ(db::get32(b), -2);
    db::put32(b, 16384);
    EXPECT_EQ(b[0], 0x00);
    EXPECT_EQ(b[1], 0x40);
    db::put16(b, -1);
    EXPECT_EQ(db::get16(b), -1);
}

TEST(NameRule, CutsTheLastComponentAtItsFirstDot)
{
    struct {
        const char* name;
        const char* db2;  // nullptr: unset
        const char* dbf;  // nullptr: refused
    } cases[] = {
        {"OBS", nullptr, "OBS.DBF"},
        {"OBS.DBF", nullptr, "OBS.DBF"},
        {"OBS.X.Y", nullptr, "OBS.DBF"},
        {"../db/OBS", nullptr, "../db/OBS.DBF"},
        {"/tmp/tmp.x/OBS.DBF", nullptr, "/tmp/tmp.x/OBS.DBF"},
        {"NEW.DIR\\OBS", nullptr, "NEW.DIR\\OBS.DBF"},
        {"", "MAIN.DBF", "MAIN.DBF"},
        {nullptr, "DATA/OBS", "DATA/OBS.DBF"},
        {"", nullptr, nullptr},
        {"", "", nullptr},
        {"a/very/long/path/that/goes/on/and/on/past/seventy/five/characters/to/the/base/NAME",
         nullptr,
         "a/very/long/path/that/goes/on/and/on/past/seventy/five/characters/to/the/base/NAME.DBF"},
    };
    for (const auto& c : cases) {
        // A new environment for each case, so a DB2 set by one row cannot answer for the next.
        kittest::mapenv env;
        if (c.db2) env.vars["DB2"] = c.db2;
        db::dbnames n;
        int rc = db::setdbname(c.name, n);
        if (!c.dbf) {
            EXPECT_EQ(rc, -1) << (c.name ? c.name : "(none)");
            continue;
        }
        EXPECT_EQ(rc, 0) << c.name;
        EXPECT_EQ(n.dbfname, c.dbf);
        // Dropping the four characters of .DBF gives the common stem: OBS.DBF has 7, the first 3
        // are kept, and OBS.CTL is expected.
        EXPECT_EQ(n.ctlname, std::string(c.dbf, strlen(c.dbf) - 4) + ".CTL");
        EXPECT_EQ(n.walname, std::string(c.dbf, strlen(c.dbf) - 4) + ".WAL");
    }
}

TEST(CreateDb, FailedWriteIsACreationError)
{
    kittest::memfiles fs;
    fs.writesleft = 1;  // the .DBF page goes through, the .CTL write fails
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // createdb ends the program on failure; exitstatus turns that end into a value the test can
    // compare.
    int status = kittest::exitstatus([] { db::createdb("OBS"); });
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Creation error\n");
    EXPECT_EQ(status, 1);
}

TEST(CreateDb, ReadOnlyTargetIsACreationError)
{
    kittest::memfiles fs;
    fs.readonly["OBS.CTL"] = true;
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    int status = kittest::exitstatus([] { db::createdb("OBS"); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DB name=OBS.DBF\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Creation error\n");
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(fs.exists("OBS.DBF")) << "a new database appears whole or not at all";
}

}  // namespace
