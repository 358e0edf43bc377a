// Linked into every program of the kit (kit_program): before main runs, standard output and
// standard error are put in front of the terminal each may be (platform/termtext.h).
#include "platform/termtext.h"

namespace {

struct termstart {
    termstart() { platform::termtext(); }
} start;

}  // namespace
