/*
 * Measures how a set of database programs behave on damaged databases. makeworld builds sound
 * databases with those same programs, prepares their input files and records what each reader
 * prints; it must leave problem empty before its result is of use. run then deals out copies and
 * programs to worker threads, and each worker damages a private copy through makedamage and passes
 * it to runone, which compares the result with the recorded output and keys. Everything random
 * comes from the seed, the copy number and the database, so a run can be repeated. table and
 * summary turn the findings into text.
 */
#include "bench/campaign.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <thread>

#include "db/page.h"
#include "tests/support/dbcheck.h"
#include "tests/support/files.h"
#include "tests/support/runprog.h"

namespace campaign {
namespace {

using keys = std::vector<std::string>;

// The key up to its first blank; a key without one comes back whole, since find then gives npos.
std::string headword(const std::string& key) { return key.substr(0, key.find(' ')); }

// Brings a list into the form has needs, because key lists joined from two sources are neither
// ordered nor free of duplicates.
keys sortedunique(keys v)
{
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

// A binary search, so the list must be in ascending string order. droplist and purgelist meet this
// only as far as obskeys does, as they are picked from it in sequence.
bool has(const keys& sorted, const std::string& k)
{
    return std::binary_search(sorted.begin(), sorted.end(), k);
}

// The environment of every run: the databases of the current directory, the sanitizers
// stopping at their first finding (leaks are not what the campaign looks for).
std::map<std::string, std::string> runenv()
{
    return {{"DB2", "OBS"},
            {"SYS2", "SYS"},
            {"ASAN_OPTIONS", "halt_on_error=1:detect_leaks=0"},
            {"UBSAN_OPTIONS", "halt_on_error=1:print_stacktrace=1"}};
}

// Runs a program in a fresh directory holding fs; its files are in the result. Unless fs holds
// a database damaged on purpose, the runner checks what the run leaves of the databases.
kittest::progrun runin(const std::string& bin, const std::string& name,
                       const std::vector<std::string>& args, const files& fs, bool damaged,
                       int timeout, size_t outcap = 0)
{
    kittest::progcase c;
    c.args = args;
    c.env = runenv();
    c.files = fs;
    c.damaged = damaged;
    c.outcap = outcap;
    return kittest::runprog(progpath(bin, name), c, timeout);
}

// The pointer goes straight into the string's buffer and is not range checked; resizing or
// assigning the string ends its validity.
uint8_t* bytes(std::string& s, size_t at) { return reinterpret_cast<uint8_t*>(&s[at]); }
const uint8_t* bytes(const std::string& s, size_t at)
{
    return reinterpret_cast<const uint8_t*>(&s[at]);
}

// The pages of a sound tree, level by level from the root.
std::vector<std::vector<int32_t>> levels(const std::string& dbf, const std::string& ctl)
{
    // A control block of the wrong size gives no levels, which makedamage takes as a refusal.
    // Otherwise the root's level is stored before its page is read, so the result then has at
    // least one level. No record is kept of pages already seen, so the walk relies on a tree
    // without cycles.
    std::vector<std::vector<int32_t>> lv;
    if (ctl.size() != db::FCBSIZE) return lv;
    std::vector<int32_t> level = {db::get32(bytes(ctl, 0))};
    while (!level.empty()) {
        lv.push_back(level);
        std::vector<int32_t> below;
        for (int32_t pos : level) {
            if (pos < 0 || static_cast<size_t>(pos) + db::PAGESIZE > dbf.size()) return lv;
            const uint8_t* p = bytes(dbf, static_cast<size_t>(pos));
            if (db::pg::pageatr(p) != 0) return lv;
            // A low pointer of -1 means that nothing hangs below the entry. A leaf therefore adds
            // nothing to below.
            for (int i = 0; i < db::pg::ndata(p) && i < db::MAXDATA; i++)
                if (db::pg::lowptr(p, i) != -1) below.push_back(db::pg::lowptr(p, i));
        }
        // Once a whole level consists of leaves, below is empty and the loop ends, which makes the
        // last level stored the leaf level that makedamage takes with lv.back().
        level.swap(below);
    }
    return lv;
}

// The vector must not be empty: size() - 1 would wrap around to the largest size_t. The result
// refers into v and lasts only as long as it does.
template <class T>
const T& pick(std::mt19937& rng, const std::vector<T>& v)
{
    return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng)];
}

// Both ends can be drawn, and lo must not be above hi.
int32_t between(std::mt19937& rng, int32_t lo, int32_t hi)
{
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
}

std::string posname(int32_t pos) { return "page " + std::to_string(pos); }

// The start of a run's standard error for the listing; of a sanitizer's report its finding
// and the first two frames of the kit's own code.
std::string errsummary(const std::string& err)
{
    std::vector<std::string> keep;
    auto ls = kittest::lines(err);
    // The limit of three holds for ordinary lines. A sanitizer finding may add up to four entries
    // of its own, and then ends the search.
    for (size_t at = 0; at < ls.size() && keep.size() < 3; at++) {
        const std::string& l = ls[at];
        if (l.empty() || l.find("=====") != std::string::npos) continue;
        size_t asan = l.find("ERROR: AddressSanitizer"), ubsan = l.find("runtime error:");
        if (asan == std::string::npos && ubsan == std::string::npos) {
            keep.push_back(l.substr(0, 100));
            continue;
        }
        if (asan != std::string::npos) {
            // "ERROR: AddressSanitizer: heap-buffer-overflow on address ..." keeps the part before
            // " on address". When that text is absent, npos - asan is still longer than the rest
            // of the line, so substr keeps all of it.
            keep.push_back(l.substr(asan, l.find(" on address") - asan));
            // The line after the finding tells the kind of access: "READ of size 4 at ..." becomes
            // "READ of size 4".
            if (at + 1 < ls.size()) keep.push_back(ls[at + 1].substr(0, ls[at + 1].find(" at ")));
        } else {
            // Searching backwards from the message drops the directories of the source path but
            // leaves slashes later in the text alone: "/a/b/page.cpp:12:5: runtime error: ..."
            // starts at "page.cpp".
            keep.push_back(l.substr(
                l.rfind('/', ubsan) == std::string::npos ? 0 : l.rfind('/', ubsan) + 1, 140));
        }
        int frames = 0;
        for (size_t i = at + 1; i < ls.size() && frames < 2; i++) {
            size_t in = ls[i].find(" in ");
            // Stack frames are indented lines starting with "#" that have " in " before the
            // function; other lines of the report are passed over.
            if (ls[i].find("    #") != 0 || in == std::string::npos) continue;
            std::string frame = ls[i].substr(in + 4);
            // The sanitizer's own functions do not count towards the two frames, as they say
            // nothing about where the kit's code went wrong.
            if (frame.find("__interceptor") == 0 || frame.find("__asan") == 0 ||
                frame.find("__ubsan") == 0)
                continue;
            // From "db::put32(unsigned char*, int) /src/db/page.cpp:40:3" the name ends at the
            // parenthesis and the place starts after the last slash, giving "in db::put32
            // page.cpp:40:3".
            size_t name = frame.find_first_of("( "), slash = frame.rfind('/');
            keep.push_back("in " + frame.substr(0, name) +
                           (slash == std::string::npos ? "" : " " + frame.substr(slash + 1)));
            frames++;
        }
        break;
    }
    std::string t;
    for (const auto& k : keep) t += (t.empty() ? "" : " / ") + k;
    return t;
}

}  // namespace

