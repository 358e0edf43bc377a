#include "platform/textio.h"

#include <cstdlib>
#include <cstring>

#include "platform/dosfile.h"

namespace platform {

FILE* dosfopen(const std::string& dospath, const char* mode)
{
    return std::fopen(hostpath(dospath).c_str(), mode);
}

LineReader::~LineReader() { std::free(buf_); }

bool LineReader::next(std::string& line, bool* hadnl)
{
    if (ended_) return false;
    ssize_t n = ::getline(&buf_, &cap_, in_);
    if (n <= 0) {
        ended_ = true;
        return false;
    }
    size_t len = static_cast<size_t>(n);
    if (const void* eof = std::memchr(buf_, 0x1A, len)) {
        len = static_cast<size_t>(static_cast<const char*>(eof) - buf_);
        ended_ = true;
        if (len == 0) return false;
    }
    bool nl = len > 0 && buf_[len - 1] == '\n';
    if (nl) {
        --len;
        if (len > 0 && buf_[len - 1] == '\r') --len;
    }
    line.assign(buf_, len);
    if (hadnl) *hadnl = nl;
    return true;
}

}  // namespace platform
