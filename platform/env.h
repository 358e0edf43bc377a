// The environment (DB2, SYS2, PAT ... and the platform's own PC98_... settings).
// A variable set to the empty text counts as unset.
#pragma once

namespace platform {

class Environment {
public:
    virtual ~Environment() = default;
    // The value of name, or nullptr when it is unset or empty.
    virtual const char* get(const char* name) = 0;
};

// The value of name through the installed environment; nullptr when unset or empty.
const char* getenv(const char* name);
// Installs a test double; nullptr puts the process environment back.
void setenvironment(Environment* env);

}  // namespace platform