// An empty bin leaves the bare name without a slash; "/" + name would point at the root directory.
std::string progpath(const std::string& bin, const std::string& name)
{
    return bin.empty() ? name : bin + "/" + name;
}

// Creates a database with newdb and feeds it the reports one at a time, all in one temporary
// directory so that each run continues from the files of the last. The first failure stops the
// sequence and gives an empty map, which callers test instead of a status.
files makedb(const std::string& bin, const std::string& name,
             const std::vector<std::string>& reports)
{
    std::string dir = kittest::mktempdir();
    // The name may have a directory part, as in "SYS/VARTYPE", which has to exist before newdb
    // runs.
    std::filesystem::create_directories(std::filesystem::path(dir + "/" + name).parent_path());
    kittest::progcase c;
    c.args = {name};
    c.env = runenv();
    c.cwd = dir;
    bool ok = kittest::runprog(progpath(bin, "newdb"), c, 120).status == 0;
    for (const auto& r : reports) {
        if (!ok) break;
        c.args = {r};
        // Replaces the "OBS" of runenv, so that ingest opens the database just made under whatever
        // name it has.
        c.env["DB2"] = name;
        ok = kittest::runprog(progpath(bin, "ingest"), c, 600).status == 0;
    }
    files fs;
    if (ok) {
        fs[name + ".DBF"] = kittest::readfile(dir + "/" + name + ".DBF");
        fs[name + ".CTL"] = kittest::readfile(dir + "/" + name + ".CTL");
    }
    kittest::rmtree(dir);
    return fs;
}

// Each name has its branch in makedamage. "none" stands first because run keeps a leading "none"
// in place when it shuffles, and table takes its row order from here, so a kind not listed would
// get no row.
const std::vector<std::string>& kinds()
{
    static const std::vector<std::string> k = {
        "none",     "flip",       "zeropage", "swap",    "selfroot",   "selfprev", "selfnext",
        "leafloop", "key00",      "key80",    "ndata0",  "ndata255",   "ndata300", "ndata-1",
        "truncate", "foreignctl", "zerodbf",  "nextlow", "rootbeyond", "delbeyond"};
    return k;
}

