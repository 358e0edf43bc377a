/*
 * Test doubles for the services the platform layer hands out: files, environment, clock, exit,
 * printer, screen, mouse, keyboard, devices and programs. Most install themselves in their
 * constructor and pass null to the same setter in their destructor, not the object installed
 * before, so two of one kind should not overlap. Tests script them through public fields, such as
 * failure counters and queued answers, and read back what was recorded. A further helper redirects
 * a stdio stream into a temporary file.
 */
#include "tests/support/doubles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/printer.h"
#include "platform/progexit.h"
#include "platform/vram.h"
#include "tests/support/files.h"

namespace kittest {

memfiles::memfiles() { platform::setfiles(this); }
memfiles::~memfiles() { platform::setfiles(nullptr); }

// A handle stores the path, not the bytes, and every access looks the content up by path. Handles
// on one file therefore share its content but have their own positions.
int memfiles::open(const std::string& path, platform::openmode mode)
{
    if (kinds.count(path)) return fail(platform::fault::notregular);
    if (!data.count(path)) return fail(platform::fault::missing);
    bool w = mode == platform::openmode::readwrite;
    if (w && readonly[path]) return fail(platform::fault::permission);
    handles_[nextfd_] = {path, 0, w};
    return nextfd_++;
}

int memfiles::create(const std::string& path)
{
    if (kinds.count(path)) return fail(platform::fault::notregular);
    // A read-only directory stops only new names; an existing file can still be emptied.
    if (readonly[path] || (dirreadonly && !data.count(path)))
        return fail(platform::fault::permission);
    // The file is emptied in place, so handles already open on it see it empty as well.
    data[path].clear();
    handles_[nextfd_] = {path, 0, true};
    return nextfd_++;
}

// Gives a second handle at position 0 and leaves the first one open. The path is the handle's
// current one, so it follows an earlier rename.
int memfiles::reopen(int fd, platform::openmode mode)
{
    auto it = handles_.find(fd);
    if (it == handles_.end()) return fail(platform::fault::other);
    bool w = mode == platform::openmode::readwrite;
    if (w && readonly[it->second.path]) return fail(platform::fault::permission);
    handles_[nextfd_] = {it->second.path, 0, w};
    return nextfd_++;
}

// An entry in kinds wins over content stored under the same name.
platform::filekind memfiles::kind(const std::string& path)
{
    auto it = kinds.find(path);
    if (it != kinds.end()) return it->second;
    return data.count(path) ? platform::filekind::regular : platform::filekind::none;
}

// Tells links and directories apart in the fault, where open answers notregular for everything in
// kinds.
int memfiles::openexact(const std::string& path, platform::openmode mode)
{
    auto it = kinds.find(path);
    if (it != kinds.end())
        return fail(it->second == platform::filekind::link        ? platform::fault::link
                    : it->second == platform::filekind::directory ? platform::fault::directory
                                                                  : platform::fault::notregular);
    return open(path, mode);
}

int memfiles::createexact(const std::string& path)
{
    // For a name in kinds openexact cannot succeed; it is called for the fault it sets.
    return kinds.count(path) ? openexact(path, platform::openmode::readwrite) : create(path);
}

int memfiles::removeexact(const std::string& path)
{
    if (kinds.count(path)) return fail(platform::fault::notregular);
    // The directory's permission decides here; a file marked read-only can be removed.
    if (dirreadonly && data.count(path)) return fail(platform::fault::permission);
    return data.erase(path) ? 0 : fail(platform::fault::missing);
}

// An existing target is replaced, unless it is read-only or listed in kinds.
int memfiles::renameexact(const std::string& from, const std::string& to)
{
    auto it = data.find(from);
    if (it == data.end() || kinds.count(to)) return fail(platform::fault::missing);
    if (readonly[to] || dirreadonly) return fail(platform::fault::permission);
    data[to] = std::move(it->second);
    data.erase(from);
    // Handles find their content by path, so those open on the old name must be moved along or
    // they would lose the file.
    for (auto& h : handles_)
        if (h.second.path == from) h.second.path = to;
    return 0;
}

int32_t memfiles::seek(int fd, int32_t pos, platform::whence from)
{
    auto it = handles_.find(fd);
    if (it == handles_.end() || failseek) return -1;
    int64_t base = from == platform::whence::set ? 0
                   : from == platform::whence::cur
                       ? it->second.pos
                       : static_cast<int64_t>(data[it->second.path].size());
    // The sum is made in 64 bits, so a position of 2147483647 moved on by 1 is refused instead of
    // wrapping. Positions beyond the end of the file are allowed.
    int64_t p = base + pos;
    if (p < 0 || p > INT32_MAX) return -1;
    it->second.pos = static_cast<int32_t>(p);
    return it->second.pos;
}

// Three switches can fail a read, tried in this order: the file's name, the number of the read
// within that file, and the total left for all files. The handle's position is neither used nor
// moved.
int32_t memfiles::readat(int fd, int64_t pos, void* buf, int32_t n)
{
    auto it = handles_.find(fd);
    if (it == handles_.end() || pos < 0) return -1;
    if (failread.count(it->second.path)) return fail(platform::fault::io);
    // Reads of each file are numbered from 0. One refused by failread takes no number, but one
    // refused further down does.
    int no = readsof[it->second.path]++;
    auto f = failreadno.find(it->second.path);
    if (f != failreadno.end() && f->second == no) return fail(platform::fault::io);
    if (readsleft == 0) return fail(platform::fault::io);
    // A negative count means no limit. A positive one runs down to 0, and from then on every read
    // fails.
    if (readsleft > 0) --readsleft;
    const auto& bytes = data[it->second.path];
    // Besides reporting the end of the file, this keeps the subtraction below from wrapping. Near
    // the end the read is short: 4 bytes asked at 8 in a file of 10 give 2.
    if (static_cast<size_t>(pos) >= bytes.size()) return 0;
    int32_t got = static_cast<int32_t>(std::min<size_t>(n, bytes.size() - pos));
    std::memcpy(buf, bytes.data() + pos, got);
    return got;
}

int32_t memfiles::writeat(int fd, int64_t pos, const void* buf, int32_t n)
{
    auto it = handles_.find(fd);
    if (it == handles_.end() || pos < 0 || !it->second.writable) return -1;
    if (failwrite.count(it->second.path)) return fail(platform::fault::io);
    // The limit counts calls, not bytes, so a write succeeds whole or changes nothing.
    if (writesleft == 0) return fail(platform::fault::nospace);
    if (writesleft > 0) --writesleft;
    auto& bytes = data[it->second.path];
    // A write beyond the end fills the gap with zeros: 4 bytes at 20 in a file of 10 make it 24
    // long, with zeros from 10 to 19.
    if (bytes.size() < static_cast<size_t>(pos) + n) bytes.resize(static_cast<size_t>(pos) + n);
    std::memcpy(bytes.data() + pos, buf, n);
    writes++;
    return n;
}

int32_t memfiles::read(int fd, void* buf, int32_t n)
{
    auto it = handles_.find(fd);
    if (it == handles_.end()) return -1;
    // Going through readat makes the failure switches and read numbers apply here too. The
    // position moves only by what was really read.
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

int memfiles::close(int fd)
{
    // Locks end with their handle; left behind, they would block other handles for ever.
    for (auto& l : locks_) l.second.erase(fd);
    return handles_.erase(fd) ? 0 : -1;
}

int64_t memfiles::size(int fd)
{
    auto it = handles_.find(fd);
    if (it == handles_.end()) return -1;
    return static_cast<int64_t>(data[it->second.path].size());
}

int memfiles::truncate(int fd, int64_t size)
{
    auto it = handles_.find(fd);
    if (it == handles_.end() || size < 0 || !it->second.writable) return -1;
    auto& bytes = data[it->second.path];
    // Cutting a file takes no room, so it works on a full disk too; growing it is a write.
    if (static_cast<size_t>(size) > bytes.size()) {
        if (writesleft == 0) return -1;
        if (writesleft > 0) --writesleft;
        writes++;
    }
    bytes.resize(static_cast<size_t>(size));
    return 0;
}

// Nothing is kept apart as unsynced here. The call only counts successes, together with those of
// syncdir.
int memfiles::sync(int fd)
{
    if (!handles_.count(fd) || failsync) return -1;
    syncs++;
    return 0;
}

int memfiles::syncdir(const std::string&)
{
    if (failsync) return -1;
    syncs++;
    return 0;
}

// A lock belongs to a path and one offset, and a conflict is answered at once, whatever wait is
// asked for.
int memfiles::lock(int fd, int64_t offset, platform::lockmode mode, int)
{
    auto it = handles_.find(fd);
    if (it == handles_.end()) return -1;
    auto& holders = locks_[{it->second.path, offset}];
    if (mode == platform::lockmode::exclusive && !it->second.writable) return -1;
    if (mode == platform::lockmode::none) {
        holders.erase(fd);
        return 0;
    }
    // The handle's own lock is passed over, so a shared lock can become exclusive when no one else
    // holds one. If handles 3 and 4 both share, 3 asking for exclusive gets -1 and keeps its
    // shared lock.
    for (const auto& h : holders)
        if (h.first != fd &&
            (mode == platform::lockmode::exclusive || h.second == platform::lockmode::exclusive))
            return -1;
    holders[fd] = mode;
    return 0;
}

mapenv::mapenv(std::map<std::string, std::string> v) : vars(std::move(v))
{
    platform::setenvironment(this);
}
mapenv::~mapenv() { platform::setenvironment(nullptr); }
// The pointer leads into the stored string, so it holds only until that variable is changed or the
// object goes away.
const char* mapenv::get(const char* name)
{
    auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
}

fixedclock::fixedclock(int y, int m, int d) : date{y, m, d} { platform::setclock(this); }
fixedclock::~fixedclock() { platform::setclock(nullptr); }

namespace {
// Throwing leaves the code that asked to exit without ending the test process; exitstatus catches
// it.
void throwexit(int status) { throw programexit{status}; }
}  // namespace
exitcatcher::exitcatcher() { platform::setexithandler(throwexit); }
exitcatcher::~exitcatcher() { platform::setexithandler(nullptr); }

// Gives the status f exits with, or -1 when it returns normally. Any other exception passes
// through, and the handler is removed in each case.
int exitstatus(const std::function<void()>& f)
{
    exitcatcher catcher;
    try {
        f();
    } catch (const programexit& e) {
        return e.status;
    }
    return -1;
}

printercapture::printercapture() : f_(open_memstream(&buf_, &len_)) { platform::setprinter(f_); }
printercapture::~printercapture()
{
    // The stream is closed before its buffer is freed, because closing still writes to the buffer
    // and may move it.
    platform::setprinter(nullptr);
    std::fclose(f_);
    std::free(buf_);
}
std::string printercapture::text()
{
    // open_memstream brings the buffer pointer and length up to date only on a flush or close.
    std::fflush(f_);
    return std::string(buf_, len_);
}

// Redirects the descriptor beneath the stream, so output written straight to that descriptor is
// caught too. The flush comes first, so that text already buffered goes to the old target.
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
    // Text still buffered must reach the capture file before the old descriptor is put back.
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

memscreen::memscreen() : mem(platform::VRAMSIZE, 0) { platform::setvram(mem.data()); }
memscreen::~memscreen() { platform::setvram(nullptr); }

int memscreen::pixel(int x, int y)
{
    // A row is 80 bytes of 8 pixels, the leftmost in the highest bit. Pixel x 10, y 2 is in byte
    // 161, bit 5. The three planes give bits 0 to 2 of the colour, so it runs from 0 to 7.
    int off = y * 80 + x / 8, bit = 7 - x % 8;
    return ((plane(0)[off] >> bit) & 1) | (((plane(1)[off] >> bit) & 1) << 1) |
           (((plane(2)[off] >> bit) & 1) << 2);
}

// Both rows are included, and pixels of colour 0 are left out. An entry reads like "10,2=7".
std::vector<std::string> memscreen::setpixels(int fromrow, int torow)
{
    std::vector<std::string> out;
    for (int y = fromrow; y <= torow; y++)
        for (int x = 0; x < 640; x++)
            if (int c = pixel(x, y))
                out.push_back(std::to_string(x) + "," + std::to_string(y) + "=" +
                              std::to_string(c));
    return out;
}

std::vector<std::string> memscreen::drawn(const std::function<void()>& draw)
{
    // Clearing first keeps earlier drawing in these bytes out of the list.
    std::fill(mem.begin(), mem.begin() + platform::PLANEBYTES, uint8_t(0));
    draw();
    return setpixels();
}

static std::string hexbytes(const uint8_t* b, int n)
{
    std::string s;
    char buf[4];
    for (int i = 0; i < n; i++) {
        std::snprintf(buf, sizeof buf, "%02X", b[i]);
        s += buf;
    }
    return s;
}

logbios::logbios()
{
    // Font reads give a solid pattern until a test sets other bytes.
    std::memset(glyph, 0xFF, sizeof glyph);
    platform::setcrtbios(this);
}
logbios::~logbios() { platform::setcrtbios(nullptr); }
void logbios::setmode(uint8_t ch) { calls.push_back("42 " + hexbytes(&ch, 1)); }
void logbios::displayon() { calls.push_back("40"); }
void logbios::setpalette(const uint8_t table[8])
{
    calls.push_back("43 " + hexbytes(table, 4) + " " + hexbytes(table + 4, 4));
}
void logbios::outport(uint16_t port, uint16_t value)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "out %02X %04X", port, value);
    calls.push_back(buf);
}
void logbios::readfont(uint16_t jis, uint8_t buffer[34])
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "14 %04X", jis);
    calls.push_back(buf);
    // Two leading bytes and the 32 of the glyph fill the 34-byte buffer exactly.
    buffer[0] = 2;
    buffer[1] = 16;
    std::memcpy(buffer + 2, glyph, 32);
}

