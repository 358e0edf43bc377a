// allstars: every star name of the observation database once, in key order.
#include "db/db.h"
#include "dbcmd/extract.h"
#include "platform/runstatus.h"

int main()
{
    db::dbhandle* db = db::opendb(nullptr, 100);
    if (!db) return platform::endrun(1);
    dbcmd::allstarswalk(db);
    db::closedb(db);
    return platform::endrun(0);
}