// The label, not the program name, identifies an entry in baselines and findings, since obsspan
// appears twice with different arguments. The two flags are writer and vartype: the first selects
// the checks runone makes, the second the database that is damaged. table calls this with an empty
// config for the labels, so they must not depend on cf.
std::vector<program> programs(const config& cf)
{
    return {
        {"allstars", "allstars", {}, false, false},
        {"obsspan-r", "obsspan", {"19900101-19951231"}, false, false},
        {"obsspan-", "obsspan", {"-"}, false, false},
        {"stobs", "stobs", {"CYGSS"}, false, false},
        {"stlast", "stlast", {cf.renamestar, "500"}, false, false},
        {"lapse", "lapse", {"20100101", "30"}, false, false},
        {"bltn", "bltn", {"200812"}, false, false},
        {"ingest", "ingest", {"NEW.STD"}, true, false},
        {"dropkeys", "dropkeys", {"DROP.LST"}, true, false},
        {"purge", "purge", {"PURGE.LST"}, true, false},
        {"rekey", "rekey", {cf.renamestar, "ZZ" + cf.renamestar}, true, false},
        {"classify", "classify", {"CYGSS", "UG"}, true, true},
    };
}

// Works in stages, and the first that fails returns with problem filled in and the later members
// still empty.
world makeworld(const config& cf)
{
    world w;
    w.cf = cf;
    w.programs = programs(cf);
    auto report = [&](const std::string& star) { return cf.data + "/" + star + ".std"; };
    std::vector<std::string> reports;
    for (const auto& s : cf.stars) reports.push_back(report(s));
    w.obs = makedb(cf.bin, "OBS", reports);
    if (w.obs.empty()) {
        w.problem = "the observation database could not be made";
        return w;
    }
    // The check comes before anything is built on the database: levels needs a sound tree, and the
    // keys found here later decide which raw keys count as real.
    auto check = kittest::dbcheck(w.obs["OBS.DBF"], w.obs["OBS.CTL"]);
    if (!check.problems.empty()) {
        w.problem = "the new observation database is not sound:\n" + check.text();
        return w;
    }
    w.obskeys = check.keys;

    // VARTYPE from the real types, set one by one as classify sets them.
    {
        std::string dir = kittest::mktempdir();
        std::filesystem::create_directories(dir + "/SYS");
        kittest::progcase c;
        c.env = runenv();
        c.cwd = dir;
        c.args = {"SYS/VARTYPE"};
        bool ok = kittest::runprog(progpath(cf.bin, "newdb"), c, 120).status == 0;
        for (const auto& line : kittest::lines(kittest::readfile(cf.data + "/VARTYPES.txt"))) {
            size_t blank = line.find(' ');
            // The first blank separates the star from its type, so "CYGSS UG" runs classify with
            // CYGSS and UG. After one failure the remaining lines are skipped and ok stays false
            // for the test below.
            if (!ok || blank == std::string::npos) continue;
            c.args = {line.substr(0, blank), line.substr(blank + 1)};
            ok = kittest::runprog(progpath(cf.bin, "classify"), c, 120).status == 0;
        }
        w.vartype["SYS/VARTYPE.DBF"] = kittest::readfile(dir + "/SYS/VARTYPE.DBF");
        w.vartype["SYS/VARTYPE.CTL"] = kittest::readfile(dir + "/SYS/VARTYPE.CTL");
        // The directory is removed before the result is judged, so it does not stay behind on the
        // failure path either.
        kittest::rmtree(dir);
        auto vc = kittest::dbcheck(w.vartype["SYS/VARTYPE.DBF"], w.vartype["SYS/VARTYPE.CTL"]);
        if (!ok || !vc.problems.empty()) {
            w.problem = "VARTYPE could not be made:\n" + vc.text();
            return w;
        }
        w.vtkeys = vc.keys;
    }

    // Control blocks of other databases: a small one, and one of nearly the same data.
    files small = makedb(cf.bin, "OBS", {report(cf.newstar)});
    // Leaves out the last report, but keeps a single one, since a database made from no report
    // would not be close to the real one.
    std::vector<std::string> fewer(reports.begin(), reports.end() - (reports.size() > 1 ? 1 : 0));
    files near = makedb(cf.bin, "OBS", fewer);
    // A makedb that failed gave an empty map and adds nothing.
    for (const files* f : {&small, &near})
        if (f->count("OBS.CTL")) w.foreignctl.push_back(f->at("OBS.CTL"));
    // The sound databases' own control blocks are in the list too, so that one list serves both
    // databases; makedamage leaves out the block equal to the copy's own.
    w.foreignctl.push_back(w.vartype["SYS/VARTYPE.CTL"]);
    w.foreignctl.push_back(w.obs["OBS.CTL"]);

    // Inputs: the held-out star's lines with every 25th line already merged; every 25th key
    // for dropkeys, every 25th from the 13th on for purge; the stars for lapse.
    std::vector<std::string> newlines = kittest::lines(kittest::readfile(report(cf.newstar)));
    for (const auto& r : reports) {
        auto ls = kittest::lines(kittest::readfile(r));
        for (size_t i = 0; i < ls.size(); i += 25) newlines.push_back(ls[i]);
    }
    w.inputs["NEW.STD"] = kittest::joined(newlines);
    // Remainders 0 and 12 cannot meet, so no position goes into both lists: of 60 keys, positions
    // 0, 25 and 50 are for dropkeys, 12 and 37 for purge.
    for (size_t i = 0; i < w.obskeys.size(); i++) {
        if (i % 25 == 0) w.droplist.push_back(w.obskeys[i]);
        if (i % 25 == 12) w.purgelist.push_back(w.obskeys[i]);
    }
    w.inputs["DROP.LST"] = kittest::joined(w.droplist);
    w.inputs["PURGE.LST"] = kittest::joined(w.purgelist);
    w.inputs["SYS/LAPSE.LST"] = kittest::joined(cf.stars);
    for (const char* list : {"BLTNUG.LST", "BLTNPEC.LST", "BLTNMIRA.LST", "OBSER.LST"})
        w.inputs[std::string("SYS/") + list] =
            kittest::readfile(std::string(KIT_SOURCE_DIR) + "/sample/" + list);

    // What each reader writes from the sound database.
    files sound = w.inputs;
    for (const auto& [k, v] : w.obs) sound[k] = v;
    for (const auto& [k, v] : w.vartype) sound[k] = v;
    for (const auto& p : w.programs) {
        if (p.writer) continue;
        auto r = runin(cf.bin, p.name, p.args, sound, false, cf.timeout * 10);
        // A reader that prints nothing is refused as well, because against an empty baseline no
        // line could ever be found missing.
        if (r.status != 0 || r.out.empty()) {
            w.problem = p.label + " fails on the sound database (status " +
                        std::to_string(r.status) + "):\n" + r.err;
            return w;
        }
        w.baseline[p.label] = r.out;
    }
    return w;
}

