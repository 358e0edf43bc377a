// stlast: one star's last observations, newest first (10 unless a count is given).
#include "db/db.h"
#include "dbcmd/extract.h"
#include "platform/runstatus.h"
#include "records/text.h"

int main(int argc, char** argv)
{
    if (argc < 3)
        return platform::usage(
            "usage: stlast starname num [>outfile]\n"
            "     option: num to show number of observations\n",
            0);
    int32_t n = records::atoi32(argv[2]);
    if (n <= 0) n = 10;
    db::dbhandle* db = db::opendb(nullptr, 100);
    if (!db) return platform::endrun(1);
    dbcmd::stlastwalk(db, argv[1], n);
    db::closedb(db);
    return platform::endrun(0);
}
