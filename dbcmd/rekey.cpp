// rekey: renames a star in the observation database, storing every record of the old name
// again under the new one.
#include <cstdio>

#include "db/db.h"
#include "dbcmd/maint.h"
#include "platform/runstatus.h"

int main(int argc, char** argv)
{
    if (argc < 3) return platform::usage("Usage:  rekey oldname newname\n", 0);
    db::dbhandle* db = db::opendb(nullptr, 200);
    if (!db) return platform::endrun(1);
    int r = dbcmd::renrange(db, argv[1], argv[2]);
    if (r != 0) std::fputs("rename failed\n", stderr);
    db::closedb(db);
    // A refused name or key changed nothing for that record: the rename did not happen.
    return platform::endrun(r == dbcmd::RENREFUSED ? 1 : 0);
}
