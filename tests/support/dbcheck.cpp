/*
 * Walks the tree in a page file from the root down, one level at a time, then the chain of free
 * pages, and collects a line of text for each broken rule. Each level, read left to right, yields
 * the pages the next one must consist of, with the parent and highest key expected of each. Both
 * walks mark pages in one shared array, so a page met twice is noticed and neither walk can loop
 * for ever. Faults that would make further reads meaningless or out of range stop the walk; the
 * others are noted and it goes on.
 */
#include "tests/support/dbcheck.h"

#include <cstring>
#include <optional>

namespace kittest {
namespace {

// A page is a 16-byte header and up to 254 entries of 64 bytes: 16 + 254 * 64 = 16272, which fits
// in the 16384.
constexpr int32_t PAGE = 16384;
constexpr int ENTRIES = 254;

// The inner cast to uint8_t matters where char is signed: a byte of 0xFF would otherwise spread
// ones over the higher bytes. The bounds are not checked here, so callers test the size first.
int32_t le32(const std::string& b, size_t at)
{
    auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])); };
    return static_cast<int32_t>(u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24);
}
int16_t le16(const std::string& b, size_t at)
{
    return static_cast<int16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// The 59 bytes leave just the room for the NUL in a 60-byte key field.
const std::string high = "\x7f" + std::string(58, '\xff');

// A page still to be visited, as its parent describes it. The root has parent -1 and no highest
// key.
struct item {
    int32_t pos;
    int32_t parent;
    std::optional<std::string> highest;  // the key the parent's entry gives
};

}  // namespace

std::string dbcheckresult::text() const
{
    std::string t;
    for (const auto& p : problems) t += p + "\n";
    return t;
}

