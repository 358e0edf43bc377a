// Consistency reports: the ROUTINE.err files with the page report and the cache report, and
// the report of a broken control block.
#include <cstdio>
#include <string>

#include "db/engine.h"
#include "platform/printer.h"
#include "platform/progexit.h"
#include "platform/textio.h"

namespace db {

namespace {

// A key for printing: at most its 60 bytes, also when a damaged page holds no NUL in them.
int keywidth(const char* key)
{
    int n = 0;
    while (n < KEYLEN && key[n]) n++;
    return n;
}

}  // namespace

FILE* errfile(const char* routine, const char* mode, bool notice)
{
    // A link of that name in the current directory is never written through: the report then
    // goes to the printer as for a file that cannot be opened.
    std::string name = std::string(routine) + ".err";
    FILE* f = platform::dosfopen(name, mode, platform::links::refuse);
    if (f) return f;
    if (notice) {
        std::fputs("error report open failure\n", stderr);
        std::fputs("report is directed to printer\n", stderr);
    }
    return platform::printer();
}

void closeerr(FILE* f)
{
    if (!f) return;
    // The printer stream, which errfile hands out in place of a report file, is never closed.
    if (platform::isprinter(f)) {
        std::fflush(f);
        return;
    }
    std::fclose(f);
}

void dumppage(FILE* f, const pagebuf* b)
{
    const uint8_t* p = b->page;
    std::fprintf(f, "FPOS = %ld\n", static_cast<long>(b->fpos));
    std::fprintf(f, "PAGEATR = %d\n", pg::pageatr(p));
    std::fprintf(f, "CHANGE = %d\n", b->change);
    if (b->change == FREEBUF) {
        std::fputs("CHANGE = Deleted\n\n", f);
        return;
    }
    std::fputs(b->change == CHANGED     ? "CHANGE = Changed\n"
               : b->change == UNCHANGED ? "CHANGE = Unchanged\n"
                                        : "CHANGE = illegal\n",
               f);
    std::fprintf(f, "ROOT = %ld\n", static_cast<long>(pg::root(p)));
    std::fprintf(f, "PREV = %ld\n", static_cast<long>(pg::prev(p)));
    std::fprintf(f, "NEXT = %ld\n", static_cast<long>(pg::next(p)));
    std::fprintf(f, "NDATA = %d\n", pg::ndata(p));
    int n = nentries(p);
    for (int i = 0; i < n; i++) {
        const char* k = pg::key(p, i);
        std::fprintf(f, "%11ld %.*s\n", static_cast<long>(pg::lowptr(p, i)), keywidth(k), k);
    }
    std::fputs("\n", f);
}

void errreport(dbhandle* h, const char* routine)
{
    dbdamage(h);
    FILE* f = errfile(routine, "a", true);
    if (!f) return;
    std::fprintf(f, "--- error report %s ---\n\n", routine);
    for (int s = 0; s < h->nused; s++) {
        std::fprintf(f, "***  cache no.%d  ***\n", s);
        dumppage(f, h->cache[s]);
    }
    closeerr(f);
}

void ownreport(dbhandle* h, const char* routine, const uint8_t* page,
               const std::function<void(FILE* f)>& lines)
{
    FILE* f = errfile(routine, "w", false);
    if (f) {
        lines(f);
        closeerr(f);
    }
    if (page) pagereport(page, routine);
    if (h) errreport(h, routine);
}

void pagereport(const uint8_t* page, const char* routine)
{
    FILE* f = errfile(routine, "a", false);
    if (!f) return;
    std::fprintf(f, "error report -- %s -- possible disorder in page\n", routine);
    std::fprintf(f, "number of data = %d\n", pg::ndata(page));
    int n = nentries(page);
    for (int i = 0; i < n; i++) {
        const char* k = pg::key(page, i);
        std::fprintf(f, "%3d: %.*s\n", i, keywidth(k), k);
    }
    closeerr(f);
}

[[noreturn]] void fcbbroken(const db::fcb& fc)
{
    std::fputs("fatal error - fcb broken\n", stderr);
    ownreport(nullptr, "chkfcb", nullptr, [&fc](FILE* f) {
        // Hexadecimal as the 32-bit field holds it, so -1 shows as ffffffff.
        auto line = [f](const char* label, int32_t v) {
            std::fprintf(f, "%s = %10ld %10lx\n", label, static_cast<long>(v),
                         static_cast<unsigned long>(static_cast<uint32_t>(v)));
        };
        line("rootpos", fc.rootpos);
        line("nextpos", fc.nextpos);
        line("delpos ", fc.delpos);
    });
    platform::progexit(1);
}

}  // namespace db
