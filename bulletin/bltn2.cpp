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
    bulletin::putcvhead(year, mon, records::ymd2jd(year, mon, 0));

    bulletin::eachstar(ug, [&](const bulletin::listline& star) {
        if (records::starexist(db, star.name.c_str()))
            bulletin::starline(&codes, db, star.name.c_str(), month, star.type, nullptr);
    });

    bulletin::putpectitle();
    FILE* pec = bulletin::openlist("BLTNPEC.LST");
    if (pec == nullptr) {
        db::closedb(db);
        return platform::endrun(1);
    }
    bulletin::eachstar(pec, [&](const bulletin::listline& star) {
        bulletin::monthrec mr;
        if (bulletin::pecsummary(&codes, db, star.name.c_str(), month, mr) == 0)
            return;
        const char* word =
            star.clauses.empty() ? nullptr : bulletin::stateword(mr, star.clauses.c_str());
        if (records::starexist(db, star.name.c_str()))
            bulletin::starline(&codes, db, star.name.c_str(), month, star.type, word);
    });
    db::closedb(db);

    bulletin::putobskey(&codes);
    return platform::endrun(0);
}