dbcheckresult dbcheck(const std::string& dbf, const std::string& ctl, bool strictfill)
{
    dbcheckresult r;
    auto bad = [&](const std::string& what) { r.problems.push_back(what); };
    if (ctl.size() != 12) {
        bad("control file holds " + std::to_string(ctl.size()) + " bytes");
        return r;
    }
    int32_t rootpos = le32(ctl, 0), nextpos = le32(ctl, 4), delpos = le32(ctl, 8);
    // Since rootpos is at least 0 and below nextpos, passing this test also means that there is at
    // least one page.
    if (rootpos < 0 || rootpos % PAGE || rootpos >= nextpos || nextpos % PAGE ||
        (delpos != -1 && (delpos < 0 || delpos % PAGE || delpos > nextpos))) {
        bad("control block broken");
        return r;
    }
    int32_t npages = nextpos / PAGE;
    std::vector<char> state(static_cast<size_t>(npages), 0);  // 1 in the tree, 2 free

    std::vector<item> level = {{rootpos, -1, std::nullopt}};
    std::string lastkey;
    for (;;) {
        r.depth++;
        std::vector<item> below;
        // The first page of a level sets its kind, and the others must agree with it.
        int atr = -1;
        bool havelast = false;
        for (size_t idx = 0; idx < level.size(); idx++) {
            const item& it = level[idx];
            std::string at = "page " + std::to_string(it.pos) + ": ";
            // This must come before the look into state, which has slots only for the pages below
            // nextpos.
            if (it.pos < 0 || it.pos % PAGE || it.pos >= nextpos) {
                bad(at + "not a page position below nextpos");
                return r;
            }
            // With the whole page inside the file, the header and entry reads below need no checks
            // of their own.
            if (static_cast<size_t>(it.pos) + PAGE > dbf.size()) {
                bad(at + "beyond the end of the page file");
                return r;
            }
            // Giving up here bounds the descent: no page is expanded twice, so a child pointer
            // back to an ancestor cannot keep the loop going.
            if (state[static_cast<size_t>(it.pos / PAGE)]) {
                bad(at + "reached twice");
                return r;
            }
            state[static_cast<size_t>(it.pos / PAGE)] = 1;
            r.treepages++;
            size_t base = static_cast<size_t>(it.pos);
            int pageatr = le16(dbf, base);
            if (pageatr != 0 && pageatr != 1) bad(at + "PAGEATR " + std::to_string(pageatr));
            if (atr == -1) atr = pageatr;
            if (pageatr != atr) bad(at + "leaf and index pages on one level");
            if (le32(dbf, base + 2) != it.parent) bad(at + "ROOT does not name the parent");
            // The neighbours are taken from the whole level, so the chain is checked across
            // different parents too, with -1 at both ends.
            int32_t prev = idx == 0 ? -1 : level[idx - 1].pos;
            int32_t next = idx + 1 == level.size() ? -1 : level[idx + 1].pos;
            if (le32(dbf, base + 6) != prev) bad(at + "PREV breaks the level chain");
            if (le32(dbf, base + 10) != next) bad(at + "NEXT breaks the level chain");
            int n = le16(dbf, base + 14);
            if (n < 0 || n > ENTRIES) {
                bad(at + "NDATA " + std::to_string(n));
                return r;
            }
            bool isroot = it.parent == -1;
            // A leaf root holds at least the two sentinels. An index root needs 3 entries, because
            // its first has no child and two children must remain. Other pages must be half full
            // under strictfill, 127 of 254.
            int low = isroot ? (pageatr ? 2 : 3) : strictfill ? 127 : 1;
            if (n < low) bad(at + "holds " + std::to_string(n) + " entries");
            for (int i = 0; i < n; i++) {
                size_t e = base + 16 + 64 * static_cast<size_t>(i);
                size_t len = strnlen(dbf.data() + e, 60);
                std::string ei = at + "entry " + std::to_string(i) + ": ";
                if (len == 60) {
                    bad(ei + "key without NUL");
                    // The key is skipped, so the next entry is compared with the last readable
                    // one.
                    continue;
                }
                // If only NULs follow to the end of the data, the search gives npos, which is not
                // below e + 60.
                if (dbf.find_first_not_of('\0', e + len) < e + 60) bad(ei + "bytes after the NUL");
                std::string key = dbf.substr(e, len);
                int32_t lowptr = le32(dbf, e + 60);
                // Only the leftmost entry of a level is the low sentinel, with an empty key and no
                // child.
                bool first = idx == 0 && i == 0;
                if (first) {
                    if (!key.empty() || lowptr != -1)
                        bad(ei + "the level does not start with lowkey");
                } else {
                    if (key.empty()) bad(ei + "empty key inside the level");
                    // lastkey carries over from page to page, so order is checked across page
                    // borders as well. Equal keys are reported too.
                    if (havelast && !(lastkey < key))  // std::string compares as unsigned bytes
                        bad(ei + "keys out of order");
                }
                lastkey = key;
                havelast = true;
                if (pageatr) {
                    if (lowptr != -1) bad(ei + "leaf entry with a lowptr");
                    if (!first && key != high) r.keys.push_back(key);
                } else if (!first) {
                    // The entry's key becomes the highest key its child must end with, checked
                    // when the next level is read.
                    below.push_back({lowptr, it.pos, key});
                }
            }
            if (n > 0 && it.highest) {
                size_t e = base + 16 + 64 * static_cast<size_t>(n - 1);
                if (dbf.substr(e, strnlen(dbf.data() + e, 60)) != *it.highest)
                    bad(at + "highest key differs from the parent's entry");
            }
        }
        if (!havelast || lastkey != high)
            bad("level " + std::to_string(r.depth) + " does not end with highkey");
        // The descent goes on only from an index level, whose first page has a PAGEATR of 0.
        if (atr != 0) break;
        if (below.empty()) {
            bad("index level without children");
            break;
        }
        level.swap(below);
        lastkey.clear();
    }

    std::vector<char> seen(state.size(), 0);
    // The first four bytes of a free page give the position of the next one, and -1 ends the
    // chain.
    for (int32_t p = delpos; p != -1;) {
        std::string at = "free page " + std::to_string(p) + ": ";
        if (p < 0 || p % PAGE || p >= nextpos) {
            bad(at + "not a page position below nextpos");
            break;
        }
        // Only the link is read, so a free page at the end of the file need not be there in full.
        if (static_cast<size_t>(p) + 4 > dbf.size()) {
            bad(at + "beyond the end of the page file");
            break;
        }
        size_t k = static_cast<size_t>(p / PAGE);
        if (state[k] == 1) {
            bad(at + "also in the tree");
            break;
        }
        if (state[k] == 2) {
            bad(at + "the delete stack has a cycle");
            break;
        }
        state[k] = 2;
        r.freepages++;
        p = le32(dbf, static_cast<size_t>(p));
    }
    // A page that neither walk reached shows up here: with nextpos 65536 there are 4 pages, so 2
    // in the tree and 1 free are reported.
    if (r.treepages + r.freepages != npages)
        bad(std::to_string(r.treepages) + " tree pages and " + std::to_string(r.freepages) +
            " free pages for " + std::to_string(npages) + " pages below nextpos");
    return r;
}

}  // namespace kittest
