// The side file of a session that changes a database, and the locks that keep sessions apart.
// db/journal.cpp opens with the protocol: the steps of a commit, a settle, a discard and the
// emptying of a database, and what a crash before and after each step leaves.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/page.h"

namespace db {

struct dbhandle;
struct pagebuf;

// One changed byte range of a page that existed before the run, within one 4 KB block of the
// page file: where it goes, how long it is, the CRC-32 of the bytes it replaces, and where its
// new bytes lie in the side file.
struct piece {
    int32_t off;
    int32_t len;
    uint32_t origsum;
    int64_t dataoff;
};

// What a committed side file holds: the pieces, the page file's size and the control block
// after the run, and what identifies it.
struct commitrec {
    std::vector<piece> pieces;
    int64_t newsize = 0;
    fcb newfcb = {};
    uint64_t nonce = 0;    // the side file's, from its header
    uint32_t bodysum = 0;  // with the nonce, tells one commit from another
};

// The side file of a handle.
struct journal {
    std::string path;         // the page file's name as found, with ".WAL" for its extension
    int fd = -1;              // open from the session's first write to its end
    bool rw = false;          // the page file's handle is open for writing
    bool inplace = false;     // pages were written in place beyond the old end of the file
    uint64_t nonce = 0;       // this session's, in the header of its side file
    int64_t basesize = 0;     // the page file's size as committed when the session opened
    fcb basefcb = {};         // and the control block then
    int64_t origsize = 0;     // the page file's size when the session began to write
    int64_t logicalsize = 0;  // its size once every write of the session is in place
    std::unordered_map<int32_t, int32_t> slots;  // page position -> slot number
    std::vector<int32_t> order;                  // slot number -> page position
    // Changed pages held in memory until the commit, below the cache: the buffer of a page
    // the cache let go changed is taken over as it is (the slot gets another one); past
    // holdmax pages the oldest go to the side file (or in place, beyond the old end).
    struct heldpage {
        pagebuf* buf;
        uint64_t age;
    };
    std::unordered_map<int32_t, heldpage> held;  // page position -> its buffer
    // (age, page position) in the order held, oldest first from agehead; an entry whose age
    // is no longer the page's is stale.
    std::vector<std::pair<uint64_t, int32_t>> ages;
    size_t agehead = 0;
    uint64_t clock = 0;
    size_t holdmax = 0;           // 0: every page goes to the side file when it leaves
    std::vector<pagebuf*> spare;  // buffers for the slots whose buffers were taken over
    bool writer = false;          // the session holds the write lock
    bool holding = false;         // the session has held a page
    bool copying = false;         // pages held are taken back as copies (walcopying)
    std::vector<bool> outonce;    // by page beyond basesize: it went out in place once
    // A committed side file that the session reads through: its pieces by page, and its
    // identity, so that the session can tell whether the side file it finds later is that one.
    bool through = false;
    int throughfd = -1;
    commitrec seen;
    std::unordered_map<int32_t, std::vector<int32_t>> overlay;  // page -> indexes of seen.pieces
};

// The lock bytes, in the page file's offsets above the last possible page.
constexpr int64_t LOCKREAD = 0x7FFFFFF0;
constexpr int64_t LOCKWRITE = 0x7FFFFFF1;
// How long an open, a second writer or a writer that must settle first waits for another
// program's lock, in milliseconds.
constexpr int LOCKWAITMS = 3000;

// The page file as the session sees it: bytes of the side file where it holds the page, the
// pieces of a committed side file it reads through laid over the page file. Reads and writes
// never cross a page boundary. Answers as FileSystem::readat and writeat; the first write of a
// session begins the side file (and ends the program, changing nothing, when the database
// cannot be written or another program is changing it).
int32_t pfread(dbhandle* h, int64_t pos, void* buf, int32_t n);
int32_t pfwrite(dbhandle* h, int64_t pos, const void* buf, int32_t n);

// At open, with the page file open for reading: takes the read lock and settles a side file
// left behind when it can (finishing its commit or discarding it), reads through a committed
// one it cannot settle yet. Sets the journal's basesize; sets *through to the control block
// of a committed side file the session reads through (else leaves it). 0, or -1 after a
// message naming the file and the cause.
int walopen(dbhandle* h, fcb* through, bool* isthrough);
// Whether the session has begun its side file.
inline bool walactive(const journal& j) { return j.fd >= 0; }
// Whether the session holds changes of its own (written or held).
inline bool walchanged(const journal& j) { return j.fd >= 0 || j.holding; }
// Begins the side file, if not yet begun; on failure the program ends, nothing changed.
void walbegin(dbhandle* h);
// Takes over the changed page buffer of the cache slot: the page is held until the commit
// and the slot gets another buffer. 0, or -1 (a write that failed) after its message.
int walhold(dbhandle* h, int slot);
// When the session holds the page at pos: puts it into the cache slot and answers true. Its
// buffer itself goes there (the slot's is given up) until the session's first deletion, a
// copy from then on: a deletion frees pages from the cache (a merge's partner) whose changes
// since they were taken back must not count, so the page held must stay as it was.
bool waltake(dbhandle* h, int32_t pos, int slot);
// The session begins to delete: from now on pages are taken back as copies.
void walcopying(dbhandle* h);
// The pages a run holds at most, from PC98_HOLDMB (megabytes; 52 when it is unset).
size_t holdpages();
// Commits the session's writes with the control block in the handle (the caller has written
// every changed page). 0 once the run counts (put in place, or waiting in its side file for
// the readers of the database to end); -1 after a message when it did not count (the database
// is as before).
int walcommit(dbhandle* h);
// Forgets the session's writes: the page file is cut back and the side file removed, so the
// database is as it was before the session. Releases nothing else.
void waldiscard(dbhandle* h);
// Releases what the journal holds open besides the side file of the session.
void walclose(dbhandle* h);

// Empties the database whose page file is open for writing in dbf, with both locks held
// exclusively: settles an earlier side file of it first, then commits the database of one
// page, page (16384 bytes), through its side file. 0, or -1 after a message (the database is
// then as it was, or emptied and waiting in its side file to be put in place).
int walempty(int dbf, const std::string& dbfname, const std::string& ctlname,
             const std::string& walname, const uint8_t* page);
// The side file's name for a page file: its name as found, the extension made ".WAL".
std::string walpath(const std::string& dbfname);

}  // namespace db
