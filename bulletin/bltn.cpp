// bltn: the monthly bulletin of dwarf novae and of other cataclysmic and peculiar objects
// from the observation database (DB2) and the lists BLTNUG.LST and BLTNPEC.LST, ending with
// the key to observers (OBSER.LST when it exists).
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

    bulletin::putcvhead(run.year, run.month, records::ymd2rjd(run.year, run.month, 0));

    bulletin::eachstar(run.list, [&](const bulletin::listline& star) {
        if (records::starexist(run.db, star.name.c_str()))
            bulletin::ugline(&codes, run.db, star.name.c_str(), run.yyyymm, star.type);
    });

    bulletin::putpectitle();
    FILE* pec = bulletin::openlist("BLTNPEC.LST");
    if (pec == nullptr) {
        db::closedb(run.db);
        return platform::endrun(1);
    }
    bulletin::eachstar(pec, [&](const bulletin::listline& star) {
        bulletin::pecmonth(&codes, run.db, star.name.c_str(), run.yyyymm, star.type,
                           star.clauses.empty() ? nullptr : star.clauses.c_str());
    });
    db::closedb(run.db);

    bulletin::putobskey(&codes);
    return platform::endrun(0);
}
