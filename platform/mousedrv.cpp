#include "platform/mousedrv.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/env.h"
#include "platform/script.h"
#include "platform/vram.h"

namespace platform {
namespace {

constexpr int POLLPAUSE = 5;  // ms a poll that finds nothing new sleeps before it looks again

// The driver's state lives in the state block, where the viewer reads the pointer (cursor
// flag, shape, hot spot) and writes its position and buttons.
class HostMouse final : public MouseDriver {
public:
    void int33(mouseregs& r) override
    {
        const char* setting = getenv("PC98_MOUSE");
        bool present = !(setting && std::strcmp(setting, "none") == 0);
        if (!present) {
            if (r.ax == 0) r.ax = 0;        // no driver answers the reset
            if (r.ax == 3) nap(POLLPAUSE);  // nothing can ever change: a poll loop sleeps
            return;
        }
        uint8_t* st = state();
        switch (r.ax) {
        case 0:  // reset: hidden, the driver's own shape, no click pending
            setst16(st, ST_CURSORFLAG, -1);
            st[ST_SHAPEGIVEN] = 0;
            syncpresses(st);
            r.ax = -1;
            break;
        case 1: {
            int f = st16(st, ST_CURSORFLAG);
            setst16(st, ST_CURSORFLAG, f < 0 ? f + 1 : 0);
            break;
        }
        case 2: setst16(st, ST_CURSORFLAG, st16(st, ST_CURSORFLAG) - 1); break;
        case 3: {
            int16_t x, y;
            int b;
            if (scriptactive()) {
                scriptmouse(&x, &y, &b);
            } else {
                viewerpoll(st, &x, &y, &b);
                if (x == lastx_ && y == lasty_ && b == lastb_) {
                    nap(POLLPAUSE);
                    viewerpoll(st, &x, &y, &b);
                }
                lastx_ = x;
                lasty_ = y;
                lastb_ = b;
            }
            r.ax = (b & 1) ? 1 : 0;
            r.bx = (b & 2) ? 1 : 0;
            r.cx = x;
            r.dx = y;
            break;
        }
        case 4:
            setst16(st, ST_MOUSEX, r.cx);
            setst16(st, ST_MOUSEY, r.dx);
            if (scriptactive()) scriptsetpos(r.cx, r.dx);
            break;
        case 9:
            setst16(st, ST_HOTX, r.bx);
            setst16(st, ST_HOTY, r.cx);
            if (r.esdx) std::memcpy(st + ST_SHAPE, r.esdx, 64);
            st[ST_SHAPEGIVEN] = 1;
            break;
        default:  // 13h and anything else: nothing to do here
            break;
        }
    }

private:
    const uint8_t* syncedon_ = nullptr;  // the state block the counts below belong to
    uint8_t seen_[2] = {0, 0};  // presses of each button answered so far, as the viewer counts
    int shown_[2] = {0, 0};     // each button as the last poll answered it
    int16_t lastx_ = -1, lasty_ = -1;
    int lastb_ = -1;

    // Every press counted so far taken as answered.
    void syncpresses(const uint8_t* st)
    {
        for (int i = 0; i < 2; i++) {
            seen_[i] = __atomic_load_n(&st[ST_PRESSES + i], __ATOMIC_ACQUIRE);
            shown_[i] = 0;
        }
        syncedon_ = st;
    }

    // Position and buttons as the viewer left them, with the clicks it counted since the last
    // poll: a press not answered yet answers pressed (the button may be up again by now), and
    // a button answered pressed that has been pressed anew since answers released first.
    // Presses before the first poll or the last reset are none. The buttons are read before
    // the counts, which the viewer raises before it sets a button, so a button seen down
    // always comes with its press counted.
    void viewerpoll(const uint8_t* st, int16_t* x, int16_t* y, int* buttons)
    {
        if (st != syncedon_) syncpresses(st);
        int down = __atomic_load_n(&st[ST_BUTTONS], __ATOMIC_ACQUIRE);
        uint8_t presses[2];
        for (int i = 0; i < 2; i++)
            presses[i] = __atomic_load_n(&st[ST_PRESSES + i], __ATOMIC_ACQUIRE);
        *buttons = 0;
        for (int i = 0; i < 2; i++) {
            int pressed = (down >> i) & 1;
            if (presses[i] != seen_[i]) {
                pressed = !shown_[i];
                if (pressed) seen_[i]++;
            }
            shown_[i] = pressed;
            *buttons |= pressed << i;
        }
        *x = st16(st, ST_MOUSEX);
        *y = st16(st, ST_MOUSEY);
    }
};

HostMouse hostmouse;
MouseDriver* current = &hostmouse;

}  // namespace

MouseDriver& mousedriver() { return *current; }
void setmousedriver(MouseDriver* drv) { current = drv ? drv : &hostmouse; }

bool mouseended()
{
    if (current != &hostmouse) return false;
    if (scriptactive()) return scriptmouseended();
    return windowclosed() || !state()[ST_VIEWER];
}

}  // namespace platform
