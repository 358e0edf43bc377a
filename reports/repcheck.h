// The pieces that the report checkers share: their options, the help text and the level-1
// syntax warnings of a line that passed the std line check.
#pragma once
#include <cstdint>
#include <string>

namespace reports {

// The settings of a checker run, fixed by the options before the first line.
struct repopts {
    int16_t level = 0;  // warning level; above 3 acts as 3
    bool month = true;  // month check, and with it the future-date check
    bool hour = true;   // hour check (warning 2)
    bool help = false;  // -H was given
};

// Reads the options from left to right: each argument that begins with '-' or '/' and a
// letter in either case (H help, W level 1, W and a digit the level that follows, M month
// check off, T hour check off); "unknown option %s" on standard error for any other, with the
// text after the '-' or '/'. Other arguments, also '-' or '/' followed by anything but a letter
// ("-1", "--W3", "-"), are ignored. Stops at -H with help set.
repopts chkopt(int argc, char** argv);

// The eight lines of the help text, the checkers' usage text.
extern const char REPHELP[];

// 1 when the star name (the text before the first blank) holds one of the 14 characters
// ! " # $ % & * , / < > @ \ | , else 0.
int chkname(const char* line);

// The level-1 warning of a line that passed the line check: 1 for a bad character in the star
// name, 2 for an hour outside 17 to 30 (only when hour is set and the date has an hour), 3 for
// an observer code that is not three letters or is one of the device names Con, Prn, Aux, Gcp;
// else 0.
int stdwarn(const char* line, bool hour);

// The warning of the filter build: as stdwarn with the hour rule always on, and an observer
// code that must be one capital letter followed by two small ones.
int filterwarn(const char* line);

// The std line check of a whole line as read, which may hold NUL bytes: a NUL is a byte below
// 0x20 like any other (code 3 after the length and blank tests), where the check of the text
// up to its first NUL would pass a good-looking head.
int chkstd(const std::string& line);

// The first findings of repval and repval2 on one line, printed on standard output: the
// syntax check ("line %ld error %d: %s", the line then goes no further) and, at a level above
// 0, the syntax warnings ("line %ld warning %d: %s"). 1 after a syntax error, else 0.
int chksyntax(long lineno, const std::string& line, const repopts& o);

}  // namespace reports
