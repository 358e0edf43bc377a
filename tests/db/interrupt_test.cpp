// Runs that change the observation database, killed (SIGKILL) at seeded moments spread over
// their run time, near the end and during the close too. After each kill, once the next
// program has opened the database (a harmless reader), the files must form a sound tree that
// holds exactly the keys of before the run or of after it; and the same command run again to
// its end must give the keys of after it.
//
// The database holds three real stars (CYGSS, AQLeta, UMIT). ingest merges a report of new
// lines (CAReta) with every tenth CYGSS line again, dropkeys deletes every fourth key, rekey
// renames AQLeta and its thousands of records.
//
// KIT_KILLS sets the kills per program (10 by default; KIT_KILLS=200 for a run by hand),
// KIT_SEED the seed of the moments.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/campaign.h"
#include "tests/support/dbcheck.h"
#include "tests/support/files.h"
#include "tests/support/runprog.h"

namespace {

using keys = std::vector<std::string>;
using kittest::joined;
using kittest::lines;
using kittest::progcase;
using kittest::progrun;
using kittest::runprog;

keys sorted(keys v)
{
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

keys minus(const keys& a, const keys& b)
{
    keys d;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(d));
    return d;
}

keys common(const keys& a, const keys& b)
{
    keys d;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(d));
    return d;
}

int envint(const char* name, int dflt)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : dflt;
}

// The database every case starts from, its keys, and the inputs of the three commands.
struct realbase {
    campaign::files start;  // OBS.DBF, OBS.CTL and the inputs NEW.STD and DROP.LST
    keys before, report, droplist;
    std::string skip;
};

const realbase& base()
{
    static realbase b = [] {
        realbase r;
        std::string data = kittest::shareddata("aavso");
        if (data.empty()) {
            r.skip = "shared data not found";
            return r;
        }
        r.start = campaign::makedb("", "OBS",
                                   {data + "/CYGSS.std", data + "/AQLeta.std", data + "/UMIT.std"});
        if (r.start.empty()) return r;
        r.report = lines(kittest::readfile(data + "/CAReta.std"));
        auto cygss = lines(kittest::readfile(data + "/CYGSS.std"));
        for (size_t i = 0; i < cygss.size(); i += 10) r.report.push_back(cygss[i]);
        auto c = kittest::dbcheck(r.start["OBS.DBF"], r.start["OBS.CTL"]);
        if (!c.problems.empty()) r.skip = "the new database is not sound:\n" + c.text();
        r.before = c.keys;
        for (size_t i = 0; i < r.before.size(); i += 4) r.droplist.push_back(r.before[i]);
        r.start["NEW.STD"] = joined(r.report);
        r.start["DROP.LST"] = joined(r.droplist);
        return r;
    }();
    return b;
}

// A fresh directory holding the database as it was before, and the inputs.
std::string freshcopy()
{
    std::string dir = kittest::mktempdir();
    for (const auto& [name, bytes] : base().start) kittest::writefile(dir + "/" + name, bytes);
    return dir;
}

progrun runat(const std::string& dir, const std::string& program,
              const std::vector<std::string>& args, int timeout, double killafter = -1,
              std::function<bool(const std::string&)> killwhen = nullptr)
{
    progcase c;
    c.args = args;
    c.env = {{"DB2", "OBS"}};
    c.cwd = dir;
    c.killafter = killafter;
    c.killwhen = std::move(killwhen);
    c.outcap = 64u << 20;
    return runprog(program, c, timeout);
}

// "" when the files of the run form a sound tree holding exactly one of the sets; else what
// they hold instead: by the tree's walk, and by what is left in any leaf page.
std::string holds(const progrun& r, const keys& before, const keys& after, bool beforeallowed)
{
    auto at = [&](const char* name) {
        auto it = r.files.find(name);
        return it == r.files.end() ? std::string() : it->second;
    };
    auto c = kittest::dbcheck(at("OBS.DBF"), at("OBS.CTL"));
    if (c.problems.empty() && (c.keys == after || (beforeallowed && c.keys == before))) return "";
    std::string t = c.problems.empty()
                        ? "sound"
                        : std::to_string(c.problems.size()) + " problems (" + c.problems[0] + ")";
    keys walk = sorted(c.keys), raw = campaign::rawleafkeys(at("OBS.DBF"));
    keys both = common(before, after), added = minus(after, before), removed = minus(before, after);
    auto n = [](const keys& k) { return std::to_string(k.size()); };
    t += "; the walk gives " + n(walk) + " keys: " + n(common(added, walk)) + " of " + n(added) +
         " additions and " + n(minus(removed, walk)) + " of " + n(removed) + " removals made, " +
         n(minus(both, walk)) + " of the " + n(both) + " keys of both sets missing (" +
         n(minus(both, raw)) + " in no leaf page), " + n(minus(minus(walk, before), after)) +
         " keys of neither set";
    return t;
}

