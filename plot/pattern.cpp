/*
 * Holds the observers' symbols in a linked list whose leading npat blocks are in use and whose
 * remaining blocks are spares for reuse. The first findpat reads the pattern file; later lookups
 * search the list and fall back to a constant pattern, so callers always get a symbol. Tallying
 * scans a star's keys in the frame's date span, raises the count of each observer drawn and prints
 * the sorted legend. Counting can add entries, so the list may grow after loading. The strip
 * routines show the same list on the graphics screen and share stripfirst as their scroll
 * position.
 */
#include "plot/pattern.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "pc98/console.h"
#include "pc98/graph.h"
#include "pc98/hcopy.h"
#include "pc98/text.h"
#include "platform/env.h"
#include "platform/textio.h"
#include "records/text.h"

namespace plot {

// One block of the list.
struct patblk {
    patrec pat;
    patblk* next;
};

namespace {

// The address of this record, not its contents, tells callers that a code was not found.
const patrec defaultpat = {"", 2, 0, "7777"};

// The longest line of the pattern file that is read.
constexpr size_t PATLINEMAX = 110;

// The legend strip under the plot: two rows of STRIPROW entries, STRIPSTEP pixels apart
// across and down, the first row's top at STRIPTOP. Its area as it is cleared and as it is
// scrolled, and the one row across the screen that a hard copy takes.
constexpr int16_t STRIPTOP = 311;
// One entry is a code with its symbol 10 pixels below, at most 20 pixels high in all, so a step of
// 25 leaves a gap.
constexpr int16_t STRIPSTEP = 25;
constexpr int STRIPROW = 20;
constexpr pc98::rect STRIPBOX = {0, 503, 311, 361};
// Rows 311 to 360 are 50 pixels, exactly two strip rows, so scrolling by one step puts one row in
// the place of the other.
constexpr pc98::rect STRIPSCROLL = {0, 503, 311, 360};
constexpr pc98::rect STRIPCOPY = {0, 639, 311, 335};

// The cast matters because isspace is undefined for negative values, which a plain char above 0x7f
// can have.
bool isblankch(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The next word of text at *p: its start and length; 0 length at the end.
size_t nextword(const char*& p, const char** start)
{
    while (*p && isblankch(*p)) p++;
    *start = p;
    while (*p && !isblankch(*p)) p++;
    // p is left on the blank or the end behind the word, so the next call carries on from there.
    return size_t(p - *start);
}

}  // namespace

void patpath(char* out, size_t size)
{
    const char* sys = platform::getenv("SYS2");
    const char* pat = platform::getenv("PAT");
    // No separator is put between the two parts, so SYS2 has to end with its own. PAT replaces the
    // file name as soon as it is set.
    std::string path = sys ? sys : "";
    path += pat ? pat : "pattern.lst";
    std::snprintf(out, size, "%s", path.c_str());
}

int parsepat(patrec* pattern, const char* line)
{
    // The longest regular line has 3 + 1 + 2 + 1 + 100 = 107 characters. A longer one than the
    // limit is refused whole, not cut.
    if (std::strlen(line) > PATLINEMAX) return -1;
    const char* p = line;
    const char* code;
    size_t codelen = nextword(p, &code);
    if (codelen == 0) return -1;
    // A decimal integer, with an optional sign, as the second field.
    while (*p && isblankch(*p)) p++;
    char* end = nullptr;
    long n = std::strtol(p, &end, 10);
    if (end == p) return -1;
    p = end;
    const char* cells;
    size_t cellslen = nextword(p, &cells);
    if (cellslen == 0) return -1;
    // The range of n is tested first, so n * n is not computed for huge numbers. The checks come
    // before the first write, which leaves the caller's record untouched on -1.
    if (n < 1 || n > 10 || codelen > 3 || cellslen > size_t(n * n)) return -1;

    // Clearing the record also supplies the terminators behind a code of 3 characters and behind
    // 100 cells.
    std::memset(pattern, 0, sizeof *pattern);
    std::memcpy(pattern->code, code, codelen);
    pattern->size = int16_t(n);
    for (long i = 0; i < n * n; i++) {
        // "Abc 3 0706" has 4 of its 9 cells, so it is stored as 070600000.
        char c = size_t(i) < cellslen ? cells[i] : '0';
        pattern->cells[i] = (c >= '0' && c <= '7') ? c : '0';
    }
    pattern->count = 0;
    return 0;
}

patlist::~patlist() { freepat(this); }

int newpatblk(patlist* pl)
{
    // Expects current to be the last block in use. It does not raise npat: the caller fills the
    // block and then counts it, as addpat does.
    if (pl->npat < 0) pl->npat = 0;
    // Spare blocks follow the ones in use, so the next one is taken before memory is asked for.
    if (pl->npat < pl->nblocks) {
        if (pl->npat > 0)
            pl->current = pl->current->next;
        else
            pl->current = pl->first;
        return 0;
    }
    patblk* b = new (std::nothrow) patblk;
    if (!b) {
        std::fputs("Your memory is too small. Ignored\n", stderr);
        return -1;
    }
    b->next = nullptr;
    // The new block goes right behind the last one in use, or to the front when none is in use,
    // which keeps the used blocks together at the head.
    if (pl->current && pl->npat > 0) {
        b->next = pl->current->next;
        pl->current->next = b;
    } else {
        b->next = pl->first;
        pl->first = b;
    }
    pl->current = b;
    pl->nblocks++;
    return 0;
}

patrec* nthpat(patlist* pl, int n)
{
    // A list not yet read has npat -1, so every n fails this test.
    if (n < 0 || n >= pl->npat) return nullptr;
    patblk* b = pl->first;
    for (int i = 0; i < n && b; i++) b = b->next;
    return b ? &b->pat : nullptr;
}

patrec* lookpat(patlist* pl, const char* code)
{
    patblk* b = pl->first;
    // The search ends after npat entries because spare blocks still hold their old codes.
    for (int i = 0; i < pl->npat && b; i++, b = b->next)
        if (std::strcmp(b->pat.code, code) == 0) return &b->pat;
    return nullptr;
}

int patcount(const patlist* pl) { return pl->npat; }

int addpat(patlist* pl, const patrec* pattern)
{
    // An overwritten entry keeps its place in the list, but its count is replaced along with its
    // cells. This also keeps codes unique.
    if (patrec* same = lookpat(pl, pattern->code)) {
        *same = *pattern;
        return 0;
    }
    if (newpatblk(pl) != 0) return -1;
    pl->current->pat = *pattern;
    pl->npat++;
    return 0;
}

int loadpat(patlist* pl, const char* path)
{
    char defpath[512];
    if (!path || !*path) {
        patpath(defpath, sizeof defpath);
        path = defpath;
    }
    // The list counts as read even if the file cannot be opened, so findpat does not try again on
    // every lookup.
    pl->npat = 0;
    pl->current = pl->first;
    FILE* f = platform::dosfopen(path, "r");
    if (!f) return -1;
    {
        // The inner block ends the reader's life before the file it reads from is closed.
        platform::LineReader lines(f);
        std::string line;
        while (lines.next(line)) {
            records::chopnl(&line[0]);
            patrec p;
            if (parsepat(&p, line.c_str()) != 0) continue;
            // Running out of memory stops the reading, but the patterns stored so far stay and the
            // result is still 0.
            if (addpat(pl, &p) != 0) break;
        }
    }
    std::fclose(f);
    return 0;
}

const patrec* defpat() { return &defaultpat; }

const patrec* findpat(patlist* pl, const char* code)
{
    // Loading happens once, while npat is negative. The result is never null.
    if (pl->npat < 0) loadpat(pl, nullptr);
    const patrec* p = lookpat(pl, code);
    return p ? p : &defaultpat;
}

int cntpat(patlist* pl, const char* code)
{
    const patrec* own = findpat(pl, code);
    if (own != &defaultpat) {
        // findpat returns a pointer to const, so the entry is looked up again to change its count.
        lookpat(pl, code)->count++;
        return 0;
    }
    // A copy is taken because the "*" entry itself must stay as it is. An observer without a
    // pattern gets that symbol with count 1, and the next observation finds the entry and makes it
    // 2. Plots look the same, since the cells are equal.
    patrec p = *findpat(pl, "*");
    std::memset(p.code, 0, sizeof p.code);
    std::strncpy(p.code, code, 3);
    p.count = 1;
    return addpat(pl, &p);
}

void clrpatcnt(patlist* pl)
{
    patblk* b = pl->first;
    for (int i = 0; i < pl->npat && b; i++, b = b->next) b->pat.count = 0;
}

int patcmp(const void* a, const void* b)
{
    // Takes the strings themselves, while qsort passes whole elements; legcmp bridges the two.
    return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

namespace {

int legcmp(const void* a, const void* b)
{
    return patcmp(static_cast<const legentry*>(a)->code, static_cast<const legentry*>(b)->code);
}

void legitem(FILE* stream, int i, const char* code, int32_t count)
{
    // Each item is at least 10 columns wide, so six fill 60. The cast makes the count match %ld
    // whatever type int32_t is.
    std::fprintf(stream, "%3s %5ld ", code, long(count));
    if ((i + 1) % 6 == 0) std::fputs("\n", stream);
}

bool inlegend(const patrec& p) { return p.count > 0 && p.code[0] != '*'; }

}  // namespace

void prnpatcnt(patlist* pl, FILE* stream)
{
    if (!stream || pl->npat <= 0) return;
    int n = 0;
    // The same test counts the entries here and selects them below, so k cannot pass the size of
    // the array.
    patblk* b = pl->first;
    for (int i = 0; i < pl->npat && b; i++, b = b->next)
        if (inlegend(b->pat)) n++;
    legentry* items = new (std::nothrow) legentry[n > 0 ? n : 1];
    int k = 0;
    if (items) {
        b = pl->first;
        for (int i = 0; i < pl->npat && b; i++, b = b->next) {
            if (!inlegend(b->pat)) continue;
            std::memcpy(items[k].code, b->pat.code, sizeof items[k].code);
            items[k].count = b->pat.count;
            k++;
        }
        std::qsort(items, size_t(k), sizeof *items, legcmp);
        for (int i = 0; i < k; i++) legitem(stream, i, items[i].code, items[i].count);
        delete[] items;
    } else {
        // No memory to sort: the list order.
        b = pl->first;
        for (int i = 0; i < pl->npat && b; i++, b = b->next)
            if (inlegend(b->pat)) legitem(stream, k++, b->pat.code, b->pat.count);
    }
    std::fputs("\n", stream);
}

void tallyone(patlist* pl, const records::obsrec* obs, int fntflag)
{
    // These tests mirror plotobs1 and must change together with it, or the legend and the plot
    // disagree.
    if (obs->m.flag == '<' && fntflag != 1) return;
    if (obs->m.flag == '*' || obs->mark == 'E') return;
    const patrec* p = findpat(pl, obs->obs);
    if (p == &defaultpat) p = findpat(pl, "*");
    if (p->size == 1 && p->cells[0] == '0') return;
    cntpat(pl, obs->obs);
}

void tallycb(patlist* pl, const char* key, int fntflag)
{
    if (fntflag == 0) {
        // With fntflag 0, a fainter-than key is recognised by its third word and skipped before
        // the costlier parse.
        const char* b1 = std::strchr(key, ' ');
        const char* b2 = b1 ? std::strchr(b1 + 1, ' ') : nullptr;
        if (!b2 || b2[1] == '<') return;
    }
    records::obsrec obs;
    std::memset(&obs, 0, sizeof obs);
    if (records::parseobs(obs, key) != 0) return;
    tallyone(pl, &obs, fntflag);
}

void tallyobs(patlist* pl, db::dbhandle* h, const plotscale* frame, const char* name, int fntflag,
              FILE* stream)
{
    // Counts start from zero for this plot, while entries added by earlier tallies remain. On an
    // unread list this does nothing, and the file is read at the first observation that needs a
    // pattern.
    clrpatcnt(pl);
    char lo[15], hi[15];
    records::jd2str(lo, xtojd(frame, frame->r2.x0));
    records::jd2str(hi, xtojd(frame, frame->r2.x1));
    std::string lower = std::string(name) + ' ' + lo;
    std::string upper = std::string(name) + ' ' + hi;
    db::cursor c;
    db::setkey(c, lower.c_str());
    db::scankeys(h, &c, upper.c_str(), [&](const char* key) { tallycb(pl, key, fntflag); });
    prnpatcnt(pl, stream);
}

// ---- routines no program calls ----

void savepat(patlist* pl)
{
    char name[256];
    pc98::askat(0, 18, "file name =", name, sizeof name);
    FILE* f = platform::dosfopen(name, "w");
    if (!f) {
        std::fputs("open error\n", stderr);
        return;
    }
    patblk* b = pl->first;
    // Writes the form parsepat reads. Entries that cntpat added are written too, so they become
    // patterns of their own when the file is loaded. Counts are not saved.
    for (int i = 0; i < pl->npat && b; i++, b = b->next)
        std::fprintf(f, "%s %d %s\n", b->pat.code, b->pat.size, b->pat.cells);
    std::fclose(f);
}

int delpat(patlist* pl, const char* code)
{
    patblk* prev = nullptr;
    patblk* b = pl->first;
    for (int i = 0; i < pl->npat && b; i++, prev = b, b = b->next) {
        if (std::strcmp(b->pat.code, code) != 0) continue;
        // Unlink the block and keep it for reuse behind the blocks in use.
        patblk* last = b;
        for (int j = i; j < pl->npat - 1; j++) last = last->next;
        // The last entry is already next to the spares, so lowering npat is enough to retire it.
        if (last == b) {
            pl->npat--;
            pl->current = prev ? prev : pl->first;
            return 0;
        }
        if (prev)
            prev->next = b->next;
        else
            pl->first = b->next;
        // With A, B, C in use and D spare, deleting A gives B, C, A, D with npat 2: A becomes the
        // first spare and current points to C.
        b->next = last->next;
        last->next = b;
        pl->npat--;
        pl->current = last;
        return 0;
    }
    return -1;
}

void freepat(patlist* pl)
{
    // Pointers handed out by findpat, lookpat or nthpat are dead after this. Because npat returns
    // to -1, the next findpat reads the file again.
    while (pl->first) {
        patblk* next = pl->first->next;
        delete pl->first;
        pl->first = next;
    }
    pl->current = nullptr;
    pl->nblocks = 0;
    pl->npat = -1;
    pl->stripfirst = 0;
}

int showpats(patlist* pl, int16_t x, int16_t y, int from, int n)
{
    int drawn = 0;
    for (int i = from; drawn < n; i++) {
        const patrec* p = nthpat(pl, i);
        // The end of the list stops the drawing early, so the result can be less than n.
        if (!p) break;
        int16_t px = int16_t(x + STRIPSTEP * drawn);
        pc98::gputss(p->code, px, y, 7);
        for (int row = 0; row < p->size; row++)
            for (int col = 0; col < p->size; col++)
                pc98::gpset(int16_t(px + col), int16_t(y + 10 + row),
                            p->cells[row * p->size + col]);
        drawn++;
    }
    return drawn;
}

void showpat0(patlist* pl)
{
    // The old strip is cleared first because a shorter list would not paint over it. The rows then
    // show entries 0 to 19 and 20 to 39.
    pc98::gclrbox(STRIPBOX);
    pl->stripfirst = 0;
    showpats(pl, 0, STRIPTOP, 0, STRIPROW);
    showpats(pl, 0, STRIPTOP + STRIPSTEP, STRIPROW, STRIPROW);
}

void patnext(patlist* pl)
{
    // Moves while entries remain below the two visible rows. With 45 entries the first call shows
    // 20 to 44, and a second does nothing since 20 + 40 is not below 45.
    if (pl->stripfirst + 2 * STRIPROW >= (pl->npat > 0 ? pl->npat : 0)) return;
    pc98::scrollbox(STRIPSCROLL, 0, -STRIPSTEP);
    pl->stripfirst += STRIPROW;
    showpats(pl, 0, STRIPTOP + STRIPSTEP, pl->stripfirst + STRIPROW, STRIPROW);
}

void patprev(patlist* pl)
{
    if (pl->stripfirst <= 0) return;
    // The upper row moves down first, then the freed row gets the 20 entries before it.
    pc98::scrollbox(STRIPSCROLL, 0, STRIPSTEP);
    pl->stripfirst -= STRIPROW;
    showpats(pl, 0, STRIPTOP, pl->stripfirst, STRIPROW);
}

namespace {

void hcpat(patlist* pl, pc98::pcstate& pc, int16_t (*copy)(pc98::pcstate&, pc98::rect))
{
    showpat0(pl);
    for (int i = 0; i < pl->npat; i += STRIPROW) {
        copy(pc, STRIPCOPY);
        patnext(pl);
    }
    showpat0(pl);
}

}  // namespace

void hcpatl(patlist* pl, pc98::pcstate& pc) { hcpat(pl, pc, pc98::hcopyl); }
void hcpats(patlist* pl, pc98::pcstate& pc) { hcpat(pl, pc, pc98::hcopys); }

}  // namespace plot
