/*
 * Opens text files by DOS path and cuts input into lines. dosfopen uses fopen when links are
 * followed, else open and fdopen, and openorsay builds on it. LineReader reuses one getline
 * buffer, and ended_ stops further reads after end of input, a failure or 0x1A.
 */
#include "platform/textio.h"

#include "platform/runstatus.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "platform/dosfile.h"

namespace platform {

FILE* dosfopen(const std::string& dospath, const char* mode, links how)
{
    std::string path = hostpath(dospath);
    if (how == links::follow) return std::fopen(path.c_str(), mode);
    int flags;
    if (std::strcmp(mode, "r") == 0)
        flags = O_RDONLY;
    else if (std::strcmp(mode, "w") == 0)
        flags = O_WRONLY | O_CREAT | O_TRUNC;
    else if (std::strcmp(mode, "a") == 0)
        flags = O_WRONLY | O_CREAT | O_APPEND;
    else
        return nullptr;
    // O_NOFOLLOW refuses a link before anything is created or emptied.
    int fd = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    FILE* f = ::fdopen(fd, mode);
    // fdopen owns fd only on success, so a failure must close it here.
    if (!f) ::close(fd);
    return f;
}

FILE* openorsay(const std::string& dospath, const char* mode, const char* format, ...)
{
    FILE* f = dosfopen(dospath, mode);
    if (f) return f;
    std::fflush(stdout);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    return nullptr;
}

// getline allocates buf_ with malloc, hence free.
LineReader::~LineReader() { std::free(buf_); }

bool LineReader::next(std::string& line, bool* hadnl)
{
    if (ended_) return false;
    ssize_t n = ::getline(&buf_, &cap_, in_);
    if (n <= 0) {
        ended_ = true;
        // A text that could not be read to its end is not all there: the run must not end as
        // if it were.
        if (std::ferror(in_)) {
            std::fputs("read error - input\n", stderr);
            notefailure();
        }
        return false;
    }
    size_t len = static_cast<size_t>(n);
    // With "AB", 0x1A, "C", LF, len drops from 5 to 2: "AB" is returned, hadnl is false, and the
    // next call ends.
    if (const void* eof = std::memchr(buf_, 0x1A, len)) {
        len = static_cast<size_t>(static_cast<const char*>(eof) - buf_);
        ended_ = true;
        if (len == 0) return false;
    }
    bool nl = len > 0 && buf_[len - 1] == '\n';
    if (nl) {
        --len;
        // Only one CR directly before LF goes; a CR ending an unterminated last line stays.
        if (len > 0 && buf_[len - 1] == '\r') --len;
    }
    // The explicit length keeps embedded zero bytes.
    line.assign(buf_, len);
    if (hadnl) *hadnl = nl;
    return true;
}

}  // namespace platform
