/*
 * Reduces a star's month to extremes, counts and last days, then picks the shortest form that
 * still describes it. pecsummary fills the monthrec and the code list, and pecline reads both, so
 * the summary must run first for the same star and month. Little variation gives a single value or
 * a range, while a wide spread makes pecdays read the records again day by day. A running column
 * count passes through every step and ends in putobslist, which wraps the codes by it.
 */
#include "bulletin/pecobj.h"

#include <cstdio>
#include <cstring>

#include "bulletin/bltnline.h"
#include "bulletin/daysum.h"
#include "bulletin/obscodes.h"
#include "records/starname.h"
#include "records/text.h"

namespace bulletin {

bool counted(const records::obsrec& rec)
{
    // Band 'C' passes here, though visband leaves it out.
    char band = rec.m.mode[0];
    return rec.mark != 'E' && band != 'B' && band != 'R' && band != 'I';
}

int pecsummary(obscodes* codes, db::dbhandle* h, const char* name, const char* month, monthrec& mr)
{
    // The extremes start reversed so that the first value replaces both. With no limits maxlim
    // stays at -1000, which pecline relies on when it compares maxlim with minpos.
    mr.minpos = 1000.0;
    mr.maxpos = -1000.0;
    mr.minlim = 1000.0;
    mr.maxlim = -1000.0;
    mr.npos = 0;
    mr.nlim = 0;
    mr.posday = 0;
    mr.limday = 0;
    mr.mpos = '?';
    mr.mlim = '?';
    clearcodes(codes->obslist);
    eachmonthrec(h, name, month, [&](const records::obsrec& rec, const char* key) {
        if (!counted(rec)) return;
        if (rec.m.flag == ' ') {
            if (rec.m.mag < mr.minpos) mr.minpos = rec.m.mag;
            if (rec.m.mag > mr.maxpos) mr.maxpos = rec.m.mag;
            markunc(mr.mpos, rec.m.unc);
            // Overwritten by each positive record, so it identifies the observation exactly when
            // npos ends at 1, the case in which pecline prints it.
            mr.posday = static_cast<int16_t>(keyday(key));
            ++mr.npos;
            addcode(codes, rec.obs);
        } else if (rec.m.flag == '<') {
            if (rec.m.mag < mr.minlim) mr.minlim = rec.m.mag;
            if (rec.m.mag > mr.maxlim) mr.maxlim = rec.m.mag;
            markunc(mr.mlim, rec.m.unc);
            mr.limday = static_cast<int16_t>(keyday(key));
            ++mr.nlim;
            addcode(codes, rec.obs);
        }
    });
    return mr.npos + mr.nlim;
}

void pecmonth(obscodes* codes, db::dbhandle* h, const char* name, const char* month,
              std::string type, const char* clauses)
{
    monthrec mr;
    if (pecsummary(codes, h, name, month, mr) > 0)
        pecline(codes, h, name, month, type, mr, clauses);
}

namespace {

// The threshold of a clause in tenths: the number from its third character on, read as the
// run-time library reads a number (leading white space, a sign, digits) but only inside the
// clause, and taken as a 16-bit integer.
int16_t threshold(const char* clause, size_t len)
{
    return len > 2 ? records::atoi16(clause + 2, len - 2) : 0;
}

bool holds(char d, const monthrec& mr, double t)
{
    // Larger magnitudes are fainter. '1' and '3' need even the faintest positive to be brighter
    // than t; '2' and '4' need the brightest positive, or some limit, to be fainter than t; '5'
    // accepts limits only when there is no positive at all.
    switch (d) {
    case '1':
    case '3': return mr.npos > 0 && mr.maxpos < t;
    case '2':
    case '4': return (mr.npos > 0 && mr.minpos > t) || (mr.nlim > 0 && mr.maxlim > t);
    case '5': return mr.npos == 0 && mr.nlim > 0 && mr.maxlim > t;
    }
    return false;
}

const char* const words[] = {"at maximum,", "at minimum,", "bright state,", "faint state,",
                             "possibly at minimum,"};

}  // namespace

const char* stateword(const monthrec& mr, const char* clauses)
{
    if (clauses == nullptr) return nullptr;
    const char* p = clauses;
    for (;;) {
        // The length runs to the next blank or the end, so a doubled blank gives an empty clause
        // that is passed over. With "1?085 2?120", a maxpos of 8.2 is below 8.5 and gives "at
        // maximum,"; if all positives lie between 12.3 and 12.5, the first clause fails and the
        // second gives "at minimum,".
        size_t len = std::strcspn(p, " ");
        char d = p[0];
        if (len >= 3 && d >= '1' && d <= '5' && holds(d, mr, threshold(p, len) * 0.1))
            return words[d - '1'];
        if (p[len] != ' ') return nullptr;
        p += len + 1;
    }
}

int statewords(const monthrec& mr, const char* clauses)
{
    const char* word = stateword(mr, clauses);
    if (word == nullptr) return 0;
    return std::printf("%s ", word);
}

namespace {

// The day-by-day list of a peculiar object: a day entry for each day of the month, the
// codes of each day's positive observations added, a line feed once the nominal count
// passes 80. Gives the count.
int pecdays(obscodes* codes, db::dbhandle* h, const char* name, const char* month, int count)
{
    std::string key = monthkey(name, month);
    std::string upper = upperof(key);
    db::cursor c;
    if (seekabove(h, c, key) != 0) return count;
    while (below(c, upper)) {
        dayrec day;
        if (daysumpos(codes, h, c, day) != 0) break;
        // A day on which no record parses has nothing to show.
        if (hasentry(day)) {
            count += putday(day);
            if (count > 80) {
                std::putchar('\n');
                // Subtracting keeps the excess: a count of 83 continues at 3 on the new line.
                count -= 80;
            }
        }
        if (nextday(h, c) != 0) break;
    }
    return count;
}

}  // namespace

void pecline(obscodes* codes, db::dbhandle* h, const char* name, const char* month,
             std::string& type, const monthrec& mr, const char* clauses)
{
    if (mr.npos + mr.nlim <= 0) return;
    char disp[records::DISPLEN];
    records::dispname(disp, name);
    int count = putname(disp);
    count += puttype(type);
    if (clauses != nullptr) count += statewords(mr, clauses);
    if (mr.npos == 0) {
        // Exact comparison works because both fields are copies of stored values; a single limit
        // sets both to the same number.
        if (mr.minlim == mr.maxlim) {
            std::printf("<%2.0f", mr.minlim * 10);
            count += 4;
        } else {
            std::printf("<%2.0f-<%2.0f", mr.minlim * 10, mr.maxlim * 10);
            count += 9;
        }
        if (mr.mlim != ' ') {
            std::putchar(mr.mlim);
            count += 1;
        }
        if (mr.nlim == 1) {
            std::printf("(%d)", mr.limday);
            count += 4;
        }
        std::putchar(' ');
        count += 1;
    } else if (mr.npos == 1) {
        std::printf("%2.0f", mr.minpos * 10);
        // The counts are nominal widths, not what printf wrote: 8.5 on day 7 prints "85(7) ", 6
        // characters, but adds 3 + 5 = 8 when there is no mark.
        count += 3;
        if (mr.mpos != ' ') {
            std::putchar(mr.mpos);
            count += 1;
        }
        std::printf("(%d) ", mr.posday);
        count += 5;
        if (mr.nlim > 0) {
            std::fputs("otherwise negative ", stdout);
            count += 19;
        }
    } else if (mr.maxpos - mr.minpos < 1.5 && mr.maxlim - mr.minpos < 1.5) {
        // Reached when the positives span less than 1.5 magnitudes and no limit is 1.5 or more
        // fainter than the brightest. Positives from 8.0 to 9.2 with a faintest limit of 9.0 print
        // "80-92"; a limit of 9.6 would send the star to the day list.
        if (mr.maxpos == mr.minpos) {
            std::printf("%2.0f", mr.minpos * 10);
            count += 3;
        } else {
            std::printf("%2.0f-%2.0f", mr.minpos * 10, mr.maxpos * 10);
            count += 7;
        }
        if (mr.mpos != ' ') {
            std::putchar(mr.mpos);
            count += 1;
        }
        std::putchar(' ');
        count += 1;
    } else {
        // Assigned, not added, because pecdays starts from the count it is given and may have
        // reduced it at a line feed.
        count = pecdays(codes, h, name, month, count);
    }
    putobslist(codes, count);
}

}  // namespace bulletin
