// bltn2: the monthly bulletin of bltn with the full Julian Day in its header, star names in
// plain letters, and the day-by-day line for every star of both lists, a peculiar object's
// state word after its type.
#include <cstdio>
#include <string>

#include "bulletin/bltnline.h"
#include "bulletin/daysum.h"
#include "bulletin/obscodes.h"
#include "bulletin/pecobj.h"
#include "db/db.h"
#include "platform/runstatus.h"
#include "records/dates.h"
#include "records/sysdb.h"

int main(int argc, char** argv)
{
    bulletin::bltnrun run;
    if (bulletin::bltnopen(&run, argc, argv, "usage: bltn YYYYMM\n", 1, "BLTNUG.LST") != 0)
        return platform::endrun(1);
    bulletin::obscodes codes;

    bulletin::putcvhead(run.year, run.month, records::ymd2jd(run.year, run.month, 0));

    bulletin::eachstar(run.list, [&](const bulletin::listline& star) {
        if (records::starexist(run.db, star.name.c_str()))
            bulletin::starline(&codes, run.db, star.name.c_str(), run.yyyymm, star.type, nullptr);
    });

    bulletin::putpectitle();
    FILE* pec = bulletin::openlist("BLTNPEC.LST");
    if (pec == nullptr) {
        db::closedb(run.db);
        return platform::endrun(1);
    }
    bulletin::eachstar(pec, [&](const bulletin::listline& star) {
        bulletin::monthrec mr;
        if (bulletin::pecsummary(&codes, run.db, star.name.c_str(), run.yyyymm, mr) == 0) return;
        const char* word =
            star.clauses.empty() ? nullptr : bulletin::stateword(mr, star.clauses.c_str());
        if (records::starexist(run.db, star.name.c_str()))
            bulletin::starline(&codes, run.db, star.name.c_str(), run.yyyymm, star.type, word);
    });
    db::closedb(run.db);

    bulletin::putobskey(&codes);
    return platform::endrun(0);
}