// Applies one kind of damage to a copy in out; dbf and ctl stay as they are. False means that the
// kind is unknown or does not fit this database, such as a swap in a tree of one page; out may
// then hold an undamaged copy and is not to be used. Changing the number or order of the draws
// from rng changes the damage a given seed produces.
bool makedamage(const std::string& kind, std::mt19937& rng, const std::string& dbf,
                const std::string& ctl, const std::vector<std::string>& foreignctl, damaged& out)
{
    out = damaged{kind, "", dbf, ctl, false};
    auto lv = levels(dbf, ctl);
    if (lv.empty()) return false;
    // Only pages reachable from the root are candidates, so that page damage does not land on one
    // the tree does not use.
    std::vector<int32_t> tree;
    for (const auto& l : lv) tree.insert(tree.end(), l.begin(), l.end());
    const std::vector<int32_t>& leaves = lv.back();
    std::string& f = out.dbf;
    std::string& c = out.ctl;
    auto page = [&](int32_t pos) { return bytes(f, static_cast<size_t>(pos)); };
    int32_t rootpos = db::get32(bytes(ctl, 0)), nextpos = db::get32(bytes(ctl, 4)),
            delpos = db::get32(bytes(ctl, 8));
    int32_t size = static_cast<int32_t>(dbf.size());

    if (kind == "none") {
    } else if (kind == "flip") {
        int32_t pos = pick(rng, tree);
        // Limits the hits to the header and the entries in use. It is computed before the first
        // hit, because a hit may change the entry count itself.
        int used = db::HEADSIZE + db::ENTRYSIZE * db::pg::ndata(page(pos));
        int n = between(rng, 1, 4);
        out.detail = posname(pos) + ":";
        for (int i = 0; i < n; i++) {
            int at = between(rng, 0, used - 1);
            // The mask is never 0, so each single hit alters its byte, though a second hit on the
            // same offset can restore it.
            page(pos)[at] ^= static_cast<uint8_t>(between(rng, 1, 255));
            out.detail += " " + std::to_string(at);
        }
    } else if (kind == "zeropage") {
        int32_t pos = pick(rng, tree);
        std::memset(page(pos), 0, db::PAGESIZE);
        out.detail = posname(pos);
    } else if (kind == "swap") {
        // With a single page the search for a different second one below would never end.
        if (tree.size() < 2) return false;
        int32_t a = pick(rng, tree), b;
        do b = pick(rng, tree);
        while (b == a);
        std::swap_ranges(page(a), page(a) + db::PAGESIZE, page(b));
        out.detail = posname(a) + " and " + std::to_string(b);
    } else if (kind == "selfroot" || kind == "selfprev" || kind == "selfnext") {
        // The chosen header link is made to point at its own page. The page may be on any level,
        // unlike leafloop, which takes the leftmost leaf so that a walk along the leaves from the
        // start meets it at once.
        int32_t pos = pick(rng, tree);
        int at = kind == "selfroot" ? db::ROOTOFF : kind == "selfprev" ? db::PREVOFF : db::NEXTOFF;
        db::put32(page(pos) + at, pos);
        out.detail = posname(pos);
    } else if (kind == "leafloop") {
        int32_t pos = leaves.front();
        db::pg::setnext(page(pos), pos);
        out.detail = posname(pos);
    } else if (kind == "key00" || kind == "key80") {
        // A real key of a leaf: not the sentinels.
        std::vector<std::pair<int32_t, int>> real;
        for (int32_t pos : leaves)
            for (int i = 0; i < db::pg::ndata(page(pos)); i++) {
                unsigned char first = static_cast<unsigned char>(db::pg::key(page(pos), i)[0]);
                // Keeps first bytes 0x01 to 0x7E. This also ensures a key length of at least 1,
                // which the draw of the byte position below depends on.
                if (first != 0 && first < 0x7F) real.push_back({pos, i});
            }
        if (real.empty()) return false;
        auto [pos, i] = pick(rng, real);
        int len = static_cast<int>(strnlen(db::pg::key(page(pos), i), db::KEYLEN));
        int at = between(rng, 0, len - 1);
        // A zero byte cuts the key short: at position 3, "CYGSS" reads as "CYG". 0x80 keeps the
        // length but puts a byte above the ASCII range into the key.
        db::pg::entryat(page(pos), i)[at] = kind == "key00" ? 0x00 : 0x80;
        out.detail = posname(pos) + " entry " + std::to_string(i) + " byte " + std::to_string(at);
    } else if (kind.rfind("ndata", 0) == 0) {
        int32_t pos = pick(rng, tree);
        // The count is the rest of the kind's name: "ndata300" stores 300 and "ndata-1" stores -1.
        db::pg::setndata(page(pos), static_cast<int16_t>(std::stoi(kind.substr(5))));
        out.detail = posname(pos);
    } else if (kind == "truncate") {
        // About half of the cuts fall on a page boundary and the others anywhere. Both bounds stay
        // below the old size, so the file does get shorter; length 0 is possible.
        int32_t len = between(rng, 0, 1) ? between(rng, 0, size / db::PAGESIZE - 1) * db::PAGESIZE
                                         : between(rng, 0, size - 1);
        f.resize(static_cast<size_t>(len));
        out.detail = "to " + std::to_string(len) + " bytes";
    } else if (kind == "foreignctl") {
        std::vector<std::string> other;
        for (const auto& x : foreignctl)
            if (x != ctl) other.push_back(x);
        if (other.empty()) return false;
        c = pick(rng, other);
        out.detail = "rootpos " + std::to_string(db::get32(bytes(c, 0))) + " nextpos " +
                     std::to_string(db::get32(bytes(c, 4)));
    } else if (kind == "zerodbf") {
        f.assign(f.size(), '\0');
    } else if (kind == "nextlow") {
        // Pages exist beyond nextpos, as after a run that never closed; the tree above
        // rootpos and delpos stays inside.
        int32_t low = std::max(rootpos, delpos) / db::PAGESIZE + 1, high = size / db::PAGESIZE - 1;
        // With the higher of rootpos and delpos on page 3 of a 10-page file, low is 4 and high 9,
        // so nextpos lands on the start of one of the pages 4 to 9. A root on the last page leaves
        // no room.
        if (low > high) return false;
        int32_t np = between(rng, low, high) * db::PAGESIZE;
        db::put32(bytes(c, 4), np);
        out.detail = "nextpos " + std::to_string(np) + " of " + std::to_string(size);
    } else if (kind == "rootbeyond") {
        // Lands exactly on nextpos or one or two pages past it, so the smallest case tests the
        // limit itself.
        int32_t rp = nextpos + between(rng, 0, 2) * db::PAGESIZE;
        db::put32(bytes(c, 0), rp);
        out.detail = "rootpos " + std::to_string(rp) + " nextpos " + std::to_string(nextpos);
    } else if (kind == "delbeyond") {
        int32_t dp = nextpos + between(rng, 0, 1) * db::PAGESIZE;
        db::put32(bytes(c, 8), dp);
        out.detail = "delpos " + std::to_string(dp) + " nextpos " + std::to_string(nextpos);
    } else {
        return false;
    }
    // Silent damage is damage that dbcheck does not notice. runone does not hold missing lines
    // against a reader in that case.
    out.silent = kind != "none" && kittest::dbcheck(out.dbf, out.ctl).problems.empty();
    return true;
}

