// Test doubles of the platform interfaces, each installed for the life of the object.
#pragma once
#include <cstdio>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/crtbios.h"
#include "platform/device.h"
#include "platform/dosfile.h"
#include "platform/env.h"
#include "platform/keys.h"
#include "platform/mousedrv.h"
#include "platform/spawn.h"

namespace kittest {

// Files in memory, with failures on demand.
class memfiles final : public platform::FileSystem {
public:
    memfiles();
    ~memfiles() override;

    std::map<std::string, std::vector<uint8_t>> data;  // by DOS path as given
    std::map<std::string, bool> readonly;
    int writesleft = -1;  // writes that succeed before every later one fails; -1: all succeed
    int readsleft = -1;   // the same for reads
    bool failseek = false;
    std::set<std::string> failwrite;  // every write to these files fails
    bool failsync = false;            // every sync and syncdir fails
    int syncs = 0;                    // syncs and syncdirs that succeeded
    int writes = 0;                   // writes that succeeded

    int open(const std::string& dospath, platform::openmode mode) override;
    int create(const std::string& dospath) override;
    int32_t seek(int fd, int32_t pos, platform::whence from) override;
    int32_t read(int fd, void* buf, int32_t n) override;
    int32_t write(int fd, const void* buf, int32_t n) override;
    int32_t readat(int fd, int64_t pos, void* buf, int32_t n) override;
    int32_t writeat(int fd, int64_t pos, const void* buf, int32_t n) override;
    int close(int fd) override;
    int64_t size(int fd) override;
    int truncate(int fd, int64_t size) override;  // growing counts as a write
    int sync(int fd) override;
    int syncdir(const std::string& dospath) override;
    // Locks conflict between handles at once: waitms is not waited.
    // An exclusive lock needs a handle open for writing.
    int lock(int fd, int64_t offset, platform::lockmode mode, int waitms) override;
    bool exists(const std::string& dospath) override
    {
        return data.count(dospath) != 0 || kinds.count(dospath) != 0;
    }
    int remove(const std::string& dospath) override { return data.erase(dospath) ? 0 : -1; }
    std::string found(const std::string& dospath) override { return dospath; }
    platform::filekind kind(const std::string& path) override;
    int openexact(const std::string& path, platform::openmode mode) override;
    int createexact(const std::string& path) override;
    int removeexact(const std::string& path) override;
    int renameexact(const std::string& from, const std::string& to) override;
    int reopen(int fd, platform::openmode mode) override;
    platform::fault lastfault() override { return fault_; }

