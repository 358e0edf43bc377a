// Measures the tree database engine against its peers on the same std lines, in one run:
//   1. bulk load of N lines in key order     2. the same in random order
//   3. a 10,000-line monthly report merged into the N-line database
//   4. a full forward scan                    5. 10,000 one-star range scans
// The peers are those of bench/sqlitepeer.h (SQLite through its C library: a WITHOUT ROWID
// table with the line as TEXT PRIMARY KEY, one prepared INSERT OR IGNORE in one transaction)
// and bench/lmdbpeer.h (LMDB: one write transaction, default durability). The writing tests run
// five ways: the engine as it is (its commit flushed to the disk), the engine with its flushes
// skipped, SQLite in its fastest mode (journal and sync off), SQLite in its default safe mode
// (rollback journal, synchronous=FULL), and LMDB. The reads run on the engine, SQLite opened in
// each mode, and LMDB. Each figure is the median of reps runs, the ways taken in turn (the
// first of them changing from run to run).
//
// What is timed: a load or a merge is a whole session of each side, from opening the
// database to the end of its commit (the engine's commit is closedb; SQLite's is COMMIT, and
// its close is timed too; LMDB's is mdb_txn_commit, its environment closed inside the time as
// well). The reads run on a handle, connection and environment opened once before them and
// kept open across their runs, each side the same.
//
// Output: a line on the run, a header, then a row a test: its name in 30 columns and the
// throughput of each way (lines/s, or scans/s for the ranges; "-" where a way does not apply),
// then the ratios kit/fast, kit/safe, kit/lmdb and nosync/fast (> 1: the engine is faster).
//
// usage: enginebench [lines [directory [reps]]]
//        (default 1000000 lines, a fresh temporary directory, 3 runs)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/lmdbpeer.h"
#include "bench/sqlitepeer.h"
#include "db/db.h"
#include "platform/dosfile.h"

