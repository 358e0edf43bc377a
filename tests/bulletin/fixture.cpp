/*
 * Builds a database by inserting the keys one at a time through the engine and closing it, so what
 * is opened afterwards, by a test or by a bulletin program, has been through the stored files.
 * runbltn makes a directory, fills it through makedb, runs the program there and removes the
 * directory before it hands back the result.
 */
#include "tests/bulletin/fixture.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "db/db.h"
#include "db/dbname.h"
#include "tests/support/files.h"

namespace bltntest {

void makedb(const std::string& path, const std::vector<std::string>& keys)
{
    std::fflush(stdout);
    db::createdb(path.c_str());
    db::dbhandle* h = db::opendb(path.c_str(), 100);
    ASSERT_NE(h, nullptr);
    for (const std::string& k : keys) ASSERT_EQ(db::dbinsert(h, k.c_str()), 0) << k;
    db::closedb(h);
}

tinydb::tinydb(const std::vector<std::string>& keys)
{
    makedb(dir.path() + "/T", keys);
    h = db::opendb((dir.path() + "/T").c_str(), 100);
}

tinydb::~tinydb() { db::closedb(h); }

kittest::progrun runbltn(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& keys,
                         const std::map<std::string, std::string>& files,
                         const std::map<std::string, std::string>& env)
{
    std::string dir = kittest::mktempdir();
    makedb(dir + "/OBS", keys);
    kittest::progcase c;
    c.args = args;
    c.env = {{"DB2", "OBS"}, {"SYS2", "SYS"}};
    // The caller's entries come after the defaults and so win: DB2 with an empty value is erased,
    // with another value it replaces OBS.
    for (const auto& [name, value] : env) {
        if (value.empty())
            c.env.erase(name);
        else
            c.env[name] = value;
    }
    c.files = files;
    c.cwd = dir;
    kittest::progrun r = kittest::runprog(program, c);
    kittest::rmtree(dir);
    return r;
}

std::string crlf(const std::string& text)
{
    std::string out;
    for (char ch : text) {
        if (ch == '\n') out += '\r';
        out += ch;
    }
    return out;
}

}  // namespace bltntest
