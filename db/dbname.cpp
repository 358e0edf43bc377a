#include "db/dbname.h"

#include <cstdio>

#include "platform/env.h"

namespace db {

int setdbname(const char* name, dbnames& out)
{
    const char* base = name && *name ? name : platform::getenv("DB2");
    if (!base) {
        std::fputs("Database not defined\n", stderr);
        return -1;
    }
    // Only the last component carries the extension: "../db/OBS" and "/tmp/a.b/OBS" keep
    // their directories whole.
    std::string text = base;
    size_t last = text.find_last_of("/\\:");
    size_t dot = text.find('.', last == std::string::npos ? 0 : last + 1);
    if (dot != std::string::npos) text.resize(dot);
    out.dbfname = text + ".DBF";
    out.ctlname = text + ".CTL";
    out.walname = text + ".WAL";
    return 0;
}

}  // namespace db
