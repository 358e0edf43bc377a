#include "dbcmd/extract.h"

#include <cstring>

#include "platform/textio.h"
#include "records/obsrec.h"
#include "records/text.h"

namespace dbcmd {

namespace {

// A bound as the cursor holds it: its first 59 bytes.
std::string cut(const std::string& text) { return text.substr(0, db::KEYLEN - 1); }

void putkey(const char* key)
{
    std::fputs(key, stdout);
    std::fputc('\n', stdout);
}

}  // namespace

void stobswalk(db::dbhandle* db, const char* name, const char* since)
{
    std::string lower = cut(std::string(name) + " " + (since ? since : ""));
    db::cursor c;
    db::setkey(c, (std::string(name) + " \x7f").c_str());
    double newest = -10000.0;
    int run = 0, written = 0;
    records::obsrec rec;
    while (db::getprev(db, &c) == 0) {
        if (std::strcmp(c.key, lower.c_str()) < 0) break;
        if (records::parseline(rec, c.key) != 0) break;
        if (newest < 0.0) newest = rec.m.jd;
        if (rec.m.flag == '<') {
            if (newest - rec.m.jd > STOBSAGE) break;
            ++run;
        } else {
            run = 0;
        }
        if (run > STOBSRUN) break;
        putkey(c.key);
        if (++written >= STOBSMAX) break;
    }
}

void stlastwalk(db::dbhandle* db, const char* name, int32_t n)
{
    std::string lower = cut(std::string(name) + " ");
    db::cursor c;
    db::setkey(c, (std::string(name) + " \x7f").c_str());
    int32_t written = 0;
    records::obsrec rec;
    while (written < n && db::getprev(db, &c) == 0) {
        if (std::strcmp(c.key, lower.c_str()) < 0) break;
        if (records::parseline(rec, c.key) != 0) break;
        putkey(c.key);
        ++written;
    }
}

void spanwalk(db::dbhandle* db, db::cursor& c, const std::string& name, const std::string& lower,
              const std::string& upper)
{
    db::setkey(c, (name + " " + lower).c_str());
    db::scankeys(db, &c, (name + " " + upper + "\x7f").c_str(), putkey);
}

void spanall(db::dbhandle* db, const std::string& lower, const std::string& upper)
{
    db::cursor c;
    if (db::getfirst(db, &c) != 0) return;
    for (;;) {
        std::string star = records::firstword(c.key);
        if (star.size() <= SPANNAME) spanwalk(db, c, star, lower, upper);
        // The walk left the cursor on the star's first key beyond the range (go past the
        // star's keys), or on the next star's first key (start from its name).
        std::string here = records::firstword(c.key);
        // A cursor sent back before the star (a damaged page) would start the walk again:
        // every star is walked once, in key order, so the walk ends here.
        if (here < star) return;
        db::setkey(c, (here == star ? star + " \x7f" : here).c_str());
        if (db::getnext(db, &c) != 0) return;
    }
}

void spanlist(db::dbhandle* db, FILE* list, const std::string& lower, const std::string& upper)
{
    platform::LineReader lines(list);
    std::string line;
    db::cursor c;
    while (lines.next(line)) {
        records::chopnl(line);
        std::string star = records::firstword(line);
        if (star.size() > SPANNAME || !records::keytext(star)) continue;
        spanwalk(db, c, star, lower, upper);
    }
}

void allstarswalk(db::dbhandle* db)
{
    db::cursor c;
    if (db::getfirst(db, &c) != 0) return;
    do {
        std::string star = records::firstword(c.key);
        putkey(star.c_str());
        db::setkey(c, (star + " \x7f").c_str());
    } while (db::getnext(db, &c) == 0);
}

}  // namespace dbcmd