namespace {

using clk = std::chrono::steady_clock;

double since(clk::time_point t0) { return std::chrono::duration<double>(clk::now() - t0).count(); }

// Star names: a constellation and a designation, as the observation database holds them.
std::vector<std::string> makestars(int n, std::mt19937& rng)
{
    static const char* cons[] = {"AND", "AQL", "AQR", "AUR", "BOO", "CAM", "CAS", "CEP", "CET",
                                 "CYG", "DRA", "GEM", "HER", "LEO", "LYR", "OPH", "ORI", "PEG",
                                 "PER", "SCO", "SER", "SGR", "TAU", "UMA", "VIR", "VUL"};
    std::unordered_set<std::string> seen;
    std::vector<std::string> stars;
    const char* letters = "ABCDEFGHIKLMNOPQRSTUVWXYZ";
    while (static_cast<int>(stars.size()) < n) {
        std::string s = cons[rng() % 26];
        int len = 1 + static_cast<int>(rng() % 2);
        for (int i = 0; i < len; i++) s += letters[rng() % 25];
        if (rng() % 4 == 0) s += std::to_string(rng() % 10);
        if (seen.insert(s).second) stars.push_back(s);
    }
    return stars;
}

// One std line: NAME YYYYMMDDhhmm MAG OBS.
std::string makeline(const std::string& star, int year, int month, std::mt19937& rng)
{
    char b[80];
    int day = 1 + static_cast<int>(rng() % 28);
    int hh = static_cast<int>(rng() % 24), mm = static_cast<int>(rng() % 60);
    int mag = 20 + static_cast<int>(rng() % 130);
    char obs[4] = {static_cast<char>('A' + rng() % 26), static_cast<char>('A' + rng() % 26),
                   static_cast<char>('A' + rng() % 26), 0};
    std::snprintf(b, sizeof b, "%s %04d%02d%02d%02d%02d %s%d %s", star.c_str(), year, month, day,
                  hh, mm, rng() % 10 == 0 ? "<" : "", mag, obs);
    return b;
}

// The host's files with every flush to the disk skipped: the engine without the cost of its
// commit's fsync calls.
class nosyncfiles final : public platform::FileSystem {
public:
    explicit nosyncfiles(platform::FileSystem& host) : h_(host) {}
    int open(const std::string& p, platform::openmode m) override { return h_.open(p, m); }
    int create(const std::string& p) override { return h_.create(p); }
    int32_t seek(int fd, int32_t pos, platform::whence w) override { return h_.seek(fd, pos, w); }
    int32_t read(int fd, void* b, int32_t n) override { return h_.read(fd, b, n); }
    int32_t write(int fd, const void* b, int32_t n) override { return h_.write(fd, b, n); }
    int32_t readat(int fd, int64_t pos, void* b, int32_t n) override
    {
        return h_.readat(fd, pos, b, n);
    }
    int32_t writeat(int fd, int64_t pos, const void* b, int32_t n) override
    {
        return h_.writeat(fd, pos, b, n);
    }
    int close(int fd) override { return h_.close(fd); }
    int64_t size(int fd) override { return h_.size(fd); }
    int truncate(int fd, int64_t n) override { return h_.truncate(fd, n); }
    int sync(int) override { return 0; }
    int syncdir(const std::string&) override { return 0; }
    int lock(int fd, int64_t off, platform::lockmode m, int w) override
    {
        return h_.lock(fd, off, m, w);
    }
    bool exists(const std::string& p) override { return h_.exists(p); }
    int remove(const std::string& p) override { return h_.remove(p); }
    std::string found(const std::string& p) override { return h_.found(p); }
    platform::filekind kind(const std::string& p) override { return h_.kind(p); }
    int openexact(const std::string& p, platform::openmode m) override
    {
        return h_.openexact(p, m);
    }
    int createexact(const std::string& p) override { return h_.createexact(p); }
    int removeexact(const std::string& p) override { return h_.removeexact(p); }
    int renameexact(const std::string& a, const std::string& b) override
    {
        return h_.renameexact(a, b);
    }
    int reopen(int fd, platform::openmode m) override { return h_.reopen(fd, m); }
    platform::fault lastfault() override { return h_.lastfault(); }

private:
    platform::FileSystem& h_;
};

// The ways a test runs: the writing tests take all five, the reads all but KITNOSYNC.
enum way { KIT, KITNOSYNC, SQLFAST, SQLSAFE, LMDB, WAYS };

const std::vector<way> WRITES = {KIT, KITNOSYNC, SQLFAST, SQLSAFE, LMDB};
const std::vector<way> READS = {KIT, SQLFAST, SQLSAFE, LMDB};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs each of the ways reps times, the ways in turn, the first of them changing from run to
// run; the median seconds of each (0 for a way not run).
std::vector<double> alternate(int reps, const std::vector<way>& ways,
                              const std::function<double(way)>& run)
{
    std::vector<std::vector<double>> t(WAYS);
    for (int r = 0; r < reps; r++)
        for (size_t i = 0; i < ways.size(); i++) {
            way w = ways[(static_cast<size_t>(r) + i) % ways.size()];
            t[w].push_back(run(w));
        }
    std::vector<double> m(WAYS, 0.0);
    for (int w = 0; w < WAYS; w++)
        if (!t[w].empty()) m[w] = median(t[w]);
    return m;
}

// A test's row: throughputs of every way and the ratios.
void row(const char* what, long items, const std::vector<double>& t)
{
    double r[WAYS];
    for (int w = 0; w < WAYS; w++) r[w] = t[w] > 0 ? items / t[w] : 0;
    std::printf("%-30s", what);
    for (int w = 0; w < WAYS; w++) {
        if (r[w] > 0)
            std::printf(" %11.0f", r[w]);
        else
            std::printf(" %11s", "-");
    }
    std::printf(" %7.2f %7.2f %7.2f", r[KIT] / r[SQLFAST], r[KIT] / r[SQLSAFE], r[KIT] / r[LMDB]);
    if (r[KITNOSYNC] > 0)
        std::printf(" %7.2f\n", r[KITNOSYNC] / r[SQLFAST]);
    else
        std::printf(" %7s\n", "-");
}

// Runs f with the engine's flushes skipped when nosync is set.
template <class F>
double withsync(bool nosync, F&& f)
{
    nosyncfiles quiet(platform::files());
    if (nosync) platform::setfiles(&quiet);
    double t = f();
    if (nosync) platform::setfiles(nullptr);
    return t;
}

void makeengine(const std::string& base)
{
    std::fflush(stdout);
    int saved = dup(1);
    if (!std::freopen("/dev/null", "w", stdout)) std::exit(2);  // createdb names the file
    db::createdb(base.c_str());
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
}

// Inserts lines into the engine database at base in one session; seconds from its open to
// the end of closedb, which is the engine's commit.
double timedinsert(const std::string& base, const std::vector<std::string>& lines, bool nosync)
{
    return withsync(nosync, [&] {
        auto t0 = clk::now();
        db::dbhandle* h = db::opendb(base.c_str(), 640);
        for (const auto& l : lines) db::dbinsert(h, l.c_str());
        db::closedb(h);
        return since(t0);
    });
}

// Inserts lines into the SQLite database at path in one transaction; seconds from its open to
// its close.
double sqliteinsert(const std::string& path, const std::vector<std::string>& lines, bool safe)
{
    auto t0 = clk::now();
    {
        bench::sqlitepeer s(path, safe);
        s.begin();
        for (const auto& l : lines) s.insert(l.data(), l.size());
        s.commit();
    }
    return since(t0);
}

// Inserts lines into the LMDB environment at path in one write transaction; seconds from its
// open to its close.
double lmdbinsert(const std::string& path, const std::vector<std::string>& lines)
{
    auto t0 = clk::now();
    {
        bench::lmdbpeer m(path, true);
        m.begin();
        for (const auto& l : lines) m.insert(l.data(), l.size());
        m.commit();
    }
    return since(t0);
}

// Removes the files of way w's database named base in dir (every way's without w), so that
// a load starts from nothing.
void removeall(const std::string& dir, const std::string& base, way w = WAYS)
{
    namespace fs = std::filesystem;
    std::vector<const char*> exts;
    if (w == KIT || w == KITNOSYNC || w == WAYS) exts.insert(exts.end(), {".DBF", ".CTL", ".WAL"});
    if (w == SQLFAST || w == SQLSAFE || w == WAYS)
        exts.insert(exts.end(), {".sqlite", ".sqlite-journal"});
    if (w == LMDB || w == WAYS) exts.insert(exts.end(), {".lmdb", ".lmdb-lock"});
    for (const char* ext : exts) fs::remove(dir + "/" + base + ext);
}

// Loads lines into a new database of way w in dir (BASE.* for the engine, base.sqlite or
// base.lmdb for the peers); seconds.
double load(way w, const std::string& dir, const std::string& base,
            const std::vector<std::string>& lines)
{
    removeall(dir, base, w);
    std::string p = dir + "/" + base;
    switch (w) {
    case KIT:
    case KITNOSYNC: makeengine(p); return timedinsert(p, lines, w == KITNOSYNC);
    case SQLFAST:
    case SQLSAFE: return sqliteinsert(p + ".sqlite", lines, w == SQLSAFE);
    default: return lmdbinsert(p + ".lmdb", lines);
    }
}

// The report merged into a copy of the loaded database (dir/base.*); seconds.
double merge(way w, const std::string& dir, const std::vector<std::string>& report)
{
    namespace fs = std::filesystem;
    removeall(dir, "merge", w);
    auto copy = [&](const char* ext) {
        fs::copy_file(dir + "/base" + ext, dir + "/merge" + ext,
                      fs::copy_options::overwrite_existing);
    };
    switch (w) {
    case KIT:
    case KITNOSYNC:
        copy(".DBF");
        copy(".CTL");
        return timedinsert(dir + "/merge", report, w == KITNOSYNC);
    case SQLFAST:
    case SQLSAFE: copy(".sqlite"); return sqliteinsert(dir + "/merge.sqlite", report, w == SQLSAFE);
    default: copy(".lmdb"); return lmdbinsert(dir + "/merge.lmdb", report);
    }
}

int runall(long n, const std::string& dir, int reps)
{
    std::mt19937 rng(2024);
    auto stars = makestars(3000, rng);
    std::unordered_set<std::string> seen;
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(n));
    while (static_cast<long>(lines.size()) < n) {
        std::string l = makeline(stars[rng() % stars.size()], 1950 + static_cast<int>(rng() % 75),
                                 1 + static_cast<int>(rng() % 12), rng);
        if (seen.insert(l).second) lines.push_back(l);
    }
    std::vector<std::string> sorted = lines;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> report;
    while (report.size() < 10000) {
        std::string l = makeline(stars[rng() % stars.size()], 2026, 1, rng);
        if (seen.insert(l).second) report.push_back(l);
    }
    std::sort(report.begin(), report.end());  // a report file sorted by star and date