    // Names that are not regular files (links, directories), which data must not hold.
    std::map<std::string, platform::filekind> kinds;
    std::set<std::string> failread;  // every read of these files fails
    std::map<std::string, int> readsof;   // reads of each file so far
    std::map<std::string, int> failreadno;  // the read of that number (from 0) of a file fails
    bool dirreadonly = false;  // names cannot be made, removed or renamed (files can be written)

private:
    struct handle {
        std::string path;
        int32_t pos;
        bool writable;
    };
    std::map<int, handle> handles_;
    // Locks by file and byte: the handles holding them and how.
    std::map<std::pair<std::string, int64_t>, std::map<int, platform::lockmode>> locks_;
    int nextfd_ = 3;
    platform::fault fault_ = platform::fault::none;
    int fail(platform::fault f)
    {
        fault_ = f;
        return -1;
    }
};

// A fixed environment.
class mapenv final : public platform::Environment {
public:
    explicit mapenv(std::map<std::string, std::string> vars = {});
    ~mapenv() override;
    std::map<std::string, std::string> vars;
    const char* get(const char* name) override;
};

// A fixed date.
class fixedclock final : public platform::Clock {
public:
    fixedclock(int y, int m, int d);
    ~fixedclock() override;
    platform::calendardate date;
    platform::calendardate today() override { return date; }
};

// progexit throws this while an exitcatcher lives.
struct programexit {
    int status;
};
class exitcatcher {
public:
    exitcatcher();
    ~exitcatcher();
};
// The status f ends the program with through progexit (caught while f runs), or -1 when f
// returns.
int exitstatus(const std::function<void()>& f);

// The printer stream into memory.
class printercapture {
public:
    printercapture();
    ~printercapture();
    std::string text();

private:
    char* buf_ = nullptr;
    size_t len_ = 0;
    FILE* f_;
};

// Standard error (or output) of this process into a string for the scope.
class capturefd {
public:
    explicit capturefd(FILE* stream);
    ~capturefd();
    std::string text();  // what was written so far

private:
    FILE* stream_;
    int fd_, saved_;
    std::string path_;
};

// The graphics memory in plain memory (zeroed planes, default state block).
class memscreen {
public:
    memscreen();
    ~memscreen();
    std::vector<uint8_t> mem;
    uint8_t* plane(int p) { return mem.data() + p * 32768; }
    // The colour of a pixel read straight from the planes (any position of the 32768 bytes).
    int pixel(int x, int y);
    // Every pixel with a colour other than 0, as "x,y=c" in row order, within the band of rows.
    std::vector<std::string> setpixels(int fromrow = 0, int torow = 399);
    // What a drawing leaves on the screen cleared first (the planes zeroed, as gcls does), as
    // setpixels gives it.
    std::vector<std::string> drawn(const std::function<void()>& draw);
};

// A CRT BIOS that logs its calls ("42 C0", "40", "43 00000000 67452301", "out A8 0037",
// "14 2641") and gives every font request the pattern in glyph (all pixels set at first).
class logbios final : public platform::CrtBios {
public:
    logbios();
    ~logbios() override;
    std::vector<std::string> calls;
    uint8_t glyph[32];
    void setmode(uint8_t ch) override;
    void displayon() override;
    void setpalette(const uint8_t table[8]) override;
    void outport(uint16_t port, uint16_t value) override;
    void readfont(uint16_t jis, uint8_t buffer[34]) override;
};

// A mouse driver that logs its calls ("reset", "13h 1", "show", "hide", "poll", "move X Y",
// "shape HX HY") and answers polls from a queue of positions and buttons; an empty queue
// answers the last position with no button, and a million such polls in a row throw.
class logmouse final : public platform::MouseDriver {
public:
    explicit logmouse(bool present = true);
    ~logmouse() override;
    struct answer {
        int16_t x, y;
        int buttons;  // bit 0 left, bit 1 right
    };
    bool present;
    std::deque<answer> answers;
    std::vector<std::string> calls;
    uint8_t lastshape[64] = {};
    int16_t lastx = 0, lasty = 0;
    void int33(platform::mouseregs& r) override;
    // The calls other than polls, joined by blanks.
    std::string log() const;

private:
    long idle_ = 0;
};

// Keys in a queue: kbhit sees them, getch takes them; getch on an empty queue throws. The
// answers read from the same queue, as from standard input without an input script: an
// empty queue is the end of the input.
class keyqueue final : public platform::Keyboard {
public:
    explicit keyqueue(std::string keys = "");
    ~keyqueue() override;
    std::deque<int> keys;
    int kbhit() override { return keys.empty() ? 0 : 1; }
    int getch() override;
    int inbyte() override;
    void unbyte(int c) override
    {
        if (c < 0) return;
        keys.push_front(c);
        taken--;
    }
    unsigned long inpos() override { return taken; }
    unsigned long taken = 0;  // keys and bytes taken, less those given back
};

// The bytes sent through the console service.
class consolelog final : public platform::ConsoleDevice {
public:
    consolelog();
    ~consolelog() override;
    std::string bytes;
    void put(uint8_t b) override { bytes += char(b); }
};

// Devices by name: those in present are character devices; what is written to them is kept.
// failopen makes every open fail; full makes every stream fail when it is written out.
class fakedevices final : public platform::Devices {
public:
    fakedevices();
    ~fakedevices() override;
    std::map<std::string, bool> present;
    bool failopen = false, full = false;
    int isdevice(const char* name) override;
    FILE* open(const char* name) override;
    std::string written();  // all streams closed so far, in order
    int opens = 0, tests = 0;

private:
    struct buffer {
        char* data = nullptr;
        size_t len = 0;
    };
    std::list<buffer> buffers_;
};

// Records the programs it is asked to run; answers status.
class recordspawner final : public platform::Spawner {
public:
    recordspawner();
    ~recordspawner() override;
    int status = 0;
    std::vector<std::vector<std::string>> runs;  // program, then its arguments
    int run(const std::string& program, const std::vector<std::string>& args) override;
};

}  // namespace kittest
