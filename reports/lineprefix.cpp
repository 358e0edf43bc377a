// lineprefix: writes its arguments in front of every line that does not begin with '#', and
// ends the output with the end-of-file byte 0x1A of the system's text files.
#include <cstdio>
#include <string>

#include "platform/runstatus.h"
#include "platform/textio.h"

int main(int argc, char** argv)
{
    std::string prefix;
    for (int i = 1; i < argc; ++i) prefix += argv[i];
    platform::LineReader in(stdin);
    std::string line;
    while (in.next(line)) {
        if (line.empty() || line[0] != '#') std::fwrite(prefix.data(), 1, prefix.size(), stdout);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    std::fputc(0x1A, stdout);
    return platform::endrun(0);
}