    std::printf("%ld std lines, %zu stars, in %s, medians of %d runs\n", n, stars.size(),
                dir.c_str(), reps);
    std::printf("%-30s %11s %11s %11s %11s %11s %7s %7s %7s %7s\n", "lines/s (scans/s)", "kit",
                "kit nosync", "sqlite fast", "sqlite safe", "lmdb", "k/fast", "k/safe", "k/lmdb",
                "ns/fast");

    row("1 bulk load, key order", n,
        alternate(reps, WRITES, [&](way w) { return load(w, dir, "load", sorted); }));
    row("2 bulk load, random order", n,
        alternate(reps, WRITES, [&](way w) { return load(w, dir, "load", lines); }));
    removeall(dir, "load");

    // The databases the report is merged into and the reads run on: the sorted load, untimed.
    for (way w : {KIT, SQLFAST, LMDB}) load(w, dir, "base", sorted);
    row("3 report merge", static_cast<long>(report.size()),
        alternate(reps, WRITES, [&](way w) { return merge(w, dir, report); }));
    removeall(dir, "merge");

    // The reads, on a handle, connections and an environment kept open across their runs.
    db::dbhandle* h = db::opendb((dir + "/base").c_str(), 640);
    if (!h) return 2;
    bench::sqlitepeer fast(dir + "/base.sqlite", false), safe(dir + "/base.sqlite", true);
    bench::lmdbpeer lm(dir + "/base.lmdb", false);
    auto peer = [&](way w) -> bench::sqlitepeer& { return w == SQLSAFE ? safe : fast; };

