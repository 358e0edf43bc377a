/*
 * Checks a bulletin's month argument, opens its inputs, walks star lists and key ranges, and
 * prints the fields of a star's line. bltnopen tests the argument before it opens the database and
 * then the list; eachstar later closes the list, while the database stays with the caller.
 * monthkey and upperof give the two ends of a range, seekabove places a cursor past the lower end,
 * and below tells when to stop. The print routines keep no position: each returns its column
 * count.
 */
#include "bulletin/bltnline.h"

#include <algorithm>
#include <cstring>

#include "records/dates.h"
#include "records/obsrec.h"
#include "records/sysdb.h"
#include "records/text.h"

namespace bulletin {

int chkmonth(int argc, char** argv, const char* usage, int digits)
{
    if (argc < 2) {
        std::fputs(usage, stderr);
        return 1;
    }
    const char* arg = argv[1];
    // The length test comes first because the digit loop and dig2 read six characters. With digits
    // 0 nothing else is tested, so the caller must check the range itself, as bltnmira does.
    bool bad = std::strlen(arg) != 6;
    if (!bad && digits) {
        for (int i = 0; i < 6; ++i)
            if (arg[i] < '0' || arg[i] > '9') bad = true;
        if (!bad && records::dig2(arg + 4) > 12) bad = true;
    }
    if (bad) {
        std::fputs("YYYYMM argument error\n", stderr);
        return 1;
    }
    return 0;
}

FILE* openlist(const char* name)
{
    std::string path = records::syspath(name);
    return platform::openorsay(path, "r", "%s not exist\n", path.c_str());
}

int bltnopen(bltnrun* run, int argc, char** argv, const char* usage, int digits,
             const char* listname)
{
    if (chkmonth(argc, argv, usage, digits) != 0) return 1;
    // This points into argv and is no copy, so it is valid as long as the argument is.
    run->yyyymm = argv[1];
    run->year = records::getyear(run->yyyymm);
    run->month = records::dig2(run->yyyymm + 4);
    run->db = db::opendb(nullptr, 100);
    if (run->db == nullptr) return 1;
    run->list = openlist(listname);
    if (run->list == nullptr) {
        db::closedb(run->db);
        run->db = nullptr;
        return 1;
    }
    return 0;
}

void putcvhead(int year, int month, long day0)
{
    std::printf("  ORVIN CV  Bulletin  %d.%d", year, month);
    std::printf("   (JD 0d = %5ld)\n", day0);
    std::printf("%43sedited by R. Vesk\n", "");
    std::printf("%22sDwarf Novae\n\n", "");
}

void putpectitle() { std::fputs("\n          Other Cataclysmic and Peculiar Objects\n\n", stdout); }

bool readlimited(platform::LineReader& in, size_t limit, std::string& line)
{
    if (!in.next(line)) return false;
    // The line as a C text of at most limit characters, then cut at its line end.
    line.resize(std::strlen(line.c_str()));
    if (line.size() > limit) line.resize(limit);
    records::chopnl(line);
    return true;
}

bool nextstar(platform::LineReader& in, listline& star)
{
    std::string line;
    if (!readlimited(in, LISTMAX, line)) return false;
    // eachstar passes the same object for each line, so without this reset a line with no clauses
    // would keep those of the star before.
    star = listline();
    size_t b1 = line.find(' ');
    star.name = line.substr(0, b1);
    if (b1 != std::string::npos) {
        star.comment = line.substr(b1 + 1);
        size_t b2 = line.find(' ', b1 + 1);
        // For "AB UG x y" the type is "UG", the clauses are "x y" and the comment is "UG x y". Two
        // blanks in a row give an empty type.
        star.type = line.substr(b1 + 1, b2 == std::string::npos ? std::string::npos : b2 - b1 - 1);
        if (b2 != std::string::npos) star.clauses = line.substr(b2 + 1);
    }
    if (star.name.size() > FIELDMAX) star.name.resize(FIELDMAX);
    if (star.type.size() > FIELDMAX) star.type.resize(FIELDMAX);
    return true;
}

std::string monthkey(const char* name, const char* month)
{
    return std::string(name) + ' ' + month;
}

// 0x7F sorts after the printable ASCII characters, so "AB 20240315.5" lies below the upper end of
// "AB 202403", while "AB 202404" lies above it.
std::string upperof(const std::string& key) { return key + '\x7f'; }

int seekabove(db::dbhandle* h, db::cursor& c, const std::string& text)
{
    db::setkey(c, text.c_str());
    // A text longer than a key was cut to its first 59 bytes: pass over the keys that lie
    // between the cut text and the whole one.
    for (;;) {
        if (db::getnext(h, &c) != 0) return -1;
        if (std::strcmp(c.key, text.c_str()) > 0) return 0;
    }
}

int nextday(db::dbhandle* h, db::cursor& c)
{
    const char* blank = std::strchr(c.key, ' ');
    if (blank == nullptr) return -1;
    // The text is copied out of c.key before seekabove moves the cursor and changes that key. From
    // "AB 20240315.5" it becomes "AB 20240315"; min keeps the copy inside a key with a shorter
    // date.
    std::string upper(c.key, static_cast<size_t>(blank - c.key) + 1);
    upper.append(blank + 1, std::min<size_t>(8, std::strlen(blank + 1)));
    return seekabove(h, c, upperof(upper));
}

bool below(const db::cursor& c, const std::string& upper)
{
    return std::strcmp(c.key, upper.c_str()) < 0;
}

int eachmonthrec(db::dbhandle* h, const char* name, const char* month,
                 const std::function<void(const records::obsrec& rec, const char* key)>& each)
{
    std::string key = monthkey(name, month);
    std::string upper = upperof(key);
    db::cursor c;
    if (seekabove(h, c, key) != 0) return 0;
    // The first key found may already belong to a later month or another star; the loop then makes
    // no turn and the result is still 1.
    while (below(c, upper)) {
        records::obsrec rec;
        rec.m.mag = 0;
        rec.m.jd = 0;
        if (records::parseobs(rec, c.key) == 0) each(rec, c.key);
        if (db::getnext(h, &c) != 0) break;
    }
    return 1;
}

int keyday(const char* key)
{
    const char* blank = std::strchr(key, ' ');
    if (blank == nullptr || std::strlen(blank) < 9) return 0;
    return records::dig2(blank + 7);
}

void unbar(char* text)
{
    for (; *text; ++text)
        if (*text == '_') *text = ' ';
}

void unbar(std::string& text)
{
    for (char& ch : text)
        if (ch == '_') ch = ' ';
}

int putname(const char* disp)
{
    std::printf("%-11s", disp);
    // The format pads a short name but does not cut a long one, so a full field needs its own
    // blank before the type.
    if (std::strlen(disp) >= 11) {
        std::putchar(' ');
        return 12;
    }
    return 11;
}

int puttype(std::string& type)
{
    unbar(type);
    std::printf("(%s) ", type.c_str());
    return static_cast<int>(type.size()) + 3;
}

int putitem(const std::string& item, int count)
{
    int len = static_cast<int>(item.size());
    // At count 70 an item of 7 characters still fits, while one of 8 wraps and leaves the count at
    // 19.
    if (count + len > 77) {
        std::fputs("\n           ", stdout);
        count = 11 + len;
    } else {
        count += len;
    }
    std::fputs(item.c_str(), stdout);
    return count;
}

std::string strfmt(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    va_list copy;
    // The measuring pass uses up ap, so the second pass needs its own copy.
    va_copy(copy, ap);
    int n = std::vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, copy);
    va_end(copy);
    return out;
}

void eachstar(FILE* list, const std::function<void(const listline& star)>& fn)
{
    {
        // The inner block ends the reader before its file is closed.
        platform::LineReader in(list);
        listline star;
        while (nextstar(in, star)) fn(star);
    }
    std::fclose(list);
}

}  // namespace bulletin
