/*
 * Runs the newdb program through runprog and compares its exit status, both output streams and the
 * files it leaves with exact expectations. The expected database page is built here with the
 * db::pg setters, while the control file is a literal of 12 bytes. The same two expected values
 * serve for a fresh database and for one that overwrites older files, so a run must leave nothing
 * of the earlier contents.
 */
#include <gtest/gtest.h>

#include <string>

#include "db/page.h"
#include "tests/support/runprog.h"

using kittest::progcase;
using kittest::runprog;

namespace {

// The page holds two slots: slot 0 with an empty key and slot 1 with the high key. A 16-byte
// header and two slots of 64 bytes end at 16 + 2 * 64 = 144, where the zero check in the first
// test begins.
std::string newpage()
{
    std::string p(db::PAGESIZE, '\0');
    auto* b = reinterpret_cast<uint8_t*>(p.data());
    db::pg::setpageatr(b, 1);
    db::pg::setroot(b, -1);
    db::pg::setprev(b, -1);
    db::pg::setnext(b, -1);
    db::pg::setndata(b, 2);
    db::pg::setlowptr(b, 0, -1);
    std::memcpy(db::pg::entryat(b, 1), db::highkey, db::KEYLEN);
    db::pg::setlowptr(b, 1, -1);
    return p;
}

// The length must be given, because a string made from the bare literal would end at its first NUL
// and be empty.
const std::string newctl("\x00\x00\x00\x00\x00\x40\x00\x00\xff\xff\xff\xff", 12);

TEST(Newdb, MakesTheExactEmptyDatabase)
{
    auto r = runprog("newdb", {{"OBS"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "DB name=OBS.DBF\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.files["OBS.CTL"], newctl);
    const std::string& dbf = r.files["OBS.DBF"];
    ASSERT_EQ(dbf.size(), 16384u);
    EXPECT_EQ(dbf, newpage());
    EXPECT_EQ(dbf.substr(144), std::string(16384 - 144, '\0')) << "bytes 144 on are zero";
}

TEST(Newdb, Names)
{
    // clang-format off
    struct {
        const char* what;
        progcase c;
        int status;
        std::string out, err;
        // Null means that the run must leave no file with .DBF in its name.
        const char* dbf;
    } cases[] = {
        {"extension cut", {{"OBS.DBF"}}, 0, "DB name=OBS.DBF\n", "", "OBS.DBF"},
        {"dotted directory kept", {{"d.x/OBS"}, {}, "", {{"d.x/keep", ""}}}, 0,
         "DB name=d.x/OBS.DBF\n", "", "d.x/OBS.DBF"},
        {"empty argument takes DB2", {{""}, {{"DB2", "MAIN.X"}}}, 0, "DB name=MAIN.DBF\n", "",
         "MAIN.DBF"},
        {"empty argument, DB2 unset", {{""}}, 1, "", "Database not defined\n", nullptr},
        {"empty argument, DB2 empty", {{""}, {{"DB2", ""}}}, 1, "", "Database not defined\n",
         nullptr},
        {"no argument", {}, 0, "", "usage: newdb dbname\n", nullptr},
        {"directory missing", {{"nodir/OBS"}}, 1, "DB name=nodir/OBS.DBF\n", "Creation error\n",
         nullptr},
    };
    // clang-format on
    for (auto& c : cases) {
        auto r = runprog("newdb", c.c);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        if (c.dbf) {
            EXPECT_EQ(r.files[c.dbf].size(), 16384u) << c.what;
        } else {
            for (const auto& [name, bytes] : r.files)
                EXPECT_EQ(name.find(".DBF"), std::string::npos) << c.what << ": " << name;
        }
    }
}

TEST(Newdb, EmptiesAnExistingDatabase)
{
    // Three pages of old data show that the file is cut to one page and not just overwritten at
    // its start.
    std::string big(3 * 16384, 'x');
    auto r = runprog("newdb", {{"OBS"}, {}, "", {{"OBS.DBF", big}, {"OBS.CTL", "garbage-12b."}}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.files["OBS.DBF"], newpage());
    EXPECT_EQ(r.files["OBS.CTL"], newctl);
}

}  // namespace
