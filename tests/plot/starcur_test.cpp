/*
 * Checks the cursor that steps through the stars of an observation database, here kept in memory
 * files. A star is the leading name of the sorted keys, so a neighbour is found by passing the
 * records that share a name. The cursor must be placed by firststar or setstar before look asks
 * for the names around it.
 */
#include <gtest/gtest.h>

#include "plot/starcur.h"
#include "tests/plot/plottest.h"

using plottest::memobs;

namespace {

struct names {
    int cur, prev, next;
    std::string c, p, n;
};

// The three calls read the same const cursor. The buffers start empty, so a name is defined even
// where a call fails without writing one.
names look(const plot::starcur& sc)
{
    char c[64] = "", p[64] = "", n[64] = "";
    names r;
    r.cur = plot::curstar(&sc, c);
    r.prev = plot::prevstar(&sc, p);
    r.next = plot::nextstar(&sc, n);
    r.c = c, r.p = p, r.n = n;
    return r;
}

}  // namespace

TEST(StarCursor, NeighboursJumpOverEachStarsRecords)
{
    plot::starcur sc;
    // A blank sorts below 'S', so every key of CYGS comes before CYGSS.
    memobs db({"CYGS 19990101 100 ABC", "CYGS 19990102 100 ABC", "CYGSS 19990101 100 ABC",
               "CYGSS 20000101 100 ABC", "LYRalpha 19990101 10 ABC"});
    plot::firststar(&sc, db.h);
    names r = look(sc);
    EXPECT_EQ(r.cur, 0);
    EXPECT_EQ(r.c, "CYGS");
    EXPECT_EQ(r.prev, -1);
    EXPECT_EQ(r.n, "CYGSS");

    ASSERT_EQ(plot::setstar(&sc, db.h, "CYGSS"), 0);
    r = look(sc);
    EXPECT_EQ(r.c, "CYGSS");
    EXPECT_EQ(r.p, "CYGS");
    EXPECT_EQ(r.n, "LYRalpha");

    ASSERT_EQ(plot::setstar(&sc, db.h, "LYRalpha"), 0);
    r = look(sc);
    EXPECT_EQ(r.p, "CYGSS");
    EXPECT_EQ(r.next, -1);

    // A name without records and a prefix of names leave the cursor alone.
    EXPECT_EQ(plot::setstar(&sc, db.h, "CYG"), -1);
    EXPECT_EQ(plot::setstar(&sc, db.h, "AQLV"), -1);
    EXPECT_EQ(look(sc).c, "LYRalpha");
}

TEST(StarCursor, EmptyDatabaseHasNoCurrentStar)
{
    memobs db({"CYGS 19990101 100 ABC", "CYGSS 19990101 100 ABC"});
    plot::starcur sc;
    plot::firststar(&sc, db.h);
    ASSERT_EQ(plot::nextstar(&sc, std::string(64, 0).data()), 0);
    ASSERT_EQ(db::dbdelete(db.h, "CYGS 19990101 100 ABC"), 0);
    ASSERT_EQ(db::dbdelete(db.h, "CYGSS 19990101 100 ABC"), 0);
    // The cursor is placed again after the deletes, so that it reflects the emptied database.
    plot::firststar(&sc, db.h);
    names r = look(sc);
    EXPECT_EQ(r.cur, -1);
    EXPECT_EQ(r.prev, -1);
    EXPECT_EQ(r.next, -1);
}
