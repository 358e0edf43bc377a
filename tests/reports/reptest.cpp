/*
 * Builds small databases with the real engine and passes them on as maps from file name to
 * content. Tests merge these maps or move them into a subdirectory, and a run's resulting files go
 * to the consistency check.
 */
#include "tests/reports/reptest.h"

#include <cstdio>

#include "db/db.h"
#include "tests/support/doubles.h"
#include "tests/support/files.h"

namespace kittest {

filemap makedb(const std::string& name, const std::vector<std::string>& keys)
{
    scopeddir dir;
    {
        capturefd out(stdout);
        db::createdb(name.c_str());
    }
    db::dbhandle* h = db::opendb(name.c_str(), 100);
    for (const std::string& k : keys) db::dbinsert(h, k.c_str());
    // Closed before the files are read back, so the map holds the finished database.
    db::closedb(h);
    return {{name + ".DBF", dir.file(name + ".DBF")}, {name + ".CTL", dir.file(name + ".CTL")}};
}

filemap under(const std::string& dir, const filemap& m)
{
    filemap out;
    for (const auto& [k, v] : m) out[dir + "/" + k] = v;
    return out;
}

filemap operator+(filemap a, const filemap& b)
{
    // A name found in both maps ends with b's content.
    for (const auto& [k, v] : b) a[k] = v;
    return a;
}

dbcheckresult checkdb(const progrun& r, const std::string& name)
{
    auto dbf = r.files.find(name + ".DBF");
    auto ctl = r.files.find(name + ".CTL");
    if (dbf == r.files.end() || ctl == r.files.end()) {
        dbcheckresult missing;
        missing.problems.push_back("database files missing");
        return missing;
    }
    return dbcheck(dbf->second, ctl->second);
}

}  // namespace kittest
