// bltnmira: the bulletin of long-period variables: for each star of BLTNMIRA.LST its mean
// magnitudes in ten-day bins over the three months that end with the given one.
#include <cstdio>
#include <string>

#include "bulletin/bltnline.h"
#include "bulletin/lpv.h"
#include "db/db.h"
#include "platform/runstatus.h"

int main(int argc, char** argv)
{
    bulletin::bltnrun run;
    if (bulletin::bltnopen(&run, argc, argv, "usage: bltnmira YYYYMM\n", 0, "BLTNMIRA.LST") != 0)
        return platform::endrun(1);
    if (run.year < 1900 || run.year > 2099 || run.month < 1 || run.month > 12) {
        std::fputs("illegal year or month\n", stderr);
        std::fclose(run.list);
        db::closedb(run.db);
        return platform::endrun(1);
    }
    bulletin::lpvcodes codes;

    std::printf("     Long-Period Variables  %04d.%02d\n", run.year, run.month);
    bulletin::eachstar(run.list, [&](const bulletin::listline& star) {
        bulletin::lpvline(&codes, run.db, star.name.c_str(), run.year, run.month,
                          star.comment.c_str());
    });
    db::closedb(run.db);
    return platform::endrun(0);
}
