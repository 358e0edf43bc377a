// newdb: creates an empty database, NAME.DBF and NAME.CTL.
#include <cstdio>

#include "db/dbname.h"
#include "platform/runstatus.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: newdb dbname\n", stderr);
        return platform::endrun(0);
    }
    db::createdb(argv[1]);
    return platform::endrun(0);
}
