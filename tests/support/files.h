// Small file and text helpers for tests.
#pragma once
#include <string>
#include <vector>

namespace kittest {

std::string readfile(const std::string& path);
void writefile(const std::string& path, const std::string& bytes);
// A fresh empty directory under the temporary directory; removed by rmtree.
std::string mktempdir();
void rmtree(const std::string& path);
// The shared data directory (the real observations), or "" when it is not there.
std::string shareddata(const std::string& relative);

// The lines of text, each without its newline; a last line without one counts too.
std::vector<std::string> lines(const std::string& text);
// The lines joined, each followed by a newline.
std::string joined(const std::vector<std::string>& ls);

// A temporary directory that is the current directory for the scope (for in-process tests of
// code that writes ROUTINE.err files and the like).
class scopeddir {
public:
    scopeddir();
    ~scopeddir();
    scopeddir(const scopeddir&) = delete;
    scopeddir& operator=(const scopeddir&) = delete;
    const std::string& path() const { return dir_; }
    std::string file(const std::string& name) const { return readfile(dir_ + "/" + name); }

private:
    std::string dir_, old_;
};

}  // namespace kittest
