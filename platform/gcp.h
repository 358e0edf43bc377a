// The emulated hard-copy device GCP (see platform/device.h): what it does with one command.
#pragma once
#include <string>

namespace platform {

// Takes one command written to the device in the directory dir: appends it and a line end to
// GCP.LOG and, when it names a rectangle ("C" x0 x1 y0 y1 as four digits each, then "L" or
// "S"), renders that rectangle of the planes as the next free GCPnnnn.PNG (L twice the size,
// S the size on the screen; black where the colour is not 0, white elsewhere).
// 0 when everything was written, -1 when a file could not be.
int gcptake(const std::string& dir, const std::string& command);

}  // namespace platform
