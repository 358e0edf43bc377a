// Observer codes: the current star's list, the bulletin's key list, the end of a star's
// line and the key to observers.
//
// A list keeps each code once (compared byte for byte) in the order of first appearance, up
// to its capacity; a full list drops further codes silently. The lists and the reading
// position of OBSER.LST are a record the bulletin's main owns for the run: the star's list is
// emptied per star, the key list lives for the whole run.
#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/textio.h"

namespace bulletin {

struct codelist {
    std::vector<std::string> codes;
    size_t max;    // capacity in codes
    size_t width;  // longest code an entry holds
};

constexpr size_t MAXCODES = 100;

// The reading position of OBSER.LST from one key line to the next.
struct obserpos {
    FILE* file = nullptr;
    std::unique_ptr<platform::LineReader> reader;
    std::string line;  // the current line; empty at the start
    bool ended = false;
};

// The observer codes of a run of bltn or bltn2 (entries of 5 characters).
struct obscodes {
    codelist obslist{{}, MAXCODES, 5};  // the current star's codes
    codelist keylist{{}, MAXCODES, 5};  // the whole bulletin's codes
    obserpos obser;
};

// Empties a list.
void clearcodes(codelist& list);
// Appends code unless it is there already or the list is full: 1 appended, 0 present,
// -1 full. A code longer than the entry's width keeps its first characters.
int pushcode(codelist& list, const char* code);
// Adds code to the star's list and to the key list; when the star's list is full the code
// reaches neither.
void addcode(obscodes* oc, const char* code);
// Adds code to the key list.
void addkeycode(obscodes* oc, const char* code);
// Sorts a list in ascending byte order.
void sortcodes(codelist& list);

// Ends a star's line: its codes sorted, each but the last followed by ",", wrapped by the
// column count (count + item > 77: a line feed and 11 blanks first), then a line feed.
void putobslist(obscodes* oc, int column);

// The key to observers: "\nKey to observers\n\n", then the key list sorted, one line per code
// from OBSER.LST (obser, which may be null) or, without the file, the codes joined by ",".
void putkey(obscodes* oc, FILE* obser);
// putkey with OBSER.LST of the system directory, when it can be opened.
void putobskey(obscodes* oc);
// One key line: the first OBSER.LST line at or after the current position whose first three
// characters equal the code, or the code alone. The file is read forward once; the position
// and the current line live in the record from call to call, and start afresh with another
// file.
void putobserver(obscodes* oc, FILE* obser, const char* code);

}  // namespace bulletin
