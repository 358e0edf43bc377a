// repval: checks the std lines of a report file on standard input before it is merged:
// syntax always, month and future dates unless -M, syntax warnings from -W1, the star against
// the observation database and VARTYPE from -W2, the magnitude against the star's previous
// record from -W3. Findings go to standard output; only syntax errors fail the run.
#include <cstdio>
#include <string>

#include "db/db.h"
#include "platform/clock.h"
#include "platform/runstatus.h"
#include "platform/textio.h"
#include "records/stdline.h"
#include "records/sysdb.h"
#include "records/text.h"
#include "reports/magcheck.h"
#include "reports/repcheck.h"

namespace {

// The star of a line against the observation database and VARTYPE (level 2) and its
// magnitude against the star's previous record (level 3).
void chkstar(records::vartypedb* vartype, db::dbhandle* db, const reports::repopts& o, long lineno,
             const char* line)
{
    char name[db::KEYLEN];
    char type[db::KEYLEN];
    records::firstword(name, line);
    int typed = records::getvartype(vartype, type, name, 60);
    if (!records::starexist(db, name)) {
        std::printf("line %ld new star: %s\n", lineno, line);
        return;
    }
    if (typed != 0) {
        std::printf("line %ld object type not in DB: %s\n", lineno, line);
        return;
    }
    if (o.level <= 2) return;
    db::cursor c;
    db::setkey(c, line);
    if (db::getprev(db, &c) != 0) {
        std::printf("line %ld prev data error: %s\n", lineno, line);
        return;
    }
    std::string prev = records::keystr(c);
    if (records::firstword(prev) != name) {
        std::printf("line %ld first obs: %s\n", lineno, line);
        return;
    }
    int w = reports::magcheck(type, name, line, prev.c_str(), 1, lineno, line);
    if (w != 0) std::printf("line %ld mag warning %d: %s\n", lineno, w, line);
}

}  // namespace

int main(int argc, char** argv)
{
    reports::repopts o = reports::chkopt(argc, argv);
    if (o.help) return platform::usage(reports::REPHELP, 0);
    platform::calendardate d = platform::today();
    char today[16];
    std::snprintf(today, sizeof today, "%04d%02d%02d", d.year % 10000, d.month % 100, d.day % 100);

    db::dbhandle* db = nullptr;
    records::vartypedb vartype;
    int error = 0;
    std::string refmonth;  // YYYYMM of the first good line
    long lineno = 1;
    platform::LineReader in(stdin);
    std::string text;
    for (; in.next(text); ++lineno) {
        const char* line = text.c_str();
        if (reports::chksyntax(lineno, text, o) != 0) {
            error = 1;
            continue;
        }
        if (o.month) {
            std::string date = text.substr(text.find(' ') + 1);
            date = date.substr(0, date.find(' '));
            if (refmonth.empty())
                refmonth = date.substr(0, 6);
            else if (date.compare(0, 6, refmonth) != 0)
                std::printf("line %ld other month: %s\n", lineno, line);
            if (date.compare(0, 8, today) > 0)
                std::printf("line %ld future date: %s\n", lineno, line);
        }
        if (o.level > 1) {
            if (!db) {
                db = db::opendb(nullptr, 100);
                if (!db) {
                    std::fputs("DB open error: no chekc will be made\n", stderr);
                    o.level = 1;
                    continue;
                }
            }
            chkstar(&vartype, db, o, lineno, line);
        }
    }
    if (db) db::closedb(db);
    records::closevartype(&vartype);
    return platform::endrun(error);
}
