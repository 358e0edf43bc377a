// biascor: corrects the personal differences of the observers of a report file.
//
//   biascor [source dest corr]
//
// Without arguments the three files are asked on the console; an empty answer for the
// output or the table means standard output.
#include <cstdio>
#include <string>

#include "analysis/pdcorr.h"
#include "platform/answer.h"
#include "platform/progexit.h"
#include "platform/runstatus.h"
#include "platform/textio.h"

namespace {

// One answer line from standard input, without its line end.
std::string answer(const char* question)
{
    std::fputs(question, stdout);
    std::fflush(stdout);
    std::string line;
    platform::readanswer(line);
    return line;
}

[[noreturn]] void fail(const char* format, const std::string& name)
{
    std::fprintf(stderr, format, name.c_str());
    platform::progexit(1);
}

// Opens an output file for writing (on the console, an empty name is standard output). A
// name of a file already in use is refused before anything is emptied.
FILE* openout(const std::string& name, const std::string& source, const std::string& other,
              bool console)
{
    if (console && name.empty()) return stdout;
    if (analysis::samefile(name, source) || (!other.empty() && analysis::samefile(name, other)))
        fail("file open error %s\n", name);
    FILE* f = platform::dosfopen(name, "w");
    if (!f) fail("file open error %s\n", name);
    return f;
}

// One pass over the source, every line whole.
template <typename F>
void eachline(FILE* in, F fn)
{
    platform::LineReader reader(in);
    std::string line;
    while (reader.next(line)) fn(line);
}

// Closes an output file; a failed write is reported. Standard output is checked as the run
// ends.
int closeout(FILE* f, const std::string& name)
{
    if (f == stdout) return 0;
    if (std::fclose(f) == 0) return 0;
    std::fprintf(stderr, "write error %s\n", name.c_str());
    return 1;
}

}  // namespace
int main(int argc, char** argv)
{
    if (argc != 1 && argc != 4) {
        std::fputs("Usage: biascor source dest corr\n", stderr);
        return platform::endrun(1);
    }
    std::string source, dest, corr;
    FILE* in = nullptr;
    FILE* out = nullptr;
    FILE* table = nullptr;
    if (argc == 4) {
        source = argv[1];
        dest = argv[2];
        corr = argv[3];
        in = platform::dosfopen(source, "r");
        if (!in) fail("file open error %s\n", source);
        out = openout(dest, source, "", false);
        table = openout(corr, source, dest, false);
    } else {
        source = answer("input file name:");
        in = platform::dosfopen(source, "r");
        if (!in) fail("file not exist %s\n", source);
        dest = answer("output file name:");
        out = openout(dest, source, "", true);
        corr = answer("difference file:");
        table = openout(corr, source, dest, true);
    }
    analysis::pdalloc();

    std::fputs("scanning data...", stderr);
    eachline(in, [](const std::string& line) { analysis::scanline(line); });
    std::rewind(in);
    std::fputs("\nsolving equation...", stderr);
    if (analysis::gjsolve(analysis::nmat, analysis::rhs, analysis::PDSLOTS, analysis::nent) != 0) {
        std::fputs("no solution\n", stderr);
        return platform::endrun(1);
    }
    analysis::pdsetcorr();
    std::fputs("\n", stdout);
    std::fputs("converting...", stderr);
    eachline(in, [out](const std::string& line) { analysis::convline(line, out); });
    std::fputs("\n", stderr);
    analysis::pdtable(table);

    std::fclose(in);
    int status = closeout(out, dest);
    if (table != out) status |= closeout(table, corr);
    return platform::endrun(status);
}
