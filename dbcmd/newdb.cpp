// newdb: creates an empty database, NAME.DBF and NAME.CTL.
#include <cstdio>

#include "db/dbname.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: newdb dbname\n", stderr);
        return 0;
    }
    createdb(argv[1]);
    return 0;
}
