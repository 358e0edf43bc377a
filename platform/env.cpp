/*
 * Answers environment lookups from a replaceable source, by default the process environment. The
 * free getenv repeats the test for empty text, so an installed double follows that rule too.
 */
#include "platform/env.h"

#include <cstdlib>

namespace platform {
namespace {

class HostEnvironment final : public Environment {
public:
    const char* get(const char* name) override
    {
        const char* v = std::getenv(name);
        return v && *v ? v : nullptr;
    }
};

HostEnvironment hostenv;
Environment* current = &hostenv;

}  // namespace

const char* getenv(const char* name)
{
    const char* v = current->get(name);
    return v && *v ? v : nullptr;
}

void setenvironment(Environment* env) { current = env ? env : &hostenv; }

}  // namespace platform
