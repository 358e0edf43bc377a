// What the lines of the bulletins share: the month argument, the list files, the key ranges
// through which a star's records of a month or of a day are read, and the layout of a star's
// line (name field, type field, column count and the wrap rule before column 77).
//
// Every bulletin writes on standard output through stdio; the column count is a plain int
// kept by the routine that writes a line and handed to the routine that ends it.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>

#include "db/db.h"
#include "platform/textio.h"
#include "records/obsrec.h"

namespace bulletin {

// The month argument YYYYMM: "usage: PROG YYYYMM" when it is missing, "YYYYMM argument error"
// when it is not six characters long, or, with digits set, when a character is not a digit or
// the month is above 12 (such a month would index the month tables outside their range).
// 0 when the argument may be used, else 1 after the message on standard error.
int chkmonth(int argc, char** argv, const char* usage, int digits);

// Opens a list file of the system directory (the syspath rule) for reading; null after
// "%s not exist" with the path on standard error.
FILE* openlist(const char* name);

// What a bulletin has open once its first steps are done.
struct bltnrun {
    const char* yyyymm = nullptr;  // the month argument
    int year = 0;
    int month = 0;
    db::dbhandle* db = nullptr;  // the observation database (DB2)
    FILE* list = nullptr;        // the bulletin's (first) list file
};
// The first steps of every bulletin: the month argument checked (chkmonth with usage and
// digits), the observation database opened, the list file opened (openlist). 0 with both
// open, else 1 after the message, with nothing left open.
int bltnopen(bltnrun* run, int argc, char** argv, const char* usage, int digits,
             const char* listname);

// The head of bltn and bltn2: the title with the year, the month and the day number of day 0
// of the month, the editor's line and the dwarf-nova title.
void putcvhead(int year, int month, long day0);
// The title of the second section.
void putpectitle();

// One line of a list file, cut to the file's limit and at its line end: the first word, the
// second word (from the first blank to the second or the end), and the text after the second
// blank and after the first blank. The name and the type are held to 79 characters.
struct listline {
    std::string name;
    std::string type;
    std::string clauses;  // after the second blank; empty when there is none
    std::string comment;  // after the first blank; empty when there is none
};
// The line length of BLTNUG.LST, BLTNPEC.LST and BLTNMIRA.LST, and of OBSER.LST.
constexpr size_t LISTMAX = 255;
constexpr size_t OBSERMAX = 254;
constexpr size_t FIELDMAX = 79;

// The next line of a list file, whole: its first limit characters are kept (up to a NUL) and
// then cut at the first line feed and the first carriage return; the rest of a longer line
// is dropped, never read as a line of its own. false at the end of the file.
bool readlimited(platform::LineReader& in, size_t limit, std::string& line);
// The next star of a list file split into its words; false at the end of the file.
bool nextstar(platform::LineReader& in, listline& star);
// Calls fn with each star of an open list file in order, then closes the file.
void eachstar(FILE* list, const std::function<void(const listline& star)>& fn);

// Key ranges. A walk starts at the first key above NAME, blank, YYYYMM (or YYYYMMDD for a
// day) and runs while the key is below that text followed by the byte 0x7F.
std::string monthkey(const char* name, const char* month);
std::string upperof(const std::string& key);
// Moves c to the first key strictly above text, which may be longer than a key can hold (a
// day's upper key of a long name): 0, or -1 at the end of the data.
int seekabove(db::dbhandle* h, db::cursor& c, const std::string& text);
// Moves c past the records of the day of its key, to the first key above the key's part up
// to its first blank, the 8 date characters and 0x7F: 0, or -1 when the key has no blank or
// the data ended.
int nextday(db::dbhandle* h, db::cursor& c);
// Whether the cursor's key sorts below upper (bytes compared unsigned).
bool below(const db::cursor& c, const std::string& upper);
// Walks a star's records of a month in key order and calls each with every record that
// parses (the record and its key). 0 when the first step found the end of the data, else 1.
int eachmonthrec(db::dbhandle* h, const char* name, const char* month,
                 const std::function<void(const records::obsrec& rec, const char* key)>& each);
// The day of the month of a key: dig2 of the characters 7 and 8 of its date word, 0 when the
// key has no blank or ends before them.
int keyday(const char* key);

// Turns every '_' of text into a blank, in place.
void unbar(char* text);
void unbar(std::string& text);

// The name field: the display name left-aligned in 11 columns, followed by one blank when it
// has 11 or more characters. Gives the columns it counts, 11 or 12.
int putname(const char* disp);
// The type field "(%s) " with every '_' of the type shown as a blank (the text is changed in
// place). Gives the columns it counts, the type's length plus 3.
int puttype(std::string& type);
// Writes item by the wrap rule: when count + len is greater than 77, a line feed and 11
// blanks come first and the count restarts at 11. Gives the new count.
int putitem(const std::string& item, int count);

// printf into a string, of any length.
std::string strfmt(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace bulletin
