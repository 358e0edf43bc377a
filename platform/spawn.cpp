#include "platform/spawn.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

namespace platform {
namespace {

// The directory of the running program, with its '/'; "" when it cannot be told.
std::string ownbindir()
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    std::string p(buf, size_t(n));
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? "" : p.substr(0, slash + 1);
}

class HostSpawner final : public Spawner {
public:
    int run(const std::string& program, const std::vector<std::string>& args) override
    {
        std::string path = program;
        if (program.find('/') == std::string::npos) {
            std::string beside = ownbindir() + program;
            if (!beside.empty() && access(beside.c_str(), X_OK) == 0) path = beside;
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::fflush(nullptr);
        // A pipe closed on exec tells a failed start (the child writes its errno) from a run.
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return -1;
        pid_t pid = fork();
        if (pid < 0) {
            close(fds[0]);
            close(fds[1]);
            return -1;
        }
        if (pid == 0) {
            close(fds[0]);
            execvp(path.c_str(), argv.data());
            int e = errno;
            ssize_t w = write(fds[1], &e, sizeof e);
            (void)w;
            _exit(127);
        }
        close(fds[1]);
        int e = 0;
        ssize_t got;
        while ((got = read(fds[0], &e, sizeof e)) < 0 && errno == EINTR) {
        }
        close(fds[0]);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0)
            if (errno != EINTR) return -1;
        if (got > 0) return -1;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        return -1;
    }
};

HostSpawner hostspawner;
Spawner* current = &hostspawner;

}  // namespace

int runprogram(const std::string& program, const std::vector<std::string>& args)
{
    return current->run(program, args);
}
void setspawner(Spawner* s) { current = s ? s : &hostspawner; }

}  // namespace platform
