// Keyboard polling of the graphical programs (platform/keys.h underneath). Keys arrive as the
// PC-98 sends them: cursor up 0Bh, down 0Ah, left 08h, right 0Ch, ESC 1Bh, return 0Dh.
#pragma once

namespace pc98 {

// The codes of the keys the programs tell apart.
constexpr int KEYUP = 0x0B;
constexpr int KEYDOWN = 0x0A;
constexpr int KEYLEFT = 0x08;
constexpr int KEYRIGHT = 0x0C;
constexpr int KEYSPACE = 0x20;
constexpr int KEYESC = 0x1B;

// Nonzero when a key is waiting; never blocks.
int kbhit();
// The next key, waiting for one; no echo.
int getch();
// Nonzero when no key can ever come again (standard input ended, no script, no viewer); an
// empty pipe is waited on until a key comes or it really ends.
int keysended();

}  // namespace pc98
