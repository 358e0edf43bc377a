// The console output service of the PC-98 DOS (INT DCh, CL = 10h, AH = 0: one byte in DL).
//
// It drives the console's own settings (the function-key line); Linux has no such line, so the
// host service takes the bytes and drops them. They never reach standard output or error.
#pragma once
#include <cstdint>

namespace platform {

class ConsoleDevice {
public:
    virtual ~ConsoleDevice() = default;
    virtual void put(uint8_t byte) = 0;
};

// Sends one byte through the installed console service.
void conout(uint8_t byte);
// Installs a test double; nullptr puts the host's back. The caller keeps ownership.
void setconsole(ConsoleDevice* con);

}  // namespace platform
