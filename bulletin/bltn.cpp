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
    if (bulletin::chkmonth(argc, argv, "usage: bltn YYYYMM\n", 1) != 0)
        return platform::endrun(1);
    const char* month = argv[1];
    int year = records::getyear(month);
    int mon = records::dig2(month + 4);

    db::dbhandle* db = db::opendb(nullptr, 100);
    if (db == nullptr)
        return platform::endrun(1);
    FILE* ug = bulletin::openlist("BLTNUG.LST");
    if (ug == nullptr) {
        db::closedb(db);
        return platform::endrun(1);
    }

    bulletin::obscodes codes;
    bulletin::putcvhead(year, mon, records::ymd2rjd(year, mon, 0));

    bulletin::eachstar(ug, [&](const bulletin::listline& star) {
        if (records::starexist(db, star.name.c_str()))
            bulletin::ugline(&codes, db, star.name.c_str(), month, star.type);
    });

    bulletin::putpectitle();
    FILE* pec = bulletin::openlist("BLTNPEC.LST");
    if (pec == nullptr) {
        db::closedb(db);
        return platform::endrun(1);
    }
    bulletin::eachstar(pec, [&](const bulletin::listline& star) {
        bulletin::pecmonth(&codes, db, star.name.c_str(), month, star.type,
                           star.clauses.empty() ? nullptr : star.clauses.c_str());
    });
    db::closedb(db);

    bulletin::putobskey(&codes);
    return platform::endrun(0);
}