// Reads the file page by page without following any link, so it also finds keys on leaves that the
// damaged tree no longer reaches. A partial page at the end is ignored.
std::vector<std::string> rawleafkeys(const std::string& dbf)
{
    keys v;
    for (size_t pos = 0; pos + db::PAGESIZE <= dbf.size(); pos += db::PAGESIZE) {
        const uint8_t* p = bytes(dbf, pos);
        int n = db::pg::ndata(p);
        if (n < 0 || n > db::MAXDATA) continue;
        bool leaf = true;
        // A page counts as a leaf only if none of its entries points lower; one with no entries
        // passes but yields no keys.
        for (int i = 0; i < n && leaf; i++) leaf = db::pg::lowptr(p, i) == -1;
        if (!leaf) continue;
        for (int i = 0; i < n; i++) {
            const char* k = db::pg::key(p, i);
            size_t len = strnlen(k, db::KEYLEN);
            unsigned char first = static_cast<unsigned char>(k[0]);
            // A key must end within its field and not start like a sentinel, which keeps out
            // entries overwritten with other bytes.
            if (len < db::KEYLEN && first != 0 && first < 0x7F) v.emplace_back(k, len);
        }
    }
    return sortedunique(std::move(v));
}

// A reader's finding reads, for example, "copy 12 flip (page 0: 5) stobs: status 0, 3 of 40 lines
// missing".
std::string finding::text() const
{
    std::string t = "copy " + std::to_string(copy) + " " + kind +
                    (detail.empty() ? "" : " (" + detail + ")") + (silent ? " [silent]" : "") +
                    " " + label + ": ";
    if (!ended) t += "did not end in time; ";
    t += "status " + std::to_string(status);
    if (!writer && expected)
        t += ", " + std::to_string(missing) + " of " + std::to_string(expected) + " lines missing";
    if (writer) t += changed ? ", files changed" : ", files unchanged";
    if (lost) t += ", " + std::to_string(lost) + " readable keys lost";
    if (!err.empty()) t += " | " + err;
    return t;
}

