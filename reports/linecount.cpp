// linecount: counts the lines of its input that end with a line end.
#include <cstdio>
#include <string>

#include "platform/runstatus.h"
#include "platform/textio.h"

int main()
{
    platform::LineReader in(stdin);
    std::string line;
    long count = 0;
    bool hadnl = false;
    while (in.next(line, &hadnl)) count += hadnl ? 1 : 0;
    std::printf("%ld lines\n", count);
    return platform::endrun(0);
}
