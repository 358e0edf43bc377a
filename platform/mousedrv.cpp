#include "platform/mousedrv.h"

#include <cstring>

#include "platform/env.h"
#include "platform/script.h"
#include "platform/vram.h"

namespace platform {
namespace {

// The driver's state lives in the state block, where the viewer reads the pointer (cursor
// flag, shape, hot spot) and writes its position and buttons.
class HostMouse final : public MouseDriver {
public:
    void int33(mouseregs& r) override
    {
        const char* setting = getenv("PC98_MOUSE");
        bool present = !(setting && std::strcmp(setting, "none") == 0);
        if (!present) {
            if (r.ax == 0) r.ax = 0;  // no driver answers the reset
            return;
        }
        uint8_t* st = state();
        switch (r.ax) {
        case 0:  // reset: hidden, the driver's own shape
            setst16(st, ST_CURSORFLAG, -1);
            st[ST_SHAPEGIVEN] = 0;
            r.ax = -1;
            break;
        case 1: {
            int f = st16(st, ST_CURSORFLAG);
            setst16(st, ST_CURSORFLAG, f < 0 ? f + 1 : 0);
            break;
        }
        case 2:
            setst16(st, ST_CURSORFLAG, st16(st, ST_CURSORFLAG) - 1);
            break;
        case 3: {
            int16_t x, y;
            int b;
            if (scriptactive()) {
                scriptmouse(&x, &y, &b);
            } else {
                x = st16(st, ST_MOUSEX);
                y = st16(st, ST_MOUSEY);
                b = __atomic_load_n(&st[ST_BUTTONS], __ATOMIC_ACQUIRE);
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
    return !state()[ST_VIEWER];
}

}  // namespace platform
