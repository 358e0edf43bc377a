/*
 * Draws framed text buttons and finds the one under a click. A hit flashes the frame in colour 7
 * and puts back the colour 3 that drawing gave it, so the two must agree.
 */
#include "pc98/menu.h"

#include "pc98/text.h"

namespace pc98 {

namespace {
rect itemrect(const menuitem& item) { return rect{item.x0, item.x1, item.y0, item.y1}; }
}  // namespace

void drawbtn(const menuitem& item, int16_t colour)
{
    gframe(itemrect(item), 3);
    if (item.label) gputss(item.label, int16_t(item.x0 + 2), int16_t(item.y0 + 2), colour);
}

void drawmenu(const menubar& bar, int16_t colour)
{
    for (int i = 0; i < bar.count; i++) drawbtn(bar.items[i], colour);
}

int16_t inrect(int16_t x, int16_t y, rect r)
{
    return (r.x0 <= x && x <= r.x1 && r.y0 <= y && y <= r.y1) ? -1 : 0;
}

int16_t hitmenu(pcstate& pc, int16_t x, int16_t y, const menubar& bar)
{
    for (int i = 0; i < bar.count; i++) {
        const menuitem& item = bar.items[i];
        // Where buttons overlap, the lower index wins.
        if (!inrect(x, y, itemrect(item))) continue;
        msoff(pc);
        gframe(itemrect(item), 7);
        waitloop(10000);
        gframe(itemrect(item), 3);
        mson(pc);
        return item.code;
    }
    return -1;
}

void waitloop(int32_t n)
{
    // Without volatile the compiler could drop this empty loop and the flash would vanish.
    for (volatile int32_t i = n; i > 0;) i = i - 1;
}

}  // namespace pc98
