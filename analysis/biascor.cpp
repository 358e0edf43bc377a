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
#include "platform/runstatus.h"
#include "platform/textio.h"

namespace {

// The files of a run: the source, the corrected report and the correction table.
struct runfiles {
    std::string source, dest, corr;
    FILE* in = nullptr;
    FILE* out = nullptr;
    FILE* table = nullptr;
};

int openfiles(runfiles& f, int argc, char** argv);
int correct(analysis::pdstate& pd, runfiles& f);
int closefiles(runfiles& f, int status);

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 1 && argc != 4) {
        std::fputs("Usage: biascor source dest corr\n", stderr);
        return platform::endrun(1);
    }
    runfiles f;
    analysis::pdstate pd;
    int status = openfiles(f, argc, argv);
    if (status == 0 && analysis::pdalloc(pd) != 0) status = 1;
    if (status == 0) status = correct(pd, f);
    return platform::endrun(closefiles(f, status));
}

namespace {

// Opens an output file for writing (on the console, an empty name is standard output). A
// name of a file already in use is refused before anything is emptied. nullptr after
// "file open error" on standard error.
FILE* openout(const std::string& name, const std::string& source, const std::string& other,
              bool console)
{
    if (console && name.empty()) return stdout;
    bool inuse =
        analysis::samefile(name, source) || (!other.empty() && analysis::samefile(name, other));
    FILE* f = inuse ? nullptr : platform::dosfopen(name, "w");
    if (!f) std::fprintf(stderr, "file open error %s\n", name.c_str());
    return f;
}

// Opens the source, the output and the table, named by the arguments or asked on the console,
// in this order: 0, or 1 after the message of the first that fails.
int openfiles(runfiles& f, int argc, char** argv)
{
    bool console = argc == 1;
    f.source = console ? platform::askline("input file name:") : argv[1];
    f.in = platform::dosfopen(f.source, "r");
    if (!f.in) {
        std::fprintf(stderr, console ? "file not exist %s\n" : "file open error %s\n",
                     f.source.c_str());
        return 1;
    }
    f.dest = console ? platform::askline("output file name:") : argv[2];
    f.out = openout(f.dest, f.source, "", console);
    if (!f.out) return 1;
    f.corr = console ? platform::askline("difference file:") : argv[3];
    f.table = openout(f.corr, f.source, f.dest, console);
    return f.table ? 0 : 1;
}

// One pass over the source, every line whole, until fn answers nonzero: 0, or -1 then.
template <typename F>
int eachline(FILE* in, F fn)
{
    platform::LineReader reader(in);
    std::string line;
    while (reader.next(line))
        if (fn(line) != 0) return -1;
    return 0;
}

// The two passes with the solution between them, and the table: 0, or 1 after the message.
int correct(analysis::pdstate& pd, runfiles& f)
{
    std::fputs("scanning data...", stderr);
    auto scan = [&pd](const std::string& line) { return analysis::scanline(pd, line); };
    if (eachline(f.in, scan) != 0) return 1;
    std::rewind(f.in);
    std::fputs("\nsolving equation...", stderr);
    if (analysis::gjsolve(pd.nmat, pd.rhs, analysis::PDSLOTS, pd.nent) != 0) {
        std::fputs("no solution\n", stderr);
        return 1;
    }
    analysis::pdsetcorr(pd);
    std::fputs("\n", stdout);
    std::fputs("converting...", stderr);
    eachline(f.in, [&pd, &f](const std::string& line) {
        analysis::convline(pd, line, f.out);
        return 0;
    });
    std::fputs("\n", stderr);
    analysis::pdtable(pd, f.table);
    return 0;
}

// Closes an output file; a failed write is reported. Standard output is checked as the run
// ends.
int closeout(FILE* f, const std::string& name)
{
    if (!f || f == stdout) return 0;
    if (std::fclose(f) == 0) return 0;
    std::fprintf(stderr, "write error %s\n", name.c_str());
    return 1;
}

// Closes every file that is open, on every way the run ends: the status, 1 when an output file
// could not be written out.
int closefiles(runfiles& f, int status)
{
    if (f.in) std::fclose(f.in);
    status |= closeout(f.out, f.dest);
    if (f.table != f.out) status |= closeout(f.table, f.corr);
    return status;
}

}  // namespace
