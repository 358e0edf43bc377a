// The main of every test program. The tests run in an environment of their own, whatever the
// person running them has set: the kit's settings (DB2, SYS2, PAT, COMSPEC and every PC98_...
// variable) are taken out of the environment before the first test, so that no test and no
// program a test starts reads them, or writes into the files they name. The temporary files
// of the run (the tests' directories, the graphics memory files of the programs they start)
// go to a directory of this run's own under the temporary directory, removed at the end
// (kept with KIT_KEEP).
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/files.h"

extern char** environ;

namespace {

bool kitsetting(const std::string& name)
{
    for (const char* s : {"DB2", "SYS2", "PAT", "COMSPEC"})
        if (name == s) return true;
    return name.compare(0, 5, "PC98_") == 0;
}

void dropsettings()
{
    std::vector<std::string> names;
    for (char** e = environ; *e; e++) {
        std::string name(*e, std::strcspn(*e, "="));
        if (kitsetting(name)) names.push_back(name);
    }
    for (const std::string& n : names) unsetenv(n.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    dropsettings();
    std::string tmp = kittest::mktempdir();
    setenv("TMPDIR", tmp.c_str(), 1);
    int status = RUN_ALL_TESTS();
    if (!std::getenv("KIT_KEEP")) kittest::rmtree(tmp);
    return status;
}
