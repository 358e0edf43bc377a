// The syntax check of a std line, test by test in the order that decides its code.
#include "records/stdline.h"

#include <cstring>

#include "records/dates.h"
#include "records/obsrec.h"

namespace records {

namespace {

// Month lengths by month 0 to 12; February is decided by its own tests.
const int monthlen[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int countblanks(const char* s)
{
    int n = 0;
    for (; *s; ++s)
        if (*s == ' ') ++n;
    return n;
}

// The character after the next blank, or nullptr when the text ends first.
const char* nextword(const char* s)
{
    const char* b = std::strchr(s, ' ');
    return b ? b + 1 : nullptr;
}

bool badbyte(const char* s)
{
    for (; *s; ++s) {
        unsigned char c = static_cast<unsigned char>(*s);
        if (c < 0x20 || c >= 0x7F) return true;
    }
    return false;
}

size_t wordlen(const char* s) { return std::strcspn(s, " "); }

bool isletter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

int chkline(const char* line)
{
    if (std::strlen(line) > STDLINEMAX) return 1;
    int blanks = countblanks(line);
    if (blanks != 3 && blanks != 4) return 2;
    if (badbyte(line)) return 3;
    if (line[0] == ' ') return 4;

    // With 3 or 4 blanks the date, magnitude and observer words all have a blank before them.
    const char* date = nextword(line);
    int code = chkdateword(date, wordlen(date));
    if (code != 0) return code;

    const char* mag = nextword(date);
    magrec m;
    code = parsemag(m, mag);
    if (code != 0) return code;
    if (m.mag < -30.0 || m.mag > 30.0) return 16;

    const char* obs = nextword(mag);
    if (const char* mark = nextword(obs)) {
        if (!(isletter(mark[0]) && mark[1] == '\0')) return 17;
    }
    size_t obslen = wordlen(obs);
    if (obslen == 0 || obslen > 3) return 12;
    return 0;
}

int chkdateword(const char* date, size_t len)
{
    if (len < 8 || len > 14) return 5;
    for (size_t i = 0; i < len; ++i)
        if (date[i] < '0' || date[i] > '9') return 5;
    int year = getyear(date);
    if (year < 1800 || year > 2099) return 21;
    int month = dig2(date + 4);
    if (month > 12) return 6;
    int day = dig2(date + 6);
    if (month != 2) {
        if (day > monthlen[month]) return 7;
    } else if (year % 4 == 0) {
        if (day > 29) return 8;
    } else if (day > 28) {
        return 9;
    }
    size_t timelen = len - 8;
    if (timelen % 2 != 0) return 10;
    if (timelen > 0) {
        int hour = dig2(date + 8);
        if (hour < 9 || hour > 32) return 10;
        if (timelen >= 4 && date[10] > '5') return 10;
        if (timelen >= 6 && date[12] > '5') return 10;
    }
    return 0;
}

}  // namespace records
