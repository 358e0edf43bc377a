// obsspan: the observations within a date range, in key order, of every star of the database
// or of the stars of a list file.
#include <cstdio>
#include <string>

#include "db/db.h"
#include "dbcmd/extract.h"
#include "platform/runstatus.h"
#include "platform/textio.h"

int main(int argc, char** argv)
{
    if (argc < 2)
        return platform::usage(
            "usage: obsspan option [starlist] [>outfile]\n"
            "     option: yyyymmdd-yyyymmdd to show range\n"
            "             lower or upper limit may be omitted\n",
            0);
    db::dbhandle* db = db::opendb(nullptr, 100);
    if (!db) return platform::endrun(1);

    // lower-upper; an option without '-' is both bounds, so it names one day (or year ...).
    std::string option = argv[1];
    size_t dash = option.find('-');
    std::string lower = option.substr(0, dash);
    std::string upper = dash == std::string::npos ? option : option.substr(dash + 1);
    int status = 0;
    if (lower.size() > dbcmd::SPANDATE || upper.size() > dbcmd::SPANDATE) {
        std::fputs("too long parameter\n", stderr);
    } else if (argc > 2) {
        FILE* list = platform::openorsay(argv[2], "r", "starlist(%s) open error\n", argv[2]);
        status = list ? 0 : 1;
        if (list) {
            dbcmd::spanlist(db, list, lower, upper);
            std::fclose(list);
        }
    } else {
        dbcmd::spanall(db, lower, upper);
    }
    db::closedb(db);
    return platform::endrun(status);
}
