// Small databases for the tests of the database commands, built through the engine.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/runprog.h"

namespace dbfix {

using files = std::map<std::string, std::string>;

// The two files of a database holding keys, as "PATH.DBF" and "PATH.CTL" (path relative to the
// directory a program runs in, such as "OBS" or "sys/VARTYPE").
files dbfiles(const std::vector<std::string>& keys, const std::string& path = "OBS");
// Every key of the database at path among files (as dbfiles made them or a run left them),
// in key order.
std::vector<std::string> dbkeys(const files& fs, const std::string& path = "OBS");
// files with more added (later entries replace earlier ones of the same path).
files with(files fs, const files& more);

using kittest::joined;
using kittest::lines;

// A key "NAME DATE MAG OBS" with the 14-digit date of Julian Date jd.
std::string obskey(const std::string& name, double jd, const std::string& mag = "123",
                   const std::string& obs = "ABC");

}  // namespace dbfix
