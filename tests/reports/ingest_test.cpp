// ingest: its messages, the notes against the previous record, ALIAS renaming, whole-line
// reading, the exit statuses, and the database checked after every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/reports/reptest.h"
#include "tests/support/files.h"

using kittest::filemap;
using kittest::joined;
using kittest::makedb;
using kittest::operator+;
using kittest::progcase;
using kittest::runprog;

namespace {

// Runs ingest on REPORT.STD with the database OBS (made from keys) and the other files.
kittest::progrun ingest(const std::string& report, const std::vector<std::string>& keys,
                        std::vector<std::string> args = {}, const filemap& files = {},
                        std::map<std::string, std::string> env = {})
{
    progcase c;
    c.args = {"REPORT.STD"};
    c.args.insert(c.args.end(), args.begin(), args.end());
    c.files = files + makedb("OBS", keys);
    c.files["REPORT.STD"] = report;
    c.env = env;
    if (!c.env.count("DB2")) c.env["DB2"] = "OBS";
    return runprog("ingest", c);
}

// The database's keys after a run, after checking the tree.
std::vector<std::string> keysafter(const kittest::progrun& r)
{
    auto check = kittest::checkdb(r, "OBS");
    EXPECT_TRUE(check.problems.empty()) << check.text();
    return check.keys;
}

std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

TEST(Ingest, UsageAndFailures)
{
    auto r = runprog("ingest", {{}, {}, ""});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Usage:  ingest fname[.std] [-a]\n");

    // A missing report file is a failure.
    r = runprog("ingest", {{"NONE.STD"}, {{"DB2", "OBS"}}, "", makedb("OBS", {})});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "input file not exist - NONE.STD\n");