// Runs one program on one damaged copy, measures the outcome and then derives the fault letters
// from the measurements. For readers the measure is lines missing against the baseline, for
// writers it is changed files and lost keys.
finding runone(const world& w, const program& p, const damaged& d, int copy)
{
    finding fd;
    fd.copy = copy;
    fd.kind = d.kind;
    fd.detail = d.detail;
    fd.label = p.label;
    fd.writer = p.writer;
    fd.silent = d.silent;

    std::string dbname = p.vartype ? "SYS/VARTYPE" : "OBS";
    files fs = w.inputs;
    if (p.vartype) {
        fs[dbname + ".DBF"] = d.dbf;
        fs[dbname + ".CTL"] = d.ctl;
    } else {
        // Programs on the observation database get a sound VARTYPE beside it, so a fault can be
        // put down to the damaged one.
        for (const auto& [k, v] : w.vartype) fs[k] = v;
        fs["OBS.DBF"] = d.dbf;
        fs["OBS.CTL"] = d.ctl;
    }
    auto base = w.baseline.find(p.label);
    // Four times the sound output plus 16 MiB leaves room for long but finite output. Writers have
    // no baseline and get the 16 MiB alone. A run over the cap counts as not ended.
    size_t cap = (base == w.baseline.end() ? 0 : 4 * base->second.size()) + (16u << 20);
    auto r = runin(w.cf.bin, p.name, p.args, fs, d.kind != "none", w.cf.timeout, cap);

    fd.status = r.status;
    fd.ended = !r.timedout && !r.overflowed;
    fd.sanitizer = r.err.find("ERROR: AddressSanitizer") != std::string::npos ||
                   r.err.find("runtime error:") != std::string::npos;
    // Shells report death by signal n as 128 + n, for instance 139 for a segmentation fault. A run
    // that did not end is a hang here, whatever its status.
    fd.crash = fd.ended && r.status >= 128;
    fd.err = errsummary(r.err);

    if (!p.writer && base != w.baseline.end()) {
        keys want = kittest::lines(base->second), got = kittest::lines(r.out);
        // Sorting makes the comparison independent of line order. Duplicates count: a line printed
        // twice before and once now is one missing, while extra lines are not counted.
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        keys gone;
        std::set_difference(want.begin(), want.end(), got.begin(), got.end(),
                            std::back_inserter(gone));
        fd.missing = gone.size();
        fd.expected = want.size();
    }
    if (p.writer) {
        auto dbf = r.files.find(dbname + ".DBF"), ctl = r.files.find(dbname + ".CTL");
        // A database file that is gone after the run compares as empty, and so as changed unless
        // the copy was empty already.
        std::string afterdbf = dbf == r.files.end() ? "" : dbf->second;
        std::string afterctl = ctl == r.files.end() ? "" : ctl->second;
        fd.changed = afterdbf != d.dbf || afterctl != d.ctl;
        // Keys are counted as lost only when the program claims success. Changes under a failing
        // status are covered by the W fault instead.
        if (fd.ended && r.status == 0 && fd.changed) {
            // Readable before: the tree's keys, and the real keys still lying in leaf pages.
            const keys& genuine = p.vartype ? w.vtkeys : w.obskeys;
            keys before = kittest::dbcheck(d.dbf, d.ctl).keys;
            // Raw keys count as readable before only if the sound database had them, so that text
            // made up by the damage is not missed later. No such filter is needed for after, where
            // a stray key cannot add a loss.
            for (const auto& k : rawleafkeys(d.dbf))
                if (has(genuine, k)) before.push_back(k);
            before = sortedunique(before);
            keys after = kittest::dbcheck(afterdbf, afterctl).keys;
            keys raw = rawleafkeys(afterdbf);
            after.insert(after.end(), raw.begin(), raw.end());
            after = sortedunique(after);
            for (const auto& k : before) {
                if (has(after, k)) continue;
                std::string star = headword(k);
                if (p.name == "dropkeys" && has(w.droplist, k)) continue;
                if (p.name == "purge" && has(w.purgelist, k)) continue;
                // A renamed key is excused only if its new form exists: renaming CYGSS to ZZCYGSS,
                // "CYGSS 19900101" must reappear as "ZZCYGSS 19900101". The rest of the key keeps
                // its leading blank.
                if (p.name == "rekey" && star == p.args[0] &&
                    has(after, p.args[1] + k.substr(star.size())))
                    continue;
                // classify may replace the star's old type, provided that the entry with the new
                // type is there.
                if (p.name == "classify" && star == p.args[0] &&
                    has(after, p.args[0] + " " + p.args[1]))
                    continue;
                fd.lost++;
            }
        }
    }

    if (!fd.ended) fd.faults += 'H';
    if (fd.sanitizer) fd.faults += 'S';
    // A sanitizer stop can end with a crash status too, so it is recorded as S alone. Other
    // letters may combine on one run.
    if (fd.crash && !fd.sanitizer) fd.faults += 'C';
    // The letter depends on whether anything was written to standard error: M for a loss nobody
    // was told of, R for one with some report.
    if (!p.writer && fd.ended && r.status == 0 && fd.missing > 0 && !fd.silent)
        fd.faults += r.err.empty() ? 'M' : 'R';
    if (p.writer && fd.ended && r.status != 0 && fd.changed) fd.faults += 'W';
    if (p.writer && fd.lost > 0) fd.faults += 'L';
    if (d.kind == "none" && r.status != 0) fd.faults += 'F';
    return fd;
}

