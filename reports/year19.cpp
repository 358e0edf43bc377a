// year19: turns two-digit years into four-digit ones by writing "19" in front of each line's
// second word.
#include <cstdio>
#include <string>

#include "platform/runstatus.h"
#include "platform/textio.h"

int main()
{
    platform::LineReader in(stdin);
    std::string line;
    while (in.next(line)) {
        size_t b = line.find(' ');
        if (line.empty() || b == 0 || b == std::string::npos)
            continue;  // no first word, or nothing after it
        std::string out = line.substr(0, b) + " 19" + line.substr(b + 1) + "\n";
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    return platform::endrun(0);
}
