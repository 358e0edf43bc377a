// Shift-JIS text on a UTF-8 terminal: the conversion column for column, the answers typed
// back, and the standard streams of a process on a pseudo-terminal, a pipe and a file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/runstatus.h"
#include "platform/termtext.h"
#include "tests/support/files.h"
#include "tests/support/runprog.h"

namespace {

std::string toterm(platform::TermCodec& c, const std::string& sjis)
{
    std::string out;
    c.toterm(sjis.data(), sjis.size(), out);
    c.endterm(out);
    return out;
}

// The columns a UTF-8 text takes on a terminal of the C library's UTF-8 locale.
int columns(const std::string& u)
{
    locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    locale_t old = uselocale(loc);
    std::mbstate_t st{};
    int n = 0;
    for (size_t i = 0; i < u.size();) {
        wchar_t wc;
        size_t r = std::mbrtowc(&wc, u.data() + i, u.size() - i, &st);
        if (r == 0 || r > u.size() - i) {
            n = -1000;
            break;
        }
        int w = wcwidth(wc);
        n += w < 0 ? -1000 : w;
        i += r;
    }
    uselocale(old);
    freelocale(loc);
    return n;
}

TEST(TermText, ShiftJisBecomesUtf8ColumnForColumn)
{
    platform::TermCodec c("C.UTF-8");
    ASSERT_TRUE(c.ok());
    // clang-format off
    struct {
        const char* what;
        std::string sjis, term;
    } cases[] = {
        {"ASCII as it is: the yen sign's byte stays a backslash", "C:\\SYS2\\~x\t\x1b[2J", "C:\\SYS2\\~x\t\x1b[2J"},
        {"Greek alpha of a star name, one column wide: a blank after it", "\x83\xbf" "Cyg|", "\xce\xb1 Cyg|"},
        {"Greek omega", "\x83\xd6" "Aur", "\xcf\x89 Aur"},
        {"kanji, two columns", "\x93\xfc\x97\xcd\x83\x47\x83\x89\x81\x5b", "入力エラー"},
        {"pgram's prompt", "\x8d\xc5\x8f\xac\x8e\xfc\x8a\xfa[day]=", "最小周期[day]="},
        {"half-width katakana, one byte and one column", "\xb1\xdd", "ｱﾝ"},
        {"a line of a box, one column wide", "\x84\x9f\x84\x9f", "─ ─ "},
        {"NEC special character of row 13", "\x87\x40", "① "},
        {"IBM extension", "\xfa\x40", "ⅰ "},
        {"user-defined character", "\xf0\x40", "??"},
        {"unassigned code", "\x85\x40", "??"},
        {"lead byte before a line end", "\x83\n", "?\n"},
        {"lead byte before a blank", "\x83 x", "? x"},
        {"lead byte at the end", "ab\x83", "ab?"},
        {"bytes that are no character", "\x80\xa0\xfd\xfe\xff", "?????"},
    };
    // clang-format on
    for (const auto& k : cases) EXPECT_EQ(toterm(c, k.sjis), k.term) << k.what;

    // A character split over two writes arrives whole.
    std::string out;
    c.toterm("x\x83", 2, out);
    EXPECT_EQ(out, "x");
    c.toterm("\xbf", 1, out);
    c.endterm(out);
    EXPECT_EQ(out, "x\xce\xb1 ");
}

TEST(TermText, EveryCodeKeepsItsColumns)
{
    // Whatever a byte or a pair becomes, it takes on the terminal the columns of its bytes.
    platform::TermCodec c("C.UTF-8");
    ASSERT_TRUE(c.ok());
    for (int b = 0x20; b < 0x100; ++b) {
        if (b == 0x7f) continue;
        bool lead = (b >= 0x81 && b <= 0x9f) || b >= 0xe0;
        if (!lead) {
            std::string u = toterm(c, std::string(1, char(b)));
            ASSERT_EQ(columns(u), 1) << std::hex << b << " -> " << u;
            continue;
        }
        for (int t = 0x20; t < 0x100; ++t) {
            if (t == 0x7f) continue;
            std::string u = toterm(c, {char(b), char(t)});
            ASSERT_EQ(columns(u), 2) << std::hex << b << " " << t << " -> " << u;
        }
    }
}

TEST(TermText, Utf8AnswersBecomeShiftJis)
{
    platform::TermCodec c("C.UTF-8");
    ASSERT_TRUE(c.ok());
    // clang-format off
    struct {
        const char* what;
        std::string typed, sjis;
    } cases[] = {
        {"ASCII as it is", "CYGSS \\~ 20261101", "CYGSS \\~ 20261101"},
        {"Greek letter", "\xce\xb1 Ori", "\x83\xbf Ori"},
        {"kanji", "入力", "\x93\xfc\x97\xcd"},
        {"half-width katakana", "ｱ", "\xb1"},
        {"a character Shift-JIS lacks", "\xf0\x9f\x98\x80x", "?x"},
        {"a byte that is no UTF-8", "a\xff" "b", "a?b"},
        {"a sequence cut short", "\xce" "A\xe5\x85", "?A??"},
    };
    // clang-format on
    for (const auto& k : cases) EXPECT_EQ(c.fromterm(k.typed), k.sjis) << k.what;
    // Every Greek letter the star names use comes back as the bytes the kit writes.
    for (int g = 0; g < 24; ++g) {
        std::string sjis = {char(0x83), char(0xbf + g)};
        std::string u = toterm(c, sjis);
        u.pop_back();  // the blank that keeps the column
        EXPECT_EQ(c.fromterm(u), sjis) << g;
    }
}

TEST(TermText, OnlyAUtf8LocaleTakesTheConversion)
{
    struct {
        const char* locale;
        bool ok;
    } cases[] = {
        {"C.UTF-8", true},
        {"C", false},
        {"POSIX", false},
        {"xx_XX.UTF-8", true},  // named but not installed: its name counts
        {"xx_XX.utf8@euro", true},
        {"xx_XX.ISO-8859-1", false},
        {"xx_XX", false},
    };
    for (const auto& k : cases) EXPECT_EQ(platform::TermCodec(k.locale).ok(), k.ok) << k.locale;
}

// A child on a pseudo-terminal with the environment given (an empty value unsets); what it
// wrote on the terminal, with the terminal's CR LF line ends back to LF, and its status.
struct ptyrun {
    std::string term;
    int status = -1;
};

ptyrun onpty(const std::map<std::string, std::string>& env, const std::function<void()>& child,
             const std::string& typed = "")
{
    // What is typed waits until the child says on ready that it has the terminal.
    ptyrun r;
    int ready[2];
    if (pipe(ready) != 0) return r;
    // The child's whole environment is its own (an empty value leaves a variable out), built
    // before the fork.
    std::map<std::string, std::string> set;
    for (const auto& e : env)
        if (!e.second.empty()) set[e.first] = e.second;
    std::vector<std::string> envs = kittest::ownenv(set);
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) return r;
    if (pid == 0) {
        close(ready[0]);
        clearenv();
        for (std::string& e : envs) putenv(&e[0]);
        if (write(ready[1], "r", 1) != 1) _exit(1);
        close(ready[1]);
        child();
        _exit(0);
    }
    close(ready[1]);
    char go = 0;
    if (read(ready[0], &go, 1) != 1) r.status = -2;
    close(ready[0]);
    if (!typed.empty() && r.status != -2) {
        if (write(master, typed.data(), typed.size()) != ssize_t(typed.size())) r.status = -2;
    }
    char buf[256];
    ssize_t n;
    while ((n = read(master, buf, sizeof buf)) > 0) r.term.append(buf, size_t(n));
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    if (r.status != -2) r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    for (size_t p; (p = r.term.find("\r\n")) != std::string::npos;) r.term.replace(p, 2, "\n");
    return r;
}

