// allstars: every star name of the observation database once, in key order.
#include "db/db.h"
#include "dbcmd/extract.h"

int main()
{
    dbhandle* db = opendb(nullptr, 100);
    if (!db) return 1;
    allstarswalk(db);
    closedb(db);
    return 0;
}
