// Helpers of the plotter tests: frames, observation databases in memory files and on disk.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "db/db.h"
#include "db/dbname.h"
#include "plot/scale.h"
#include "tests/support/doubles.h"

namespace plottest {

// A frame over a window from a range; the test fails when mkscale refuses it.
inline plot::plotscale frameof(pc98::rect win, double jd0, double jd1, double mag0, double mag1)
{
    plot::plotscale f{};
    plot::plotrange r{jd0, jd1, mag0, mag1};
    EXPECT_EQ(plot::mkscale(&f, &r, win), 0);
    return f;
}

// The default frame of lcshot.
constexpr pc98::rect LCWIN = {39, 600, 40, 358};

// An observation database T in memory files holding the keys; DB2 names it, SYS2 and PAT
// are unset unless given.
struct memobs {
    kittest::memfiles fs;
    kittest::mapenv env;
    db::dbhandle* h = nullptr;
    explicit memobs(const std::vector<std::string>& keys = {},
                    std::map<std::string, std::string> vars = {})
        : env(vars)
    {
        env.vars["DB2"] = "T";
        {
            kittest::capturefd out(stdout);
            db::createdb("T");
        }
        h = db::opendb("T", 100);
        for (const auto& k : keys) EXPECT_EQ(db::dbinsert(h, k.c_str()), 0) << k;
    }
    ~memobs()
    {
        if (h) db::closedb(h);
    }
    // A text file in the memory files.
    void put(const std::string& path, const std::string& text)
    {
        fs.data[path] = std::vector<uint8_t>(text.begin(), text.end());
    }
};

// Creates the database path (without extension) on disk holding the keys.
inline void diskdb(const std::string& path, const std::vector<std::string>& keys)
{
    {
        kittest::capturefd out(stdout);
        db::createdb(path.c_str());
    }
    db::dbhandle* h = db::opendb(path.c_str(), 100);
    ASSERT_NE(h, nullptr);
    for (const auto& k : keys) EXPECT_EQ(db::dbinsert(h, k.c_str()), 0) << k;
    db::closedb(h);
}

}  // namespace plottest
