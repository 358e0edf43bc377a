// Keyboard polling of the graphical programs (platform/keys.h underneath). Keys arrive as the
// PC-98 sends them: cursor up 0Bh, down 0Ah, left 08h, right 0Ch, ESC 1Bh, return 0Dh.
#pragma once

#include "platform/keys.h"

namespace pc98 {

// The codes of the keys the programs tell apart.
using platform::KEYDOWN;
using platform::KEYESC;
using platform::KEYLEFT;
using platform::KEYRIGHT;
using platform::KEYSPACE;
using platform::KEYUP;

// Nonzero when a key is waiting; never blocks.
int kbhit();
// The next key, waiting for one; no echo.
int getch();
// Nonzero when no key can ever come again (standard input ended, no script, no viewer); an
// empty pipe is waited on until a key comes or it really ends.
int keysended();

}  // namespace pc98
