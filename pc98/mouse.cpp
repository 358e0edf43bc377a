/*
 * Keeps the mouse pointer, its shapes and the cross markers in step with a driver reached through
 * one register call. Hiding and showing share a counter, and showing from 0 sends the shape again,
 * because hiding may have reset the driver. Markers are drawn into the planes themselves, so each
 * saves the pixels beneath it before drawing and puts them back before it moves or goes. Picking a
 * rectangle combines all of these: a shape change, polling, and a temporary marker at the first
 * corner.
 */
#include "pc98/mouse.h"

#include <cstring>

#include "platform/mousedrv.h"

namespace pc98 {

namespace {

// The eight pictures, 16 x 16, '#' a set pixel, with their hot spots.
struct picture {
    const char* rows[16];
    int16_t hotx, hoty;
};
// clang-format off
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
// clang-format on

void driver(int16_t function, int16_t bx = 0, int16_t cx = 0, int16_t dx = 0,
            const uint8_t* esdx = nullptr, platform::mouseregs* out = nullptr)
{
    // All driver calls pass through here; out receives the registers after the call, and callers
    // that need no answer leave it null.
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
    // The strokes cross at (x, y), so the centre is listed twice, at indexes 2 and 7.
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
    // All ten pixels are read before any is drawn; in a single loop the second reading of the
    // centre would save the cross's own colour 7. A pixel off the screen is saved as -1.
    for (int i = 0; i < 10; i++) m.saved[i] = int8_t(gpoint(px[i], py[i]));
    for (int i = 0; i < 10; i++) gpset(px[i], py[i], 7);
}

void restore(const marker& m)
{
    int16_t px[10], py[10];
    crosspixels(m.x, m.y, px, py);
    // Pixels saved as -1 lie off the screen, where gpset drops them, so a cross at the edge needs
    // no special case.
    for (int i = 0; i < 10; i++) gpset(px[i], py[i], m.saved[i]);
}

bool validslot(const mousestate& ms, int16_t slot)
{
    // The range test comes first, so a bad slot number never indexes the array.
    return slot >= 0 && slot <= 9 && ms.marks[slot].inuse;
}

}  // namespace

mousestate::mousestate()
{
    for (int s = 0; s < 8; s++) {
        shapeentry& e = table[s];
        std::memset(e.pattern, 0, sizeof e.pattern);
        for (int r = 0; r < 16; r++) {
            unsigned bits = 0;
            for (int c = 0; c < 16; c++)
                if (pictures[s].rows[r][c] == '#') bits |= 0x8000u >> c;
            // Column 0 becomes bit 15. The row "#.#............." gives A000h, stored as A0h and
            // then 00h.
            e.pattern[32 + 2 * r] = uint8_t(bits >> 8);
            e.pattern[33 + 2 * r] = uint8_t(bits & 0xFF);
        }
        e.hotx = pictures[s].hotx;
        e.hoty = pictures[s].hoty;
    }
}

int16_t msinit(pcstate& pc)
{
    platform::mouseregs r;
    // The driver's answer is read back from ax; the value -1 is what the other routines take as
    // present.
    driver(0, 0, 0, 0, nullptr, &r);
    pc.mouse.present = r.ax;
    driver(0x13, 1);
    return -1;
}

int16_t msflag(const pcstate& pc) { return pc.mouse.present; }

void mson(pcstate& pc)
{
    mousestate& ms = pc.mouse;
    // This must come before the count goes up: setmscur skips the current shape while the pointer
    // counts as shown, so after the increment nothing would be sent.
    if (ms.counter == 0) remscur(pc);  // a hide by reset gave the driver its own shape back
    ms.counter++;
    // Nested hides need as many shows. From 1, two calls of msoff lead to -1; the first mson
    // reaches 0 and shows nothing, the second reaches 1 and shows the pointer.
    if (ms.counter > 0) driver(1);
}

void msoff(pcstate& pc)
{
    mousestate& ms = pc.mouse;
    ms.counter--;
    if (ms.counter > 0) return;
    // The reset goes through msinit, so the presence flag is refreshed at each such hide.
    if (ms.present == -1)
        msinit(pc);
    else
        driver(2);
}

int16_t msshown(const pcstate& pc) { return pc.mouse.counter > 0 ? 1 : 0; }

void msstat(const pcstate& pc, msstate* st)
{
    platform::mouseregs r;
    driver(3, 0, 0, 0, nullptr, &r);
    st->x = r.cx;
    st->y = r.dx;
    if (pc.mouse.present == -1) {
        // The left button is taken from the low byte of ax and the right one from the low byte of
        // bx; any nonzero value counts as pressed.
        st->left = (r.ax & 0xFF) != 0 ? 1 : 0;
        st->right = (r.bx & 0xFF) != 0 ? 1 : 0;
    }
}

void cvmscur(pcstate& pc)
{
    mousestate& ms = pc.mouse;
    // Prepared once: a second preparation would move the zeroed bytes over the pictures.
    if (ms.prepared) return;
    for (shapeentry& e : ms.table) {
        for (int r = 0; r < 16; r++) {
            // The two bytes of a row change places on the way to the first half: A0h, 00h at 32
            // and 33 become 00h, A0h at 0 and 1, the word A000h with its low byte first.
            e.pattern[2 * r] = e.pattern[33 + 2 * r];
            e.pattern[2 * r + 1] = e.pattern[32 + 2 * r];
        }
        std::memset(e.pattern + 32, 0, 32);
    }
    ms.prepared = 1;
}

void setmscur(pcstate& pc, int16_t shape)
{
    mousestate& ms = pc.mouse;
    // The first call gives shape 0 whatever was asked for, so a request for another shape takes
    // effect only from the second call on.
    if (ms.current == -1)
        shape = 0;
    else if (shape == ms.current && msshown(pc))
        return;
    if (shape < 0 || shape > 7) return;
    cvmscur(pc);
    const shapeentry& e = ms.table[shape];
    driver(9, e.hotx, e.hoty, 0, e.pattern);
    ms.current = shape;
}

void remscur(pcstate& pc) { setmscur(pc, pc.mouse.current); }

int16_t newmark(pcstate& pc, int16_t x, int16_t y)
{
    for (int16_t s = 0; s < 10; s++) {
        marker& m = pc.mouse.marks[s];
        if (m.inuse) continue;
        m.inuse = 1;
        m.x = x;
        m.y = y;
        savedraw(m);
        return s;
    }
    return -1;
}

void setmark(pcstate& pc, int16_t slot, int16_t x, int16_t y)
{
    if (!validslot(pc.mouse, slot)) return;
    marker& m = pc.mouse.marks[slot];
    // The old cross must go before x and y change, since restore finds its pixels from them.
    restore(m);
    m.x = x;
    m.y = y;
    savedraw(m);
}

void delmark(pcstate& pc, int16_t slot)
{
    if (!validslot(pc.mouse, slot)) return;
    marker& m = pc.mouse.marks[slot];
    // Freeing the slot clears only the flag; the position and the saved pixels stay valid for the
    // restore that follows.
    m.inuse = 0;
    restore(m);
}

void mvmark(pcstate& pc, int16_t slot, int16_t direction, int16_t n)
{
    if (!validslot(pc.mouse, slot)) return;
    // The sums are made in int, so a large n cannot wrap before the clamp.
    int x = pc.mouse.marks[slot].x, y = pc.mouse.marks[slot].y;
    switch (direction) {
    case 1:
        x -= n;
        y += n;
        break;
    case 2: y += n; break;
    case 3:
        x += n;
        y += n;
        break;
    case 4: x -= n; break;
    case 6: x += n; break;
    case 7:
        x -= n;
        y -= n;
        break;
    case 8: y -= n; break;
    case 9:
        x += n;
        y -= n;
        break;
    default: break;
    }
    // Each axis is clamped by itself: from (636, 4), direction 9 with n = 8 gives (644, -4) and so
    // (639, 0). Only the centre is kept on the screen; the arms may reach past the edge.
    x = x < 0 ? 0 : x > 639 ? 639 : x;
    y = y < 0 ? 0 : y > 399 ? 399 : y;
    setmark(pc, slot, int16_t(x), int16_t(y));
}

void getmark(const pcstate& pc, int16_t slot, int16_t* x, int16_t* y)
{
    if (!validslot(pc.mouse, slot)) return;
    *x = pc.mouse.marks[slot].x;
    *y = pc.mouse.marks[slot].y;
}

void mousewin(pcstate& pc, rect* r)
{
    // No driver, no clicks: an empty rectangle at once instead of polling for ever.
    if (pc.mouse.present != -1) {
        *r = rect{0, 0, 0, 0};
        return;
    }
    setmscur(pc, 2);
    msstate st{0, 0, 0, 0};
    // Once no mouse input can come any more the rectangle is empty, as without a driver.
    bool ended = false;
    do {
        if ((ended = platform::mouseended())) break;
        msstat(pc, &st);
    } while (st.right != 1);
    // The first corner is stored now because st is overwritten by the polling for the second.
    r->x0 = st.x;
    r->y0 = st.y;
    int16_t slot = -1;
    if (!ended) {
        // The pointer is hidden while the cross reads and writes the planes.
        msoff(pc);
        slot = newmark(pc, st.x, st.y);
        mson(pc);
        do {
            if ((ended = platform::mouseended())) break;
            msstat(pc, &st);
        } while (st.left != 1);
    }
    r->x1 = st.x;
    r->y1 = st.y;
    // Input that ends after the first click also discards the corner already stored.
    if (ended) *r = rect{0, 0, 0, 0};
    setmscur(pc, 0);
    msoff(pc);
    // The slot is still -1 when input ended before the first click or all ten markers were taken;
    // the picking then goes on without a cross.
    if (slot >= 0) delmark(pc, slot);
    mson(pc);
}

void msmove(pcstate& pc, int16_t x, int16_t y)
{
    msoff(pc);
    driver(4, 0, x, y);
    mson(pc);
}

}  // namespace pc98
