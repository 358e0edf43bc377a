// bltnpuls: the bulletin of pulsating variables: for each star of BLTNMIRA.LST its mean
// magnitude in each of the twelve months that end with the given one, and below it the
// star's type and observers.
#include <cstdio>
#include <string>

#include "bulletin/bltnline.h"
#include "bulletin/lpv.h"
#include "db/db.h"
#include "platform/runstatus.h"
#include "records/text.h"

int main(int argc, char** argv)
{
    bulletin::bltnrun run;
    if (bulletin::bltnopen(&run, argc, argv, "usage: bltnmira YYYYMM\n", 1, "BLTNMIRA.LST") != 0)
        return platform::endrun(1);
    bulletin::lpvcodes codes;

    std::printf("      Pulsating Variables  %04d.%02d", run.year, run.month);
    std::fputs("\n              Pulsating Variables\n\n", stdout);
    int years[12], months[12];
    bulletin::pulsmonths(run.year, run.month, years, months);
    bulletin::putspaces(11);
    for (int m : months) std::printf(" %s ", records::monthname(m, "???"));
    std::putchar('\n');

    bulletin::eachstar(run.list, [&](const bulletin::listline& star) {
        bulletin::pulsline(&codes, run.db, star.name.c_str(), run.year, run.month,
                           star.type.c_str());
    });
    db::closedb(run.db);
    return platform::endrun(0);
}
