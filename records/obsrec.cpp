// Parsing magnitude words and std lines.
#include "records/obsrec.h"

#include <cstdlib>
#include <cstring>

#include "records/dates.h"
#include "records/text.h"

namespace records {

namespace {

bool isletter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isdigit(char c) { return c >= '0' && c <= '9'; }
bool wordend(char c) { return c == ' ' || c == '\0'; }

// The character after the next blank at or after p, or nullptr when the text ends first.
const char* afterblank(const char* p)
{
    const char* b = std::strchr(p, ' ');
    return b ? b + 1 : nullptr;
}

int refuse(magrec& rec, int code)
{
    rec.flag = '*';
    return code;
}

}  // namespace

int parsemag(magrec& rec, const char* text)
{
    rec.unc = ' ';
    rec.flag = ' ';
    rec.mode[0] = '\0';
    const char* p = text;
    if (*p == '<') {
        rec.flag = '<';
        ++p;
    }
    const char* number = p;
    if (*p == '-') ++p;
    if (!isdigit(*p)) return refuse(rec, 11);
    int points = 0;
    for (const char* q = p; !wordend(*q); ++q)
        if (*q == '.') ++points;
    if (points > 1) return refuse(rec, 11);

    // The number: the '-' and the run of digits and points after it.
    const char* end = p;
    const char* point = nullptr;
    while (isdigit(*end) || *end == '.') {
        if (*end == '.') point = end;
        ++end;
    }
    if (point == nullptr) {
        // Tenths of a magnitude, read wide and held at a bound far outside any magnitude, so
        // that a long run of digits can neither wrap nor overflow.
        long long tenths = 0;
        for (const char* q = p; q < end; ++q) {
            tenths = tenths * 10 + (*q - '0');
            if (tenths > 1000000000LL) tenths = 1000000000LL;
        }
        if (*number == '-') tenths = -tenths;
        rec.mag = static_cast<double>(tenths) * 0.1;
    } else {
        std::string digits(number, end);
        rec.mag = std::strtod(digits.c_str(), nullptr);
        if (end - point == 2) return refuse(rec, 13);
    }
    if (*number == '-' && rec.mag == 0.0) return refuse(rec, 14);

    p = end;
    if (*p == ':' || *p == '?') {
        rec.unc = *p;
        ++p;
    }
    int letters = 0;
    while (letters < 3 && !wordend(*p)) {
        if (!isletter(*p)) {
            rec.mode[letters] = '\0';
            return refuse(rec, 15);
        }
        rec.mode[letters++] = *p++;
        rec.mode[letters] = '\0';
    }
    if (letters == 3 && !wordend(*p)) return refuse(rec, 15);
    return 0;
}

namespace {

// What parseline and parseobs share once the name is read: p is the start of the date word.
// convert: whether the date is converted (parseline) or passed over (parseobs).
int parserest(obsrec& rec, const char* line, bool convert)
{
    const char* date = afterblank(line);
    if (date == nullptr) return -1;
    const char* mag = afterblank(date);
    if (mag == nullptr) return -1;
    if (convert) {
        std::string word(date, mag - 1);
        rec.m.jd = str2jd(word.c_str());
    }
    const char* obs = afterblank(mag);
    if (obs == nullptr && convert) return -1;
    if (parsemag(rec.m, mag) != 0) {
        rec.m.flag = '*';
        return -1;
    }
    if (obs == nullptr) return 0;
    firstword(rec.obs, obs);
    const char* mark = afterblank(obs);
    rec.mark = mark ? *mark : '\0';
    return 0;
}

}  // namespace

int parseline(obsrec& rec, const char* line)
{
    rec.name[0] = '\0';
    rec.m.mode[0] = '\0';
    rec.obs[0] = '\0';
    rec.mark = '\0';
    rec.m.mag = 0.0;
    rec.m.jd = 0.0;
    rec.m.unc = ' ';
    rec.m.flag = ' ';
    if (std::strchr(line, ' ') == nullptr) return -1;
    firstword(rec.name, line);
    return parserest(rec, line, true);
}

int parseobs(obsrec& rec, const char* line)
{
    rec.name[0] = '\0';
    rec.m.mode[0] = '\0';
    rec.obs[0] = '\0';
    rec.mark = '\0';
    if (std::strchr(line, ' ') == nullptr) return -1;
    firstword(rec.name, line);
    return parserest(rec, line, false);
}

}  // namespace records
