// date2jd: turns a date string at the start of each line into its Julian Date.
#include <cstdio>
#include <string>

#include "platform/runstatus.h"
#include "platform/textio.h"
#include "reports/filters.h"

int main()
{
    platform::LineReader in(stdin);
    std::string line;
    while (in.next(line)) {
        std::string out = reports::prjd(line);
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    return platform::endrun(0);
}
