// repval2: the earlier build of the report checker. It works without the observation
// database: a star is known only through VARTYPE, and each magnitude is judged against the
// previous input line of the same star.
#include <cstdio>
#include <string>

#include "platform/runstatus.h"
#include "platform/textio.h"
#include "records/stdline.h"
#include "records/sysdb.h"
#include "records/text.h"
#include "reports/magcheck.h"
#include "reports/repcheck.h"

int main(int argc, char** argv)
{
    reports::repopts o = reports::chkopt(argc, argv);
    if (o.help) return platform::usage(reports::REPHELP, 0);
    records::vartypedb vartype;
    int error = 0;
    std::string refmonth;            // YYYYMM of the first good line
    std::string keptname, keptline;  // the last line that reached the magnitude check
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
            std::string month = text.substr(text.find(' ') + 1, 6);
            if (refmonth.empty())
                refmonth = month;
            else if (month != refmonth)
                std::printf("line %ld other month: %s\n", lineno, line);
        }
        if (o.level <= 1) continue;
        std::string name = records::firstword(line);
        char type[db::KEYLEN];
        if (records::getvartype(&vartype, type, name.c_str(), 200) != 0) {
            std::printf("line %ld new star: %s\n", lineno, line);
            continue;
        }
        if (o.level <= 2) continue;
        int w;
        if (name != keptname) {
            // The first line of a star: only the bright limits apply.
            keptname = name;
            w = reports::magcheck2(type, name.c_str(), line, line, 0);
        } else {
            w = reports::magcheck2(type, name.c_str(), line, keptline.c_str(), 1);
        }
        if (w == -1)
            std::printf("line %ld time sequence warning: %s\n", lineno, line);
        else if (w != 0)
            std::printf("line %ld mag warning %d: %s\n", lineno, w, line);
        keptline = text;
    }
    records::closevartype(&vartype);
    return platform::endrun(error);
}
