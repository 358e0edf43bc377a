/*
 * Builds database files in memory for the tests and reads keys back from such files, using the
 * real engine in a temporary directory. dbfiles creates, fills and closes a database there and
 * returns the bytes of its two files under the path a test wants; dbkeys goes the other way.
 */
#include "tests/dbcmd/fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <stdexcept>

#include "db/db.h"
#include "db/dbname.h"
#include "records/dates.h"
#include "tests/support/files.h"

namespace dbfix {

namespace {

// createdb without its "DB name=" line in the test output.
void quietcreate(const std::string& base)
{
    // Text already buffered must reach the real output before descriptor 1 is redirected.
    std::fflush(stdout);
    int saved = ::dup(1);
    int null = ::open("/dev/null", O_WRONLY);
    if (saved >= 0 && null >= 0) ::dup2(null, 1);
    db::createdb(base.c_str());
    // Flushed while descriptor 1 still points to /dev/null; otherwise the buffered line would
    // appear after the restore below.
    std::fflush(stdout);
    if (saved >= 0) {
        ::dup2(saved, 1);
        ::close(saved);
    }
    if (null >= 0) ::close(null);
}

}  // namespace

files dbfiles(const std::vector<std::string>& keys, const std::string& path)
{
    std::string dir = kittest::mktempdir();
    std::string base = dir + "/db";
    quietcreate(base);
    db::dbhandle* h = db::opendb(base.c_str(), 200);
    if (!h) throw std::runtime_error("fixture database does not open");
    // A refused key marks the test as failed but the remaining keys still go in.
    for (const auto& k : keys)
        if (db::dbinsert(h, k.c_str()) != 0) ADD_FAILURE() << "fixture key refused: " << k;
    // The handle is closed before the files are read, so the copies are of a finished database.
    db::closedb(h);
    files fs{{path + ".DBF", kittest::readfile(base + ".DBF")},
             {path + ".CTL", kittest::readfile(base + ".CTL")}};
    kittest::rmtree(dir);
    return fs;
}

std::vector<std::string> dbkeys(const files& fs, const std::string& path)
{
    std::string dir = kittest::mktempdir();
    std::string base = dir + "/db";
    kittest::writefile(base + ".DBF", fs.at(path + ".DBF"));
    kittest::writefile(base + ".CTL", fs.at(path + ".CTL"));
    std::vector<std::string> keys;
    db::dbhandle* h = db::opendb(base.c_str(), 200);
    if (!h) throw std::runtime_error("database left by the run does not open");
    db::cursor c;
    // The empty key places the cursor before the first key.
    db::setkey(c, "");
    while (db::getnext(h, &c) == 0) keys.push_back(c.key);
    db::closedb(h);
    kittest::rmtree(dir);
    return keys;
}

files with(files fs, const files& more)
{
    for (const auto& [k, v] : more) fs[k] = v;
    return fs;
}

std::string obskey(const std::string& name, double jd, const std::string& mag,
                   const std::string& obs)
{
    // Fourteen digits and the terminating zero.
    char date[15];
    records::jd2str(date, jd);
    return name + " " + date + " " + mag + " " + obs;
}

}  // namespace dbfix
