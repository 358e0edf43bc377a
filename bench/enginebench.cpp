// Measures the tree database engine against SQLite on the same std lines, in one run:
//   1. bulk load of N lines in key order     2. the same in random order
//   3. a 10,000-line monthly report merged into the N-line database
//   4. a full forward scan                    5. 10,000 one-star range scans
// SQLite keeps the lines in a WITHOUT ROWID table with the line as TEXT PRIMARY KEY, inside
// one transaction. The writing tests run four ways: the engine as it is (its commit flushed to
// the disk), the engine with its flushes skipped, SQLite in its default safe mode (rollback
// journal, synchronous=FULL) and SQLite in its fastest (journal and sync off). Each figure is
// the median of reps runs, the four ways taken in turn.
//
// usage: enginebench [lines [directory [reps]]]
//        (default 1000000 lines, a fresh temporary directory, 3 runs)
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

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

struct sqlitedb {
    sqlite3* db = nullptr;
    sqlite3_stmt* ins = nullptr;
    // safe: the default rollback journal with synchronous=FULL; otherwise journal and sync off.
    sqlitedb(const std::string& path, bool safe, bool fresh = true)
    {
        if (fresh) {
            std::filesystem::remove(path);
            std::filesystem::remove(path + "-journal");
        }
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::exit(2);
        exec(safe ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=OFF");
        exec(safe ? "PRAGMA journal_mode=DELETE" : "PRAGMA journal_mode=OFF");
        exec("CREATE TABLE IF NOT EXISTS obs(line TEXT PRIMARY KEY) WITHOUT ROWID");
        sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO obs VALUES(?)", -1, &ins, nullptr);
    }
    ~sqlitedb()
    {
        sqlite3_finalize(ins);
        sqlite3_close(db);
    }
    void exec(const char* sql)
    {
        char* msg = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
            std::fprintf(stderr, "sqlite: %s: %s\n", sql, msg ? msg : "");
            std::exit(2);
        }
    }
    void insert(const std::string& line)
    {
        sqlite3_bind_text(ins, 1, line.data(), static_cast<int>(line.size()), SQLITE_STATIC);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
};

// The four ways a writing test runs.
enum way { KIT, KITNOSYNC, SQLSAFE, SQLFAST, WAYS };

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs each way reps times, the ways in turn; the median seconds of each.
std::vector<double> alternate(int reps, const std::function<double(way)>& run)
{
    std::vector<std::vector<double>> t(WAYS);
    for (int r = 0; r < reps; r++)
        for (int w = 0; w < WAYS; w++) t[w].push_back(run(static_cast<way>(w)));
    std::vector<double> m;
    for (auto& v : t) m.push_back(median(v));
    return m;
}

void writerow(const char* what, long items, const std::vector<double>& t)
{
    double r[WAYS];
    for (int w = 0; w < WAYS; w++) r[w] = items / t[w];
    std::printf("%-30s %11.0f %11.0f %11.0f %11.0f %7.2f %7.2f\n", what, r[KIT], r[KITNOSYNC],
                r[SQLSAFE], r[SQLFAST], r[KIT] / r[SQLSAFE], r[KITNOSYNC] / r[SQLFAST]);
}

void readrow(const char* what, long items, double engine, double sqlite)
{
    double e = items / engine, s = items / sqlite;
    std::printf("%-30s %11.0f %11s %11.0f %11s %7.2f\n", what, e, "", s, "", e / s);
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

// Inserts lines into the engine database at base in one session; seconds, open and close
// included.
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

// Loads lines into a new engine database at base; seconds, close included.
double engineload(const std::string& base, const std::vector<std::string>& lines, bool nosync)
{
    makeengine(base);
    return timedinsert(base, lines, nosync);
}

double sqliteload(const std::string& path, const std::vector<std::string>& lines, bool safe)
{
    auto t0 = clk::now();
    sqlitedb s(path, safe);
    s.exec("BEGIN");
    for (const auto& l : lines) s.insert(l);
    s.exec("COMMIT");
    return since(t0);
}

double load(way w, const std::string& dir, const std::vector<std::string>& lines)
{
    switch (w) {
    case KIT: return engineload(dir + "/BENCH", lines, false);
    case KITNOSYNC: return engineload(dir + "/BENCH", lines, true);
    case SQLSAFE: return sqliteload(dir + "/bench.sqlite", lines, true);
    default: return sqliteload(dir + "/bench.sqlite", lines, false);
    }
}

// The report merged into a copy of the loaded database (dir/BASE.* or dir/base.sqlite).
double merge(way w, const std::string& dir, const std::vector<std::string>& report)
{
    namespace fs = std::filesystem;
    if (w == KIT || w == KITNOSYNC) {
        for (const char* ext : {".DBF", ".CTL"})
            fs::copy_file(dir + "/BASE" + ext, dir + "/MERGE" + ext,
                          fs::copy_options::overwrite_existing);
        return timedinsert(dir + "/MERGE", report, w == KITNOSYNC);
    }
    fs::copy_file(dir + "/base.sqlite", dir + "/merge.sqlite",
                  fs::copy_options::overwrite_existing);
    auto t0 = clk::now();
    sqlitedb s(dir + "/merge.sqlite", w == SQLSAFE, false);
    s.exec("BEGIN");
    for (const auto& l : report) s.insert(l);
    s.exec("COMMIT");
    return since(t0);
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
    std::printf("%-30s %11s %11s %11s %11s %7s %7s\n", "lines/s (scans/s)", "kit", "kit nosync",
                "sqlite safe", "sqlite fast", "k/safe", "ns/fast");

    auto t1 = alternate(reps, [&](way w) { return load(w, dir, sorted); });
    writerow("1 bulk load, key order", n, t1);
    auto t2 = alternate(reps, [&](way w) { return load(w, dir, lines); });
    writerow("2 bulk load, random order", n, t2);

    // The databases the report is merged into and the reads run on: the sorted load, untimed.
    engineload(dir + "/BASE", sorted, false);
    sqliteload(dir + "/base.sqlite", sorted, false);
    auto t3 = alternate(reps, [&](way w) { return merge(w, dir, report); });
    writerow("3 report merge", static_cast<long>(report.size()), t3);

    // 4. Full forward scan.
    std::string eb = dir + "/BASE", sp = dir + "/base.sqlite";
    long ecount = 0, scount = 0;
    std::vector<double> te, ts;
    sqlite3* db;
    sqlite3_open(sp.c_str(), &db);
    sqlite3_stmt* st;
    for (int r = 0; r < reps; r++) {
        ecount = scount = 0;
        auto t0 = clk::now();
        db::dbhandle* h = db::opendb(eb.c_str(), 640);
        db::cursor c;
        db::setkey(c, "");
        while (db::getnext(h, &c) == 0) ecount++;
        db::closedb(h);
        te.push_back(since(t0));
        t0 = clk::now();
        sqlite3_prepare_v2(db, "SELECT line FROM obs ORDER BY line", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (sqlite3_column_text(st, 0)) scount++;
        }
        sqlite3_finalize(st);
        ts.push_back(since(t0));
    }
    if (ecount != scount) std::printf("scan counts differ: %ld %ld\n", ecount, scount);
    readrow("4 full forward scan", ecount, median(te), median(ts));

    // 5. One-star range scans: the star name and a blank up to that text and 0x7F.
    std::vector<std::string> picks;
    for (int i = 0; i < 10000; i++) picks.push_back(stars[rng() % stars.size()]);
    long erows = 0, srows = 0;
    te.clear();
    ts.clear();
    sqlite3_prepare_v2(db, "SELECT line FROM obs WHERE line > ?1 AND line <= ?2 ORDER BY line", -1,
                       &st, nullptr);
    for (int r = 0; r < reps; r++) {
        erows = srows = 0;
        auto t0 = clk::now();
        db::dbhandle* h = db::opendb(eb.c_str(), 640);
        db::cursor c;
        for (const auto& s : picks) {
            std::string lo = s + " ", hi = s + " \x7f";
            db::setkey(c, lo.c_str());
            db::scankeys(h, &c, hi.c_str(), [&](const char*) { erows++; });
        }
        db::closedb(h);
        te.push_back(since(t0));
        t0 = clk::now();
        for (const auto& s : picks) {
            std::string lo = s + " ", hi = s + " \x7f";
            sqlite3_bind_text(st, 1, lo.data(), static_cast<int>(lo.size()), SQLITE_STATIC);
            sqlite3_bind_text(st, 2, hi.data(), static_cast<int>(hi.size()), SQLITE_STATIC);
            while (sqlite3_step(st) == SQLITE_ROW) srows++;
            sqlite3_reset(st);
        }
        ts.push_back(since(t0));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (erows != srows) std::printf("range rows differ: %ld %ld\n", erows, srows);
    readrow("5 one-star range scans", 10000, median(te), median(ts));
    std::printf("   (%ld lines in the ranges)\n", erows);

    if (argc <= 2) std::filesystem::remove_all(dir);
    return 0;
}
