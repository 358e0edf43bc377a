#include "platform/keys.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <string>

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

// The one reader of standard input (file descriptor 0): the bytes it has read and not yet
// given out. Keys and answers both take their bytes here. The end of the input is not kept:
// a file or a pipe at its end answers it again at the next read.
class StdinReader {
public:
    // Bytes read and not yet taken.
    bool buffered() const { return pos_ < buf_.size(); }

    // Waits up to ms milliseconds for input without taking any: 1 when bytes are buffered,
    // 0 when none came in that time (or a signal cut the wait short), -1 at the end of the
    // input.
    int wait(int ms)
    {
        if (buffered()) return 1;
        struct pollfd p = {0, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return 0;
        return fill();
    }

    // The next byte, waiting for it; -1 at the end of the input.
    int get()
    {
        if (!buffered() && fill() < 0) return -1;
        taken_++;
        return static_cast<unsigned char>(buf_[pos_++]);
    }

    // The byte taken last goes back in front.
    void unget(int c)
    {
        if (c < 0) return;
        taken_--;
        if (pos_ > 0)
            buf_[--pos_] = char(c);
        else
            buf_.insert(buf_.begin(), char(c));
    }

    // The bytes taken so far, less those given back.
    unsigned long taken() const { return taken_; }

private:
    std::string buf_;
    size_t pos_ = 0;
    unsigned long taken_ = 0;

    // One read of what standard input has, waiting for it: 1, or -1 at the end of the input
    // (a read that fails counts as its end).
    int fill()
    {
        buf_.erase(0, pos_);
        pos_ = 0;
        char chunk[4096];
        for (;;) {
            ssize_t n = ::read(0, chunk, sizeof chunk);
            if (n > 0) {
                buf_.append(chunk, size_t(n));
                return 1;
            }
            if (n < 0 && errno == EINTR) continue;
            return -1;
        }
    }
};

class HostKeyboard final : public Keyboard {
public:
    int kbhit() override
    {
        if (scriptactive()) return scriptkbhit();
        // Standard input that is no terminal holds the answers as well: only a blocking key
        // read takes from it, so kbflush cannot swallow them.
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
            // The window closed: ESC, the key that ends the programs' loops (keysended now
            // answers true, so a loop that waits for another key ends too).
            if (windowclosed()) {
                if (tty) restoreterm();
                return KEYESC;
            }
            if (eof_ && !__atomic_load_n(&state()[ST_VIEWER], __ATOMIC_ACQUIRE)) {
                // The viewer marks a closed window before it lets go of the screen.
                if (windowclosed()) continue;
                std::fputs("pc98: no more input\n", stderr);
                progexit(3);
            }
        }
    }

    int inbyte() override { return in_.get(); }
    void unbyte(int c) override { in_.unget(c); }
    unsigned long inpos() override { return in_.taken(); }

    // No key buffered and none can come: the window of pc98run was closed, or standard input,
    // no terminal, is at its end and no viewer is attached. A terminal never ends. Looks ahead
    // without taking a key: an input that is merely empty for now is waited on, asleep in poll
    // between looks at the viewer's ring, until a byte comes, a viewer attaches or the input really
    // ends.
    bool ended()
    {
        for (;;) {
            ring();
            if (!keys_.empty()) return false;
            if (windowclosed()) return true;
            if (state()[ST_VIEWER] || isatty(0)) return false;
            int r = in_.wait(20);
            if (r != 0) return r < 0;
        }
    }

private:
    StdinReader in_;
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
        } else {
            int r = in_.wait(timeout);
            if (r > 0)
                keys_.push_back(in_.get());
            else if (r < 0)
                eof_ = true;
        }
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
        if (in_.wait(timeout) > 0) n = takeall(buf, 0);
        // A sequence cut by the read: wait a moment for its rest.
        while (n > 0 && n < int(sizeof buf) && incomplete(buf, n) && in_.wait(50) > 0)
            n = takeall(buf, n);
        if (n <= 0) return;
        int i = 0;
        while (i < n) {
            if (buf[i] != 0x1B) {
                keys_.push_back(buf[i++]);
                continue;
            }
            if (i + 1 >= n) {
                keys_.push_back(KEYESC);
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
                case 'A': keys_.push_back(KEYUP); break;
                case 'B': keys_.push_back(KEYDOWN); break;
                case 'C': keys_.push_back(KEYRIGHT); break;
                case 'D': keys_.push_back(KEYLEFT); break;
                default: break;
                }
            }
            i = j + 1;
        }
    }

    // Appends to the n bytes of buf what the reader holds, up to 256 in all; the new count.
    int takeall(unsigned char (&buf)[256], int n)
    {
        while (n < int(sizeof buf) && in_.buffered()) buf[n++] = uint8_t(in_.get());
        return n;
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
