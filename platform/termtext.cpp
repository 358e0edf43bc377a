#include "platform/termtext.h"

#include <langinfo.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/env.h"

namespace platform {
namespace {

// Whether a locale name says UTF-8 ("en_US.UTF-8", "C.utf8").
bool utf8name(const char* name)
{
    const char* dot = std::strchr(name, '.');
    if (dot == nullptr) return false;
    std::string cs;
    for (const char* p = dot + 1; *p && *p != '@'; ++p)
        if (*p != '-') cs += char(*p | 0x20);
    return cs == "utf8";
}

// The character-type part of the named locale when its character set is UTF-8; nullptr when it
// is another. A locale that is not installed still says what the terminal takes by its name,
// and the C library's own UTF-8 locale then gives the widths.
locale_t utf8locale(const char* name)
{
    locale_t loc = newlocale(LC_CTYPE_MASK, name, locale_t(0));
    if (loc != locale_t(0)) {
        if (std::strcmp(nl_langinfo_l(CODESET, loc), "UTF-8") == 0) return loc;
        freelocale(loc);
        return nullptr;
    }
    if (*name == '\0') {
        for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            const char* v = std::getenv(var);
            if (v && *v) {
                name = v;
                break;
            }
        }
    }
    if (!utf8name(name)) return nullptr;
    loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    return loc != locale_t(0) ? loc : nullptr;
}

// One character through iconv; false when it has no form there.
bool convert(iconv_t cd, const char* p, size_t n, std::string& out)
{
    char buf[16];
    char* in = const_cast<char*>(p);
    char* o = buf;
    size_t left = sizeof buf;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &n, &o, &left) == size_t(-1) || n != 0) return false;
    if (iconv(cd, nullptr, nullptr, &o, &left) == size_t(-1)) return false;
    out.append(buf, size_t(o - buf));
    return true;
}

bool leadbyte(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool trailbyte(unsigned b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// The length of the UTF-8 sequence that begins with b; 0 when b cannot begin one.
size_t utf8len(unsigned b)
{
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}

}  // namespace

TermCodec::TermCodec(const char* localename)
{
    loc_ = utf8locale(localename);
    if (loc_ == nullptr) return;
    for (const char* table : {"CP932", "SHIFT_JIS"}) {
        out_ = iconv_open("UTF-8", table);
        in_ = iconv_open(table, "UTF-8");
        if (out_ != iconv_t(-1) && in_ != iconv_t(-1)) break;
        if (out_ != iconv_t(-1)) iconv_close(out_);
        if (in_ != iconv_t(-1)) iconv_close(in_);
        out_ = in_ = iconv_t(-1);
    }
    ok_ = out_ != iconv_t(-1);
}

TermCodec::~TermCodec()
{
    if (out_ != iconv_t(-1)) iconv_close(out_);
    if (in_ != iconv_t(-1)) iconv_close(in_);
    if (loc_ != nullptr) freelocale(loc_);
}

// One character of n bytes, which the PC-98 screen shows in n columns.
void TermCodec::character(const char* sjis, size_t n, std::string& out)
{
    std::string u;
    int width = -1;
    if (convert(out_, sjis, n, u)) {
        locale_t old = uselocale(loc_);
        std::mbstate_t st{};
        wchar_t wc = 0;
        // One whole character, not one of the private use area: a user-defined character has
        // no glyph on the terminal.
        if (std::mbrtowc(&wc, u.data(), u.size(), &st) == u.size() &&
            !(wc >= 0xE000 && wc <= 0xF8FF))
            width = wcwidth(wc);
        uselocale(old);
    }
    if (width < 1 || size_t(width) > n) {
        out.append(n, '?');
        return;
    }
    out += u;
    out.append(n - size_t(width), ' ');
}

void TermCodec::toterm(const char* p, size_t n, std::string& out)
{
    for (size_t i = 0; i < n; ++i) {
        unsigned b = static_cast<unsigned char>(p[i]);
        if (lead_ >= 0) {
            char pair[2] = {char(lead_), char(b)};
            lead_ = -1;
            if (trailbyte(b)) {
                character(pair, 2, out);
                continue;
            }
            out += '?';
        }
        if (b < 0x80)
            out += char(b);
        else if (leadbyte(b))
            lead_ = int(b);
        else
            character(p + i, 1, out);
    }
}

void TermCodec::endterm(std::string& out)
{
    if (lead_ >= 0) out += '?';
    lead_ = -1;
}

std::string TermCodec::fromterm(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        unsigned b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out += char(b);
            ++i;
            continue;
        }
        size_t n = utf8len(b);
        bool whole = n != 0 && i + n <= text.size();
        for (size_t k = 1; whole && k < n; ++k)
            whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (!whole) {
            out += '?';
            ++i;
            continue;
        }
        if (in_ == iconv_t(-1) || !convert(in_, text.data() + i, n, out)) out += '?';
        i += n;
    }
    return out;
}

namespace {

// The codec of the environment's locale, made at its first use and kept to the end.
TermCodec& hostcodec()
{
    static TermCodec* codec = new TermCodec("");
    return *codec;
}

// A standard stream in front of a terminal: the stream it replaced (closed with it) and the
// stream's own codec.
struct termstream {
    termstream(int f, FILE* u) : fd(f), under(u) {}
    int fd;
    FILE* under;
    TermCodec codec{""};
    std::string buf;
};

// The streams put in front of standard output and standard error; the stream keeps its own
// pointer too, but that one lies in the C library's memory.
termstream* installed[2] = {nullptr, nullptr};

bool writeall(int fd, const std::string& s)
{
    size_t done = 0;
    while (done < s.size()) {
        ssize_t w = ::write(fd, s.data() + done, s.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += size_t(w);
    }
    return true;
}

ssize_t termwrite(void* cookie, const char* p, size_t n)
{
    auto* t = static_cast<termstream*>(cookie);
    t->buf.clear();
    t->codec.toterm(p, n, t->buf);
    return writeall(t->fd, t->buf) ? ssize_t(n) : -1;
}

int termclose(void* cookie)
{
    auto* t = static_cast<termstream*>(cookie);
    t->buf.clear();
    t->codec.endterm(t->buf);
    bool ok = writeall(t->fd, t->buf);
    if (std::fclose(t->under) != 0) ok = false;
    for (termstream*& p : installed)
        if (p == t) p = nullptr;
    delete t;
    return ok ? 0 : -1;
}

void install(FILE*& stream, int mode, termstream*& slot)
{
    int fd = fileno(stream);
    if (fd < 0 || !utf8terminal(fd)) return;
    auto* t = new termstream(fd, stream);
    if (!t->codec.ok()) {
        delete t;
        return;
    }
    cookie_io_functions_t io{};
    io.write = termwrite;
    io.close = termclose;
    FILE* f = fopencookie(t, "w", io);
    if (f == nullptr) {
        delete t;
        return;
    }
    std::setvbuf(f, nullptr, mode, BUFSIZ);
    std::fflush(stream);
    stream = f;
    slot = t;
}

}  // namespace

bool utf8terminal(int fd)
{
    if (isatty(fd) != 1) return false;
    const char* setting = getenv("PC98_CONSOLE");
    if (setting && strcasecmp(setting, "sjis") == 0) return false;
    return hostcodec().ok();
}

void termtext()
{
    static bool done = false;
    if (done) return;
    done = true;
    install(stdout, _IOLBF, installed[0]);
    install(stderr, _IONBF, installed[1]);
}

void termanswer(std::string& line)
{
    if (utf8terminal(0)) line = hostcodec().fromterm(line);
}

}  // namespace platform
