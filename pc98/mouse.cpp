#include "pc98/mouse.h"

#include <cstring>

#include "platform/mousedrv.h"

namespace pc98 {

namespace {

struct shapeentry {
    uint8_t pattern[64];  // as stored: bytes 32..63 the picture; prepared: 0..31 the words
    int16_t hotx, hoty;
};

struct marker {
    int16_t inuse;
    int16_t x, y;
    int8_t saved[10];  // horizontal five left to right, then vertical five top to bottom
};

// The eight pictures, 16 x 16, '#' a set pixel, with their hot spots.
struct picture {
    const char* rows[16];
    int16_t hotx, hoty;
};
const picture pictures[8] = {
    // 0: the normal pointer, tip at (0, 3)
    {{"................", "................", "................", "#...............",
      "##..............", "#.#.............", "#..#............", "#...#...........",
      "#....#..........", "#.....#.........", "#..####.........", "#.#.............",
      "##..............", "#...............", "................", "................"},
     0, 3},
    // 1: a hand, finger at (0, 5)
    {{"................", "................", "................", "................",
      "................", "#######.........", ".......#........", "...#####........",
      "......#.#.......", "...####..#......", "......#...#.....", "...#####..#.....",
      "........###.....", "................", "................", "................"},
     0, 5},
    // 2: the corner of a rectangle being picked, at (0, 4)
    {{"................", "................", "................", "................",
      "################", "#...............", "#...............", "#...............",
      "#...............", "#...............", "#...............", "#...............",
      "#...............", "#...............", "#...............", "#..............."},
     0, 4},
    // 3: a pen, point at (5, 0)
    {{".....#..........", "....#.#.........", "....#.#.........", "...#...#........",
      "...#...#........", "...#...#........", "...#...#........", "...#...#........",
      "...#...#........", "...#...#........", "...#####........", "...#...#........",
      "...#####........", "................", "................", "................"},
     5, 0},
    // 4: an arrow down, point at (7, 15)
    {{".......#........", ".......#........", ".......#........", ".......#........",
      ".......#........", ".......#........", ".......#........", ".......#........",
      ".......#........", ".......#........", "...#...#...#....", "....#..#..#.....",
      ".....#.#.#......", "......###.......", "......###.......", ".......#........"},
     7, 15},
    // 5: a horizontal bar with a notch, hot spot at its left end (0, 4)
    {{"................", "................", "................", "................",
      "##########......", "........#.......", ".......#........", "................",
      "................", "................", "................", "................",
      "................", "................", "................", "................"},
     0, 4},
    // 6: an hourglass, at (0, 3)
    {{"................", "................", "................", "##########......",
      ".#......#.......", "..#....#........", "...#..#.........", "....##..........",
      "...#..#.........", "..#....#........", ".#......#.......", "##########......",
      "................", "................", "................", "................"},
     0, 3},
    // 7: a bold pointer, tip at (0, 3)
    {{"................", "................", "................", "#...............",
      "##..............", "###.............", "####............", "#####...........",
      "######..........", "#######.........", "####............", "##.##...........",
      "#...##..........", "....##..........", "................", "................"},
     0, 3},
};

struct mousestate {
    int16_t present = 0;  // -1 when a driver answered the reset
    int16_t counter = 0;  // the pointer is meant to be visible while above 0
    int16_t current = -1;
    int16_t prepared = 0;
    shapeentry table[8];
    marker marks[10];
};
mousestate ms;

void loadtable()
{
    for (int s = 0; s < 8; s++) {
        shapeentry& e = ms.table[s];
        std::memset(e.pattern, 0, sizeof e.pattern);
        for (int r = 0; r < 16; r++) {
            unsigned bits = 0;
            for (int c = 0; c < 16; c++)
                if (pictures[s].rows[r][c] == '#') bits |= 0x8000u >> c;
            e.pattern[32 + 2 * r] = uint8_t(bits >> 8);
            e.pattern[33 + 2 * r] = uint8_t(bits & 0xFF);
        }
        e.hotx = pictures[s].hotx;
        e.hoty = pictures[s].hoty;
    }
}

struct tableloader {
    tableloader() { loadtable(); }
} loader;

void driver(int16_t function, int16_t bx = 0, int16_t cx = 0, int16_t dx = 0,
            const uint8_t* esdx = nullptr, platform::mouseregs* out = nullptr)
{
    platform::mouseregs r;
    r.ax = function;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    r.esdx = esdx;
    platform::mousedriver().int33(r);
    if (out) *out = r;
}

// The ten pixels of a cross: the horizontal stroke, then the vertical one.
void crosspixels(int16_t x, int16_t y, int16_t px[10], int16_t py[10])
{
    for (int i = 0; i < 5; i++) {
        px[i] = int16_t(x - 2 + i);
        py[i] = y;
        px[5 + i] = x;
        py[5 + i] = int16_t(y - 2 + i);
    }
}

void savedraw(marker& m)
{
    int16_t px[10], py[10];
    crosspixels(m.x, m.y, px, py);
    for (int i = 0; i < 10; i++) m.saved[i] = int8_t(gpoint(px[i], py[i]));
    for (int i = 0; i < 10; i++) gpset(px[i], py[i], 7);
}

void restore(const marker& m)
{
    int16_t px[10], py[10];
    crosspixels(m.x, m.y, px, py);
    for (int i = 0; i < 10; i++) gpset(px[i], py[i], m.saved[i]);
}

bool validslot(int16_t slot) { return slot >= 0 && slot <= 9 && ms.marks[slot].inuse; }

}  // namespace

int16_t msinit()
{
    platform::mouseregs r;
    driver(0, 0, 0, 0, nullptr, &r);
    ms.present = r.ax;
    driver(0x13, 1);
    return -1;
}

int16_t msflag() { return ms.present; }

void mson()
{
    if (ms.counter == 0) remscur();  // a hide by reset gave the driver its own shape back
    ms.counter++;
    if (ms.counter > 0) driver(1);
}

void msoff()
{
    ms.counter--;
    if (ms.counter > 0) return;
    if (ms.present == -1)
        msinit();
    else
        driver(2);
}

int16_t msshown() { return ms.counter > 0 ? 1 : 0; }

void msstat(msstate* st)
{
    platform::mouseregs r;
    driver(3, 0, 0, 0, nullptr, &r);
    st->x = r.cx;
    st->y = r.dx;
    if (ms.present == -1) {
        st->left = (r.ax & 0xFF) != 0 ? 1 : 0;
        st->right = (r.bx & 0xFF) != 0 ? 1 : 0;
    }
}

void cvmscur()
{
    // Prepared once: a second preparation would move the zeroed bytes over the pictures.
    if (ms.prepared) return;
    for (shapeentry& e : ms.table) {
        for (int r = 0; r < 16; r++) {
            e.pattern[2 * r] = e.pattern[33 + 2 * r];
            e.pattern[2 * r + 1] = e.pattern[32 + 2 * r];
        }
        std::memset(e.pattern + 32, 0, 32);
    }
    ms.prepared = 1;
}

void setmscur(int16_t shape)
{
    if (ms.current == -1)
        shape = 0;
    else if (shape == ms.current && msshown())
        return;
    if (shape < 0 || shape > 7) return;
    cvmscur();
    const shapeentry& e = ms.table[shape];
    driver(9, e.hotx, e.hoty, 0, e.pattern);
    ms.current = shape;
}

void remscur() { setmscur(ms.current); }

int16_t newmark(int16_t x, int16_t y)
{
    for (int16_t s = 0; s < 10; s++) {
        marker& m = ms.marks[s];
        if (m.inuse) continue;
        m.inuse = 1;
        m.x = x;
        m.y = y;
        savedraw(m);
        return s;
    }
    return -1;
}

void setmark(int16_t slot, int16_t x, int16_t y)
{
    if (!validslot(slot)) return;
    marker& m = ms.marks[slot];
    restore(m);
    m.x = x;
    m.y = y;
    savedraw(m);
}

void delmark(int16_t slot)
{
    if (!validslot(slot)) return;
    ms.marks[slot].inuse = 0;
    restore(ms.marks[slot]);
}

void mvmark(int16_t slot, int16_t direction, int16_t n)
{
    if (!validslot(slot)) return;
    int x = ms.marks[slot].x, y = ms.marks[slot].y;
    switch (direction) {
    case 1: x -= n; y += n; break;
    case 2: y += n; break;
    case 3: x += n; y += n; break;
    case 4: x -= n; break;
    case 6: x += n; break;
    case 7: x -= n; y -= n; break;
    case 8: y -= n; break;
    case 9: x += n; y -= n; break;
    default: break;
    }
    x = x < 0 ? 0 : x > 639 ? 639 : x;
    y = y < 0 ? 0 : y > 399 ? 399 : y;
    setmark(slot, int16_t(x), int16_t(y));
}

void getmark(int16_t slot, int16_t* x, int16_t* y)
{
    if (!validslot(slot)) return;
    *x = ms.marks[slot].x;
    *y = ms.marks[slot].y;
}

void mousewin(rect* r)
{
    // No driver, no clicks: an empty rectangle at once instead of polling for ever.
    if (ms.present != -1) {
        *r = rect{0, 0, 0, 0};
        return;
    }
    setmscur(2);
    msstate st{0, 0, 0, 0};
    // Once no mouse input can come any more the rectangle is empty, as without a driver.
    bool ended = false;
    do {
        if ((ended = platform::mouseended())) break;
        msstat(&st);
    } while (st.right != 1);
    r->x0 = st.x;
    r->y0 = st.y;
    int16_t slot = -1;
    if (!ended) {
        msoff();
        slot = newmark(st.x, st.y);
        mson();
        do {
            if ((ended = platform::mouseended())) break;
            msstat(&st);
        } while (st.left != 1);
    }
    r->x1 = st.x;
    r->y1 = st.y;
    if (ended) *r = rect{0, 0, 0, 0};
    setmscur(0);
    msoff();
    if (slot >= 0) delmark(slot);
    mson();
}

void msmove(int16_t x, int16_t y)
{
    msoff();
    driver(4, 0, x, y);
    mson();
}

void msreset()
{
    ms = mousestate();
    loadtable();
}

}  // namespace pc98
