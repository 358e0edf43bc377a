// Test doubles of the platform interfaces, each installed for the life of the object.
#pragma once
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dosfile.h"
#include "platform/env.h"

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

    int open(const std::string& dospath, platform::openmode mode) override;
    int create(const std::string& dospath) override;
    int32_t seek(int fd, int32_t pos, platform::whence from) override;
    int32_t read(int fd, void* buf, int32_t n) override;
    int32_t write(int fd, const void* buf, int32_t n) override;
    int32_t readat(int fd, int32_t pos, void* buf, int32_t n) override;
    int32_t writeat(int fd, int32_t pos, const void* buf, int32_t n) override;
    int close(int fd) override;

private:
    struct handle {
        std::string path;
        int32_t pos;
        bool writable;
    };
    std::map<int, handle> handles_;
    int nextfd_ = 3;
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

}  // namespace kittest
