#include "tests/support/doubles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/printer.h"
#include "platform/progexit.h"
#include "tests/support/files.h"

namespace kittest {

memfiles::memfiles() { platform::setfiles(this); }
memfiles::~memfiles() { platform::setfiles(nullptr); }

int memfiles::open(const std::string& path, platform::openmode mode)
{
    if (!data.count(path)) return -1;
    bool w = mode == platform::openmode::readwrite;
    if (w && readonly[path]) return -1;
    handles_[nextfd_] = {path, 0, w};
    return nextfd_++;
}

int memfiles::create(const std::string& path)
{
    if (readonly[path]) return -1;
    data[path].clear();
    handles_[nextfd_] = {path, 0, true};
    return nextfd_++;
}

int32_t memfiles::seek(int fd, int32_t pos, platform::whence from)
{
    auto it = handles_.find(fd);
    if (it == handles_.end() || failseek) return -1;
    int64_t base = from == platform::whence::set ? 0
                   : from == platform::whence::cur ? it->second.pos
                                                   : static_cast<int64_t>(data[it->second.path].size());
    int64_t p = base + pos;
    if (p < 0 || p > INT32_MAX) return -1;
    it->second.pos = static_cast<int32_t>(p);
    return it->second.pos;
}

int32_t memfiles::readat(int fd, int32_t pos, void* buf, int32_t n)
{
    auto it = handles_.find(fd);
    if (it == handles_.end() || pos < 0) return -1;
    if (readsleft == 0) return -1;
    if (readsleft > 0) --readsleft;
    const auto& bytes = data[it->second.path];
    if (static_cast<size_t>(pos) >= bytes.size()) return 0;
    int32_t got = static_cast<int32_t>(std::min<size_t>(n, bytes.size() - pos));
    std::memcpy(buf, bytes.data() + pos, got);
    return got;
}

int32_t memfiles::writeat(int fd, int32_t pos, const void* buf, int32_t n)
{
    auto it = handles_.find(fd);
    if (it == handles_.end() || pos < 0 || !it->second.writable) return -1;
    if (writesleft == 0) return -1;
    if (writesleft > 0) --writesleft;
    auto& bytes = data[it->second.path];
    if (bytes.size() < static_cast<size_t>(pos) + n) bytes.resize(static_cast<size_t>(pos) + n);
    std::memcpy(bytes.data() + pos, buf, n);
    return n;
}

int32_t memfiles::read(int fd, void* buf, int32_t n)
{
    auto it = handles_.find(fd);
    if (it == handles_.end()) return -1;
    int32_t got = readat(fd, it->second.pos, buf, n);
    if (got > 0) it->second.pos += got;
    return got;
}

int32_t memfiles::write(int fd, const void* buf, int32_t n)
{
    auto it = handles_.find(fd);
    if (it == handles_.end()) return -1;
    int32_t put = writeat(fd, it->second.pos, buf, n);
    if (put > 0) it->second.pos += put;
    return put;
}

int memfiles::close(int fd) { return handles_.erase(fd) ? 0 : -1; }

mapenv::mapenv(std::map<std::string, std::string> v) : vars(std::move(v))
{
    platform::setenvironment(this);
}
mapenv::~mapenv() { platform::setenvironment(nullptr); }
const char* mapenv::get(const char* name)
{
    auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
}

fixedclock::fixedclock(int y, int m, int d) : date{y, m, d} { platform::setclock(this); }
fixedclock::~fixedclock() { platform::setclock(nullptr); }

namespace {
void throwexit(int status) { throw programexit{status}; }
}  // namespace
exitcatcher::exitcatcher() { platform::setexithandler(throwexit); }
exitcatcher::~exitcatcher() { platform::setexithandler(nullptr); }

printercapture::printercapture() : f_(open_memstream(&buf_, &len_)) { platform::setprinter(f_); }
printercapture::~printercapture()
{
    platform::setprinter(nullptr);
    std::fclose(f_);
    std::free(buf_);
}
std::string printercapture::text()
{
    std::fflush(f_);
    return std::string(buf_, len_);
}

capturefd::capturefd(FILE* stream) : stream_(stream)
{
    std::fflush(stream_);
    std::string dir = mktempdir();
    path_ = dir + "/captured";
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    saved_ = ::dup(fileno(stream_));
    ::dup2(fd_, fileno(stream_));
}
capturefd::~capturefd()
{
    std::fflush(stream_);
    ::dup2(saved_, fileno(stream_));
    ::close(saved_);
    ::close(fd_);
    rmtree(path_.substr(0, path_.rfind('/')));
}
std::string capturefd::text()
{
    std::fflush(stream_);
    return readfile(path_);
}

}  // namespace kittest