    // No database: opendb's message, status 1, nothing merged.
    r = runprog("ingest",
                {{"R.STD"}, {{"DB2", "NONE"}}, "", {{"R.STD", "CYGSS 20000101 120 Abc\n"}}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.find("merging"), std::string::npos);

    // ALIAS asked for and missing: status 1.
    r = ingest("CYGSS 20000101 120 Abc\n", {}, {"-a"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
}

TEST(Ingest, MessagesAndMerge)
{
    std::string longline = "CYGSS 20000101 120 Abc " + std::string(36, 'x');  // 59 characters
    std::string exact58 = "N_" + std::string(33, 'Q') + " 20000101235959 120 Abc";
    ASSERT_EQ(exact58.size(), 58u);
    const std::vector<std::string> in = {
        "",                         // code 2
        "CYGSS 20000101",           // code 2
        longline,                   // code 1: read whole, never in pieces
        "CYGSS 20000102 120 Abc",   // a new star, although AQLeta's key comes before
        "CYGSS 20000101 120 Abc",   // a known star before all its records: no note
        "CYGSS 20000103 290 Abc",   // 17.0 above the record before it: no note
        exact58,                    // one line, merged
        "CYGSS 20000102 120 Abc",   // already present: stays once
        "CYGSS 20000103 12.3 Abc",  // code 13
    };
    auto r = ingest(joined(in), {"AQLeta 20000101 40 Abc"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "merging REPORT.STD...\n");
    // One expected output line a source line.
    // clang-format off
    EXPECT_EQ(r.out,
              "err data   2 \n"
              "err data   2 CYGSS 20000101\n"
              "err data   1 " + longline + "\n"
              "    new star CYGSS 20000102 120 Abc\n"
              "    new star " + exact58 + "\n"
              "err data  13 CYGSS 20000103 12.3 Abc\n");
    // clang-format on
    EXPECT_EQ(keysafter(r), sorted({"AQLeta 20000101 40 Abc", "CYGSS 20000101 120 Abc",
                                    "CYGSS 20000102 120 Abc", "CYGSS 20000103 290 Abc", exact58}));
}

TEST(Ingest, MagnitudeJumpNotes)
{
    struct jcase {
        const char* prev;
        const char* line;
        bool note;
    };
    const jcase cases[] = {
        {"X 20000101 80 Abc", "X 20000102 290 Abc", true},
        {"X 20000101 80 Abc", "X 20000102 289 Abc", false},
        {"X 20000101 290 Abc", "X 20000102 80 Abc", true},
        {"X 20000101 80 Abc", "X 20000102 <290 Abc", true},
        {"X 20000101 80 Abc", "X 20000102 <289 Abc", false},
        {"X 20000101 290 Abc", "X 20000102 <80 Abc", false},  // a limit brighter proves nothing
        {"X 20000101 <290 Abc", "X 20000102 80 Abc", true},
        {"X 20000101 <80 Abc", "X 20000102 290 Abc", false},
        {"X 20000101 <80 Abc", "X 20000102 <300 Abc", false},
        {"X 20000101 -80 Abc", "X 20000102 13.05V Abc", true},  // 21.05 with its point
    };
    for (const jcase& c : cases) {
        auto r = ingest(std::string(c.line) + "\n", {c.prev});
        EXPECT_EQ(r.out, c.note ? "    mag jump " + std::string(c.line) + "\n" : "")
            << c.prev << " / " << c.line;
        EXPECT_EQ(keysafter(r), sorted({c.prev, c.line})) << c.line;  // merged whatever was noted
    }
}

TEST(Ingest, AliasRenaming)
{
    std::string name42(42, 'B');        // "GROWA 20000101 120 Abc" under it has 59 characters
    std::string name43 = "C" + name42;  // and under this one 60
    auto alias = makedb(
        "ALIAS", {
                     "OLDN NEWN",
                     "NEWN THIRD",              // the new name is not looked up again
                     "WORDS NEWW extra words",  // the new name is the first word after the blank
                     "EMPTY ",                  // nothing after the blank
                     "ZZZ MUSTNOT",             // the key after a star without an entry
                     "GROWA " + name42,
                     "GROWB " + name43,
                 });
    const std::vector<std::string> in = {
        "OLDN 20000101 120 Abc",  "NEWN 20000102 120 Abc", "WORDS 20000101 120 Abc",
        "EMPTY 20000101 120 Abc", "YYY 20000101 120 Abc",  "GROWA 20000101 120 Abc",
        "GROWB 20000101 120 Abc",
    };
    auto r = ingest(joined(in), {}, {"-a"}, kittest::under("sys", alias), {{"SYS2", "sys\\"}});
    EXPECT_EQ(r.status, 0);
    // One expected output line a source line.
    // clang-format off
    EXPECT_EQ(r.out,
              "    renamed  OLDN 20000101 120 Abc\n"
              "    new star NEWN 20000101 120 Abc\n"
              "    renamed  NEWN 20000102 120 Abc\n"
              "    new star THIRD 20000102 120 Abc\n"
              "    renamed  WORDS 20000101 120 Abc\n"
              "    new star NEWW 20000101 120 Abc\n"
              "    renamed  EMPTY 20000101 120 Abc\n"
              "    new star EMPTY 20000101 120 Abc\n"
              "    new star YYY 20000101 120 Abc\n"
              "    renamed  GROWA 20000101 120 Abc\n"
              "    new star " + name42 + " 20000101 120 Abc\n"
              "    renamed  GROWB 20000101 120 Abc\n"
              "too long - GROWB 20000101 120 Abc\n"
              "    new star GROWB 20000101 120 Abc\n");
    // clang-format on
    EXPECT_EQ(keysafter(r),
              sorted({"NEWN 20000101 120 Abc", "THIRD 20000102 120 Abc", "NEWW 20000101 120 Abc",
                      "EMPTY 20000101 120 Abc", "YYY 20000101 120 Abc",
                      name42 + " 20000101 120 Abc", "GROWB 20000101 120 Abc"}));
    // ALIAS itself is not changed.
    EXPECT_EQ(r.files["sys/ALIAS.DBF"], alias["ALIAS.DBF"]);
}

TEST(Ingest, AliasModeAndPath)
{
    auto alias = makedb("ALIAS", {"OLDN NEWN"});
    const std::string in = "OLDN 20000101 120 Abc\n";
    struct acase {
        std::vector<std::string> args;
        bool renamed;
    };
    const acase cases[] = {
        {{"-a"}, true},  {{"-A"}, true},  {{"a"}, true},         {{"/A"}, true}, {{"-xa"}, true},
        {{"all"}, true}, {{"-x"}, false}, {{"-x", "-a"}, false}, {{}, false},
    };
    for (const acase& c : cases) {
        auto r = ingest(in, {}, c.args, alias);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.find("renamed") != std::string::npos, c.renamed)
            << (c.args.empty() ? "" : c.args[0]);
    }
    // SYS2 is followed directly by ALIAS: "sys" names sysALIAS beside the directory.
    auto r = ingest(in, {}, {"-a"}, kittest::under("sys", alias), {{"SYS2", "sys"}});
    EXPECT_EQ(r.status, 1);
    filemap beside;
    for (const auto& [k, v] : alias) beside["sys" + k] = v;
    r = ingest(in, {}, {"-a"}, beside, {{"SYS2", "sys"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(keysafter(r), std::vector<std::string>{"NEWN 20000101 120 Abc"});
}

TEST(Ingest, DosTextAndManyLines)
{
    // CR LF and a final 0x1A: the lines as read, nothing after the end mark.
    auto r = ingest(
        "CYGSS 20000101 120 Abc\r\nCYGSS 20000102 <130 Abc V\r\n\x1a"
        "CYGSS 20000103 99 Abc\r\n",
        {});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(keysafter(r), sorted({"CYGSS 20000101 120 Abc", "CYGSS 20000102 <130 Abc V"}));

    // Enough lines in shuffled order to split pages into a deeper tree, each inserted once.
    std::vector<std::string> keys;
    std::string report;
    for (int i = 0; i < 3000; ++i) {
        int k = (i * 7919) % 3000;
        char buf[64];
        std::snprintf(buf, sizeof buf, "STAR%02d 2000%02d%02d%02d %d Abc", k % 37, 1 + k % 12,
                      1 + k % 28, 17 + k % 12, 100 + k % 50);
        keys.push_back(buf);
        report += std::string(buf) + "\n";
    }
    report += report.substr(0, report.rfind('\n', 4000) + 1);  // some lines again
    r = ingest(report, {});
    EXPECT_EQ(r.status, 0);
    auto after = keysafter(r);
    EXPECT_EQ(after, sorted(keys));
}

TEST(Ingest, FailedInsertionIsReportedAndNothingOfTheRunCounts)
{
    // A tree of several leaves whose last leaf, the last page of the file, is lost: insertions
    // that reach it fail, and once the engine met the damage nothing of the run is stored.
    std::vector<std::string> keys;
    for (int h = 17; h <= 30; ++h)
        for (int m = 0; m < 60; ++m) {
            char buf[40];
            std::snprintf(buf, sizeof buf, "STAR 20000101%02d%02d 100 Abc", h, m);
            keys.push_back(buf);
        }
    auto files = makedb("OBS", keys);
    ASSERT_GT(files["OBS.DBF"].size(), 3u * 16384);
    files["OBS.DBF"].resize(files["OBS.DBF"].size() - 16384);
    files["R.STD"] = "STAR 2000010131 100 Abc\nAAA 2000010121 50 Abc\n";
    progcase c{{"R.STD"}, {{"DB2", "OBS"}}, "", files};
    c.damaged = true;
    auto r = runprog("ingest", c);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("insert error -1 - STAR 2000010131 100 Abc\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.files["OBS.DBF"], files["OBS.DBF"]);
    EXPECT_EQ(r.files["OBS.CTL"], files["OBS.CTL"]);
    EXPECT_EQ(r.files.count("OBS.WAL"), 0u);
}

TEST(Ingest, NulInsideALineIsRefused)
{
    std::string report =
        std::string("CYGSS 20000101 120 Abc") + '\0' + "tail\nCYGSS 20000102 120 Abc\n";
    auto r = ingest(report, {});
    EXPECT_EQ(r.out.substr(0, 13), "err data   3 ");
    EXPECT_EQ(keysafter(r), std::vector<std::string>{"CYGSS 20000102 120 Abc"});
}

}  // namespace
