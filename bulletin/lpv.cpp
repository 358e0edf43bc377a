/*
 * Builds a star's report text by walking its records month by month into cells and appending each
 * cell to a line. The three-month form uses three bins per month and the twelve-month form one
 * cell, but both go through walkmonth and fmtcell. lpvline and pulsline empty the shared code list
 * first, let the walks refill it, and print only if the summed count is above zero, since the
 * codes can be sorted and written only after the last month.
 */
#include "bulletin/lpv.h"

#include <cstdio>
#include <cstring>

#include "bulletin/bltnline.h"
#include "records/starname.h"

namespace bulletin {

int visband(const records::magrec& m)
{
    char band = m.mode[0];
    return band == 'B' || band == 'I' || band == 'R' || band == 'C' ? 0 : 1;
}

void addcode4(lpvcodes* lc, const char* code) { pushcode(lc->lpvobs, code); }

int binof(int day)
{
    // Day 9 gives 0, day 10 gives 1, and day 31 gives 3, which is capped to stay inside the three
    // bins.
    int bin = day / 10;
    if (bin > 2) return 2;
    return bin < 0 ? 0 : bin;
}

void fmtcell(std::string& line, const cellrec& cell)
{
    // One positive observation outranks any number of limits, and testing npos first keeps the
    // division from zero. Magnitudes 8.2 and 8.4 give 16.6 / 2 * 10 = 83.
    if (cell.npos > 0)
        line += strfmt(" %3.0f ", cell.sum / cell.npos * 10);
    else if (cell.nlim > 0)
        line += strfmt("<%3.0f ", cell.maxlim * 10);
    else
        line += " --- ";
}

void fmtbins(std::string& line, const cellrec bins[3])
{
    for (int i = 0; i < 3; ++i) fmtcell(line, bins[i]);
}

namespace {

void startcell(cellrec& cell)
{
    cell.sum = 0;
    // Lies below real magnitudes, so the first limit replaces it; fmtcell reads maxlim only when
    // nlim is above zero.
    cell.maxlim = -10000.0;
    cell.npos = 0;
    cell.nlim = 0;
}

// Walks the star's records of a month and counts each counted record into the cell that
// cellof chooses from its day. 0 when the first step found the end of the data, else 1.
template <typename F>
int walkmonth(lpvcodes* lc, db::dbhandle* h, const char* name, const char* month, F cellof)
{
    return eachmonthrec(h, name, month, [&](const records::obsrec& rec, const char* key) {
        if (rec.mark == 'E' || !visband(rec.m)) return;
        // The cell comes back by reference, so the updates below land in the caller's own cell.
        cellrec& cell = cellof(keyday(key));
        addcode4(lc, rec.obs);
        if (rec.m.flag == ' ') {
            cell.sum += rec.m.mag;
            ++cell.npos;
        } else if (rec.m.flag == '<') {
            if (rec.m.mag > cell.maxlim) cell.maxlim = rec.m.mag;
            ++cell.nlim;
        }
    });
}

// The display name in 11 columns, with a blank after one of 11 or more characters.
std::string namefield(const char* name)
{
    char disp[records::DISPLEN];
    records::dispplain(disp, name);
    std::string field = strfmt("%-11s", disp);
    if (std::strlen(disp) >= 11) field += ' ';
    return field;
}

}  // namespace

int lpvmonth(lpvcodes* lc, db::dbhandle* h, const char* name, const char* month, std::string& line)
{
    cellrec bins[3];
    for (cellrec& b : bins) startcell(b);
    if (!walkmonth(lc, h, name, month, [&](int day) -> cellrec& { return bins[binof(day)]; })) {
        // As wide as three empty cells, 15 characters, so the following months stay aligned.
        line += " ---  ---  --- ";
        return 0;
    }
    fmtbins(line, bins);
    int n = 0;
    for (const cellrec& b : bins) n += b.npos + b.nlim;
    return n;
}

void putlpvobs(lpvcodes* lc, const char* comment)
{
    sortcodes(lc->lpvobs);
    const std::vector<std::string>& codes = lc->lpvobs.codes;
    std::printf(" (%s) ", comment);
    for (size_t i = 0; i < codes.size(); ++i) {
        if (i > 0) std::putchar(',');
        std::fputs(codes[i].c_str(), stdout);
    }
    std::putchar('\n');
}

void lpvline(lpvcodes* lc, db::dbhandle* h, const char* name, int year, int month,
             const char* comment)
{
    clearcodes(lc->lpvobs);
    std::string line = namefield(name);
    int total = 0;
    for (int back = 2; back >= 0; --back) {
        int y = year;
        int m = month - back;
        // For January 2024 the loop asks for 202311, 202312 and 202401.
        if (m < 1) {
            m += 12;
            y -= 1;
        }
        total += lpvmonth(lc, h, name, strfmt("%04d%02d", y, m).c_str(), line);
    }
    if (total > 0) {
        std::fputs(line.c_str(), stdout);
        putlpvobs(lc, comment);
    }
}

void pulsmonths(int year, int month, int years[12], int months[12])
{
    int y = year - 1;
    int m = month + 1;
    // May 2024 starts at June 2023, but December 2024 starts at January 2024, within the same
    // year.
    if (m >= 13) {
        y = year;
        m = 1;
    }
    for (int i = 0; i < 12; ++i) {
        years[i] = y;
        months[i] = m;
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
}

int pulsmonth(lpvcodes* lc, db::dbhandle* h, const char* name, const char* month, std::string& line)
{
    cellrec cell;
    startcell(cell);
    if (!walkmonth(lc, h, name, month, [&](int) -> cellrec& { return cell; })) {
        line += " --- ";
        return 0;
    }
    fmtcell(line, cell);
    return cell.npos + cell.nlim;
}

void putspaces(int n)
{
    for (; n > 0; --n) std::putchar(' ');
}

void putpulsobs(lpvcodes* lc, const char* type)
{
    sortcodes(lc->lpvobs);
    const std::vector<std::string>& codes = lc->lpvobs.codes;
    int count = std::printf(" (%s)", type);
    // A one-letter type prints 4 characters and gets 4 blanks; a longer type that passes column 8
    // keeps its real width in the count.
    if (count < 8) {
        putspaces(8 - count);
        count = 8;
    }
    size_t n = codes.size();
    for (size_t i = 0; i < n; ++i) {
        std::fputs(codes[i].c_str(), stdout);
        count += static_cast<int>(codes[i].size());
        if (i + 1 < n) {
            std::putchar(',');
            count += 1;
            // Breaking only after a comma means the last code leaves no empty continuation line.
            // Three-character codes take four columns each, so 8 + 17 * 4 = 76 breaks the line
            // after 17 codes.
            if (count > 75) {
                std::fputs("\n        ", stdout);
                count = 8;
            }
        }
    }
    std::putchar('\n');
}

void pulsline(lpvcodes* lc, db::dbhandle* h, const char* name, int year, int month,
              const char* type)
{
    clearcodes(lc->lpvobs);
    std::string line = namefield(name);
    int years[12], months[12];
    pulsmonths(year, month, years, months);
    int total = 0;
    for (int i = 0; i < 12; ++i)
        total += pulsmonth(lc, h, name, strfmt("%04d%02d", years[i], months[i]).c_str(), line);
    if (total > 0) {
        std::printf("%s\n", line.c_str());
        putpulsobs(lc, type);
    }
}

}  // namespace bulletin
