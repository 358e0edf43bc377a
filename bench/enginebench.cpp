// Measures the tree database engine against SQLite on the same std lines, in one run:
//   1. bulk load of N lines in key order     2. the same in random order
//   3. a 10,000-line monthly report merged into the N-line database
//   4. a full forward scan                    5. 10,000 one-star range scans
// SQLite keeps the lines in a WITHOUT ROWID table with the line as TEXT PRIMARY KEY, inside
// one transaction, with synchronous=OFF and journal_mode=OFF, so neither side syncs.
//
// usage: enginebench [lines [directory]]   (default 1000000 lines, a fresh temporary directory)
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "db/db.h"

namespace {

using clk = std::chrono::steady_clock;

double since(clk::time_point t0)
{
    return std::chrono::duration<double>(clk::now() - t0).count();
}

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

struct sqlitedb {
    sqlite3* db = nullptr;
    sqlite3_stmt* ins = nullptr;
    explicit sqlitedb(const std::string& path)
    {
        std::filesystem::remove(path);
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::exit(2);
        exec("PRAGMA synchronous=OFF");
        exec("PRAGMA journal_mode=OFF");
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

void row(const char* what, long items, double engine, double sqlite)
{
    double e = items / engine, s = items / sqlite;
    std::printf("%-34s %12.0f %12.0f %8.2f\n", what, e, s, e / s);
}

// Loads lines into a new engine database at base; seconds, close included.
double engineload(const std::string& base, const std::vector<std::string>& lines)
{
    std::fflush(stdout);
    int saved = dup(1);
    if (!std::freopen("/dev/null", "w", stdout)) std::exit(2);  // createdb names the file
    createdb(base.c_str());
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    auto t0 = clk::now();
    dbhandle* h = opendb(base.c_str(), 640);
    for (const auto& l : lines) dbinsert(h, l.c_str());
    closedb(h);
    return since(t0);
}

double sqliteload(const std::string& path, const std::vector<std::string>& lines)
{
    auto t0 = clk::now();
    sqlitedb s(path);
    s.exec("BEGIN");
    for (const auto& l : lines) s.insert(l);
    s.exec("COMMIT");
    return since(t0);
}

}  // namespace

int main(int argc, char** argv)
{
    long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    std::string dir = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string() +
                                               "/enginebench." + std::to_string(getpid());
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

    std::printf("%ld std lines, %zu stars, in %s\n", n, stars.size(), dir.c_str());
    std::printf("%-34s %12s %12s %8s\n", "", "engine/s", "sqlite/s", "ratio");

    std::string eb = dir + "/BENCH", sp = dir + "/bench.sqlite";
    double e1 = engineload(eb + "R", lines);
    double s1 = sqliteload(sp + "R", lines);
    double e0 = engineload(eb, sorted);
    double s0 = sqliteload(sp, sorted);
    row("1 bulk load, key order (lines)", n, e0, s0);
    row("2 bulk load, random order (lines)", n, e1, s1);

    // 3. The monthly report into the sorted database.
    auto t0 = clk::now();
    dbhandle* h = opendb(eb.c_str(), 640);
    for (const auto& l : report) dbinsert(h, l.c_str());
    closedb(h);
    double e2 = since(t0);
    t0 = clk::now();
    {
        sqlitedb s(sp + "M");  // a copy of the loaded table, so that both merge into n lines
        s.exec(("ATTACH '" + sp + "' AS src").c_str());
        s.exec("INSERT INTO obs SELECT line FROM src.obs");
        s.exec("DETACH src");
        t0 = clk::now();
        s.exec("BEGIN");
        for (const auto& l : report) s.insert(l);
        s.exec("COMMIT");
    }
    double s2 = since(t0);
    row("3 report merge (lines)", static_cast<long>(report.size()), e2, s2);

    // 4. Full forward scan.
    long ecount = 0, scount = 0;
    t0 = clk::now();
    h = opendb(eb.c_str(), 640);
    cursor c;
    setkey(c, "");
    while (getnext(h, &c) == 0) ecount++;
    closedb(h);
    double e3 = since(t0);
    sqlite3* db;
    sqlite3_open((sp + "M").c_str(), &db);
    sqlite3_stmt* st;
    t0 = clk::now();
    sqlite3_prepare_v2(db, "SELECT line FROM obs ORDER BY line", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (sqlite3_column_text(st, 0)) scount++;
    }
    sqlite3_finalize(st);
    double s3 = since(t0);
    if (ecount != scount) std::printf("scan counts differ: %ld %ld\n", ecount, scount);
    row("4 full forward scan (lines)", ecount, e3, s3);

    // 5. One-star range scans: the star name and a blank up to that text and 0x7F.
    std::vector<std::string> picks;
    for (int i = 0; i < 10000; i++) picks.push_back(stars[rng() % stars.size()]);
    long erows = 0, srows = 0;
    t0 = clk::now();
    h = opendb(eb.c_str(), 640);
    for (const auto& s : picks) {
        std::string lo = s + " ", hi = s + " \x7f";
        setkey(c, lo.c_str());
        scankeys(h, &c, hi.c_str(), [&](const char*) { erows++; });
    }
    closedb(h);
    double e4 = since(t0);
    sqlite3_prepare_v2(db, "SELECT line FROM obs WHERE line > ?1 AND line <= ?2 ORDER BY line", -1,
                       &st, nullptr);
    t0 = clk::now();
    for (const auto& s : picks) {
        std::string lo = s + " ", hi = s + " \x7f";
        sqlite3_bind_text(st, 1, lo.data(), static_cast<int>(lo.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 2, hi.data(), static_cast<int>(hi.size()), SQLITE_STATIC);
        while (sqlite3_step(st) == SQLITE_ROW) srows++;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    double s4 = since(t0);
    if (erows != srows) std::printf("range rows differ: %ld %ld\n", erows, srows);
    row("5 one-star range scans (scans)", 10000, e4, s4);
    std::printf("   (%ld lines in the ranges)\n", erows);

    if (argc <= 2) std::filesystem::remove_all(dir);
    return 0;
}
