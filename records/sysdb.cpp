// The system databases VARTYPE and ALIAS, found through SYS2, and starexist.
#include "records/sysdb.h"

#include <cstdio>
#include <cstring>

#include "platform/env.h"
#include "records/text.h"

namespace records {

namespace {

constexpr int DEFAULTKB = 70;

// Opens a system database on its first use; false when it is not open (now or from before).
bool ensureopen(db::dbhandle*& h, openstate& state, const char* name, int kb)
{
    // The size kb counts only here, on the first attempt; a different kb in a later lookup changes
    // nothing while the database stays open.
    if (state == openstate::nottried) {
        h = opensysdb(name, kb > 0 ? kb : DEFAULTKB);
        state = h ? openstate::open : openstate::failed;
    }
    return state == openstate::open;
}

// Copies at most KEYLEN - 1 characters of text into out (KEYLEN bytes).
void copykey(char* out, const char* text) { copycut(out, text, db::KEYLEN - 1); }

// line with its first word replaced by word, into out: 0, or -1 when that would exceed 59
// characters.
int renamed(std::string& out, const char* line, const char* word)
{
    size_t first = std::strcspn(line, " ");
    const char* rest = line + first;
    // rest begins with the blank after the first word, or is empty when line is a single word.
    // With a rest of 54 characters, a word of 5 makes 59 and passes; a word of 6 makes 60 and is
    // refused.
    if (std::strlen(rest) + std::strlen(word) > static_cast<size_t>(db::KEYLEN - 1)) return -1;
    out = std::string(word) + rest;
    return 0;
}

}  // namespace

std::string syspath(const char* name)
{
    std::string path;
    if (const char* dir = platform::getenv("SYS2")) {
        path = dir;
        char last = path.back();
        if (last != '\\' && last != ':') path += '\\';
    }
    // A null name yields the directory part alone.
    if (name != nullptr) path += name;
    return path;
}

db::dbhandle* opensysdb(const char* name, int kb)
{
    if (name == nullptr) {
        std::fputs("illegal function call - opensysdb\n", stderr);
        std::fputs("null pointer not allowed\n", stderr);
        return nullptr;
    }
    return db::opendb(syspath(name).c_str(), kb);
}

// closevartype leaves the handle alone unless the state is open, so a record already closed by
// hand is not closed twice.
vartypedb::~vartypedb() { closevartype(this); }

int getvartype(vartypedb* vt, char* out, const char* name, int kb)
{
    out[0] = '\0';
    if (!ensureopen(vt->h, vt->state, "VARTYPE", kb)) return -1;
    // Before the first success the remembered name is empty and result is -1, so an empty name is
    // answered -1 here.
    if (std::strcmp(name, vt->name) == 0) {
        std::strcpy(out, vt->type);
        return vt->result;
    }
    // A name of 59 characters would fill a key by itself, with no room for the blank that must
    // precede the type.
    if (std::strlen(name) >= db::KEYLEN - 1) return -1;
    db::cursor c;
    db::setkey(c, name);
    if (db::getnext(vt->h, &c) != 0) return -1;
    // The search may land on a key of another star, so the whole first word is compared: CYGS must
    // not take the type of CYGSS.
    if (firstword(c.key) != name) return -1;
    const char* blank = std::strchr(c.key, ' ');
    if (blank == nullptr) return -1;
    firstword(out, db::KEYLEN, blank + 1);
    // Stored only once the lookup has succeeded, so a failed one leaves the earlier answer in
    // place.
    copykey(vt->name, name);
    copykey(vt->type, out);
    vt->result = 0;
    return 0;
}

int closevartype(vartypedb* vt)
{
    if (vt->state != openstate::open) return -1;
    db::closedb(vt->h);
    vt->h = nullptr;
    // Back to nottried so that the next lookup opens it again; a failed state never gets here and
    // stays failed.
    vt->state = openstate::nottried;
    return 0;
}

int starexist(db::dbhandle* h, const char* name)
{
    if (h == nullptr || std::strlen(name) >= static_cast<size_t>(db::KEYLEN)) return 0;
    db::cursor c;
    db::setkey(c, name);
    if (db::getnext(h, &c) != 0) return 0;
    return firstword(c.key) == name ? 1 : 0;
}

aliasdb::~aliasdb() { closealias(this); }

int aliasname(aliasdb* al, char* out, const char* name, int kb, int verbose)
{
    // Filled before the open, so the caller has a usable name even when ALIAS cannot be opened.
    copykey(out, name);
    if (!ensureopen(al->h, al->state, "ALIAS", kb)) return -1;
    std::string current = name;
    bool toolong = std::strlen(name) >= static_cast<size_t>(db::KEYLEN);
    int steps = 0;
    // The bound ends circular entries: with A to B and B to A, ten steps finish at A and the
    // result is still 0.
    while (steps < 10) {
        if (toolong || !starexist(al->h, current.c_str())) {
            if (steps == 0 && verbose) std::printf("    original  %s\n", name);
            break;
        }
        if (verbose) std::printf("    renamed  %s\n", name);
        db::cursor c;
        db::setkey(c, current.c_str());
        if (db::getnext(al->h, &c) != 0) break;
        const char* blank = std::strchr(c.key, ' ');
        if (blank == nullptr || blank[1] == '\0') {
            ++steps;
            continue;
        }
        const char* p = blank + 1;
        while (*p == ' ') ++p;
        size_t len = std::strcspn(p, " ");
        // Nothing but blanks after the old name, or a new name too long for a key, ends the chain
        // at the name reached so far.
        if (len == 0 || len >= static_cast<size_t>(db::KEYLEN)) break;
        current.assign(p, len);
        ++steps;
    }
    if (steps == 0) return -1;
    copykey(out, current.c_str());
    return 0;
}

int aliasline(aliasdb* al, char* out, size_t size, const char* in, int kb, int verbose)
{
    if (size == 0) return -1;
    size_t len = std::strlen(in);
    if (len >= size) {
        std::memcpy(out, in, size - 1);
        out[size - 1] = '\0';
        if (verbose) std::printf("too long - %s\n", in);
        return -1;
    }
    // From here on each early return leaves out equal to in. The two buffers must not overlap,
    // since memcpy is used.
    std::memcpy(out, in, len + 1);
    char newname[db::KEYLEN];
    // An ALIAS that cannot be opened also ends here with 0, the line passing through unmapped.
    if (aliasname(al, newname, firstword(in).c_str(), kb, verbose) != 0) return 0;
    std::string line;
    // The limit of 59 characters applies only to a line that was mapped; a longer one without an
    // entry has already been returned whole.
    if (renamed(line, in, newname) != 0 || line.size() >= size) {
        if (verbose) std::printf("too long - %s\n", in);
        return -1;
    }
    std::memcpy(out, line.c_str(), line.size() + 1);
    return 0;
}

int closealias(aliasdb* al)
{
    if (al->state != openstate::open) return -1;
    db::closedb(al->h);
    al->h = nullptr;
    al->state = openstate::nottried;
    return 0;
}

int replname(char* line, const char* word)
{
    // Built apart from line, so word may itself point into line.
    std::string result;
    if (renamed(result, line, word) != 0) return -1;
    std::memcpy(line, result.c_str(), result.size() + 1);
    return 0;
}

}  // namespace records
