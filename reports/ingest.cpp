// ingest: merges a report file into the observation database. Every line is checked, renamed
// through ALIAS when asked (-a), noted when it begins a new star or jumps strongly against the
// record before it, and inserted as a key before the next line is read. The notes are advice:
// every good line is merged.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "db/db.h"
#include "platform/env.h"
#include "platform/runstatus.h"
#include "platform/textio.h"
#include "records/obsrec.h"
#include "records/sysdb.h"
#include "records/text.h"
#include "reports/repcheck.h"

namespace {

db::dbhandle* openalias();
int merge(db::dbhandle* db, db::dbhandle* alias, FILE* report);
void chkprev(db::dbhandle* db, const char* prevkey, const records::obsrec& nw, const char* line);
void aliasstep(db::dbhandle* alias, char* line);

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return platform::usage("Usage:  ingest fname[.std] [-a]\n", 0);
    const char* fname = argv[1];
    bool aliasmode = false;
    if (argc > 2)
        for (const char* p = argv[2]; *p; ++p)
            aliasmode = aliasmode || std::toupper(static_cast<unsigned char>(*p)) == 'A';

    FILE* report = platform::openorsay(fname, "r", "input file not exist - %s\n", fname);
    if (!report) return platform::endrun(1);
    db::dbhandle* db = db::opendb(nullptr, 200);
    db::dbhandle* alias = db && aliasmode ? openalias() : nullptr;
    // The lines are merged once the database and, with -a, ALIAS are open.
    int status = 1;
    if (db && (alias || !aliasmode)) {
        std::fprintf(stderr, "merging %s...\n", fname);
        status = merge(db, alias, report);
    }
    if (alias) db::closedb(alias);
    if (db) db::closedb(db);
    std::fclose(report);
    return platform::endrun(status);
}

namespace {

// ALIAS: SYS2 followed directly by the name (SYS2 ends in '\' or ':' for a system directory).
db::dbhandle* openalias()
{
    const char* sys = platform::getenv("SYS2");
    return db::opendb((std::string(sys ? sys : "") + "ALIAS").c_str(), 80);
}

// Merges every line of the report: 0, or 1 when an insertion failed.
int merge(db::dbhandle* db, db::dbhandle* alias, FILE* report)
{
    int status = 0;
    platform::LineReader in(report);
    std::string text;
    db::cursor c;
    db::setkey(c, "");
    while (in.next(text)) {
        int code = reports::chkstd(text);
        if (code != 0) {
            std::printf("err data %3d %s\n", code, text.c_str());
            continue;
        }
        char line[db::KEYLEN];
        records::copycut(line, text.c_str(), sizeof line - 1);
        if (alias) aliasstep(alias, line);

        records::obsrec nw{};
        records::parseline(nw, line);
        // The record before the line: lines of a report follow one another, so it lies in
        // the leaf the line before was looked up in more often than not.
        db::setkeyhere(c, line);
        if (db::getprev(db, &c) != 0) {
            if (!records::starexist(db, records::firstword(line).c_str()))
                std::printf("    new star %s\n", line);
        } else {
            chkprev(db, records::keystr(c).c_str(), nw, line);
        }
        int r = db::dbinsert(db, line);
        if (r != 0) {
            std::fprintf(stderr, "insert error %d - %s\n", r, line);
            status = 1;
        }
    }
    return status;
}

// Notes a line whose star has no record yet, or whose magnitude differs by 21 magnitudes or
// more from the record before it of the same star (in the direction a fainter-than limit
// allows).
void chkprev(db::dbhandle* db, const char* prevkey, const records::obsrec& nw, const char* line)
{
    records::obsrec prev{};
    records::parseline(prev, prevkey);
    std::string name = records::firstword(line);
    // A record before the line of the same star shows the star exists without a search.
    if (records::firstword(prevkey) != name) {
        if (!records::starexist(db, name.c_str())) std::printf("    new star %s\n", line);
        return;  // else the earliest line of its star: all its records lie after it
    }
    int d = static_cast<int16_t>(std::trunc(nw.m.mag - prev.m.mag));
    bool nwfaint = nw.m.flag == '<';
    bool prevfaint = prev.m.flag == '<';
    bool jump;
    if (nwfaint && prevfaint)
        jump = false;
    else if (nwfaint)
        jump = d > 20;
    else if (prevfaint)
        jump = d < -20;
    else
        jump = std::abs(d) > 20;
    if (jump) std::printf("    mag jump %s\n", line);
}

// Renames the line's star through ALIAS in one step: the new name is the first word after
// the blank of the key that has the star as its first word. A line that would reach 60
// characters keeps its old name.
void aliasstep(db::dbhandle* alias, char* line)
{
    std::string w = records::firstword(line);
    if (!records::starexist(alias, w.c_str())) return;
    std::printf("    renamed  %s\n", line);
    db::cursor c;
    db::setkey(c, w.c_str());
    if (db::getnext(alias, &c) != 0) return;
    std::string key = records::keystr(c);
    if (records::firstword(key) != w) return;
    const char* blank = std::strchr(key.c_str(), ' ');
    if (!blank) return;
    while (*blank == ' ') ++blank;
    std::string nw = records::firstword(blank);
    if (nw.empty()) return;
    if (records::replname(line, nw.c_str()) != 0) std::printf("too long - %s\n", line);
}

}  // namespace
