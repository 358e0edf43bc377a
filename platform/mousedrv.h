// The mouse driver (INT 33h in the PC-98 convention).
//
// Functions: 0 reset (AX -1 when a driver is present; hides the pointer, restores the default
// shape), 1 show, 2 hide, 3 position and buttons (AX left, BX right: pressed when the low byte
// is not 0; CX x, DX y), 4 set position (CX, DX), 9 graphics pointer shape (BX, CX hot spot,
// the 64-byte pattern), 13h (BX = 1 after every reset). Registers not named are not set.
//
// The host driver keeps its state in the graphics memory's state block: the viewer draws the
// pointer on top of the planes and writes position and buttons back; the pointer is never
// drawn into the planes. No click is lost between two polls: a button pressed and released
// again since the last poll answers pressed at this poll and released at the next, one such
// pair for every press the viewer counted since the last reset. A poll that would answer what
// the one before it did first sleeps a few milliseconds (platform::nap) and then looks again,
// so a program waiting for a click costs no processor time; so does every poll without a
// driver. PC98_MOUSE=none: no driver (reset answers AX 0). PC98_INPUT: the position and
// buttons come from the input script (platform/script.h), at once, with no pause.
#pragma once
#include <cstdint>

namespace platform {

struct mouseregs {
    int16_t ax = 0, bx = 0, cx = 0, dx = 0;
    const uint8_t* esdx = nullptr;  // function 9: the 64-byte pattern
};

class MouseDriver {
public:
    virtual ~MouseDriver() = default;
    // One driver call: the function in r.ax; the outputs are written back into r.
    virtual void int33(mouseregs& r) = 0;
};

// The driver every library uses: the host's unless a test installed its own.
MouseDriver& mousedriver();
// Installs a test double; nullptr puts the host's back. The caller keeps ownership.
void setmousedriver(MouseDriver* drv);

// True when no mouse input can come any more, so that a program waiting for a click can give
// up: the input script has no mouse step to come (none is left, or a key step stands before
// it), or there is no script and no viewer attached (the window of pc98run closed, say). An
// installed test double never ends.
bool mouseended();

}  // namespace platform
