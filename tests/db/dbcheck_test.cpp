// The checker itself: each kind of damage made by hand in a sound database is named.
#include <gtest/gtest.h>

#include <functional>

#include "tests/db/dbtest.h"

namespace {

using kittest::knum;
using kittest::memdb;

TEST(Dbcheck, NamesEachKindOfDamage)
{
    // Three leaves (0, 16384, 49152) under the root at 32768, and one free page at 65536.
    memdb sound;
    {
        db::dbhandle* h = sound.open();
        for (int i = 0; i < 381; i++) EXPECT_EQ(db::dbinsert(h, knum(i).c_str()), 0);
        db::closedb(h);
        auto& f = sound.fs.data["T.DBF"];
        f.resize(5 * db::PAGESIZE);
        db::put32(f.data() + 65536, -1);
        db::putfcb(sound.fs.data["T.CTL"].data(), db::fcb{32768, 5 * db::PAGESIZE, 65536});
    }
    ASSERT_EQ(sound.check().text(), "");

    using bytes = std::vector<uint8_t>;
    auto at = [](bytes& f, int32_t pos) { return f.data() + pos; };
    struct {
        const char* what;
        std::function<void(bytes& dbf, bytes& ctl)> damage;
        const char* finding;
    } cases[] = {
        {"two keys swapped",
         [&](bytes& f, bytes&) {
             db::entry a, b;
             db::getentry(db::pg::entryat(at(f, 16384), 3), a);
             db::getentry(db::pg::entryat(at(f, 16384), 4), b);
             db::putentry(db::pg::entryat(at(f, 16384), 3), b);
             db::putentry(db::pg::entryat(at(f, 16384), 4), a);
         },
         "keys out of order"},
        {"PREV off the chain", [&](bytes& f, bytes&) { db::pg::setprev(at(f, 49152), 0); },
         "PREV breaks the level chain"},
        {"NEXT off the chain", [&](bytes& f, bytes&) { db::pg::setnext(at(f, 0), 49152); },
         "NEXT breaks the level chain"},
        {"index key not the child's highest",
         [&](bytes& f, bytes&) { std::memcpy(db::pg::entryat(at(f, 32768), 1), "K000124", 7); },
         "highest key differs"},
        {"ROOT wrong", [&](bytes& f, bytes&) { db::pg::setroot(at(f, 16384), 0); },
         "ROOT does not name the parent"},
        {"underfull leaf",
         [&](bytes& f, bytes&) {
             db::pg::setndata(at(f, 16384), 100);
         },
         "holds 100 entries"},
        {"no highkey at the end", [&](bytes& f, bytes&) { db::pg::setndata(at(f, 49152), 128); },
         "does not end with highkey"},
        {"leaf entry with a lowptr", [&](bytes& f, bytes&) { db::pg::setlowptr(at(f, 0), 5, 0); },
         "leaf entry with a lowptr"},
        {"stale bytes after a key's NUL",
         [&](bytes& f, bytes&) { db::pg::entryat(at(f, 0), 5)[50] = 'x'; }, "bytes after the NUL"},
        {"leaf and index mixed", [&](bytes& f, bytes&) { db::pg::setpageatr(at(f, 16384), 0); },
         "leaf and index pages on one level"},
        {"free page linked to itself", [&](bytes& f, bytes&) { db::put32(at(f, 65536), 65536); },
         "cycle"},
        {"free page in the tree", [&](bytes&, bytes& c) { db::put32(c.data() + 8, 16384); },
         "also in the tree"},
        {"free link misaligned", [&](bytes& f, bytes&) { db::put32(at(f, 65536), 100); },
         "not a page position"},
        {"a page lost", [&](bytes&, bytes& c) { db::put32(c.data() + 8, -1); },
         "pages below nextpos"},
        {"child named twice",
         [&](bytes& f, bytes&) { db::pg::setlowptr(at(f, 32768), 2, 0); }, "reached twice"},
        {"rootpos negative", [&](bytes&, bytes& c) { db::put32(c.data(), -16384); },
         "control block broken"},
    };
    for (const auto& c : cases) {
        memdb db;
        db.fs.data = sound.fs.data;
        c.damage(db.fs.data["T.DBF"], db.fs.data["T.CTL"]);
        std::string found = db.check().text();
        EXPECT_NE(found.find(c.finding), std::string::npos) << c.what << ":\n" << found;
    }
}

TEST(Dbcheck, UnderfullPagesAllowedWhenAsked)
{
    memdb db;
    db::dbhandle* h = db.open();
    for (int i = 0; i < 300; i++) EXPECT_EQ(db::dbinsert(h, knum(i).c_str()), 0);
    db::closedb(h);
    // The left leaf cut to 100 entries, its parent entry following.
    uint8_t* f = db.fs.data["T.DBF"].data();
    db::pg::setndata(f, 100);
    std::memcpy(db::pg::entryat(f + 32768, 1), db::pg::entryat(f, 99), db::KEYLEN);
    EXPECT_NE(db.check().text().find("holds 100 entries"), std::string::npos);
    EXPECT_EQ(db.check(false).text(), "");
}

}  // namespace