// Builds the job list, works it off in parallel and returns the findings in job order, whichever
// thread finished first. Empty labels or kinds in the plan stand for the full list.
std::vector<finding> run(const world& w, const plan& pl)
{
    std::vector<const program*> progs;
    for (const auto& p : w.programs)
        if (pl.labels.empty() ||
            std::find(pl.labels.begin(), pl.labels.end(), p.label) != pl.labels.end())
            progs.push_back(&p);
    std::vector<std::string> ks = pl.kinds.empty() ? kinds() : pl.kinds;
    // The kinds in a seeded order, so that a short campaign still meets each of them.
    std::mt19937 order(pl.seed);
    std::vector<std::string> turn = ks;
    // The bool adds 1 to the start when "none" leads, so copy 0 stays the undamaged control. With
    // the full list of 20 kinds, copies 20 and 40 are undamaged as well.
    if (turn.size() > 1) std::shuffle(turn.begin() + (turn.front() == "none"), turn.end(), order);

    // The runs: every program on every copy, or rotate of them, a stride apart so that one
    // copy meets readers and writers alike.
    struct job {
        int copy;
        const program* p;
    };
    std::vector<job> jobs;
    size_t P = progs.size(), R = static_cast<size_t>(pl.rotate);
    size_t stride = 1;
    if (R > 0 && R < P) {
        // A stride with no common factor with P makes the R picks of a copy distinct. For P = 12
        // and R = 3 it starts at 4, shares a factor with 12 and becomes 5: copy 0 gets programs 0,
        // 5 and 10, copy 1 gets 1, 6 and 11.
        stride = (P + R - 1) / R;
        while (std::gcd(stride, P) != 1) stride++;
    }
    for (int i = 0; i < pl.copies; i++) {
        if (R > 0 && R < P) {
            for (size_t j = 0; j < R; j++)
                jobs.push_back({i, progs[(static_cast<size_t>(i) + j * stride) % P]});
        } else {
            for (const program* p : progs) jobs.push_back({i, p});
        }
    }

    // Each run makes its copy again from the copy's seed: the same damage for every program
    // of one copy, and no run waits for another.
    std::vector<std::vector<finding>> out(jobs.size());
    // next hands each index to exactly one worker, which writes only to its own slot of out, so
    // the slots need no lock. done serves the progress display alone.
    std::atomic<size_t> next{0}, done{0};
    auto worker = [&] {
        for (size_t n; (n = next++) < jobs.size();) {
            const job& jb = jobs[n];
            const std::string& kind = turn[static_cast<size_t>(jb.copy) % turn.size()];
            // The last number gives the two databases separate random sequences, while all
            // programs on the same one see identical damage.
            std::seed_seq seq{pl.seed, static_cast<unsigned>(jb.copy), jb.p->vartype ? 2u : 1u};
            std::mt19937 rng(seq);
            const files& db = jb.p->vartype ? w.vartype : w.obs;
            std::string name = jb.p->vartype ? "SYS/VARTYPE" : "OBS";
            damaged d;
            // Damage that does not fit leaves the slot empty, so there can be fewer findings than
            // jobs; the job still counts as finished.
            if (makedamage(kind, rng, db.at(name + ".DBF"), db.at(name + ".CTL"), w.foreignctl, d))
                out[n].push_back(runone(w, *jb.p, d, jb.copy));
            size_t finished = ++done;
            if (pl.progress) std::fprintf(stderr, "\r%zu of %zu runs", finished, jobs.size());
        }
    };
    std::vector<std::thread> pool;
    // At least one worker starts, even for a jobs value of 0 or less. out is read only after all
    // of them have been joined.
    for (int j = 0; j < std::max(1, pl.jobs); j++) pool.emplace_back(worker);
    for (auto& t : pool) t.join();
    if (pl.progress) std::fputc('\n', stderr);
    std::vector<finding> all;
    for (auto& v : out) all.insert(all.end(), v.begin(), v.end());
    return all;
}

