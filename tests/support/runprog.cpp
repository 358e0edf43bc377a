#include "tests/support/runprog.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "tests/support/dbcheck.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;

namespace kittest {

std::string binpath(const std::string& program)
{
    if (program.find('/') != std::string::npos) return program;
    return std::string(KIT_BIN_DIR) + "/" + program;
}

std::vector<std::string> ownenv(const std::map<std::string, std::string>& env)
{
    std::map<std::string, std::string> all;
    all["PATH"] = std::string(KIT_BIN_DIR) + ":/usr/local/bin:/usr/bin:/bin";
    for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "TMPDIR"})
        if (const char* v = std::getenv(keep)) all[keep] = v;
    for (const auto& [k, v] : env) all[k] = v;
    std::vector<std::string> out;
    for (const auto& [k, v] : all) out.push_back(k + "=" + v);
    return out;
}

namespace {

// Every regular file of dir, by its path relative to dir; with bytes off their names alone.
void collect(const std::string& dir, std::map<std::string, std::string>& out, bool bytes = true)
{
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (it->is_regular_file(ec))
            out[fs::relative(it->path(), dir, ec).string()] =
                bytes ? readfile(it->path().string()) : "";
    }
}

// The databases among the files of a directory: each NAME.DBF, NAME.CTL and NAME.WAL (the
// extension in any case), by the path without the extension.
struct dbfiles {
    const std::string *dbf = nullptr, *ctl = nullptr;  // the bytes
    std::string dbfpath, ctlpath;
    bool wal = false;
    const std::string& lonepath() const { return dbf ? dbfpath : ctlpath; }
};
std::map<std::string, dbfiles> databases(const std::map<std::string, std::string>& files)
{
    std::map<std::string, dbfiles> dbs;
    for (const auto& [path, bytes] : files) {
        if (path.size() < 4 || path[path.size() - 4] != '.') continue;
        std::string ext = path.substr(path.size() - 3), base = path.substr(0, path.size() - 4);
        for (char& ch : ext) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        dbfiles& d = dbs[base];
        if (ext == "DBF") {
            d.dbf = &bytes;
            d.dbfpath = path;
        } else if (ext == "CTL") {
            d.ctl = &bytes;
            d.ctlpath = path;
        } else if (ext == "WAL") {
            d.wal = true;
        }
    }
    return dbs;
}

// The halves of databases without their other half among files, with their bytes.
std::map<std::string, std::string> lonehalves(const std::map<std::string, std::string>& files)
{
    std::map<std::string, std::string> halves;
    for (const auto& [base, f] : databases(files))
        if (!f.dbf != !f.ctl) halves[f.lonepath()] = f.dbf ? *f.dbf : *f.ctl;
    return halves;
}

// The same in a directory.
std::map<std::string, std::string> lonehalves(const std::string& dir)
{
    std::map<std::string, std::string> names;
    collect(dir, names, false);
    std::map<std::string, std::string> halves = lonehalves(names);
    for (auto& [path, bytes] : halves) bytes = readfile(dir + "/" + path);
    return halves;
}

// The problems of the databases among the files of a run, one a line: each NAME.DBF with its
// NAME.CTL through the checker; a page file without its control file or the other way round,
// unless it lay so before the run and the run left it alone (a page file is input of its own
// to a dump); and a side file NAME.WAL, unless the runner ended the run itself: then the next
// open settles the side file, and the database is checked after that. lone holds the lone
// halves the run began with.
std::string dbfaults(const progrun& r, const std::map<std::string, std::string>& lone, bool held)
{
    bool endedbyrunner = r.killed || r.timedout || r.overflowed || held;
    std::string t;
    for (const auto& [base, f] : databases(r.files)) {
        if (f.wal && endedbyrunner) continue;
        if (f.wal) t += base + ".WAL: side file left by a run that ended\n";
        if (f.dbf && f.ctl) {
            for (const std::string& p : dbcheck(*f.dbf, *f.ctl).problems)
                t += f.dbfpath + ": " + p + "\n";
            continue;
        }
        if (!f.dbf && !f.ctl) continue;
        auto was = lone.find(f.lonepath());
        if (was == lone.end() || was->second != *(f.dbf ? f.dbf : f.ctl))
            t += f.lonepath() +
                 (f.dbf ? ": without its control file\n" : ": without its page file\n");
    }
    return t;
}

}  // namespace

