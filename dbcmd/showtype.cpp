// showtype: star names with their variable types, the names taken from the arguments or from
// the first word of each line of standard input up to the first empty line.
#include <cstdio>
#include <string>

#include "dbcmd/cmdutil.h"
#include "dbcmd/vtype.h"
#include "platform/runstatus.h"
#include "platform/textio.h"

int main(int argc, char** argv)
{
    records::vartypedb vartype;
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) dbcmd::prtype(&vartype, argv[i], 70);
        return platform::endrun(0);
    }
    platform::LineReader lines(stdin);
    std::string line;
    while (lines.next(line)) {
        dbcmd::chopline(line);
        if (line.empty()) break;
        dbcmd::prtype(&vartype, dbcmd::headword(line).c_str(), 70);
    }
    return platform::endrun(0);
}
