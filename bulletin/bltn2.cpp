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
#include "platform/textio.h"
#include "records/dates.h"
#include "records/sysdb.h"

int main(int argc, char** argv)
{
    if (chkmonth(argc, argv, "usage: bltn YYYYMM\n", 1) != 0)
        return 1;
    const char* month = argv[1];
    int year = getyear(month);
    int mon = dig2(month + 4);

    dbhandle* db = opendb(nullptr, 100);
    if (db == nullptr)
        return 1;
    FILE* ug = openlist("BLTNUG.LST");
    if (ug == nullptr) {
        closedb(db);
        return 1;
    }

    putcvhead(year, mon, ymd2jd(year, mon, 0));

    {
        platform::LineReader in(ug);
        listline star;
        while (nextstar(in, star))
            if (starexist(db, star.name.c_str()))
                starline(db, star.name.c_str(), month, star.type, nullptr);
    }
    std::fclose(ug);

    putpectitle();
    FILE* pec = openlist("BLTNPEC.LST");
    if (pec == nullptr) {
        closedb(db);
        return 1;
    }
    {
        platform::LineReader in(pec);
        listline star;
        while (nextstar(in, star)) {
            monthrec mr;
            if (pecsummary(db, star.name.c_str(), month, mr) == 0)
                continue;
            const char* word =
                star.clauses.empty() ? nullptr : stateword(mr, star.clauses.c_str());
            if (starexist(db, star.name.c_str()))
                starline(db, star.name.c_str(), month, star.type, word);
        }
    }
    std::fclose(pec);
    closedb(db);

    FILE* obser = platform::dosfopen(syspath("OBSER.LST"), "r");
    putkey(obser);
    if (obser != nullptr)
        std::fclose(obser);
    return 0;
}
