// Runs a built program of the kit in a fresh temporary directory and collects what it did.
// Every database the run leaves (each NAME.DBF with its NAME.CTL, in any directory of the run)
// goes through the tests' own checker of the files (dbcheck.h); a broken one, a half of one,
// or a side file NAME.WAL left by a run that ended on its own fails the running test. Only a
// case that damages a database on purpose turns the check off.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kittest {

struct progcase {
    std::vector<std::string> args;             // after the program name
    std::map<std::string, std::string> env;    // the whole environment besides PATH
    std::string input;                         // standard input
    std::map<std::string, std::string> files;  // placed in the directory first (path -> bytes)
    std::string faketime;                      // "YYYY-MM-DD hh:mm:ss": run under faketime
    std::string cwd;                           // run in this directory instead of a fresh one
    // Further standard input, each part after a pause of pausems: the input stays open through
    // the pauses, as when a person types, and ends after the last part (an empty part is a
    // pause alone).
    std::vector<std::string> laterinput;
    int pausems = 0;
    std::string outpath;    // standard output to this file (in the run directory, or /dev/full)
    double killafter = -1;  // >= 0: SIGKILL this many seconds after the start
    // Asked every 0.1 ms with the run's directory while the program runs: SIGKILL as soon as
    // it answers true (a kill at a moment the files show).
    std::function<bool(const std::string& dir)> killwhen;
    size_t outcap = 0;  // > 0: SIGKILL once the outputs hold more bytes
    // Standard input, output and error are one pseudo-terminal instead of pipes: the input is
    // typed on it (and echoed back), out holds what the terminal shows with its line ends
    // CR LF as LF, err stays empty.
    bool terminal = false;
    // A command the program is run through (its arguments then follow), as "unshare ...".
    std::vector<std::string> prefix;
    // >= 0: the program runs as this user and group (the tests must run as root for it).
    int uid = -1;
    // Another program holds the database open during the run: a committed run may wait in its
    // side file for it to end, so a side file left is no fault.
    bool held = false;
    // The run meets a database damaged on purpose (or left half-made by a failure it shows):
    // the databases it leaves are not checked.
    bool damaged = false;
};

struct progrun {
    int status = -1;                           // exit status; 128 + signal when killed
    std::string out, err;                      // out stays empty with outpath
    double cpu = 0;                            // processor seconds, user and system
    std::map<std::string, std::string> files;  // every regular file left (relative path -> bytes)
    std::string dir;                           // the directory (removed unless KIT_KEEP is set)
    double seconds = 0;                        // wall time from the start to the end
    bool timedout = false;                     // killed after timeout seconds
    bool killed = false;                       // ended by the SIGKILL of killafter
    bool overflowed = false;                   // killed for more output than outcap
    // What the check found in the databases left, one problem a line ("NAME.DBF: ..."); empty
    // when all are sound or the case is damaged. A non-empty one has failed the test already.
    std::string dbfaults;
};

// The path of a built program: a name of the kit, or a path when it holds a '/'.
std::string binpath(const std::string& program);

// The whole environment a test starts a program with, as NAME=value texts: PATH (the kit's
// programs, then the system's), the sanitizers' options and the temporary directory of the
// test run, then env, whose values take precedence. Nothing else of the tests' own
// environment reaches the program.
std::vector<std::string> ownenv(const std::map<std::string, std::string>& env);

// Runs program with the case and checks the databases it leaves. The run is killed after
// timeout seconds. A run the runner itself ended (killafter, outcap, timeout) may leave a
// side file: its database is then settled by the next open, and not checked. Safe to call
// from several threads at once.
progrun runprog(const std::string& program, const progcase& c, int timeout = 120);

// A case of a filter program: its standard input, the standard output it must give, and
// arguments of its own after those every case of the table shares.
struct filtercase {
    const char* what;
    std::string in, out;
    std::vector<std::string> args = {};
};

// Runs program on each case alone; each must give its output, nothing on standard error and
// status 0.
void runcases(const std::string& program, const std::vector<std::string>& args,
              const std::vector<filtercase>& cases);

}  // namespace kittest