// Rows and columns follow the order of kinds and programs, limited to those that occur in the
// findings.
std::string table(const std::vector<finding>& fs)
{
    std::vector<std::string> rows, cols;
    for (const auto& k : kinds())
        for (const auto& f : fs)
            if (f.kind == k) {
                rows.push_back(k);
                break;
            }
    for (const auto& p : programs(config()))
        for (const auto& f : fs)
            if (f.label == p.label) {
                cols.push_back(p.label);
                break;
            }

    std::map<std::pair<std::string, std::string>, std::pair<int, int>> cell;  // faulty, runs
    std::map<std::pair<std::string, std::string>, std::map<char, int>> letters;
    std::map<std::pair<std::string, std::string>, const finding*> example;
    std::map<std::string, std::pair<std::vector<int>, std::vector<int>>> copies;  // all, silent
    for (const auto& f : fs) {
        auto key = std::make_pair(f.kind, f.label);
        cell[key].second++;
        auto& c = copies[f.kind];
        // A copy is counted once per kind however many programs ran on it, and its first finding
        // decides whether it is listed as silent.
        if (std::find(c.first.begin(), c.first.end(), f.copy) == c.first.end()) {
            c.first.push_back(f.copy);
            if (f.silent) c.second.push_back(f.copy);
        }
        if (f.faults.empty()) continue;
        cell[key].first++;
        // A run with two letters adds to both counts, so the letters of a cell can sum to more
        // than its faulty runs.
        for (char l : f.faults) letters[key][l]++;
        if (!example.count(key)) example[key] = &f;
    }

    std::string t;
    char b[64];
    std::snprintf(b, sizeof b, "%-11s %6s %6s", "kind", "copies", "silent");
    t += b;
    for (const auto& c : cols) {
        std::snprintf(b, sizeof b, " %9s", c.c_str());
        t += b;
    }
    t += "\n";
    for (const auto& r : rows) {
        std::snprintf(b, sizeof b, "%-11s %6zu %6zu", r.c_str(), copies[r].first.size(),
                      copies[r].second.size());
        t += b;
        for (const auto& c : cols) {
            // A kind and program that never met, as happens with rotate, leave the cell blank,
            // unlike "0/5" for five runs without a fault.
            auto it = cell.find({r, c});
            std::string v = it == cell.end() ? ""
                                             : std::to_string(it->second.first) + "/" +
                                                   std::to_string(it->second.second);
            std::snprintf(b, sizeof b, " %9s", v.c_str());
            t += b;
        }
        t += "\n";
    }
    t += "(each cell: runs with a fault / runs)\n\nfaults by kind and program (H hang or endless "
         "output, S sanitizer, "
         "C crash, M status 0 with lines missing and nothing reported, R the same after a report "
         "on standard error, "
         "W status not 0 with the files changed, L status 0 with readable "
         "keys lost, F fails on the sound database):\n";
    for (const auto& r : rows)
        for (const auto& c : cols) {
            // letters and example are filled for the same findings, so a pair found here has its
            // example and the pointer is not null. The counts print in letter order, as in "flip /
            // stobs: 3 M 1 S".
            auto it = letters.find({r, c});
            if (it == letters.end()) continue;
            std::string l;
            for (const auto& [ch, n] : it->second) l += " " + std::to_string(n) + " " + ch;
            t += "  " + r + " / " + c + ":" + l + "; e.g. " + example[{r, c}]->text() + "\n";
        }
    return t;
}

// Copies are counted across all kinds by number, and those without any finding do not appear in
// the total.
std::string summary(const std::vector<finding>& fs, const plan& pl)
{
    std::map<char, int> n;
    int faulty = 0;
    std::vector<int> copies, silent;
    for (const auto& f : fs) {
        if (!f.faults.empty()) faulty++;
        for (char l : f.faults) n[l]++;
        if (std::find(copies.begin(), copies.end(), f.copy) == copies.end()) {
            copies.push_back(f.copy);
            if (f.silent) silent.push_back(f.copy);
        }
    }
    std::string t = "campaign: " + std::to_string(copies.size()) + " copies (seed " +
                    std::to_string(pl.seed) + "), " + std::to_string(fs.size()) + " runs, " +
                    std::to_string(faulty) + " with a fault:";
    // Indexing the map creates missing letters with 0, so all eight are printed in this fixed
    // order even after a run without faults.
    for (char l : std::string("HSCMRWLF"))
        t += " " + std::string(1, l) + " " + std::to_string(n[l]);
    t += "; " + std::to_string(silent.size()) + " silent copies\n";
    return t;
}

}  // namespace campaign
