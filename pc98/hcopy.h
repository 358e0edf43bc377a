// Hard copy of a screen rectangle through the character device GCP (platform/device.h).
//
// The first request of either size tests once whether the device exists ("No hardcopy
// device\r\n" on standard error when not); the answer, kept in the program's pcstate, holds for
// the rest of the run. A copy writes the 18-character command "C" x0 x1 y0 y1 (four digits
// each) "L" or "S" to the device, with the pointer hidden and the printer stream flushed before
// and after.
#pragma once
#include <cstdint>

#include "pc98/graph.h"
#include "pc98/pcstate.h"

namespace pc98 {

// Large copy of r (0 <= x0 <= x1 <= 639, 0 <= y0 <= y1 <= 399): 0 when the command was
// written and the device closed without error, -1 otherwise.
int16_t hcopyl(pcstate& pc, rect r);
// The same with the small size.
int16_t hcopys(pcstate& pc, rect r);
// 1 when name can be opened for writing without creating anything and is a character device.
int16_t isdevice(const char* name);

}  // namespace pc98
