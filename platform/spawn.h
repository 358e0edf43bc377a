// Starting an outside program and waiting for it.
//
// The program is started directly, without a command processor, so no character of an
// argument can act as a redirection, pipe or command separator. A name without '/' is looked
// for first in the directory of the running program, then along PATH.
#pragma once
#include <string>
#include <vector>

namespace platform {

class Spawner {
public:
    virtual ~Spawner() = default;
    // Runs program with args (not including the program name) and waits: its exit status,
    // 128 + the signal when killed, -1 when it could not be started.
    virtual int run(const std::string& program, const std::vector<std::string>& args) = 0;
};

// Runs through the installed spawner.
int runprogram(const std::string& program, const std::vector<std::string>& args);
// Starts program with args on the host, found as above, without waiting: its process id, or
// -1 when it could not be started. The caller waits for it.
int startprogram(const std::string& program, const std::vector<std::string>& args);
// Installs a test double; nullptr puts the host's back. The caller keeps ownership.
void setspawner(Spawner* s);

}  // namespace platform
