// A consistency checker for tests: it reads the bytes of a page file and a control file on
// its own, with no engine code, and lists every broken rule of the tree and the delete stack.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kittest {

struct dbcheckresult {
    std::vector<std::string> problems;  // empty: sound
    std::vector<std::string> keys;      // the real keys in order (no sentinels)
    int depth = 0;                      // levels of the tree
    int treepages = 0, freepages = 0;
    std::string text() const;  // the problems, one a line
};

// Checks the tree (uniform depth, level chains, key order, index keys, ROOT links, fill,
// sentinels) and the delete stack (aligned, acyclic, disjoint from the tree), and that the
// tree and free pages account for nextpos. strictfill off allows pages under 127 entries.
dbcheckresult dbcheck(const std::string& dbf, const std::string& ctl, bool strictfill = true);

}  // namespace kittest
