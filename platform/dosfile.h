// Binary files reached by DOS-style paths.
//
// The kit builds paths as DOS does ("C:\SYS\VARTYPE.DBF", "SYS2" + '\' + name) and prints them
// as built. This layer maps such a path when a file is opened or created: every '\' becomes '/',
// and when the exact name does not exist, the first entry of its directory whose name matches
// the last component without regard to case is used (DOS names are case-blind). The calls
// named ...exact take a path as found (see found) and use it as it stands: no case-blind match,
// no symbolic link followed, regular files only; the database's side file is reached so, so
// that it can never be another file than the one that belongs to the page file.
//
// Handles are small non-negative integers; every call answers -1 on failure, and lastfault
// then tells why. Positions are signed 32-bit file offsets, as the page file needs. A file
// whose owner-write bit is clear is read-only in the DOS sense: opening it for writing fails,
// also for root. New files get mode 0666 less the umask.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

enum class openmode { read, readwrite };
enum class whence { set, cur, end };
enum class lockmode { none, shared, exclusive };

// What a name names, looked at without following a link.
enum class filekind { none, regular, link, directory, other };

// Why a call failed, as far as a person needs to be told.
enum class fault {
    none,
    missing,
    permission,
    readonlyfs,
    link,
    directory,
    notregular,
    io,
    nospace,
    other
};
// The cause in words, for messages: "permission denied", "read-only file system", ...
const char* faulttext(fault f);

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Opens an existing file; -1 when it is missing or may not be opened so.
    virtual int open(const std::string& dospath, openmode mode) = 0;
    // Creates the file, or empties an existing one, for reading and writing.
    virtual int create(const std::string& dospath) = 0;
    // Moves the position; answers the new position, or -1 (the position is then unchanged).
    virtual int32_t seek(int fd, int32_t pos, whence from) = 0;
    // Reads or writes at the current position and moves it; answers the byte count or -1.
    virtual int32_t read(int fd, void* buf, int32_t n) = 0;
    virtual int32_t write(int fd, const void* buf, int32_t n) = 0;
    // Reads or writes at pos without moving the position (one call instead of seek + read).
    // A read answers fewer bytes than asked only at the end of the file; -1 on an error.
    virtual int32_t readat(int fd, int64_t pos, void* buf, int32_t n) = 0;
    virtual int32_t writeat(int fd, int64_t pos, const void* buf, int32_t n) = 0;
    // Closes the handle; -1 when a pending write failed. Its locks go with it.
    virtual int close(int fd) = 0;

    // The size of the open file in bytes, or -1.
    virtual int64_t size(int fd) = 0;
    // Cuts the file to size bytes (or extends it with zeros): 0 or -1.
    virtual int truncate(int fd, int64_t size) = 0;
    // Makes what was written to the file, and its size, durable on the disk itself: 0 or -1.
    // After a failure the bytes written since the last sync that succeeded may never reach
    // the disk, though reads still give them.
    virtual int sync(int fd) = 0;
    // Makes the names of the directory that holds the file named (created, removed, renamed)
    // durable: 0 or -1.
    virtual int syncdir(const std::string& dospath) = 0;
    // Sets the advisory lock on the byte at offset of an open file to mode (none releases it),
    // waiting at most waitms milliseconds while a conflicting lock is held: 0, or -1 when it
    // could not be set in time (the lock held before stays). Locks belong to the open file, not
    // to the program: another handle on the same file conflicts as another program does.
    // A lock held by the handle itself changes mode in place. An exclusive lock needs a handle
    // open for writing; a shared one any handle.
    virtual int lock(int fd, int64_t offset, lockmode mode, int waitms) = 0;
    // Whether a file of that name exists (see dosexists).
    virtual bool exists(const std::string& dospath) = 0;
    // Removes a regular file: 0, or -1 (see dosremove).
    virtual int remove(const std::string& dospath) = 0;

    // The path open would use for a DOS-style path: the exact name when it exists, else the
    // case-blind match, else the path with '/' for '\'.
    virtual std::string found(const std::string& dospath) = 0;
    // What an exact path names.
    virtual filekind kind(const std::string& path) = 0;
    // open, create and remove for an exact path; a link or anything but a regular file fails.
    virtual int openexact(const std::string& path, openmode mode) = 0;
    virtual int createexact(const std::string& path) = 0;
    virtual int removeexact(const std::string& path) = 0;
    // Renames an exact path to another, replacing a file there: 0 or -1.
    virtual int renameexact(const std::string& from, const std::string& to) = 0;
    // Opens the file an open handle names once more, as it stands (whatever its name is
    // now), in mode: the new handle shares nothing with the old one, its locks included.
    virtual int reopen(int fd, openmode mode) = 0;
    // Why the last call that failed failed.
    virtual fault lastfault() = 0;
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
