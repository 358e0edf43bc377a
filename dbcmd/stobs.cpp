// stobs: one star's newest observations, newest first, back to an optional date; at most 100,
// and no further than a sixth fainter-than report in a row or a fainter-than report more
// than 20 days older than the newest record.
#include "db/db.h"
#include "dbcmd/extract.h"
#include "platform/runstatus.h"

int main(int argc, char** argv)
{
    if (argc < 2)
        return platform::usage(
            "usage: stobs starname [option] [>outfile]\n"
            "     option: yyyymmdd to show early limit\n",
            0);
    db::dbhandle* db = db::opendb(nullptr, 100);
    if (!db) return platform::endrun(1);
    dbcmd::stobswalk(db, argv[1], argc > 2 ? argv[2] : "");
    db::closedb(db);
    return platform::endrun(0);
}
