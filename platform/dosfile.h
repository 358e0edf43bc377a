// Binary files reached by DOS-style paths.
//
// The kit builds paths as DOS does ("C:\SYS\VARTYPE.DBF", "SYS2" + '\' + name) and prints them
// as built. This layer maps such a path when a file is opened or created: every '\' becomes '/',
// and when the exact name does not exist, the first entry of its directory whose name matches
// the last component without regard to case is used (DOS names are case-blind).
//
// Handles are small non-negative integers; every call answers -1 on failure. Positions are
// signed 32-bit file offsets, as the page file needs. A file whose owner-write bit is clear is
// read-only in the DOS sense: opening it for writing fails, also for root.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

enum class openmode { read, readwrite };
enum class whence { set, cur, end };
enum class lockmode { none, shared, exclusive };

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Opens an existing file; -1 when it is missing or may not be opened so.
    virtual int open(const std::string& dospath, openmode mode) = 0;
    // Creates the file, or empties an existing one, for reading and writing (owner read/write).
    virtual int create(const std::string& dospath) = 0;
    // Moves the position; answers the new position, or -1 (the position is then unchanged).
    virtual int32_t seek(int fd, int32_t pos, whence from) = 0;
    // Reads or writes at the current position and moves it; answers the byte count or -1.
    virtual int32_t read(int fd, void* buf, int32_t n) = 0;
    virtual int32_t write(int fd, const void* buf, int32_t n) = 0;
    // Reads or writes at pos without moving the position (one call instead of seek + read).
    virtual int32_t readat(int fd, int64_t pos, void* buf, int32_t n) = 0;
    virtual int32_t writeat(int fd, int64_t pos, const void* buf, int32_t n) = 0;
    // Closes the handle; -1 when a pending write failed. Its locks go with it.
    virtual int close(int fd) = 0;

    // The size of the open file in bytes, or -1.
    virtual int64_t size(int fd) = 0;
    // Cuts the file to size bytes (or extends it with zeros): 0 or -1.
    virtual int truncate(int fd, int64_t size) = 0;
    // Makes what was written to the file durable on the disk itself: 0 or -1.
    virtual int sync(int fd) = 0;
    // Makes the creation or removal of the file named durable in its directory: 0 or -1.
    virtual int syncdir(const std::string& dospath) = 0;
    // Sets the advisory lock on the byte at offset of an open file to mode (none releases it),
    // waiting at most waitms milliseconds while a conflicting lock is held: 0, or -1 when it
    // could not be set in time (the lock held before stays). Locks belong to the open file, not
    // to the program: another handle on the same file conflicts as another program does.
    // A shared lock held by the handle itself turns exclusive in place.
    virtual int lock(int fd, int64_t offset, lockmode mode, int waitms) = 0;
    // Tells that the first bytes bytes of the open file stay as long as it is open, except as
    // written through this handle: no one cuts the file below that (a database session knows
    // it from its locks). Reads of such bytes that come back to the same 16 KB again and again
    // may then be served from a memory mapping of the file, which costs less than a read call
    // from the third read of a block on. A cut through this handle lowers it by itself.
    virtual void setstable(int fd, int64_t bytes) = 0;
    // Whether a file of that name exists (see dosexists).
    virtual bool exists(const std::string& dospath) = 0;
    // Removes a regular file: 0, or -1 (see dosremove).
    virtual int remove(const std::string& dospath) = 0;
};

// The file system every library uses: the host's unless a test installed its own.
FileSystem& files();
// Installs a test double; nullptr puts the host's back. The caller keeps ownership.
void setfiles(FileSystem* fs);

// The host path a DOS-style path maps to, as open and create would use it.
std::string hostpath(const std::string& dospath);

// Whether a file of that name exists, by its directory entry: a file that may not be read and
// a dangling link exist too.
bool dosexists(const std::string& dospath);
// Removes the file when it is a regular file (never a device): 0, or -1.
int dosremove(const std::string& dospath);
// Renames a file: 0, or -1.
int dosrename(const std::string& from, const std::string& to);
// True when both paths name one existing file, also through another spelling or a link.
bool dossamefile(const std::string& a, const std::string& b);

}  // namespace platform
