// bltnpuls: the bulletin of pulsating variables: for each star of BLTNMIRA.LST its mean
// magnitude in each of the twelve months that end with the given one, and below it the
// star's type and observers.
#include <cstdio>
#include <string>

#include "bulletin/bltnline.h"
#include "bulletin/lpv.h"
#include "db/db.h"
#include "platform/runstatus.h"
#include "records/dates.h"
#include "records/text.h"

int main(int argc, char** argv)
{
    if (bulletin::chkmonth(argc, argv, "usage: bltnmira YYYYMM\n", 1) != 0)
        return platform::endrun(1);
    int year = records::getyear(argv[1]);
    int month = records::dig2(argv[1] + 4);

    db::dbhandle* db = db::opendb(nullptr, 100);
    if (db == nullptr)
        return platform::endrun(1);
    FILE* list = bulletin::openlist("BLTNMIRA.LST");
    if (list == nullptr) {
        db::closedb(db);
        return platform::endrun(1);
    }

    std::printf("      Pulsating Variables  %04d.%02d", year, month);
    std::fputs("\n              Pulsating Variables\n\n", stdout);
    int years[12], months[12];
    bulletin::pulsmonths(year, month, years, months);
    bulletin::putspaces(11);
    for (int m : months)
        std::printf(" %s ", records::monthname(m, "???"));
    std::putchar('\n');

    bulletin::eachstar(list, [&](const bulletin::listline& star) {
        bulletin::pulsline(db, star.name.c_str(), year, month, star.type.c_str());
    });
    db::closedb(db);
    return platform::endrun(0);
}
