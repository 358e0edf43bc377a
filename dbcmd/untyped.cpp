// untyped: the star names of the '#' lines of a text (#NAME ...) that VARTYPE lacks.
#include <cstdio>
#include <string>

#include "db/db.h"
#include "platform/runstatus.h"
#include "platform/textio.h"
#include "records/sysdb.h"
#include "records/text.h"

int main(int argc, char**)
{
    if (argc > 1) {
        std::fputs("Usage: untyped <filename.p [>outfile]\n", stderr);
        return platform::endrun(0);
    }
    db::dbhandle* db = records::opensysdb("VARTYPE", 100);
    if (!db) return platform::endrun(1);
    platform::LineReader lines(stdin);
    std::string line;
    while (lines.next(line)) {
        records::chopnl(line);
        if (line.empty() || line[0] != '#') continue;
        std::string star = records::firstword(line.substr(1));
        if (!records::starexist(db, star.c_str())) std::printf("%s\n", star.c_str());
    }
    db::closedb(db);
    return platform::endrun(0);
}
