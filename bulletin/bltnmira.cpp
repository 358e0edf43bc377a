// bltnmira: the bulletin of long-period variables: for each star of BLTNMIRA.LST its mean
// magnitudes in ten-day bins over the three months that end with the given one.
#include <cstdio>
#include <string>

#include "bulletin/bltnline.h"
#include "bulletin/lpv.h"
#include "db/db.h"
#include "platform/runstatus.h"
#include "records/dates.h"

int main(int argc, char** argv)
{
    if (bulletin::chkmonth(argc, argv, "usage: bltnmira YYYYMM\n", 0) != 0)
        return platform::endrun(1);
    int year = records::getyear(argv[1]);
    int month = records::dig2(argv[1] + 4);

    bulletin::lpvcodes codes;
    db::dbhandle* db = db::opendb(nullptr, 100);
    if (db == nullptr)
        return platform::endrun(1);
    FILE* list = bulletin::openlist("BLTNMIRA.LST");
    if (list == nullptr) {
        db::closedb(db);
        return platform::endrun(1);
    }
    if (year < 1900 || year > 2099 || month < 1 || month > 12) {
        std::fputs("illegal year or month\n", stderr);
        std::fclose(list);
        db::closedb(db);
        return platform::endrun(1);
    }

    std::printf("     Long-Period Variables  %04d.%02d\n", year, month);
    bulletin::eachstar(list, [&](const bulletin::listline& star) {
        bulletin::lpvline(&codes, db, star.name.c_str(), year, month, star.comment.c_str());
    });
    db::closedb(db);
    return platform::endrun(0);
}