const char* const SJIS_OUT = "\x83\xbf Cyg|\x93\xfc\x97\xcd C:\\SYS\n";
const char* const SJIS_ERR =
    "\x83\xd6"
    "Aur\n";
const char* const UTF8_OUT = "\xce\xb1  Cyg|入力 C:\\SYS\n";
const char* const UTF8_ERR = "\xcf\x89 Aur\n";

TEST(TermText, StandardStreamsOnATerminal)
{
    const std::string raw = std::string(SJIS_OUT) + SJIS_ERR;
    // clang-format off
    struct {
        const char* what;
        std::map<std::string, std::string> env;
        std::string term;
    } cases[] = {
        {"UTF-8 locale", {{"LC_ALL", "C.UTF-8"}, {"PC98_CONSOLE", ""}}, std::string(UTF8_OUT) + UTF8_ERR},
        {"UTF-8 by LANG", {{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", "C.UTF-8"}, {"PC98_CONSOLE", ""}},
         std::string(UTF8_OUT) + UTF8_ERR},
        {"PC98_CONSOLE=sjis keeps the bytes", {{"LC_ALL", "C.UTF-8"}, {"PC98_CONSOLE", "sjis"}}, raw},
        {"a locale of another character set", {{"LC_ALL", "C"}, {"PC98_CONSOLE", ""}}, raw},
    };
    // clang-format on
    for (const auto& k : cases) {
        ptyrun r = onpty(k.env, [] {
            platform::termtext();
            platform::termtext();  // a second call changes nothing
            std::fputs(SJIS_OUT, stdout);
            std::fflush(stdout);
            std::fputs(SJIS_ERR, stderr);
            _exit(platform::endrun(0));
        });
        EXPECT_EQ(r.status, 0) << k.what;
        EXPECT_EQ(r.term, k.term) << k.what;
    }
}

TEST(TermText, FilesAndPipesTakeTheBytesAsWritten)
{
    // Standard output a pipe and standard error a file, on a UTF-8 terminal: neither changes,
    // nor is either stream replaced.
    kittest::scopeddir dir;
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    ptyrun r = onpty({{"LC_ALL", "C.UTF-8"}}, [&] {
        close(p[0]);
        dup2(p[1], 1);
        int f = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(f, 2);
        FILE* out = stdout;
        FILE* err = stderr;
        platform::termtext();
        std::fputs(SJIS_OUT, stdout);
        std::fputs(SJIS_ERR, stderr);
        _exit(stdout == out && stderr == err ? platform::endrun(0) : 9);
    });
    close(p[1]);
    std::string piped;
    char buf[256];
    ssize_t n;
    while ((n = read(p[0], buf, sizeof buf)) > 0) piped.append(buf, size_t(n));
    close(p[0]);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(piped, SJIS_OUT);
    EXPECT_EQ(dir.file("err.txt"), SJIS_ERR);
    EXPECT_EQ(r.term, "");
}

TEST(TermText, EveryProgramConvertsFromItsStart)
{
    // lineappend with its input from a file and its output on the terminal.
    kittest::scopeddir dir;
    kittest::writefile("in.txt", "\x83\xbf Cyg\n#\x83\xbf\n");
    std::string prog = kittest::binpath("lineappend");
    for (const char* setting : {"", "sjis"}) {
        ptyrun r = onpty({{"LC_ALL", "C.UTF-8"}, {"PC98_CONSOLE", setting}}, [&] {
            int f = open("in.txt", O_RDONLY);
            dup2(f, 0);
            execl(prog.c_str(), "lineappend", "Kis", static_cast<char*>(nullptr));
            _exit(127);
        });
        EXPECT_EQ(r.status, 0) << setting;
        EXPECT_EQ(r.term,
                  *setting ? "\x83\xbf Cyg Kis\n#\x83\xbf\n" : "\xce\xb1  Cyg Kis\n#\xce\xb1 \n")
            << setting;
    }
}

TEST(TermText, AnswersTypedOnATerminalComeAsShiftJis)
{
    // clang-format off
    struct {
        const char* what;
        std::map<std::string, std::string> env;
        bool terminal;
        std::string answer;
    } cases[] = {
        {"UTF-8 terminal", {{"LC_ALL", "C.UTF-8"}, {"PC98_CONSOLE", ""}}, true, "\x83\xbf Ori \x93\xfc"},
        {"PC98_CONSOLE=sjis", {{"LC_ALL", "C.UTF-8"}, {"PC98_CONSOLE", "sjis"}}, true, "\xce\xb1 Ori 入"},
        {"standard input a pipe", {{"LC_ALL", "C.UTF-8"}, {"PC98_CONSOLE", ""}}, false, "\xce\xb1 Ori 入"},
    };
    // clang-format on
    for (const auto& k : cases) {
        int res[2], in[2];
        ASSERT_EQ(pipe(res), 0);
        ASSERT_EQ(pipe(in), 0);
        if (!k.terminal) {
            EXPECT_EQ(write(in[1], "\xce\xb1 Ori 入\n", 11), 11);
        }
        ptyrun r = onpty(
            k.env,
            [&] {
                close(res[0]);
                close(in[1]);
                if (!k.terminal) dup2(in[0], 0);
                std::string line;
                int c;
                while ((c = std::getc(stdin)) != EOF && c != '\n') line += char(c);
                platform::termanswer(line);
                _exit(write(res[1], line.data(), line.size()) == ssize_t(line.size()) ? 0 : 1);
            },
            k.terminal ? "\xce\xb1 Ori 入\n" : "");
        close(in[0]);
        close(in[1]);
        close(res[1]);
        std::string got;
        char buf[64];
        ssize_t n;
        while ((n = read(res[0], buf, sizeof buf)) > 0) got.append(buf, size_t(n));
        close(res[0]);
        EXPECT_EQ(r.status, 0) << k.what;
        EXPECT_EQ(got, k.answer) << k.what;
    }
}

}  // namespace
