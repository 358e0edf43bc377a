/*
 * Moves whole files in and out of byte strings, makes and removes temporary directories, and
 * splits text into lines, with scopeddir switching the current directory of the whole process, not
 * just of one thread.
 */
#include "tests/support/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kittest {

std::string readfile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives the same empty string as an empty file.
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writefile(const std::string& path, const std::string& bytes)
{
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string mktempdir()
{
    const char* t = std::getenv("TMPDIR");
    std::string templ = std::string(t && *t ? t : "/tmp") + "/kittest.XXXXXX";
    // mkdtemp replaces the X's inside templ itself, so templ then holds the real path.
    if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    return templ;
}

void rmtree(const std::string& path)
{
    std::error_code ec;
    // With ec given, a failed removal is not thrown, which matters as ~scopeddir calls this.
    std::filesystem::remove_all(path, ec);
}

std::string shareddata(const std::string& relative)
{
    std::string p = std::string(KIT_SHARED_DIR) + "/data/" + relative;
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 ? p : std::string();
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    for (size_t pos = 0; pos < text.size();) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        out.push_back(text.substr(pos, nl - pos));
        // "a\n\nb" gives "a", "", "b"; "a\n" gives only "a", since pos reaches the size.
        pos = nl + 1;
    }
    return out;
}

std::string joined(const std::vector<std::string>& ls)
{
    std::string out;
    for (const auto& l : ls) out += l + "\n";
    return out;
}

scopeddir::scopeddir() : dir_(mktempdir()), old_(std::filesystem::current_path())
{
    std::filesystem::current_path(dir_);
}

scopeddir::~scopeddir()
{
    std::error_code ec;
    // Goes back first, so the process is not left in a removed directory.
    std::filesystem::current_path(old_, ec);
    if (!std::getenv("KIT_KEEP")) rmtree(dir_);
}

}  // namespace kittest
