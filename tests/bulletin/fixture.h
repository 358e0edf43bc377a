// Small observation databases for the bulletin tests, built through the engine, and a way to
// run a bulletin program on one with its list files.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "db/db.h"
#include "tests/support/files.h"
#include "tests/support/runprog.h"

namespace bltntest {

// Creates the database at path (base name, no extension) holding exactly keys.
void makedb(const std::string& path, const std::vector<std::string>& keys);

// A database of its own in a scoped directory, opened for the test.
struct tinydb {
    kittest::scopeddir dir;
    db::dbhandle* h = nullptr;
    explicit tinydb(const std::vector<std::string>& keys);
    ~tinydb();
};

// Runs program with args in a fresh directory that holds the database OBS made of keys and
// the files given (paths relative to the directory, e.g. "SYS/BLTNUG.LST"). The environment
// is DB2=OBS and SYS2=SYS unless env names its own (an empty value leaves a variable unset).
kittest::progrun runbltn(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& keys,
                         const std::map<std::string, std::string>& files,
                         const std::map<std::string, std::string>& env = {});

// The text with every line feed turned into CR LF.
std::string crlf(const std::string& text);

}  // namespace bltntest