// Whether a side file holds a whole commit record: its run was killed after its commit
// counted and before it was put in place and removed (trailer: "DBCOMMIT" and the header's
// nonce, 40 bytes from the end).
bool committed(const std::string& w)
{
    if (w.size() < 52 + 40) return false;
    size_t t = w.size() - 40;
    return w.compare(t, 8, "DBCOMMIT") == 0 && w.compare(t + 8, 8, w, 8, 8) == 0;
}
bool committedleft(const progrun& r)
{
    auto it = r.files.find("OBS.WAL");
    return it != r.files.end() && committed(it->second);
}
// The same, looked at while the program runs: its header's nonce and its last 40 bytes only.
bool committednow(const std::string& dir)
{
    int fd = ::open((dir + "/OBS.WAL").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    char head[16], tail[40];
    bool whole = ::fstat(fd, &st) == 0 && st.st_size >= 52 + 40 && ::pread(fd, head, 16, 0) == 16 &&
                 ::pread(fd, tail, 40, st.st_size - 40) == 40;
    ::close(fd);
    return whole && std::memcmp(tail, "DBCOMMIT", 8) == 0 &&
           std::memcmp(tail + 8, head + 8, 8) == 0;
}

struct killcase {
    const char* label;
    const char* program;
    std::vector<std::string> args;
    // "" when the keys after a whole run are what the command must make of the keys before.
    std::function<std::string(const realbase&, const keys& after)> made;
};

const killcase cases[] = {
    {"ingest",
     "ingest",
     {"NEW.STD"},
     [](const realbase& b, const keys& after) -> std::string {
         keys added = minus(after, b.before);
         if (!minus(b.before, after).empty()) return "old keys lost";
         if (added.empty() || !minus(added, sorted(b.report)).empty())
             return "not the report's new lines";
         return "";
     }},
    {"dropkeys",
     "dropkeys",
     {"DROP.LST"},
     [](const realbase& b, const keys& after) -> std::string {
         return after == minus(b.before, sorted(b.droplist)) ? "" : "not the keys without the list";
     }},
    {"rekey",
     "rekey",
     {"AQLeta", "VULeta"},
     [](const realbase& b, const keys& after) -> std::string {
         keys want;
         size_t renamed = 0;
         for (const auto& k : b.before) {
             bool old = k.rfind("AQLeta ", 0) == 0;
             renamed += old;
             want.push_back(old ? "VULeta" + k.substr(6) : k);
         }
         if (renamed < 1000) return "too few records to rename";
         return after == sorted(want) ? "" : "not every AQLeta record renamed";
     }},
};

void PrintTo(const killcase& k, std::ostream* os) { *os << k.label; }

class Interrupted : public ::testing::TestWithParam<killcase> {};

TEST_P(Interrupted, LeavesBeforeOrAfterAndTheRerunFinishes)
{
    const realbase& b = base();
    if (!b.skip.empty()) GTEST_SKIP() << b.skip;
    ASSERT_FALSE(b.start.empty()) << "the database could not be made";
    ASSERT_GE(b.before.size(), 50000u);
    const killcase& kc = GetParam();
    const auto& args = kc.args;

    // The whole run, three times: the keys after it, and its run time (the median).
    keys after;
    std::vector<double> times;
    for (int i = 0; i < 3; i++) {
        std::string dir = freshcopy();
        progrun r = runat(dir, kc.program, args, 600);
        kittest::rmtree(dir);
        ASSERT_EQ(r.status, 0) << r.err;
        times.push_back(r.seconds);
        if (i > 0) continue;
        auto c = kittest::dbcheck(r.files["OBS.DBF"], r.files["OBS.CTL"]);
        ASSERT_EQ(c.text(), "");
        after = c.keys;
        ASSERT_EQ(kc.made(b, after), "");
    }
    std::sort(times.begin(), times.end());
    double runtime = times[1];

    // Moments as fractions of the run time: three quarters spread over the run, the rest over
    // its end and a little beyond, where the close writes the files.
    int kills = std::max(1, envint("KIT_KILLS", 10));
    unsigned seed = static_cast<unsigned>(envint("KIT_SEED", 13));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    int late = std::max(1, kills / 4), early = kills - late;
    int killed = 0, bad = 0, badrerun = 0, insidecommit = 0;
    // After the planned kills, while none fell inside the commit (its record written, the
    // side file not yet removed), kills at the moment the side file shows a whole record.
    for (int k = 0; k < kills || (insidecommit == 0 && k < kills + 20); k++) {
        double f =
            k < early ? (k + u(rng)) / early * 0.85 : 0.85 + (k - early + u(rng)) / late * 0.2;
        std::string dir = freshcopy();
        progrun r = k < kills ? runat(dir, kc.program, args, 600, f * runtime)
                              : runat(dir, kc.program, args, 600, -1, committednow);
        killed += r.killed;
        insidecommit += r.killed && committedleft(r);
        // The next program to open the database, then the files.
        progrun reader = runat(dir, "stlast", {"CYGSS", "1"}, 20);
        std::string got = holds(reader, b.before, after, true);
        if (reader.timedout || reader.status != 0)
            got += "; the reader ended with status " + std::to_string(reader.status) + ": " +
                   reader.err;
        progrun rerun = runat(dir, kc.program, args, 20);
        std::string again = holds(rerun, b.before, after, false);
        if (rerun.timedout || rerun.status != 0)
            again += "; status " + std::to_string(rerun.status) +
                     (rerun.timedout ? " (did not end)" : "");
        kittest::rmtree(dir);
        bad += !got.empty();
        badrerun += !again.empty();
        char when[160];
        std::snprintf(when, sizeof when, "kill %d (seed %u) at %.3f of %.1f ms (%s)", k, seed, f,
                      runtime * 1000, r.killed ? "killed" : "had ended");
        EXPECT_EQ(got, "") << when << ": after the kill";
        EXPECT_EQ(again, "") << when << ": after the rerun";
    }
    EXPECT_GT(insidecommit, 0)
        << "no kill fell between the commit record and the side file's removal";
    std::printf(
        "%s: kills %d, during the run %d, inside the commit %d; left neither set %d, reruns "
        "without the after-set %d\n",
        kc.label, kills, killed, insidecommit, bad, badrerun);
}

INSTANTIATE_TEST_SUITE_P(Kills, Interrupted, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<killcase>& i) {
                             return std::string(i.param.label);
                         });

}  // namespace
