// newdb: creates an empty database, NAME.DBF and NAME.CTL.
#include "db/dbname.h"
#include "platform/runstatus.h"

int main(int argc, char** argv)
{
    if (argc < 2) return platform::usage("usage: newdb dbname\n", 0);
    db::createdb(argv[1]);
    return platform::endrun(0);
}
