#include "bulletin/obscodes.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "bulletin/bltnline.h"
#include "platform/textio.h"
#include "records/sysdb.h"

namespace bulletin {

codelist obslist{{}, MAXCODES, 5};
codelist keylist{{}, MAXCODES, 5};

void clearcodes(codelist& list) { list.codes.clear(); }

int pushcode(codelist& list, const char* code)
{
    if (list.codes.size() >= list.max)
        return -1;
    std::string c(code, std::min(std::strlen(code), list.width));
    if (std::find(list.codes.begin(), list.codes.end(), c) != list.codes.end())
        return 0;
    list.codes.push_back(c);
    return 1;
}

void addcode(const char* code)
{
    if (pushcode(obslist, code) < 0)
        return;
    addkeycode(code);
}

void addkeycode(const char* code) { pushcode(keylist, code); }

void sortcodes(codelist& list)
{
    // std::string compares by char_traits<char>, which orders as unsigned bytes like strcmp.
    std::sort(list.codes.begin(), list.codes.end());
}

void putobslist(int column)
{
    sortcodes(obslist);
    size_t n = obslist.codes.size();
    for (size_t i = 0; i < n; ++i) {
        std::string item = obslist.codes[i];
        if (i + 1 < n)
            item += ',';
        column = putitem(item, column);
    }
    std::putchar('\n');
}

namespace {

// The reading position of OBSER.LST between calls of putobserver.
struct observerstate {
    FILE* file = nullptr;
    std::unique_ptr<platform::LineReader> reader;
    std::string line;  // the current line; empty at the start
    bool ended = false;
};
observerstate observer;

}  // namespace

void resetobserver()
{
    observer.reader.reset();
    observer.file = nullptr;
    observer.line.clear();
    observer.ended = false;
}

void putobserver(FILE* obser, const char* code)
{
    if (observer.file != obser) {
        resetobserver();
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

void putkey(FILE* obser)
{
    std::fputs("\nKey to observers\n\n", stdout);
    sortcodes(keylist);
    if (obser == nullptr) {
        for (size_t i = 0; i < keylist.codes.size(); ++i) {
            if (i > 0)
                std::putchar(',');
            std::fputs(keylist.codes[i].c_str(), stdout);
        }
        std::putchar('\n');
        return;
    }
    for (const std::string& code : keylist.codes)
        putobserver(obser, code.c_str());
    resetobserver();
}

void putobskey()
{
    FILE* obser = platform::dosfopen(records::syspath("OBSER.LST"), "r");
    putkey(obser);
    if (obser != nullptr)
        std::fclose(obser);
}

}  // namespace bulletin
