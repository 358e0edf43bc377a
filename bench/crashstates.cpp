#include "bench/crashstates.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>

#include "db/db.h"
#include "db/dbname.h"
#include "db/engine.h"
#include "platform/progexit.h"
#include "platform/runstatus.h"
#include "tests/support/crashfs.h"
#include "tests/support/dbcheck.h"

namespace crashstates {

namespace {

using kittest::crashfs;
using keyset = std::vector<std::string>;
using files = std::map<std::string, std::vector<uint8_t>>;
using session = std::function<void()>;

struct ended {
    int status;
};
[[noreturn]] void throwexit(int status) { throw ended{status}; }

// Runs f as a program runs: its end through progexit caught; its messages to standard error
// dropped. The status it ended with, or -1 when it returned.
int asprogram(const std::function<void()>& f)
{
    std::fflush(stderr);
    std::fflush(stdout);
    int saved = ::dup(2), savedout = ::dup(1), null = ::open("/dev/null", O_WRONLY);
    if (!std::getenv("CRASHSTATES_VERBOSE")) ::dup2(null, 2);
    ::dup2(null, 1);
    ::close(null);
    platform::setexithandler(throwexit);
    int status = -1;
    try {
        f();
    } catch (const ended& e) {
        status = e.status;
    }
    platform::setexithandler(nullptr);
    platform::clearfailure();
    std::fflush(stderr);
    std::fflush(stdout);
    ::dup2(saved, 2);
    ::dup2(savedout, 1);
    ::close(saved);
    ::close(savedout);
    return status;
}

std::string knum(int i)
{
    char b[16];
    std::snprintf(b, sizeof b, "K%06d", i);
    return b;
}

// One session of a program on database T of a 3-slot cache, so that pages leave the cache and
// go to the side file: what it does between opendb and closedb.
// The changed pages a session holds in memory until its commit: the engine's budget (-1), or
// so many pages, so that runs also go through the side file while they work.
long holding = -1;

session onsession(const std::function<void(db::dbhandle*)>& work)
{
    return [work] {
        db::dbhandle* h = db::opendb("T", 49);
        if (h && holding >= 0) h->wal.holdmax = static_cast<size_t>(holding);
        if (!h) platform::progexit(1);
        work(h);
        db::closedb(h);
    };
}

struct judged {
    std::string fault;  // "" when the state holds
    int which = 0;      // 0 the before-set, 1 .. the after-sets
};

// The state the disk holds now, judged: opened by the next program, checked, its keys among
// the allowed ones (before, then each after), the run made again giving the last.
judged judge(crashfs& fs, const std::vector<keyset>& allowed, const session& again, bool ended)
{
    judged j;
    // A run that ended left nothing to settle, whatever the power cut kept.
    if (ended && fs.kind("T.WAL") != platform::filekind::none)
        return {"O the run ended, and its side file comes back", 1};
    int status = asprogram(onsession([](db::dbhandle*) {}));
    if (status != -1) return {"O the next program ended with status " + std::to_string(status)};
    if (fs.kind("T.WAL") != platform::filekind::none) return {"O a side file is left"};
    kittest::dbcheckresult r = kittest::dbcheck(fs.bytes("T.DBF"), fs.bytes("T.CTL"), false);
    if (!r.problems.empty()) return {"S " + r.problems.front()};
    auto it = std::find(allowed.begin(), allowed.end(), r.keys);
    if (it == allowed.end())
        return {"K " + std::to_string(r.keys.size()) + " keys, neither before nor after"};
    j.which = static_cast<int>(it - allowed.begin());
    status = asprogram(again);
    r = kittest::dbcheck(fs.bytes("T.DBF"), fs.bytes("T.CTL"), false);
    if (status != -1 || !r.problems.empty() || r.keys != allowed.back())
        return {"R the run made again did not give the after-set", j.which};
    return j;
}

keyset keysnow(crashfs& fs)
{
    return kittest::dbcheck(fs.bytes("T.DBF"), fs.bytes("T.CTL"), false).keys;
}

// A stopping point judged with every policy.
void tryall(crashfs& fs, result& res, const plan& p, const std::string& where,
            const std::vector<keyset>& allowed, const session& again,
            const std::function<void()>& reach, bool ended = false)
{
    std::vector<std::pair<crashfs::policy, unsigned>> cuts = {{crashfs::policy::drop, 0},
                                                              {crashfs::policy::keep, 0}};
    for (int t = 0; t < p.torn; t++)
        cuts.push_back({crashfs::policy::torn, p.seed * 7919u + static_cast<unsigned>(t) +
                                                   static_cast<unsigned>(res.states) * 31u});
    for (const auto& c : cuts) {
        reach();
        fs.powercut(c.first, c.second);
        judged j = judge(fs, allowed, again, ended);
        res.states++;
        if (j.which == 0)
            res.befores++;
        else
            res.afters++;
        if (!j.fault.empty()) {
            const char* pol = c.first == crashfs::policy::drop   ? "drop"
                              : c.first == crashfs::policy::keep ? "keep"
                                                                 : "torn";
            res.faults.push_back(j.fault + " (" + where + ", " + pol + " " +
                                 std::to_string(c.second) + ")");
        }
    }
}

// The database before the runs: the even keys below 2 * keys.
files makebase(crashfs& fs, const plan& p)
{
    fs.load({});
    asprogram([] { db::createdb("T"); });
    asprogram(onsession([&p](db::dbhandle* h) {
        for (int i = 0; i < p.keys; i++) db::dbinsert(h, knum(2 * i).c_str());
    }));
    fs.powercut(crashfs::policy::keep);
    return fs.files();
}

// A kind of run: its sessions one after the other.
struct kind {
    std::string name;
    std::vector<session> sessions;
};

result stopeverywhere(crashfs& fs, const files& base, const plan& p, const kind& k)
{
    result res;
    res.run = k.name;
    // The keys after each session, and the calls of the whole run.
    fs.load(base);
    std::vector<keyset> allowed = {keysnow(fs)};
    int start = fs.calls();
    for (const auto& s : k.sessions) {
        asprogram(s);
        allowed.push_back(keysnow(fs));
    }
    int total = fs.calls() - start;
    std::fprintf(stderr, "crashstates: %s, %d calls\n", k.name.c_str(), total);
    session all = [&k] {
        for (const auto& s : k.sessions) s();
    };
    // Stopped at each call, and at none: a run that ended may lose nothing at a power cut.
    std::vector<keyset> ended = {allowed.back()};
    for (int n = 0; n <= total; n = n < total && n + p.every > total ? total : n + p.every) {
        res.points++;
        tryall(
            fs, res, p, n < total ? "call " + std::to_string(n) : "ended",
            n < total ? allowed : ended, all,
            [&] {
                fs.load(base);
                fs.stopat = n < total ? fs.calls() + n : -1;
                for (const auto& s : k.sessions) asprogram(s);
            },
            n == total);
    }
    return res;
}

// A run killed at each moment, then the next program (a reader) stopped at each moment of
// its settling: the power cut after it.
result killedthensettled(crashfs& fs, const files& base, const plan& p, const session& run)
{
    result res;
    res.run = "settle after a kill";
    fs.load(base);
    std::vector<keyset> allowed = {keysnow(fs)};
    int start = fs.calls();
    asprogram(run);
    allowed.push_back(keysnow(fs));
    int total = fs.calls() - start;
    std::fprintf(stderr, "crashstates: settle after a kill, %d calls\n", total);
    session reader = onsession([](db::dbhandle*) {});
    for (int n = 0; n < total; n += p.every) {
        auto kill = [&] {
            fs.load(base);
            fs.stopat = fs.calls() + n;
            asprogram(run);
            fs.restart();
        };
        kill();
        int from = fs.calls();
        asprogram(reader);
        int settles = fs.calls() - from;
        for (int m = 0; m <= settles; m++) {
            res.points++;
            tryall(fs, res, p, "kill " + std::to_string(n) + ", settle " + std::to_string(m),
                   allowed, run, [&] {
                       kill();
                       fs.stopat = fs.calls() + m;
                       asprogram(reader);
                   });
        }
    }
    return res;
}

// A run whose every flush in turn fails.
result failedflushes(crashfs& fs, const files& base, const plan& p, const session& run)
{
    result res;
    res.run = "a flush that fails";
    fs.load(base);
    std::vector<keyset> allowed = {keysnow(fs)};
    asprogram(run);
    allowed.push_back(keysnow(fs));
    for (int k = 0;; k++) {
        fs.load(base);
        fs.failsyncat = k;
        asprogram(run);
        bool happened = fs.failsyncat == -1;
        fs.failsyncat = -1;
        if (!happened) break;
        res.points++;
        tryall(fs, res, p, "flush " + std::to_string(k), allowed, run, [&] {
            fs.load(base);
            fs.failsyncat = k;
            asprogram(run);
            fs.failsyncat = -1;
        });
    }
    return res;
}

// newdb from the files start, stopped at each of its calls and at none, the power cut after it
// with each policy (more torn seeds than above: these runs are short); judge looks at each
// state (ended: newdb had ended; where: for its faults).
void everynewdb(crashfs& fs, result& res, const plan& p, const files& start,
                const std::function<void(bool ended, const std::string& where)>& judge)
{
    session newdb = [] { db::createdb("T"); };
    fs.load(start);
    int from = fs.calls();
    asprogram(newdb);
    int total = fs.calls() - from;
    for (int n = 0; n <= total; n++) {
        res.points++;
        for (int t = 0; t < 2 + 4 * p.torn; t++) {
            fs.load(start);
            fs.stopat = n < total ? fs.calls() + n : -1;
            asprogram(newdb);
            fs.powercut(t == 0   ? crashfs::policy::drop
                        : t == 1 ? crashfs::policy::keep
                                 : crashfs::policy::torn,
                        p.seed + static_cast<unsigned>(t));
            res.states++;
            judge(n == total,
                  " (call " + std::to_string(n) + ", policy " + std::to_string(t) + ")");
        }
    }
}

// Whether the files are the whole empty database.
bool isempty(crashfs& fs)
{
    kittest::dbcheckresult r = kittest::dbcheck(fs.bytes("T.DBF"), fs.bytes("T.CTL"), false);
    return fs.kind("T.CTL") == platform::filekind::regular && r.problems.empty() && r.keys.empty();
}

// newdb where there is no database (a side file of none lies there: it goes, for good): every
// state is no database (no page file) or the whole empty one, which the next program opens.
result newdatabase(crashfs& fs, const plan& p)
{
    result res;
    res.run = "newdb of a new name";
    everynewdb(
        fs, res, p, {{"T.WAL", std::vector<uint8_t>(100, 'w')}},
        [&](bool ended, const std::string& where) {
            if (fs.kind("T.DBF") == platform::filekind::none) {
                res.befores++;
                if (ended) res.faults.push_back("K newdb ended, its database lost" + where);
                return;
            }
            res.afters++;
            if (fs.kind("T.WAL") != platform::filekind::none)
                res.faults.push_back("O a side file beside the new database" + where);
            int status = asprogram(onsession([](db::dbhandle*) {}));
            if (status != -1 || !isempty(fs))
                res.faults.push_back("O a page file without the whole empty database" + where);
        });
    return res;
}

// newdb over files that are no database (a page file cut to 100 bytes, no control file):
// every state is those files as they were or the whole empty database, once the next program
// has looked at them; newdb made again gives the empty database.
result newdboverbroken(crashfs& fs, const plan& p)
{
    result res;
    res.run = "newdb over a broken one";
    files broken = {{"T.DBF", std::vector<uint8_t>(100, 'x')}};
    everynewdb(fs, res, p, broken, [&](bool ended, const std::string& where) {
        asprogram(onsession([](db::dbhandle*) {}));
        bool old = fs.files() == broken;
        if (old)
            res.befores++;
        else if (isempty(fs))
            res.afters++;
        else
            res.faults.push_back("K neither the old files nor the empty database" + where);
        if (old && ended) res.faults.push_back("K newdb ended, the old files left" + where);
        asprogram([] { db::createdb("T"); });
        if (!isempty(fs)) res.faults.push_back("R newdb made again" + where);
    });
    return res;
}

}  // namespace

std::vector<result> run(const plan& p)
{
    crashfs fs;
    files base = makebase(fs, p);
    int n = p.changes;
    session ingest = onsession([n](db::dbhandle* h) {
        for (int i = 0; i < n; i++) db::dbinsert(h, knum(4 * i + 1).c_str());
        for (int i = 0; i < n; i += 10) db::dbinsert(h, knum(2 * i).c_str());
    });
    session dropkeys = onsession([n](db::dbhandle* h) {
        for (int i = 0; i < 3 * n; i += 3) db::dbdelete(h, knum(2 * i).c_str());
    });
    session rekey = onsession([n](db::dbhandle* h) {
        for (int i = 0; i < n; i++) {
            std::string k = knum(2 * i);
            if (db::dbdelete(h, k.c_str()) == 0) db::dbinsert(h, ("L" + k.substr(1)).c_str());
        }
    });
    session newdb = [] { db::createdb("T"); };
    std::vector<kind> kinds = {
        {"ingest", {ingest}},
        {"dropkeys", {dropkeys}},
        {"rekey", {rekey}},
        {"newdb", {newdb}},
        {"ingest, then dropkeys", {ingest, dropkeys}},
    };
    std::vector<result> rs;
    // Each with its changed pages held until the commit, with none held (every page to the
    // side file as it leaves the cache) and with two held (the oldest spilled).
    for (long hold : {-1L, 0L, 2L}) {
        holding = hold;
        std::string how = hold < 0 ? "" : hold == 0 ? ", none held" : ", 2 held";
        size_t from = rs.size();
        for (const auto& k : kinds) rs.push_back(stopeverywhere(fs, base, p, k));
        rs.push_back(killedthensettled(fs, base, p, ingest));
        rs.back().run = "settle after an ingest's kill";
        rs.push_back(killedthensettled(fs, base, p, dropkeys));
        rs.back().run = "settle after a dropkeys' kill";
        rs.push_back(failedflushes(fs, base, p, ingest));
        for (size_t i = from; i < rs.size(); i++) rs[i].run += how;
    }
    holding = -1;
    rs.push_back(newdatabase(fs, p));
    rs.push_back(newdboverbroken(fs, p));
    return rs;
}

std::string table(const std::vector<result>& rs)
{
    std::string t = "run                                 points  states  before   after  faults\n";
    char line[160];
    int points = 0, states = 0, faults = 0;
    for (const auto& r : rs) {
        std::snprintf(line, sizeof line, "%-34s %7d %7d %7d %7d %7zu\n", r.run.c_str(), r.points,
                      r.states, r.befores, r.afters, r.faults.size());
        t += line;
        points += r.points;
        states += r.states;
        faults += static_cast<int>(r.faults.size());
        for (size_t i = 0; i < r.faults.size() && i < 5; i++) t += "    " + r.faults[i] + "\n";
    }
    std::snprintf(line, sizeof line, "%-34s %7d %7d %15s %7d\n", "all", points, states, "", faults);
    return t + line;
}

}  // namespace crashstates
