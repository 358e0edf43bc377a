// classify: sets a star's variable type in VARTYPE, or deletes it with -d. It is the only
// program that writes VARTYPE.
#include "db/db.h"
#include "dbcmd/vtype.h"
#include "platform/runstatus.h"
#include "records/sysdb.h"

int main(int argc, char** argv)
{
    if (argc < 3) return platform::usage("Usage:  classify name type(or -d)\n", 0);
    db::dbhandle* db = records::opensysdb("VARTYPE", 70);
    if (!db) return platform::endrun(1);
    const char* arg = argv[2];
    if (arg[0] == '-' && (arg[1] == 'd' || arg[1] == 'D')) {
        dbcmd::delvtype(db, argv[1]);
    } else {
        dbcmd::setvtype(db, argv[1], arg);
    }
    db::closedb(db);
    return platform::endrun(0);
}
