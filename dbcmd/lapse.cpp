/*
 * Reports the stars of a list that have no key in a span of days, each with the last key before
 * that span. lapsewalk takes one name from each line and hands it to lapsecheck, which gets the
 * two bounds from lapsekeys and probes the database once forward and once backward. The key found
 * travels back through the string last, which is filled for use when the result is 1, and
 * lapsefull or lapselastdate turns it into the output line.
 */
#include "dbcmd/lapse.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/textio.h"
#include "records/dates.h"
#include "records/starname.h"
#include "records/sysdb.h"
#include "records/text.h"

namespace dbcmd {

namespace {

// The first n words of a key, separated by blanks; missing words are empty.
std::vector<std::string> keywords(const std::string& key, size_t n)
{
    std::vector<std::string> w(n);
    size_t pos = 0;
    for (size_t i = 0; i < n; ++i) {
        while (pos < key.size() && key[pos] == ' ') ++pos;
        // Past the last word pos equals key.size(); find then fails, and substr at exactly the end
        // gives an empty word instead of throwing.
        size_t end = key.find(' ', pos);
        if (end == std::string::npos) end = key.size();
        w[i] = key.substr(pos, end - pos);
        pos = end;
    }
    return w;
}

}  // namespace

void lapsekeys(const std::string& name, const char* date, int32_t days, std::string& lower,
               std::string& upper)
{
    char from[15];
    // For 20240310 and 10 days the lower date is 20240229: the subtraction is done on day numbers,
    // so month ends and leap days need no care here.
    records::jd2str(from, records::str2jd(date) - days);
    lower = name + " " + from;
    upper = name + " " + date + "\x7f";
}

int lapsecheck(db::dbhandle* db, const std::string& name, const char* date, int32_t days,
               std::string& last)
{
    std::string lower, upper;
    lapsekeys(name, date, days, lower, upper);
    db::cursor c;
    db::setkey(c, lower.c_str());
    if (db::getnext(db, &c) == 0 && std::strcmp(c.key, upper.c_str()) <= 0) return 0;
    // The forward probe moved the cursor, so it goes back to lower; the backward step must start
    // from the window's lower end.
    db::setkey(c, lower.c_str());
    if (db::getprev(db, &c) != 0) return 0;
    last = records::keystr(c);
    // The key before the window is this star's only when its first word is the name.
    if (records::firstword(last) != name) return 0;
    return 1;
}

std::string lapsefull(const std::string& key)
{
    std::vector<std::string> w = keywords(key, 4);
    char disp[records::DISPLEN];
    records::dispname(disp, w[0].c_str());
    // A date word 20240229 becomes 240229. The size test keeps substr from throwing when the word
    // is missing.
    std::string yymmdd = w[1].size() > 2 ? w[1].substr(2, 6) : "";
    // The 32 spare bytes cover the padding of a short name (up to 10), the separators, the newline
    // and the NUL.
    std::string out(std::strlen(disp) + yymmdd.size() + w[2].size() + w[3].size() + 32, '\0');
    int n = std::snprintf(&out[0], out.size(), "%-10s | %s %s %s\n", disp, yymmdd.c_str(),
                          w[2].c_str(), w[3].c_str());
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

std::string lapselastdate(const std::string& listed, const std::string& key)
{
    std::vector<std::string> w = keywords(key, 2);
    return listed + " " + w[1].substr(0, 8) + "\n";
}

void lapsewalk(db::dbhandle* db, FILE* list, const char* date, int32_t days, bool lastdate)
{
    platform::LineReader lines(list);
    std::string line, last;
    while (lines.next(line)) {
        records::chopnl(line);
        std::string star = records::spaceword(line);
        if (star.empty()) continue;
        if (!records::keytext(star)) continue;  // longer than a key: it names no star
        if (!records::starexist(db, star.c_str())) continue;
        if (lapsecheck(db, star, date, days, last) != 1) continue;
        std::fputs((lastdate ? lapselastdate(star, last) : lapsefull(last)).c_str(), stdout);
    }
}

}  // namespace dbcmd
