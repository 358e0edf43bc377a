// untyped: the star names of the '#' lines of a text (#NAME ...) that VARTYPE lacks.
#include <cstdio>

#include "db/db.h"
#include "dbcmd/vtype.h"
#include "platform/runstatus.h"
#include "records/sysdb.h"

int main(int argc, char**)
{
    if (argc > 1) return platform::usage("Usage: untyped <filename.p [>outfile]\n", 0);
    db::dbhandle* db = records::opensysdb("VARTYPE", 100);
    if (!db) return platform::endrun(1);
    dbcmd::misswalk(db, stdin, dbcmd::namelines::hashed);
    db::closedb(db);
    return platform::endrun(0);
}
