#include "platform/console.h"

namespace platform {
namespace {

// Linux consoles have no function-key line to switch: the bytes are taken and dropped.
class HostConsole final : public ConsoleDevice {
public:
    void put(uint8_t) override {}
};

HostConsole hostconsole;
ConsoleDevice* current = &hostconsole;

}  // namespace

void conout(uint8_t byte) { current->put(byte); }
void setconsole(ConsoleDevice* con) { current = con ? con : &hostconsole; }

}  // namespace platform
