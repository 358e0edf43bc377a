/*
 * Forwards keyboard polling to the platform layer, turning the end test into 1 or 0.
 */
#include "pc98/keys.h"

#include "platform/keys.h"

namespace pc98 {

int kbhit() { return platform::keyboard().kbhit(); }
int getch() { return platform::keyboard().getch(); }
int keysended() { return platform::keysended() ? 1 : 0; }

}  // namespace pc98
