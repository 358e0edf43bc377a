// The graphics screen as a GIF file.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

// Writes the 640 x 400 shown screen of mem (platform/vram.h layout) to path as a GIF: palette
// index = colour number, colours as the state block shows them. An existing file is never
// replaced. 0 on success; -1 with errno set (EEXIST for an existing file).
int writegif(const uint8_t* mem, const std::string& path);

}  // namespace platform
