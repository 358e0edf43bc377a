// The input script: mouse and keys for tests and unattended runs, from the file named by
// PC98_INPUT, one step a line, taken in order ('#' starts a comment line, blank lines count
// for nothing):
//   mouse X Y B [N]  the next N polls (default 1) of position and buttons answer (X, Y) and
//                    buttons B: '-' none, L, R or LR. Positions are passed on as given.
//                    While the current step is not a mouse step, a poll answers the last
//                    position with no button pressed.
//   key K            K goes to the next blocking key read (never to kbhit); that read passes
//                    over the mouse steps before it.
//   type K           K is waiting from the moment the step is reached (kbhit sees it).
//   dump PATH        the planes (98304 bytes: blue, red, green) are written to PATH when the
//                    step is reached.
// A step is reached at the first poll or key read after the step before it was used, so a
// dump shows what the program drew in answer to the steps before it.
// K is one printable character, ESC, SPACE, ENTER, UP, DOWN, LEFT, RIGHT (1Bh, 20h, 0Dh, 0Bh,
// 0Ah, 08h, 0Ch) or a byte as 0xNN. When a key read finds no step left, or 100000 polls pass
// without a step being used, "pc98: input script used up" goes to standard error and the
// program ends with status 3; an unreadable script or a bad line ends it the same way with its
// own message.
#pragma once
#include <cstdint>

namespace platform {

// True when PC98_INPUT names a script.
bool scriptactive();
// One poll of position and buttons (bit 0 left, bit 1 right).
void scriptmouse(int16_t* x, int16_t* y, int* buttons);
// The driver's set position: later polls answer it until a mouse step says otherwise.
void scriptsetpos(int16_t x, int16_t y);
// Nonzero when a typed key is waiting.
int scriptkbhit();
// The next key: a waiting typed key, else the next key step.
int scriptgetch();
// True when the script can give no key any more: no typed key waits and no key or type step
// is left, so a blocking key read would find the script used up.
bool scriptkeysended();
// True when polls of the mouse can no longer reach a mouse step: no step is left, or the
// current one is a key step, which only a blocking key read passes.
bool scriptmouseended();
// For tests: forget the script, so that the next call reads PC98_INPUT again.
void scriptreset();

}  // namespace platform
