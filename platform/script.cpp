/*
 * Plays the input script as a queue of steps that mouse polls and key reads share. The public
 * calls load the script on first use, and the polls and key reads then run reach(), which carries
 * out type and dump steps and stops at a mouse or key step. What happens next depends on the
 * caller: a mouse poll uses up a mouse step, a blocking key read uses up a key step, and other
 * polls count as idle. All state lies in sc, so scriptreset only has to replace it.
 */
#include "platform/script.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/keys.h"
#include "platform/progexit.h"
#include "platform/textio.h"
#include "platform/vram.h"

namespace platform {
namespace {

// Bounds a program that polls for input the script will not give it, which would otherwise loop
// for ever.
constexpr long MAXIDLE = 100000;

enum class kind { mouse, key, type, dump };

struct step {
    kind k;
    int16_t x = 0, y = 0;
    int buttons = 0;
    long count = 1;
    int key = 0;
    std::string path;
    int line = 0;
};

struct script {
    bool loaded = false;
    bool active = false;
    std::vector<step> steps;
    size_t next = 0;        // the current step
    // Goes back to 0 in advance(), so the next mouse step starts its own count.
    long usedcount = 0;     // polls already answered by the current mouse step
    std::deque<int> typed;  // keys of type steps reached and not yet read
    // The position answered while no mouse step is current; 320, 200 holds until a mouse step or
    // scriptsetpos changes it.
    int16_t lastx = 320, lasty = 200;
    long idle = 0;  // polls since a step was last used
};

script sc;

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "pc98: %s\n", message.c_str());
    progexit(3);
}

[[noreturn]] void usedup() { fail("input script used up"); }

// Returns the key's code, 0 to 255, or -1 when the word names no key; 0 is a valid code, so
// callers must test for a negative result.
int keycode(const std::string& w)
{
    static const struct {
        const char* name;
        int code;
    } names[] = {{"ESC", KEYESC},   {"SPACE", KEYSPACE}, {"ENTER", KEYENTER}, {"UP", KEYUP},
                 {"DOWN", KEYDOWN}, {"LEFT", KEYLEFT},   {"RIGHT", KEYRIGHT}};
    for (const auto& n : names)
        if (w == n.name) return n.code;
    // A single character stands for itself, so "7" is the digit's code 37h. Space cannot appear
    // here because it separates words, hence the name SPACE.
    if (w.size() == 1 && w[0] > 0x20 && w[0] < 0x7F) return static_cast<unsigned char>(w[0]);
    // Exactly two digits: "0x1B" gives 27, while "0x7" has the wrong length and is refused.
    if (w.size() == 4 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) {
        char* end = nullptr;
        long v = std::strtol(w.c_str() + 2, &end, 16);
        if (*end == 0 && v >= 0 && v <= 255) return int(v);
    }
    return -1;
}

// Accepts a decimal number only if it takes up the whole word and lies in lo to hi. A value too
// large for long needs no errno check: strtol then returns the limit of long, which is outside the
// ranges used here.
bool number(const std::string& w, long lo, long hi, long* out)
{
    if (w.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(w.c_str(), &end, 10);
    if (*end != 0 || v < lo || v > hi) return false;
    *out = v;
    return true;
}

bool parse(const std::string& line, step* s)
{
    std::vector<std::string> w;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) i++;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') j++;
        if (j > i) w.push_back(line.substr(i, j - i));
        i = j;
    }
    // w[0] exists because load() passes over blank lines, using the same separators as the split
    // above.
    if (w[0] == "mouse" && (w.size() == 4 || w.size() == 5)) {
        long x, y;
        if (!number(w[1], -32768, 32767, &x) || !number(w[2], -32768, 32767, &y)) return false;
        s->k = kind::mouse;
        s->x = int16_t(x);
        s->y = int16_t(y);
        if (w[3] == "-")
            s->buttons = 0;
        else if (w[3] == "L")
            s->buttons = 1;
        else if (w[3] == "R")
            s->buttons = 2;
        else if (w[3] == "LR" || w[3] == "RL")
            s->buttons = 3;
        else
            return false;
        if (w.size() == 5 && !number(w[4], 1, 1000000000L, &s->count)) return false;
        return true;
    }
    if ((w[0] == "key" || w[0] == "type") && w.size() == 2) {
        s->k = w[0] == "key" ? kind::key : kind::type;
        s->key = keycode(w[1]);
        return s->key >= 0;
    }
    if (w[0] == "dump" && w.size() == 2) {
        s->k = kind::dump;
        s->path = w[1];
        return true;
    }
    return false;
}

