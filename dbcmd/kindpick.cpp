// kindpick: a filter passing the report lines whose star has a variable type that matches a
// pattern of a type-pattern file ('*' matching the rest; a type's alternatives joined by '+'
// or '/' are tried one by one).
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "dbcmd/vtype.h"
#include "platform/runstatus.h"
#include "platform/textio.h"
#include "records/sysdb.h"
#include "records/text.h"

int main(int argc, char** argv)
{
    if (argc < 2) return platform::usage("Usage: kindpick typelist <infile >outfile\n", 1);
    std::unique_ptr<dbcmd::strlist> pats(new (std::nothrow) dbcmd::strlist);
    std::unique_ptr<dbcmd::strlist> types(new (std::nothrow) dbcmd::strlist);
    if (!pats || !types) {
        std::fputs("No memory\n", stderr);
        return platform::endrun(1);
    }
    FILE* f = platform::openorsay(argv[1], "r", "typelist open failure\n");
    if (!f) return platform::endrun(1);
    int loaded = dbcmd::loadlist(*pats, f);
    std::fclose(f);
    if (loaded != 0) {
        std::fputs("typelist load error\n", stderr);
        return platform::endrun(1);
    }

    records::vartypedb vartype;
    platform::LineReader lines(stdin);
    std::string line;
    char type[db::KEYLEN];
    while (lines.next(line)) {
        records::chopnl(line);
        if (records::getvartype(&vartype, type, records::firstword(line).c_str(), 200) != 0)
            continue;
        if (dbcmd::splittype(*types, type) != 0) continue;
        if (dbcmd::matchlist(*pats, *types)) {
            line += '\n';
            std::fwrite(line.data(), 1, line.size(), stdout);
        }
    }
    records::closevartype(&vartype);
    return platform::endrun(0);
}
