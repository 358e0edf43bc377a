// The keyboard, and the answers typed on standard input.
//
// Keys come from the input script when PC98_INPUT is set (platform/script.h); otherwise from
// the viewer window's key ring and from standard input. The answers to the console's
// questions (answer.h) always come from standard input. Standard input has one reader, which
// the keys and the answers share: each byte goes to exactly one of them, in the order of the
// input. On a terminal the line discipline is raw only while keys are read, and restored at
// exit and on signals; the cursor keys (ESC [ A/B/C/D) become 0Bh, 0Ah, 0Ch, 08h, a lone ESC
// is 1Bh, other escape sequences are swallowed whole. Standard input that is no terminal is
// read for keys by getch only, never by kbhit, since it also holds the answers. A key read
// waits without using the processor: it blocks on standard input, or sleeps, for 20 ms at a
// time between looks at the viewer's ring. Standard input that ends, with no viewer attached,
// ends the program with status 3 ("pc98: no more input" on standard error) rather than wait
// for ever. Once the window of pc98run was closed (vram.h's windowclosed), a key read that
// finds no key waiting gives ESC.
#pragma once

namespace platform {

// The codes the PC-98 sends for the keys the programs tell apart.
constexpr int KEYUP = 0x0B;
constexpr int KEYDOWN = 0x0A;
constexpr int KEYLEFT = 0x08;
constexpr int KEYRIGHT = 0x0C;
constexpr int KEYSPACE = 0x20;
constexpr int KEYENTER = 0x0D;
constexpr int KEYESC = 0x1B;

class Keyboard {
public:
    virtual ~Keyboard() = default;
    // Nonzero when a key is waiting; never blocks.
    virtual int kbhit() = 0;
    // The next key (0..255), waiting for one; no echo.
    virtual int getch() = 0;
    // The next byte of standard input for an answer (0..255), waiting for it; -1 at the end
    // of the input. It never comes from the input script or the viewer's ring.
    virtual int inbyte() = 0;
    // Gives back the byte inbyte gave last: the next read of standard input, for an answer or
    // a key, takes it first. -1 gives back nothing.
    virtual void unbyte(int c) = 0;
    // Where standard input stands: the count of its bytes taken so far, by keys and answers
    // alike (a byte given back counts off again). Keys of the input script or the viewer's
    // ring take none.
    virtual unsigned long inpos() = 0;
};

// The keyboard every library uses: the host's unless a test installed its own.
Keyboard& keyboard();
// Installs a test double; nullptr puts the host's back. The caller keeps ownership.
void setkeyboard(Keyboard* kb);

// True when no key can come any more, so that a program waiting for one can take it as the
// end of input instead of being ended: the input script has no key left, or no key is
// buffered and either the window of pc98run was closed or standard input has ended with no
// viewer attached. Standard input that is no terminal
// and holds nothing yet is waited on until a byte comes or it ends (a pipe whose writer is
// still at work has not ended); a key is never taken. Otherwise it answers at once: false on
// a terminal or with a viewer attached, where getch does the waiting. An installed test
// double never ends.
bool keysended();

}  // namespace platform
