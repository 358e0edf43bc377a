// jd2date: turns a Julian Date at the start of each line into a 14-digit date string.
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
        std::string out = reports::prjdate(line);
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    return platform::endrun(0);
}