logmouse::logmouse(bool p) : present(p) { platform::setmousedriver(this); }
logmouse::~logmouse() { platform::setmousedriver(nullptr); }

// The function number comes in ax, and results go back through the same registers. Every call is
// logged, including unknown functions.
void logmouse::int33(platform::mouseregs& r)
{
    switch (r.ax) {
    case 0:
        calls.push_back("reset");
        r.ax = present ? -1 : 0;
        break;
    case 0x13: calls.push_back("13h " + std::to_string(r.bx)); break;
    case 1: calls.push_back("show"); break;
    case 2: calls.push_back("hide"); break;
    case 3: {
        calls.push_back("poll");
        // With no answer queued, the mouse rests at its last position with no button down.
        answer a{lastx, lasty, 0};
        if (!answers.empty()) {
            a = answers.front();
            answers.pop_front();
            // Only polls in a row without an answer count towards the limit, so a loop waiting for
            // input that never comes ends in an exception instead of hanging the test.
            idle_ = 0;
        } else if (++idle_ > 1000000) {
            throw std::runtime_error("mouse polled for ever");
        }
        lastx = a.x;
        lasty = a.y;
        // The two button bits are split over two registers: a value of 3 sets both ax and bx to 1.
        r.ax = (a.buttons & 1) ? 1 : 0;
        r.bx = (a.buttons & 2) ? 1 : 0;
        r.cx = a.x;
        r.dx = a.y;
        break;
    }
    case 4:
        calls.push_back("move " + std::to_string(r.cx) + " " + std::to_string(r.dx));
        // Later polls without a queued answer report the place the program moved the pointer to.
        lastx = r.cx;
        lasty = r.dx;
        break;
    case 9:
        calls.push_back("shape " + std::to_string(r.bx) + " " + std::to_string(r.cx));
        if (r.esdx) std::memcpy(lastshape, r.esdx, 64);
        break;
    default: calls.push_back("fn " + std::to_string(r.ax)); break;
    }
}

