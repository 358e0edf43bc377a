#include "platform/keys.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <deque>

#include "platform/cleanup.h"
#include "platform/clock.h"
#include "platform/progexit.h"
#include "platform/script.h"
#include "platform/vram.h"

namespace platform {
namespace {

struct termios saved;
volatile int raw = 0;

void restoreterm()
{
    if (raw) {
        tcsetattr(0, TCSANOW, &saved);
        raw = 0;
    }
}

// Raw mode only while keys are read: no line editing, no echo, signals still work. False when
// standard input is no terminal.
bool rawon()
{
    static bool registered = false;
    if (!isatty(0) || tcgetattr(0, &saved) != 0) return false;
    if (!registered) {
        atcleanup(restoreterm);
        registered = true;
    }
    struct termios t = saved;
    t.c_lflag &= ~tcflag_t(ICANON | ECHO);
    t.c_iflag &= ~tcflag_t(ICRNL);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    raw = 1;
    tcsetattr(0, TCSANOW, &t);
    return true;
}

// Whether stdio already holds bytes of standard input that poll cannot see.
bool stdiobuffered()
{
#ifdef __GLIBC__
    return stdin->_IO_read_ptr < stdin->_IO_read_end;
#else
    return false;
#endif
}

class HostKeyboard final : public Keyboard {
public:
    int kbhit() override
    {
        if (scriptactive()) return scriptkbhit();
        // Standard input that is no terminal holds the answers of line reads as well: only a
        // blocking key read takes from it, so kbflush cannot swallow them.
        bool tty = rawon();
        ring();
        if (tty) {
            terminal(0);
            restoreterm();
        }
        return !keys_.empty();
    }

    int getch() override
    {
        if (scriptactive()) return scriptgetch();
        // The terminal stays raw for the whole wait, so nothing typed meanwhile is echoed.
        bool tty = rawon();
        eof_ = false;
        for (;;) {
            pump(20, tty);
            if (!keys_.empty()) {
                if (tty) restoreterm();
                int k = keys_.front();
                keys_.pop_front();
                return k;
            }
            if (eof_ && !state()[ST_VIEWER]) {
                std::fputs("pc98: no more input\n", stderr);
                progexit(3);
            }
        }
    }

    // No key buffered and none can come: standard input, no terminal, is at its end and no
    // viewer is attached. A terminal never ends. Looks ahead without taking a key: an input
    // that is merely empty for now is waited on, asleep in poll between looks at the viewer's
    // ring, until a byte comes, a viewer attaches or the input really ends.
    bool ended()
    {
        for (;;) {
            ring();
            if (!keys_.empty() || state()[ST_VIEWER] || isatty(0) || stdiobuffered()) return false;
            struct pollfd p = {0, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            int c = std::getc(stdin);
            if (c == EOF) return true;
            std::ungetc(c, stdin);
            return false;
        }
    }

private:
    std::deque<int> keys_;
    bool eof_ = false;

    // Takes what the ring and standard input have, waiting up to timeout ms for standard input;
    // once it has ended (keys can still come from the viewer) the wait is a plain sleep.
    void pump(int timeout, bool tty)
    {
        ring();
        if (!keys_.empty()) timeout = 0;
        if (eof_) {
            if (timeout > 0) {
                nap(timeout);
                ring();
            }
            return;
        }
        if (tty) {
            terminal(timeout);
        } else if (stdiobuffered()) {
            take(std::getc(stdin));
        } else {
            struct pollfd p = {0, POLLIN, 0};
            if (poll(&p, 1, timeout) > 0) take(std::getc(stdin));
        }
    }

    void take(int c)
    {
        if (c == EOF)
            eof_ = true;
        else
            keys_.push_back(c);
    }

    // Keys the viewer window put into the ring.
    void ring()
    {
        ringtake(state(), [this](uint8_t key) { keys_.push_back(key); });
    }

    // Reads what the terminal has, waiting up to timeout ms, and turns escape sequences into
    // keys: ESC [ A/B/C/D (or ESC O ...) the cursor keys, a lone ESC itself, others nothing.
    void terminal(int timeout)
    {
        unsigned char buf[256];
        int n = 0;
        struct pollfd p = {0, POLLIN, 0};
        if (poll(&p, 1, timeout) > 0) n = int(read(0, buf, sizeof buf));
        // A sequence cut by the read: wait a moment for its rest.
        while (n > 0 && n < int(sizeof buf) && incomplete(buf, n) && poll(&p, 1, 50) > 0) {
            int m = int(read(0, buf + n, sizeof buf - n));
            if (m <= 0) break;
            n += m;
        }
        if (n <= 0) return;
        int i = 0;
        while (i < n) {
            if (buf[i] != 0x1B) {
                keys_.push_back(buf[i++]);
                continue;
            }
            if (i + 1 >= n) {
                keys_.push_back(0x1B);
                i++;
                continue;
            }
            unsigned char c = buf[i + 1];
            if (c != '[' && c != 'O') {  // ESC and one byte: swallowed
                i += 2;
                continue;
            }
            int j = i + 2;
            while (j < n && !(buf[j] >= 0x40 && buf[j] <= 0x7E)) j++;
            if (j < n && j == i + 2) {
                switch (buf[j]) {
                case 'A': keys_.push_back(0x0B); break;
                case 'B': keys_.push_back(0x0A); break;
                case 'C': keys_.push_back(0x0C); break;
                case 'D': keys_.push_back(0x08); break;
                default: break;
                }
            }
            i = j + 1;
        }
    }

    static bool incomplete(const unsigned char* b, int n)
    {
        int i = n - 1;
        while (i >= 0 && b[i] != 0x1B) i--;
        if (i < 0) return false;
        if (i == n - 1) return true;
        if (b[i + 1] != '[' && b[i + 1] != 'O') return false;
        for (int j = i + 2; j < n; j++)
            if (b[j] >= 0x40 && b[j] <= 0x7E) return false;
        return true;
    }
};

HostKeyboard hostkeyboard;
Keyboard* current = &hostkeyboard;

}  // namespace

Keyboard& keyboard() { return *current; }
void setkeyboard(Keyboard* kb) { current = kb ? kb : &hostkeyboard; }

bool keysended()
{
    if (current != &hostkeyboard) return false;
    if (scriptactive()) return scriptkeysended();
    return hostkeyboard.ended();
}

}  // namespace platform
