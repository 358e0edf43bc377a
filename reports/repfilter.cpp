// repfilter: the report checker as a filter. Good lines pass to standard output unchanged;
// a line with a syntax error, or with -W a warning, is reported on standard error and left out.
#include <cctype>
#include <cstdio>
#include <string>

#include "platform/runstatus.h"
#include "platform/textio.h"
#include "records/stdline.h"
#include "reports/repcheck.h"

int main(int argc, char** argv)
{
    bool warnings = false;
    for (int i = 1; i < argc; ++i)
        if ((argv[i][0] == '-' || argv[i][0] == '/') &&
            std::toupper(static_cast<unsigned char>(argv[i][1])) == 'W')
            warnings = true;

    int error = 0;
    long lineno = 1;
    platform::LineReader in(stdin);
    std::string text;
    for (; in.next(text); ++lineno) {
        const char* line = text.c_str();
        int code = reports::chkstd(text);
        if (code != 0) {
            std::fprintf(stderr, "line %ld error %d: %s\n", lineno, code, line);
            error = 1;
            continue;
        }
        int w = warnings ? reports::filterwarn(line) : 0;
        if (w != 0) {
            std::fprintf(stderr, "line %ld warning %d: %s\n", lineno, w, line);
            continue;
        }
        std::printf("%s\n", line);
    }
    return platform::endrun(error);
}
