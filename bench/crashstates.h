// The crash-state campaign: runs that change a database, each stopped at every call that
// changes a file or flushes one, and then the machine's power cut with each policy of the
// crash-model file system (tests/support/crashfs.h): what was flushed kept; what was not
// dropped, kept, or torn and reordered at 4 KB blocks. Every state the disk can be left in is
// then judged:
//
//   O  the next program opens the database (no refusal, no manual step) and leaves no side
//      file behind;
//   S  the files form a sound tree (the tests' independent checker);
//   K  the keys are exactly the keys of before the run or of after it;
//   R  the run made again to its end gives the keys of after it.
//
// The runs: an ingest (new keys and some already there), a dropkeys (every third key out), a
// rekey (a range renamed), newdb on the database, on a new name and on broken files, two runs
// in a row, the settle of the next program after a kill at each moment of an ingest or a
// dropkeys (that program stopped and the power cut in turn), and an ingest whose every flush
// in turn fails; each with its changed pages held until the commit, with none held and with
// two held.
//
// bench/dbcrash runs it by hand at any size; a fast seeded slice of it is a test.
#pragma once
#include <string>
#include <vector>

namespace crashstates {

struct plan {
    int keys = 600;     // keys of the database before the runs
    int changes = 300;  // keys each run inserts or deletes
    int torn = 2;       // seeds of the torn policy at each stopping point
    int every = 1;      // every how many-th stopping point is tried
    unsigned seed = 1;
};

// The states tried of one kind of run and what went wrong with them.
struct result {
    std::string run;
    int points = 0;  // stopping points
    int states = 0;  // states judged
    int befores = 0, afters = 0;
    std::vector<std::string> faults;  // "O at call 12, torn 3: ..." and so on
};

std::vector<result> run(const plan& p);
// A table of the results, a line a run, and the totals.
std::string table(const std::vector<result>& rs);

}  // namespace crashstates
