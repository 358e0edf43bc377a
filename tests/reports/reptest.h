// Helpers of the report-processing tests: databases built with the engine, as files to place
// in a program's directory.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "tests/support/dbcheck.h"
#include "tests/support/runprog.h"

namespace kittest {

using filemap = std::map<std::string, std::string>;

// The files NAME.DBF and NAME.CTL of a new database holding keys.
filemap makedb(const std::string& name, const std::vector<std::string>& keys);
// The same files in directory dir.
filemap under(const std::string& dir, const filemap& m);
// a and b together.
filemap operator+(filemap a, const filemap& b);
// The consistency check of database NAME among a run's files.
dbcheckresult checkdb(const progrun& r, const std::string& name);

}  // namespace kittest
