/*
 * Starts programs with posix_spawnp and turns their end into one number. runprogram goes through
 * the current spawner, normally HostSpawner, which calls startprogram and waits; startprogram
 * called directly bypasses an installed double.
 */
#include "platform/spawn.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

extern char** environ;

namespace platform {
namespace {

// The directory of the running program, with its '/'; "" when it cannot be told.
std::string ownbindir()
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    // readlink adds no terminating zero, so the length comes from n.
    std::string p(buf, size_t(n));
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? "" : p.substr(0, slash + 1);
}

class HostSpawner final : public Spawner {
public:
    int run(const std::string& program, const std::vector<std::string>& args) override
    {
        pid_t pid = startprogram(program, args);
        if (pid < 0) return -1;
        int status = 0;
        // A signal handled during the wait interrupts it with EINTR; the child is still running,
        // so the wait is repeated.
        while (waitpid(pid, &status, 0) < 0)
            if (errno != EINTR) return -1;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        // A child killed by SIGKILL (9) gives 137.
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        return -1;
    }
};

HostSpawner hostspawner;
Spawner* current = &hostspawner;

}  // namespace

int startprogram(const std::string& program, const std::vector<std::string>& args)
{
    std::string path = program;
    if (program.find('/') == std::string::npos) {
        std::string beside = ownbindir() + program;
        if (!beside.empty() && access(beside.c_str(), X_OK) == 0) path = beside;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    // The pointers borrow the strings of program and args, which must stay unchanged until the
    // spawn call returns.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Writes out buffered output first, so it comes before anything the child prints to the same
    // place.
    std::fflush(nullptr);
    // posix_spawnp reports a program that cannot be started as its result.
    pid_t pid;
    // A path with '/' is used as it is; a bare name is searched along PATH.
    if (posix_spawnp(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

int runprogram(const std::string& program, const std::vector<std::string>& args)
{
    return current->run(program, args);
}
void setspawner(Spawner* s) { current = s ? s : &hostspawner; }

}  // namespace platform
