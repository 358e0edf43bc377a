/*
 * Reduces a star's records of one day to a dayrec and prints such days as entries, either in the
 * day-by-day line or in the outburst listing. Both walk the month's key range in the same way:
 * daysum reads the day through a copy of the cursor, and nextday then moves the cursor itself past
 * that day. In the day-by-day line the observer list is cleared first, filled by daysum while the
 * days are read, and written by putobslist at the end, so these steps must keep their order. The
 * outburst listing passes no codes and leaves that list untouched.
 */
#include "bulletin/daysum.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bulletin/bltnline.h"
#include "bulletin/obscodes.h"
#include "records/dates.h"
#include "records/obsrec.h"
#include "records/starname.h"

namespace bulletin {

void markunc(char& mark, char unc)
{
    // Among '?', ':' and ' ' a mark moves only towards ' ', so the order of the records does not
    // change the result.
    if (mark == '?' && unc != '?')
        mark = unc;
    else if (mark == ':' && unc == ' ')
        mark = ' ';
}

namespace {

// Which observer codes a day summary adds to the star's list.
enum class addcodes { all, positive };

int summarise(obscodes* codes, db::dbhandle* h, const db::cursor& c, dayrec& day, addcodes add)
{
    // The caller's cursor must stay on its record, because nextday finds the following day from
    // that key.
    db::cursor walk = c;
    const char* blank = std::strchr(walk.key, ' ');
    if (blank == nullptr || std::strlen(blank) < 9) return -1;
    // NAME, blank, YYYYMMDD: the day's lower key, and the same with 0x7F its upper key.
    std::string lower(walk.key, static_cast<size_t>(blank - walk.key) + 9);
    std::string upper = upperof(lower);
    day.mday = static_cast<int16_t>(records::dig2(blank + 7));
    // These starting values lie far outside real magnitudes, so the first record of each kind
    // replaces them. They remain when a kind is absent, so npos and nlim must be looked at before
    // the extremes are used.
    day.minpos = 1000.0;
    day.maxpos = -1000.0;
    day.maxlim = -1000.0;
    day.sum = 0;
    day.npos = 0;
    day.nlim = 0;
    day.mpos = '?';
    day.mlim = '?';
    // The walk starts again from the day's lower key, so records of the day that sort before the
    // caller's one are counted too.
    if (seekabove(h, walk, lower) != 0 || std::strcmp(walk.key, upper.c_str()) > 0) return -1;
    while (below(walk, upper)) {
        records::obsrec rec;
        rec.m.mag = 0;
        rec.m.jd = 0;
        if (records::parseobs(rec, walk.key) == 0) {
            if (rec.m.flag == ' ') {
                if (rec.m.mag < day.minpos) day.minpos = rec.m.mag;
                if (rec.m.mag > day.maxpos) day.maxpos = rec.m.mag;
                day.sum += rec.m.mag;
                ++day.npos;
                markunc(day.mpos, rec.m.unc);
                if (codes != nullptr && add == addcodes::positive) addcode(codes, rec.obs);
            } else if (rec.m.flag == '<') {
                ++day.nlim;
                if (rec.m.mag > day.maxlim) day.maxlim = rec.m.mag;
                markunc(day.mlim, rec.m.unc);
            }
            // This stands outside the flag tests: a parsed record with some other flag changes no
            // figure, but its observer is still added.
            if (codes != nullptr && add == addcodes::all) addcode(codes, rec.obs);
        }
        if (db::getnext(h, &walk) != 0) break;
    }
    if (day.npos == 0) day.mpos = day.mlim;
    return 0;
}

// The day-by-day line of bltn (Greek glyphs, no word) and of bltn2 (plain names, a word).
void dayline(obscodes* codes, db::dbhandle* h, const char* name, const char* month,
             std::string& type, const char* word, bool plain)
{
    // daysum only adds to this list, so it must be emptied for each star or the line would end
    // with the observers of the star before.
    clearcodes(codes->obslist);
    char disp[records::DISPLEN];
    if (plain)
        records::dispplain(disp, name);
    else
        records::dispname(disp, name);
    std::string key = monthkey(name, month);
    std::string upper = upperof(key);
    db::cursor c;
    if (seekabove(h, c, key) != 0) return;
    int days = 0;
    int count = 0;
    while (below(c, upper)) {
        dayrec day;
        if (daysum(codes, h, c, day) != 0) break;
        // A day on which no record parses has nothing to show.
        if (hasentry(day)) {
            // The name and type wait for the first day that has an entry, so a star without one
            // prints nothing at all.
            if (days++ == 0) {
                count = putname(disp);
                count += puttype(type);
                if (word != nullptr) {
                    std::printf("%s ", word);
                    count += static_cast<int>(std::strlen(word)) + 1;
                }
            }
            std::string entry;
            fmtday(entry, day);
            count = putitem(entry, count);
        }
        if (nextday(h, c) != 0) break;
    }
    if (days > 0) putobslist(codes, count);
}

// Whether a record begins an outburst: a positive observation, not marked 'E', brighter than
// thres tenths of a magnitude.
bool burststart(const char* key, int thres)
{
    records::obsrec rec;
    rec.m.mag = 0;
    rec.m.jd = 0;
    // Brighter means a smaller magnitude: with a threshold of 200, magnitude 19.9 gives 199 and
    // begins an outburst, while 20.0 does not.
    return records::parseobs(rec, key) == 0 && rec.m.flag == ' ' && rec.mark != 'E' &&
           rec.m.mag * 10 < thres;
}

void burst(db::dbhandle* h, const char* name, const char* month, int thres, bool plain)
{
    if (thres == 0) thres = BURSTTHRES;
    std::string key = monthkey(name, month);
    std::string upper = upperof(key);
    db::cursor c;
    if (seekabove(h, c, key) != 0) return;
    for (;;) {
        // The range is tested before the record, so an outburst of a later month or of another
        // star is not taken for this one.
        if (!below(c, upper)) return;
        if (burststart(c.key, thres)) break;
        if (db::getnext(h, &c) != 0) return;
    }
    char disp[records::DISPLEN];
    if (plain)
        records::dispplain(disp, name);
    else
        records::dispname(disp, name);
    int count = putname(disp);
    count += ugbefore(h, c.key);
    while (below(c, upper)) {
        dayrec day;
        if (daysum(nullptr, h, c, day) != 0) break;
        if (hasentry(day)) {
            std::string entry;
            // The entry is formatted first just to learn its nominal width, and putday writes it
            // after the wrap decision. putitem would count the real length, which is one less for
            // a day below 10.
            if (count + fmtday(entry, day) > 77) {
                std::fputs("\n           ", stdout);
                count = 11;
            }
            count += putday(day);
        }
        if (nextday(h, c) != 0) break;
    }
    std::putchar('\n');
}

// The day number of the 8 date characters of a key's date word; false when the key has no
// blank or its date word does not begin with 8 digits.
bool keydaynum(const char* key, int32_t& n)
{
    const char* blank = std::strchr(key, ' ');
    if (blank == nullptr || std::strlen(blank + 1) < 8) return false;
    const char* d = blank + 1;
    for (int i = 0; i < 8; ++i)
        if (d[i] < '0' || d[i] > '9') return false;
    // Day numbers make differences right across month ends: from 27 February to 2 March 2024 is 4
    // days.
    n = records::ymd2jd(records::getyear(d), records::dig2(d + 4), records::dig2(d + 6));
    return true;
}

}  // namespace

int ugbefore(db::dbhandle* h, const char* key)
{
    int32_t first;
    if (!keydaynum(key, first)) return 0;
    // Comparing the name together with its blank keeps a star whose name merely begins with this
    // one out of the search.
    size_t namelen = static_cast<size_t>(std::strchr(key, ' ') - key) + 1;  // with its blank
    // Walk back day by day from the lower key of the outburst's day (NAME, blank, YYYYMMDD).
    db::cursor c;
    db::setkey(c, std::string(key, namelen + 8).c_str());
    while (db::getprev(h, &c) == 0) {
        int32_t n;
        if (std::strncmp(c.key, key, namelen) != 0 || !keydaynum(c.key, n)) return 0;
        // For an outburst on the 15th the days back to the 8th are accepted and the 7th ends the
        // search. The walk is not held to the bulletin's month, so it may reach into the one
        // before.
        if (first - n > BURSTBACK) return 0;
        dayrec day;
        // A day with a positive observation is passed over and does not end the search. A limit of
        // 14.2 on the 13th is written as "<142(13) ", 9 columns.
        if (n < first && daysum(nullptr, h, c, day) == 0 && day.npos == 0 && day.nlim > 0) {
            std::string text = strfmt("<%2.0f(%d) ", day.maxlim * 10, day.mday);
            std::fputs(text.c_str(), stdout);
            return static_cast<int>(text.size());
        }
        // On to the day before this one.
        db::setkey(c, std::string(c.key, namelen + 8).c_str());
    }
    return 0;
}

int daysum(obscodes* codes, db::dbhandle* h, const db::cursor& c, dayrec& day)
{
    return summarise(codes, h, c, day, addcodes::all);
}

int daysumpos(obscodes* codes, db::dbhandle* h, const db::cursor& c, dayrec& day)
{
    return summarise(codes, h, c, day, addcodes::positive);
}

int fmtday(std::string& text, const dayrec& day)
{
    int width;
    if (day.npos > 0) {
        // Magnitudes 12.0 and 12.4 on the 5th, both certain, give "122(5) ": 7 characters, but a
        // nominal width of 8.
        text = strfmt("%2.0f", day.sum / day.npos * 10);
        width = 3;
    } else {
        text = strfmt("<%2.0f", day.maxlim * 10);
        width = 4;
    }
    if (day.mpos != ' ') {
        text += day.mpos;
        width += 1;
    }
    text += strfmt("(%d)", day.mday);
    width += 4;
    if (day.npos > 0 && day.maxpos - day.minpos > 1.0) {
        text += '!';
        width += 1;
    }
    // Without a positive observation maxpos is still -1000 and the difference would be huge, hence
    // the npos test. Without a limit maxlim is -1000 and the comparison fails by itself.
    if (day.npos > 0 && day.maxlim - day.maxpos > 0.5) {
        text += '*';
        width += 1;
    }
    text += ' ';
    return width + 1;
}

int putday(const dayrec& day)
{
    std::string text;
    int width = fmtday(text, day);
    std::fputs(text.c_str(), stdout);
    return width;
}

void ugline(obscodes* codes, db::dbhandle* h, const char* name, const char* month, std::string type)
{
    // type was taken by value, so the blanks that puttype puts into it do not reach the caller's
    // text.
    dayline(codes, h, name, month, type, nullptr, false);
}

void starline(obscodes* codes, db::dbhandle* h, const char* name, const char* month,
              std::string type, const char* word)
{
    dayline(codes, h, name, month, type, word, true);
}

void ugburst(db::dbhandle* h, const char* name, const char* month, int thres)
{
    burst(h, name, month, thres, false);
}

void ugburstplain(db::dbhandle* h, const char* name, const char* month, int thres)
{
    burst(h, name, month, thres, true);
}

}  // namespace bulletin
