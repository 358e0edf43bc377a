// lineappend: appends its arguments, each after a blank, to every line that does not begin
// with '#'.
#include <cstdio>
#include <string>

#include "platform/runstatus.h"
#include "platform/textio.h"

int main(int argc, char** argv)
{
    std::string suffix;
    for (int i = 1; i < argc; ++i) suffix += std::string(" ") + argv[i];
    platform::LineReader in(stdin);
    std::string line;
    while (in.next(line)) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        if (line.empty() || line[0] != '#') std::fwrite(suffix.data(), 1, suffix.size(), stdout);
        std::fputc('\n', stdout);
    }
    return platform::endrun(0);
}
