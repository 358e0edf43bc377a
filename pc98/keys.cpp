/*
 * Forwards keyboard calls to the platform layer, keeping no state here.
 */
#include "pc98/keys.h"

#include "platform/keys.h"

int kbhit() { return platform::keyboard().kbhit(); }
int getch() { return platform::keyboard().getch(); }
int keysended() { return platform::keysended() ? 1 : 0; }
