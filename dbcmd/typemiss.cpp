// typemiss: the first words of the lines of standard input that VARTYPE has no type for.
#include <cstdio>

#include "db/db.h"
#include "dbcmd/vtype.h"
#include "platform/runstatus.h"
#include "records/sysdb.h"

int main()
{
    db::dbhandle* db = records::opensysdb("VARTYPE", 100);
    if (!db) return platform::endrun(1);
    dbcmd::misswalk(db, stdin, dbcmd::namelines::every);
    db::closedb(db);
    return platform::endrun(0);
}
