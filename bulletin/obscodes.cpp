/*
 * Collects observer codes while records are read and prints them in two places: at the end of a
 * star's line and in the closing key. addcode feeds both lists, and each list is sorted just
 * before it is printed. The key merges the sorted codes with a file read forward once, so the sort
 * must come before the first putobserver call.
 */
#include "bulletin/obscodes.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "bulletin/bltnline.h"
#include "platform/textio.h"
#include "records/sysdb.h"

namespace bulletin {

void clearcodes(codelist& list) { list.codes.clear(); }

int pushcode(codelist& list, const char* code)
{
    // Fullness is tested before presence, so a full list answers -1 even for a code it already
    // holds, and addcode then leaves the key list alone.
    if (list.codes.size() >= list.max) return -1;
    // Cutting comes before the search, so with width 5 the codes ABCDEF and ABCDEG are one entry,
    // ABCDE.
    std::string c(code, std::min(std::strlen(code), list.width));
    if (std::find(list.codes.begin(), list.codes.end(), c) != list.codes.end()) return 0;
    list.codes.push_back(c);
    return 1;
}

void addcode(obscodes* oc, const char* code)
{
    if (pushcode(oc->obslist, code) < 0) return;
    addkeycode(oc, code);
}

void addkeycode(obscodes* oc, const char* code) { pushcode(oc->keylist, code); }

void sortcodes(codelist& list)
{
    // std::string compares by char_traits<char>, which orders as unsigned bytes like strcmp.
    std::sort(list.codes.begin(), list.codes.end());
}

void putobslist(obscodes* oc, int column)
{
    sortcodes(oc->obslist);
    size_t n = oc->obslist.codes.size();
    for (size_t i = 0; i < n; ++i) {
        std::string item = oc->obslist.codes[i];
        // The comma joins the item before putitem sees it, so it counts toward the wrap.
        if (i + 1 < n) item += ',';
        column = putitem(item, column);
    }
    std::putchar('\n');
}

void putobserver(obscodes* oc, FILE* obser, const char* code)
{
    obserpos& observer = oc->obser;
    if (observer.file != obser) {
        observer = obserpos();
        observer.file = obser;
        observer.reader = std::make_unique<platform::LineReader>(obser);
    }
    if (observer.ended) {
        std::printf("%s\n", code);
        return;
    }
    // Read forward while the code sorts after the whole current line; at the end of the file
    // the last line read stays current.
    std::string next;
    // This works only if the file's lines ascend in byte order too. Code ABC stops at a line
    // beginning "ABC ", because the longer text sorts after the bare code.
    while (!observer.ended && std::strcmp(code, observer.line.c_str()) > 0) {
        if (readlimited(*observer.reader, OBSERMAX, next))
            observer.line = next;
        else
            observer.ended = true;
    }
    if (std::strncmp(code, observer.line.c_str(), 3) == 0)
        std::printf("%s\n", observer.line.c_str());
    else
        std::printf("%s\n", code);
}

void putkey(obscodes* oc, FILE* obser)
{
    std::fputs("\nKey to observers\n\n", stdout);
    sortcodes(oc->keylist);
    if (obser == nullptr) {
        for (size_t i = 0; i < oc->keylist.codes.size(); ++i) {
            if (i > 0) std::putchar(',');
            std::fputs(oc->keylist.codes[i].c_str(), stdout);
        }
        std::putchar('\n');
        return;
    }
    for (const std::string& code : oc->keylist.codes) putobserver(oc, obser, code.c_str());
    // The caller closes the file: its reader goes first.
    oc->obser = obserpos();
}

void putobskey(obscodes* oc)
{
    FILE* obser = platform::dosfopen(records::syspath("OBSER.LST"), "r");
    putkey(oc, obser);
    if (obser != nullptr) std::fclose(obser);
}

}  // namespace bulletin