    // 4. Full forward scan.
    long counts[WAYS] = {};
    auto t4 = alternate(reps, READS, [&](way w) {
        long k = 0;
        auto t0 = clk::now();
        if (w == KIT) {
            db::cursor c;
            db::setkey(c, "");
            while (db::getnext(h, &c) == 0) k++;
        } else {
            auto each = [&](const char*, size_t) { k++; };
            w == LMDB ? lm.scan(each) : peer(w).scan(each);
        }
        double t = since(t0);
        counts[w] = k;
        return t;
    });
    for (way w : READS)
        if (counts[w] != counts[KIT])
            std::printf("scan counts differ: kit %ld, way %d %ld\n", counts[KIT], w, counts[w]);
    row("4 full forward scan", counts[KIT], t4);

    // 5. One-star range scans: the star name and a blank up to that text and 0x7F.
    std::vector<std::string> picks;
    for (int i = 0; i < 10000; i++) picks.push_back(stars[rng() % stars.size()]);
    auto t5 = alternate(reps, READS, [&](way w) {
        long k = 0;
        auto t0 = clk::now();
        db::cursor c;
        auto each = [&](const char*, size_t) { k++; };
        for (const auto& s : picks) {
            std::string lo = s + " ", hi = s + " \x7f";
            if (w == KIT) {
                db::setkey(c, lo.c_str());
                db::scankeys(h, &c, hi.c_str(), [&](const char*) { k++; });
            } else {
                w == LMDB ? lm.range(lo, hi, each) : peer(w).range(lo, hi, each);
            }
        }
        double t = since(t0);
        counts[w] = k;
        return t;
    });
    db::closedb(h);
    for (way w : READS)
        if (counts[w] != counts[KIT])
            std::printf("range rows differ: kit %ld, way %d %ld\n", counts[KIT], w, counts[w]);
    row("5 one-star range scans", 10000, t5);
    std::printf("   (%ld lines in the ranges)\n", counts[KIT]);
    removeall(dir, "base");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    std::string dir = argc > 2 ? argv[2]
                               : std::filesystem::temp_directory_path().string() + "/enginebench." +
                                     std::to_string(getpid());
    int reps = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    std::filesystem::create_directories(dir);
    int status;
    try {
        status = runall(n, dir, reps);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "enginebench: %s\n", e.what());
        status = 2;
    }
    if (argc <= 2) std::filesystem::remove_all(dir);
    return status;
}
