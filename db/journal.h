// The side file of a session that changes a database, and the locks that keep sessions apart.
//
// A run that changes a database is all or nothing. While it runs, no byte of the page file as
// it was at the start of the run is overwritten: a changed page that lies within the old file
// goes to the side file NAME.WAL beside NAME.DBF, one slot per page, a page written again
// overwriting its own slot; pages beyond the old end of the file (new pages taken at nextpos)
// are written in place, where nothing of the old database lies. Reads look in the side file
// first. closedb commits:
//
//   1. every changed page buffer is written out (to its slot or in place);
//   2. the page file and the side file are flushed to the disk (fsync);
//   3. the commit record is appended to the side file and flushed: from here on the run counts;
//   4. the slots are copied into place (only the disk blocks in which they differ from the
//      page there), the control block is written, both files are flushed;
//   5. the side file is removed.
//
// A run that ends before step 3 (killed, a full disk, damage found) leaves a side file without
// a commit record: the next open cuts the page file back to its old size and removes the side
// file, so the database is exactly as before the run. One that ends after step 3 leaves a
// committed side file: the next open finishes steps 4 and 5, so the database is exactly as
// after the run. A power cut keeps the run once the commit record is on the disk, and nothing
// of it before.
//
// Side file layout (little-endian):
//
//   offset             width     field
//   0                  8         "DBWAL\0\0\1"
//   8                  32-bit    size of the page file when the run began to write
//   12                 12        the control block then (rootpos, nextpos, delpos)
//   24                 32-bit    CRC-32 of bytes 0 to 23
//   16384 * (k + 1)    16384     slot k: a page
//   16384 * (n + 1)    32 + 4n   commit record, n the number of slots:
//                                "DBCOMMIT", n, the size of the page file after the run,
//                                the new control block, the page position of each slot in
//                                slot order, and the CRC-32 of all that
//
// Locks (advisory, on two bytes of the page file beyond any page): every session holds the
// read lock shared from open to close; a session that writes holds the write lock from its
// first write to its end; committing and finishing a left-behind commit take the read lock
// exclusive. So readers share a database, also with a writer until it commits; a second
// writer, or an open while a commit is under way, waits a short time and then gives up.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/page.h"

namespace db {

struct dbhandle;

// The side file of a handle.
struct journal {
    std::string path;         // base name + ".WAL"
    int fd = -1;              // open from the session's first write to its end
    int64_t origsize = 0;     // the page file's size when the session began to write
    int64_t logicalsize = 0;  // its size once every write of the session is in place
    fcb origfcb = {};         // the control block then
    std::unordered_map<int32_t, int32_t> slots;  // page position -> slot number
    std::vector<int32_t> order;                  // slot number -> page position
};

// The lock bytes, in the page file's offsets above the last possible page.
constexpr int64_t LOCKREAD = 0x7FFFFFF0;
constexpr int64_t LOCKWRITE = 0x7FFFFFF1;
// How long an open or a second writer waits for another program's lock, and how long a commit
// waits for the readers of the database to end, in milliseconds.
constexpr int LOCKWAITMS = 3000;
constexpr int COMMITWAITMS = 10000;

// The page file as the session sees it: bytes of the side file where it holds the page.
// Reads and writes never cross a page boundary. Answers as FileSystem::readat and writeat;
// the first write of a session begins the side file (and ends the program, changing nothing,
// when another program is changing the database or the side file cannot be made).
int32_t pfread(dbhandle* h, int64_t pos, void* buf, int32_t n);
int32_t pfwrite(dbhandle* h, int64_t pos, const void* buf, int32_t n);

// At open, with the page file open: takes the read lock and settles a side file left behind
// (finishing its commit or discarding it). Sets basesize to the size of the database's page
// file as committed. 0, or -1 after a message when the database is locked or cannot be
// settled.
int walopen(dbhandle* h, int64_t* basesize);
// Whether the session has written anything.
inline bool walactive(const journal& j) { return j.fd >= 0; }
// Begins the side file, if not yet begun; on failure the program ends, nothing changed.
void walbegin(dbhandle* h);
// Commits the session's writes with the control block in the handle (steps 2 to 5 above; the
// caller has written every changed page). 0 once the run counts and is in place; -1 after a
// message when it did not count (the database is as before) or was committed but could not be
// put in place (the next open finishes it).
int walcommit(dbhandle* h);
// Forgets the session's writes: the page file is cut back and the side file removed, so the
// database is as it was before the session. Releases nothing else.
void waldiscard(dbhandle* h);

}  // namespace db
