// Text streams in DOS text mode.
//
// Input: CR LF reads as LF, and the byte 0x1A ends the text (nothing after it is read). Lines
// come whole, of any length: a caller that has a line limit applies it to the line it got,
// never by reading a long line in pieces. Output goes through stdio and writes LF line ends
// with every byte unchanged, so Shift-JIS text passes through as bytes.
#pragma once
#include <cstdio>
#include <string>

namespace platform {

// What an open does with a symbolic link that stands at the path itself.
enum class links { follow, refuse };

// Opens a text file by DOS-style path (see dosfile.h): mode "r", "w" (created or emptied) or
// "a" (created or appended to). nullptr on failure. With links::refuse a symbolic link at the
// path is never followed: the open fails and leaves the link and what it points to as they
// were (a dangling link creates nothing); "w" then empties only a file of that very name.
FILE* dosfopen(const std::string& dospath, const char* mode, links how = links::follow);
// Opens as dosfopen does; when that fails, says so: standard output is flushed (so the message
// comes after what was written before it), then the message, a printf format and its
// arguments, goes to standard error. nullptr then; the caller decides how the run ends.
FILE* openorsay(const std::string& dospath, const char* mode, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

class LineReader {
public:
    // Reads from in, which the caller keeps open and owns.
    explicit LineReader(FILE* in) : in_(in) {}
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    ~LineReader();

    // The next line without its line end; false at the end of the text. hadnl, when given,
    // tells whether the line ended with a line end (the last line of a file may not). A read
    // that fails ends the text too, after "read error - input" on standard error and a noted
    // failure (see runstatus.h), so the run ends with status 1.
    bool next(std::string& line, bool* hadnl = nullptr);

private:
    FILE* in_;
    char* buf_ = nullptr;
    size_t cap_ = 0;
    bool ended_ = false;
};

}  // namespace platform
