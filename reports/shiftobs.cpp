// shiftobs: adds a magnitude offset to the magnitude of report lines, keeping their first four
// words.
#include <cstdio>
#include <sstream>
#include <string>

#include "platform/runstatus.h"
#include "platform/textio.h"
#include "reports/filters.h"

int main(int argc, char** argv)
{
    if (argc < 2) return platform::usage("usage: shiftobs mag [<.std]\n", 1);
    double offset = reports::leadnum(argv[1]);
    platform::LineReader in(stdin);
    std::string line;
    while (in.next(line)) {
        std::istringstream words(line);
        std::string name, date, mag, obs;
        if (!(words >> name >> date >> mag >> obs)) {
            // Not a report line: passed on as it is rather than half-written.
            std::printf("%s\n", line.c_str());
            continue;
        }
        std::printf("%s %s %.3f %s\n", name.c_str(), date.c_str(),
                    reports::leadnum(mag.c_str()) + offset, obs.c_str());
    }
    return platform::endrun(0);
}
