// uniqname: the first word of each run of lines that share it; on a sorted report file each
// star name once.
#include <cstdio>
#include <sstream>
#include <string>

#include "platform/runstatus.h"
#include "platform/textio.h"

int main()
{
    platform::LineReader in(stdin);
    std::string line, last;
    while (in.next(line)) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word == last) continue;
        std::printf("%s\n", word.c_str());
        last = word;
    }
    return platform::endrun(0);
}
