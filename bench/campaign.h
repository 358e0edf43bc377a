// The damaged-database campaign: seeded corrupted copies of a real observation database (and
// of a VARTYPE made from the real types), each run through the kit's readers and writers as a
// user would run them, every run judged against what a sound engine gives:
//
//   H  every run ends in time, with no endless output;
//   S  no sanitizer finding ("ERROR: AddressSanitizer", "runtime error:") and
//   C  no crash (a run that ends on a signal);
//   M  a reader whose output misses lines of its output on the undamaged database ends with
//      status 1 (status 0 means: this is all the data); R is the same fault after the run
//      reported the damage or a failure on standard error (M: it reported nothing);
//   W  a writer that ends with a status other than 0 leaves .DBF and .CTL byte-identical;
//   L  a writer that ends with status 0 has lost no key that was readable before;
//   F  on the undamaged database (kind "none") every program ends with status 0.
//
// A copy whose damage left a sound tree (the independent checker finds nothing) is silent:
// no engine can tell it from a real database, so rule M is not applied to it.
//
// bench/dbdamage runs the campaign by hand at any size; a fast slice of it is a test.
#pragma once
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace campaign {

using files = std::map<std::string, std::string>;  // relative path -> bytes

// What the campaign is made of.
struct config {
    std::string bin;                 // directory of the kit's programs; "" for this build's
    std::string data;                // directory of the real NAME.std files
    std::vector<std::string> stars;  // the files (NAME) merged into the database, in order
    std::string newstar;             // a file held out: ingest's new lines
    std::string renamestar;  // the star rekey renames and stlast reads (thousands of records)
    int timeout = 20;        // seconds a run may take
};

// One program run as the campaign runs it.
struct program {
    std::string label;  // name in the table ("obsspan-" for obsspan -, ...)
    std::string name;   // the program
    std::vector<std::string> args;
    bool writer = false;
    bool vartype = false;  // works on SYS/VARTYPE instead of OBS
};

// Everything a run needs besides the damaged files, made once.
struct world {
    config cf;
    files obs;                                 // OBS.DBF, OBS.CTL as made
    files vartype;                             // SYS/VARTYPE.DBF, SYS/VARTYPE.CTL as made
    files inputs;                              // report and list files, SYS/*.LST
    std::vector<std::string> obskeys, vtkeys;  // their keys (sound, by the checker)
    std::vector<std::string> droplist, purgelist;
    std::vector<std::string> foreignctl;  // control blocks of other databases
    std::vector<program> programs;
    std::map<std::string, std::string> baseline;  // reader label -> output on the sound database
    std::string problem;  // why the world could not be made ("" when it was)
};

// A database made by newdb and ingest of each report file in turn: NAME.DBF and NAME.CTL.
// Empty when a run failed.
files makedb(const std::string& bin, const std::string& name,
             const std::vector<std::string>& reports);

// The kit's path of a program in bin ("" for this build's).
std::string progpath(const std::string& bin, const std::string& name);

// Builds the databases, inputs and reader baselines.
world makeworld(const config& cf);

// The kinds of damage, "none" (the control: the copy as made) first:
//   flip        1 to 4 bytes of a tree page's header and entries flipped
//   zeropage    a tree page zeroed              swap        two tree pages exchanged
//   selfroot, selfprev, selfnext                ROOT, PREV or NEXT of a tree page names itself
//   leafloop    the first leaf's NEXT names itself
//   key00, key80                                a byte of a real key of a leaf set to 0x00, 0x80
//   ndata0, ndata255, ndata300, ndata-1         NDATA of a tree page set so
//   truncate    the .DBF cut, at a page's end or inside one
//   foreignctl  the .CTL of another database    zerodbf     the .DBF all zero bytes
//   nextlow     nextpos below the file's end (above rootpos and delpos)
//   rootbeyond, delbeyond                       rootpos or delpos at or beyond nextpos
const std::vector<std::string>& kinds();
// The programs the campaign runs.
std::vector<program> programs(const config& cf);

// A damaged copy of one database.
struct damaged {
    std::string kind, detail;  // detail: where, for the listing
    std::string dbf, ctl;
    bool silent = false;  // the checker finds the copy sound
};
// Damages a copy of dbf and ctl in the way kind names, choices from rng; false when the kind
// does not apply to this database (swapping pages of a one-page database).
bool makedamage(const std::string& kind, std::mt19937& rng, const std::string& dbf,
                const std::string& ctl, const std::vector<std::string>& foreignctl, damaged& out);

// Every real key of every page that reads as a leaf (NDATA 0 to 254, every lowptr -1, whatever
// PAGEATR says: a page pushed on the delete stack has its first bytes overwritten), sorted and
// without repeats: what is physically left of the data, whatever the tree's links say.
std::vector<std::string> rawleafkeys(const std::string& dbf);

// What one run did, and which rules it broke.
struct finding {
    int copy = 0;
    std::string kind, detail, label;
    bool writer = false, silent = false;
    int status = 0;
    bool ended = true, sanitizer = false, crash = false;
    size_t missing = 0, expected = 0;  // reader: baseline lines missing, of so many
    bool changed = false;              // writer: .DBF or .CTL differ from the damaged input
    size_t lost = 0;                   // writer: keys readable before and gone
    std::string err;                   // the first lines of standard error
    std::string faults;                // the letters of the rules broken, "" when none
    std::string text() const;          // one line for the listing
};

// Runs one program on one damaged copy.
finding runone(const world& w, const program& p, const damaged& d, int copy);

// What a campaign runs: copies numbered from 0, each damaged with the kinds in turn (in a
// seeded order); copy i runs every selected program, or with rotate > 0 only rotate of them,
// in turn. jobs runs at once.
struct plan {
    int copies = 24;
    unsigned seed = 1;
    std::vector<std::string> kinds;   // empty: all
    std::vector<std::string> labels;  // programs; empty: all
    int rotate = 0;
    int jobs = 4;
    bool progress = false;  // the runs done so far on standard error
};
std::vector<finding> run(const world& w, const plan& pl);

// The table of faults per kind and program, its legend and the summary line.
std::string table(const std::vector<finding>& fs);
std::string summary(const std::vector<finding>& fs, const plan& pl);

}  // namespace campaign