void load()
{
    if (sc.loaded) return;
    // Set before the file is read, so the script is read once, until scriptreset.
    sc.loaded = true;
    const char* path = getenv("PC98_INPUT");
    if (!path) return;
    sc.active = true;
    FILE* f = std::fopen(path, "rb");
    if (!f) fail(std::string("cannot read the input script ") + path);
    LineReader lr(f);
    std::string line;
    int n = 0;
    while (lr.next(line)) {
        n++;
        size_t k = line.find_first_not_of(" \t\r");
        if (k == std::string::npos || line[k] == '#') continue;
        step s;
        // Kept in the step; the message for a bad line uses n itself.
        s.line = n;
        if (!parse(line, &s)) {
            std::fclose(f);
            fail("bad input script line " + std::to_string(n) + ": " + line);
        }
        sc.steps.push_back(s);
    }
    std::fclose(f);
}

// Carries out the steps that act when they are reached (type, dump) up to the next mouse or
// key step. A step is reached at the first input call after the step before it was used, so a
// dump shows what the program drew in answer to that step.
void reach()
{
    while (sc.next < sc.steps.size()) {
        step& s = sc.steps[sc.next];
        if (s.k == kind::type) {
            sc.typed.push_back(s.key);
        } else if (s.k == kind::dump) {
            FILE* f = std::fopen(s.path.c_str(), "wb");
            // A short write and a failed close both count, since buffered bytes may only reach the
            // disk at fclose.
            bool ok = f && std::fwrite(vram(), 1, PLANEBYTES, f) == size_t(PLANEBYTES);
            if (f && std::fclose(f) != 0) ok = false;
            if (!ok) fail("cannot write the dump " + s.path);
        } else {
            return;
        }
        // Moves on only after the step has been carried out; the loop then takes the following
        // type and dump steps in the same call.
        sc.next++;
        sc.idle = 0;
    }
}

void advance()
{
    sc.next++;
    sc.usedcount = 0;
    sc.idle = 0;
}

void idlepoll()
{
    if (++sc.idle >= MAXIDLE) usedup();
}

}  // namespace

bool scriptactive()
{
    load();
    return sc.active;
}

void scriptmouse(int16_t* x, int16_t* y, int* buttons)
{
    load();
    reach();
    if (sc.next < sc.steps.size() && sc.steps[sc.next].k == kind::mouse) {
        const step& s = sc.steps[sc.next];
        sc.lastx = s.x;
        sc.lasty = s.y;
        *x = s.x;
        *y = s.y;
        *buttons = s.buttons;
        sc.idle = 0;
        // With a count of 3, two polls raise usedcount to 1 and 2 and the third moves on, so the
        // step after it is reached at the next call, not in this one.
        if (++sc.usedcount >= s.count) advance();
        return;
    }
    *x = sc.lastx;
    *y = sc.lasty;
    *buttons = 0;
    idlepoll();
}

// Does not touch the steps: a current mouse step still answers its own position at the next poll
// and overwrites this one.
void scriptsetpos(int16_t x, int16_t y)
{
    load();
    sc.lastx = x;
    sc.lasty = y;
}

// A key step is not reported here, so a program that only polls the keyboard stays in front of it
// and runs up the idle count.
int scriptkbhit()
{
    load();
    reach();
    if (!sc.typed.empty()) return 1;
    idlepoll();
    return 0;
}

// Typed keys go first, as their steps stood before the current one. reach() runs again after each
// mouse step passed, so type and dump steps behind it take effect in script order.
int scriptgetch()
{
    load();
    for (;;) {
        reach();
        if (!sc.typed.empty()) {
            int k = sc.typed.front();
            sc.typed.pop_front();
            sc.idle = 0;
            return k;
        }
        if (sc.next >= sc.steps.size()) usedup();
        step& s = sc.steps[sc.next];
        if (s.k == kind::key) {
            int k = s.key;
            advance();
            return k;
        }
        // A mouse step passed over still moves the pointer: later polls answer its position,
        // though its buttons are never seen.
        if (s.k == kind::mouse) {
            sc.lastx = s.x;
            sc.lasty = s.y;
        }
        advance();
    }
}

bool scriptkeysended()
{
    load();
    reach();
    if (!sc.typed.empty()) return false;
    // Mouse and dump steps do not count, as a blocking read passes them without getting a key.
    for (size_t i = sc.next; i < sc.steps.size(); i++)
        if (sc.steps[i].k == kind::key || sc.steps[i].k == kind::type) return false;
    return true;
}

bool scriptmouseended()
{
    load();
    reach();
    return sc.next >= sc.steps.size() || sc.steps[sc.next].k != kind::mouse;
}

void scriptreset() { sc = script(); }

}  // namespace platform