progrun runprog(const std::string& program, const progcase& c, int timeout)
{
    progrun r;
    bool fresh = c.cwd.empty();
    r.dir = fresh ? mktempdir() : c.cwd;
    for (const auto& [name, bytes] : c.files) writefile(r.dir + "/" + name, bytes);
    // The halves of databases lying alone at the start, for the check of what the run leaves.
    std::map<std::string, std::string> lone;
    if (!c.damaged) lone = fresh ? lonehalves(c.files) : lonehalves(r.dir);

    std::vector<std::string> argv = c.prefix;
    if (!c.faketime.empty()) {
        argv.push_back("faketime");
        argv.push_back(c.faketime);
    }
    argv.push_back(binpath(program));
    argv.insert(argv.end(), c.args.begin(), c.args.end());

    std::map<std::string, std::string> envmap = c.env;
    // libfaketime is preloaded ahead of the sanitizer runtime.
    if (!c.faketime.empty() && !envmap.count("ASAN_OPTIONS"))
        envmap["ASAN_OPTIONS"] = "verify_asan_link_order=0:halt_on_error=1";
    std::vector<std::string> envs = ownenv(envmap);

    // Everything the child needs is built before the fork: between fork and exec a child of
    // a threaded process may not allocate.
    std::vector<char*> av, ev;
    for (auto& a : argv) av.push_back(const_cast<char*>(a.c_str()));
    av.push_back(nullptr);
    for (auto& e : envs) ev.push_back(const_cast<char*>(e.c_str()));
    ev.push_back(nullptr);

    int in[2], out[2], err[2];
    int master = -1;
    pid_t pid;
    using clock = std::chrono::steady_clock;
    auto start = clock::now();
    if (c.terminal) {
        pid = forkpty(&master, nullptr, nullptr, nullptr);
    } else {
        if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC))
            throw std::runtime_error("pipe failed");
        pid = fork();
    }
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (!c.terminal) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(err[1], 2);
        }
        if (chdir(r.dir.c_str()) != 0) _exit(126);
        if (c.uid >= 0 && (setgroups(0, nullptr) != 0 || setgid(c.uid) != 0 || setuid(c.uid) != 0))
            _exit(126);
        if (!c.outpath.empty()) {
            int fd = open(c.outpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || dup2(fd, 1) < 0) _exit(126);
        }
        execvpe(av[0], av.data(), ev.data());
        _exit(127);
    }
    if (c.terminal) {
        // The terminal is read and written through two descriptors of its one master side.
        fcntl(master, F_SETFD, FD_CLOEXEC);
        in[1] = fcntl(master, F_DUPFD_CLOEXEC, 0);
        out[0] = master;
        err[0] = -1;
    } else {
        close(in[0]);
        close(out[1]);
        close(err[1]);
    }

    // Feed standard input, part by part with the pauses between, and drain both outputs
    // without blocking on any of them.
    std::vector<std::string> parts{c.input};
    parts.insert(parts.end(), c.laterinput.begin(), c.laterinput.end());
    size_t part = 0, fed = 0;
    auto resume = clock::now();  // when the current part may be fed
    int infd = in[1];
    fcntl(infd, F_SETFL, O_NONBLOCK);
    signal(SIGPIPE, SIG_IGN);
    auto deadline = start + std::chrono::seconds(timeout);
    bool killpending = c.killafter >= 0;
    auto killat = start + std::chrono::duration_cast<clock::duration>(
                              std::chrono::duration<double>(killpending ? c.killafter : 0));
    int outfd = out[0], errfd = err[0];
    if (!c.outpath.empty()) {
        close(outfd);
        outfd = -1;
    }
    bool sentkill = false;
    while (outfd >= 0 || errfd >= 0) {
        auto now = clock::now();
        if (infd >= 0 && now >= resume && fed == parts[part].size()) {
            if (part + 1 == parts.size()) {
                close(infd);
                infd = -1;
            } else {
                ++part;
                fed = 0;
                resume = now + std::chrono::milliseconds(c.pausems);
            }
        }
        bool feeding = infd >= 0 && now >= resume && fed < parts[part].size();
        auto wake = std::min(deadline, now + std::chrono::milliseconds(200));
        if (infd >= 0 && now < resume) wake = std::min(wake, resume);
        if (killpending) wake = std::min(wake, killat);
        if (c.killwhen && !sentkill) wake = std::min(wake, now + std::chrono::microseconds(100));
        auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(wake - now);
        if (wait.count() < 0) wait = std::chrono::nanoseconds(0);
        timespec ts{static_cast<time_t>(wait.count() / 1000000000),
                    static_cast<long>(wait.count() % 1000000000)};
        pollfd p[3];
        int n = 0;
        if (outfd >= 0) p[n++] = {outfd, POLLIN, 0};
        if (errfd >= 0) p[n++] = {errfd, POLLIN, 0};
        if (feeding) p[n++] = {infd, POLLOUT, 0};
        int rc = ppoll(p, static_cast<nfds_t>(n), &ts, nullptr);
        now = clock::now();
        if (killpending && now >= killat) {
            kill(pid, SIGKILL);
            killpending = false;
            sentkill = true;
        }
        if (c.killwhen && !sentkill && c.killwhen(r.dir)) {
            kill(pid, SIGKILL);
            sentkill = true;
        }
        if (now >= deadline) {
            kill(pid, SIGKILL);
            r.timedout = true;
            break;
        }
        if (rc < 0 && errno != EINTR) break;
        for (int i = 0; rc > 0 && i < n; ++i) {
            if (!p[i].revents) continue;
            if (p[i].fd == infd) {
                const std::string& bytes = parts[part];
                ssize_t w = write(infd, bytes.data() + fed, bytes.size() - fed);
                if (w > 0) fed += static_cast<size_t>(w);
                if (w < 0 && errno != EAGAIN) {  // the program no longer reads
                    close(infd);
                    infd = -1;
                }
                continue;
            }
            char buf[65536];
            ssize_t got = read(p[i].fd, buf, sizeof buf);
            std::string& dst = p[i].fd == outfd ? r.out : r.err;
            if (got > 0) {
                dst.append(buf, static_cast<size_t>(got));
            } else {
                close(p[i].fd);
                (p[i].fd == outfd ? outfd : errfd) = -1;
            }
        }
        if (c.outcap > 0 && !r.overflowed && r.out.size() + r.err.size() > c.outcap) {
            kill(pid, SIGKILL);
            r.overflowed = true;
        }
    }
    if (infd >= 0) close(infd);
    if (outfd >= 0) close(outfd);
    if (errfd >= 0) close(errfd);
    int st = 0;
    struct rusage ru {};
    wait4(pid, &st, 0, &ru);
    r.cpu = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
            double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    r.seconds = std::chrono::duration<double>(clock::now() - start).count();
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
    r.killed =
        sentkill && !r.timedout && !r.overflowed && WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL;
    if (r.timedout) r.err += "\n[killed after timeout]\n";

    if (c.terminal)
        for (size_t p; (p = r.out.find("\r\n")) != std::string::npos;) r.out.replace(p, 2, "\n");

    collect(r.dir, r.files);
    if (!c.damaged) {
        r.dbfaults = dbfaults(r, lone, c.held);
        if (!r.dbfaults.empty()) {
            std::string cmd = program;
            for (const auto& a : c.args) cmd += " " + a;
            ADD_FAILURE() << "the databases left by " << cmd
                          << " (a case that breaks one on purpose says "
                          << "damaged):\n"
                          << r.dbfaults;
        }
    }
    if (fresh && !std::getenv("KIT_KEEP")) rmtree(r.dir);
    return r;
}

void runcases(const std::string& program, const std::vector<std::string>& args,
              const std::vector<filtercase>& cases)
{
    for (const filtercase& c : cases) {
        progcase pc;
        pc.args = args;
        pc.args.insert(pc.args.end(), c.args.begin(), c.args.end());
        pc.input = c.in;
        progrun r = runprog(program, pc);
        EXPECT_EQ(r.out, c.out) << program << ": " << c.what;
        EXPECT_EQ(r.err, "") << program << ": " << c.what;
        EXPECT_EQ(r.status, 0) << program << ": " << c.what;
    }
}

}  // namespace kittest
