// typemiss: the first words of the lines of standard input that VARTYPE has no type for.
#include <cstdio>
#include <string>

#include "db/db.h"
#include "platform/runstatus.h"
#include "platform/textio.h"
#include "records/sysdb.h"
#include "records/text.h"

int main()
{
    db::dbhandle* db = records::opensysdb("VARTYPE", 100);
    if (!db) return platform::endrun(1);
    platform::LineReader lines(stdin);
    std::string line;
    while (lines.next(line)) {
        records::chopnl(line);
        std::string star = records::firstword(line);
        if (!records::starexist(db, star.c_str())) std::printf("%s\n", star.c_str());
    }
    db::closedb(db);
    return platform::endrun(0);
}
