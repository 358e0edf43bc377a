// Holding changed pages in memory until the commit is invisible in the files: a sequence of
// loads, merges and deletions gives the same page file and control file byte for byte with
// the pages held, with none held and with a few held (the oldest sent to the side file).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "tests/db/dbtest.h"
#include "tests/support/files.h"

namespace {

using kittest::memdb;
using lineset = std::vector<std::string>;

// std lines of 60 stars over two years, in random order.
lineset randomlines(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    auto rng = [&gen] { return static_cast<unsigned>(gen()); };
    lineset v;
    char b[80];
    for (int i = 0; i < n; i++) {
        std::snprintf(b, sizeof b, "STAR%02u 20%02u%02u%02u%02u %u Ab%c", rng() % 60,
                      25 + rng() % 2, 1 + rng() % 12, 1 + rng() % 28, 9 + rng() % 24,
                      80 + rng() % 70, static_cast<char>('a' + rng() % 26));
        v.push_back(b);
    }
    return v;
}

// The steps, each a run of a program on the database (a session of its cache size).
struct step {
    const char* what;
    int kb;
    std::function<void(db::dbhandle*)> work;
};

std::vector<step> steps()
{
    static const lineset first = randomlines(12000, 1), report = randomlines(1500, 2);
    lineset sorted = first;
    std::sort(sorted.begin(), sorted.end());
    auto dated = report;
    std::sort(dated.begin(), dated.end(), [](const std::string& a, const std::string& b) {
        return a.substr(a.find(' ')) < b.substr(b.find(' '));
    });
    auto inserts = [](lineset v) {
        return [v](db::dbhandle* h) {
            for (const auto& l : v) db::dbinsert(h, l.c_str());
        };
    };
    // Every k-th key of the database as it is, deleted.
    auto deletes = [](int keep, int of) {
        return [keep, of](db::dbhandle* h) {
            lineset keys;
            db::cursor c;
            db::setkey(c, "");
            while (db::getnext(h, &c) == 0) keys.push_back(c.key);
            for (size_t i = 0; i < keys.size(); i++)
                if (static_cast<int>(i % of) >= keep) db::dbdelete(h, keys[i].c_str());
        };
    };
    return {
        {"a load in key order", 200, inserts(sorted)},
        {"a report in date order", 200, inserts(dated)},
        {"40 % of the keys purged", 100, deletes(3, 5)},
        {"95 % of the rest purged", 100, deletes(1, 20)},
        {"the first lines again, in random order", 200, inserts(first)},
        {"dropkeys of every seventh key", 80, deletes(6, 7)},
        {"rekey of a star", 80,
         [](db::dbhandle* h) {
             lineset keys;
             db::cursor c;
             db::setkey(c, "STAR07 ");
             while (db::getnext(h, &c) == 0 && std::string(c.key).rfind("STAR07 ", 0) == 0)
                 keys.push_back(c.key);
             for (const auto& k : keys) {
                 db::dbdelete(h, k.c_str());
                 db::dbinsert(h, ("RENAMED" + k.substr(6)).c_str());
             }
         }},
    };
}

// The files after each step, with pages held up to holdmax (-1: the engine's budget).
std::vector<std::string> filesafter(long holdmax)
{
    memdb db;
    std::vector<std::string> out;
    for (const step& s : steps()) {
        db::dbhandle* h = db.open(s.kb);
        EXPECT_NE(h, nullptr);
        if (!h) break;
        if (holdmax >= 0) h->wal.holdmax = static_cast<size_t>(holdmax);
        s.work(h);
        db::closedb(h);
        EXPECT_EQ(db.check(false).text(), "") << s.what;
        out.push_back(db.dbf() + db.ctl());
    }
    return out;
}

TEST(HeldPages, TheFilesAreTheSameWithAndWithout)
{
    auto none = filesafter(0), held = filesafter(-1), few = filesafter(3);
    auto names = steps();
    ASSERT_EQ(none.size(), names.size());
    for (size_t i = 0; i < names.size(); i++) {
        EXPECT_TRUE(held[i] == none[i]) << names[i].what << ": pages held";
        EXPECT_TRUE(few[i] == none[i]) << names[i].what << ": three pages held";
    }
}

}  // namespace

namespace {

// ingest looks up the record before each line from the leaf the line before was looked up
// in: on every line of the real observations, merged star after star as they come, that
// gives what a descent from the root gives.
TEST(LeafHere, GivesWhatTheDescentGivesOnEveryRealLine)
{
    std::string dir = kittest::shareddata("aavso");
    if (dir.empty()) GTEST_SKIP() << "shared data not found";
    const char* stars[] = {"CYGSS", "AQLeta", "UMIT", "CEPdelta", "CASTU"};
    memdb db;
    db::dbhandle* h = db.open(200);
    db::cursor here;
    db::setkey(here, "");
    size_t lines = 0, same = 0;
    for (const char* star : stars) {
        std::string path = kittest::shareddata(std::string("aavso/") + star + ".std");
        if (path.empty()) continue;
        for (const auto& line : kittest::lines(kittest::readfile(path))) {
            db::setkeyhere(here, line.c_str());
            db::cursor full;
            db::setkey(full, line.c_str());
            int a = db::getprev(h, &here), b = db::getprev(h, &full);
            lines++;
            same += a == b && std::memcmp(here.key, full.key, db::KEYLEN) == 0;
            db::dbinsert(h, line.c_str());
        }
    }
    db::closedb(h);
    EXPECT_GT(lines, 50000u);
    EXPECT_EQ(same, lines);
}

}  // namespace
