// The engine's inside: the handle, the page cache and the routines of search, insertion,
// deletion and the consistency reports. Programs use db/db.h; tests may include this header to
// look at the cache and to call single routines.
//
// Every page is worked on in a page buffer of the cache. Slot 0 holds the root from the end of
// opendb to closedb; slots 1 to nused - 1 are reused in strict turn (victim), broken only by
// freeslot, which makes the freed slot the next to reuse. There is no record of use: the order
// of reuse shows in the cache dumps of the reports, so it is kept exactly.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/db.h"
#include "db/journal.h"

namespace db {

constexpr int MAXCACHE = 39;
// The largest nextpos a 32-bit signed position can hold; the last page lies just below it.
constexpr int32_t MAXNEXTPOS = INT32_MAX - PAGESIZE + 1;

// CHANGE of a page buffer.
enum : int16_t { UNCHANGED = 0, CHANGED = 1, FREEBUF = 2 };

// A page buffer: the page, the position it holds (FPOS) and its state (CHANGE).
struct pagebuf {
    uint8_t page[PAGESIZE];
    int32_t fpos;
    int16_t change;
    // Not shown as CHANGE: the buffer is the session's only copy of a page it changed, taken
    // back into the cache from the pages held (db/journal.h); it goes back there when it
    // leaves the cache, changed again or not.
    bool held;
};

struct dbhandle {
    db::fcb fcb;          // the current control block; the .CTL file gets it at close
    std::string dbfname;  // base name + ".DBF"
    std::string ctlname;  // base name + ".CTL"
    int fd;               // the page file, open for the handle's life
    int16_t ncache;       // page buffers obtained (3 to 39)
    int16_t nused;        // slots in use; slot 0 holds the root
    pagebuf* work;        // the new page of a split, the sibling during a deletion
    pagebuf* cache[MAXCACHE];
    int16_t victim;   // the slot reused next when none is free; 1 after opening, never 0
    int16_t changed;  // 1 when the control block must be written at close
    journal wal;      // the side file of the session's writes
    bool damaged;     // damage or an I/O failure was reported: nothing of the session commits
    std::vector<bool> keyschecked;  // by page: read as a page of the tree in this session, its
                                    // keys found in order (a page this session freed is not)
    // The slot of the leaf the last search ended in, and the place it found there: an
    // insertion looks there first.
    int16_t lastleaf = -1;
    int16_t lastindex = -1;
    // Copies of index pages read in this session and not changed since, below the cache: a
    // descent finds them again without a read of the file, and a leaf step confirmed through
    // the parent costs the cache nothing (at most CLEANMAX of them; every change of a page
    // goes through dropclean).
    std::unordered_map<int32_t, std::unique_ptr<uint8_t[]>> clean;
};
constexpr size_t CLEANMAX = 256;
// Forgets the copy of the page at pos, which the session changes.
inline void dropclean(dbhandle* h, int32_t pos)
{
    if (!h->clean.empty()) h->clean.erase(pos);
}

// The page in slot s.
inline uint8_t* slotpage(dbhandle* h, int s) { return h->cache[s]->page; }
// NDATA as a count of entries that lie inside the page: a damaged page never makes a routine
// read or move bytes outside its buffer.
inline int nentries(const uint8_t* page)
{
    int n = pg::ndata(page);
    return n < 0 ? 0 : n > MAXDATA ? MAXDATA : n;
}

// Session and cache.
int loadpage(dbhandle* h, int32_t pos);
int findcache(dbhandle* h, int32_t pos);
int getcache(dbhandle* h);
int putwork(dbhandle* h);
int freeslot(dbhandle* h, int slot);
int readpage(dbhandle* h, int32_t pos, pagebuf* buf);
// The checks of a page just read (or taken back from the pages held) into buf: 0, or -1
// after the report of a broken page (the buffer then holds nothing).
int checkpage(dbhandle* h, pagebuf* buf);
int writepage(dbhandle* h, pagebuf* buf);
int alloccache(dbhandle* h, int n);
void freecache(dbhandle* h);
// Reads the control block and checks it (chkfcb) against basesize, the size of the page file
// as committed at open.
int loadfcb(dbhandle* h, int64_t basesize);
// Checks the control block; at open, a page file that reaches beyond nextpos (basesize) breaks
// it too. A broken one is reported and ends the program.
void chkfcb(dbhandle* h, int64_t basesize = -1);
// Writes the control block into the control file and flushes it (a control file it creates,
// its name too): 0, or -1 after "fatal error - .CTL file open failure: %s\n" or
// "write error - savefcb\n".
int savefcb(const std::string& ctlname, const fcb& f);
// The number of cache slots opendb asks for with kb kilobytes (negative: 100), at most 39.
int wantedslots(int kb);
// What one page buffer of the cache costs in memory: the page, FPOS and CHANGE.
constexpr int BUFFERCOST = PAGESIZE + 4 + 2;
// Marks a page buffer changed.
inline void touch(pagebuf* b) { b->change = CHANGED; }
// Moves count entries from index from of src to index to of dst (the blocks may overlap).
inline void moveentries(uint8_t* dst, int to, const uint8_t* src, int from, int count)
{
    if (count > 0)
        std::memmove(pg::entryat(dst, to), pg::entryat(src, from),
                     static_cast<size_t>(count) * ENTRYSIZE);
}
// The entry handed up to the parent for a page: its entry i with lowptr the page's position
// (the separator of a split, the new highest key after a deletion or a merge).
inline entry separator(const pagebuf* b, int i)
{
    entry e;
    getentry(pg::entryat(b->page, i), e);
    e.lowptr = b->fpos;
    return e;
}

// Search and cursors.
// The binary search of a page for a text (its first 59 bytes), or for an entry's key field.
int dsearch(const char* key, const uint8_t* page, int* index);
int dsearch(const entry& e, const uint8_t* page, int* index);
// dsearch of a leaf, given a place found there before: when the keys at and before the place
// still bracket the key, the answer dsearch would give, at the cost of two comparisons.
int dsearchnear(const entry& e, const uint8_t* page, int near, int* index);
int srcdown(dbhandle* h, int slot, const entry& e);
int setcursor(dbhandle* h, int slot, int index, cursor* c);
int nextkey(dbhandle* h, cursor* c);
int prevkey(dbhandle* h, cursor* c);

// Insertion. insentry's split hands back the parent position and the two separators.
int inscache(dbhandle* h, const entry& e, int* slot);
int instree(dbhandle* h, int slot, const entry& e);
int insentry(dbhandle* h, pagebuf* b, const entry& e, int32_t* parent, entry* left, entry* right);
int insert(pagebuf* b, const entry& e, int index);
int32_t getnewp(dbhandle* h);
int newroot(dbhandle* h, const entry& left, const entry& right);
int chlwlnk(dbhandle* h, int32_t parent, const entry& e);
void chlwrtpn(dbhandle* h, pagebuf* b, int from, int to);
void chlwrtal(dbhandle* h, pagebuf* b);
int chprevpt(dbhandle* h, int32_t pos, int32_t value);
int chnextpt(dbhandle* h, int32_t pos, int32_t value);
// 0 when the pages an insertion into the leaf in slot may take all fit below MAXNEXTPOS.
int roomforinsert(dbhandle* h, int slot);

// Deletion.
int srcleaf(dbhandle* h, const entry& e);
int delentry(dbhandle* h, int slot, int index);
int chkeyup(dbhandle* h, int32_t parent, entry e);
int chlwkey(dbhandle* h, int32_t pos, const entry& e, int* slot);
int getsibl(dbhandle* h, int slot);
int pageudf(dbhandle* h, int slot, pagebuf* sibl, int side);
int pagecat(dbhandle* h, int slot, pagebuf* sibl, int side, int32_t* parent, entry* handed);
int lvldown(dbhandle* h);
int disproot(dbhandle* h, int32_t pos);

// Consistency reports. errfile opens ROUTINE.err ("w" or "a"), the printer stream when it
// cannot be opened (after the two notices when notice is set); closeerr closes what errfile
// gave, never the printer stream.
FILE* errfile(const char* routine, const char* mode, bool notice);
void closeerr(FILE* f);
void errreport(dbhandle* h, const char* routine);
void pagereport(const uint8_t* page, const char* routine);
// The files of a finding, after its line on standard error: its own lines (lines writes them)
// in ROUTINE.err, emptied first, the printer stream without a notice when it cannot be
// opened; then the page report of page when given and the cache report of h when given.
void ownreport(dbhandle* h, const char* routine, const uint8_t* page,
               const std::function<void(FILE* f)>& lines);
void dumppage(FILE* f, const pagebuf* b);
[[noreturn]] void fcbbroken(const db::fcb& f);
// Releases the handle's memory and page file without writing anything back; the session's
// side file is discarded.
void dropdb(dbhandle* h);
// Notes that damage or an I/O failure was reported: the session commits nothing and the run
// ends with status 1.
void dbdamage(dbhandle* h);
// Whether the page at pos was read as a page of the tree in this session, and the marks.
bool readintree(const dbhandle* h, int32_t pos);
void markintree(dbhandle* h, int32_t pos, bool in);
// The deepest a descent from the root can go: a tree of 2^31 bytes of pages is at most five
// levels deep, so anything deeper is a loop in a damaged tree.
constexpr int MAXDEPTH = 16;

}  // namespace db