std::string logmouse::log() const
{
    std::string s;
    for (const auto& c : calls) {
        // Polls are left out because their number depends on how often the program's loop runs.
        if (c == "poll") continue;
        if (!s.empty()) s += ' ';
        s += c;
    }
    return s;
}

keyqueue::keyqueue(std::string k) : keys(k.begin(), k.end()) { platform::setkeyboard(this); }
keyqueue::~keyqueue() { platform::setkeyboard(nullptr); }
int keyqueue::getch()
{
    // An empty queue throws, since no key could ever arrive and waiting would hang the test.
    if (keys.empty()) throw std::runtime_error("getch with no key");
    // Bytes from 128 up stay positive, so they cannot be taken for the -1 that inbyte gives for no
    // key.
    int k = static_cast<unsigned char>(keys.front());
    keys.pop_front();
    taken++;
    return k;
}
int keyqueue::inbyte() { return keys.empty() ? -1 : getch(); }

consolelog::consolelog() { platform::setconsole(this); }
consolelog::~consolelog() { platform::setconsole(nullptr); }

fakedevices::fakedevices() { platform::setdevices(this); }
fakedevices::~fakedevices()
{
    platform::setdevices(nullptr);
    for (auto& b : buffers_) std::free(b.data);
}
int fakedevices::isdevice(const char* name)
{
    tests++;
    // A name that is listed but set to false counts as absent, like one not listed.
    return present.count(name) && present[name] ? 1 : 0;
}
FILE* fakedevices::open(const char*)
{
    opens++;
    if (failopen) return nullptr;
    // This opens normally, but writes to it fail for lack of space, which may show only when the
    // stream is flushed or closed.
    if (full) return std::fopen("/dev/full", "w");
    buffers_.emplace_back();
    // The stream keeps the addresses of these two fields, so the element must not move while it is
    // open. The caller closes the stream; the buffer is freed by the destructor.
    return open_memstream(&buffers_.back().data, &buffers_.back().len);
}
// Joins the output in the order the devices were opened. Text not yet flushed or closed by the
// writer may be missing.
std::string fakedevices::written()
{
    std::string s;
    for (auto& b : buffers_)
        if (b.data) s.append(b.data, b.len);
    return s;
}

recordspawner::recordspawner() { platform::setspawner(this); }
recordspawner::~recordspawner() { platform::setspawner(nullptr); }
// No program is started: the name and its arguments are recorded as one list, and the answer is
// the status the test has set.
int recordspawner::run(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<std::string> r{program};
    r.insert(r.end(), args.begin(), args.end());
    runs.push_back(r);
    return status;
}

}  // namespace kittest
