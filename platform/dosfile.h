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
    virtual int32_t readat(int fd, int32_t pos, void* buf, int32_t n) = 0;
    virtual int32_t writeat(int fd, int32_t pos, const void* buf, int32_t n) = 0;
    // Closes the handle; -1 when a pending write failed.
    virtual int close(int fd) = 0;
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
