// The page file (NAME.DBF) and the control file (NAME.CTL) of a database.
//
// A database is a B+-tree of text keys; the key is the whole record. Every integer in both
// files is little-endian and a position is a signed 32-bit offset of a page's first byte,
// -1 for none. Everything on disk is read and written through the get/put functions below,
// never by laying a struct over the bytes.
//
// The page file is a sequence of 16384-byte pages; page k lies at 16384 * k.
//
//   offset  bytes  field    meaning
//   0       2      PAGEATR  1 leaf, 0 index
//   2       4      ROOT     parent page; -1 in the root
//   6       4      PREV     previous page of the same level; -1 in the first
//   10      4      NEXT     next page of the same level; -1 in the last
//   14      2      NDATA    entries in use, at most 254
//   16+64i  64     entry i  entries 0 .. NDATA-1, ascending by key
//   16272   112    -        free space (zero in a new page, otherwise undefined)
//
// An entry is 64 bytes: the key, a NUL-terminated text of at most 59 bytes padded with zeros
// to 60, then a 32-bit lowptr: in an index page the child whose highest key equals this key,
// -1 in a leaf and in the empty-key entry of an index page.
//
// A free page (on the delete stack) holds in its first 4 bytes the position of the next free
// page, -1 at the bottom; its other bytes are stale.
//
// The control file is the 12-byte control block:
//
//   offset  bytes  field    meaning
//   0       4      rootpos  position of the root page
//   4       4      nextpos  where the next page taken from the end of the file lies
//   8       4      delpos   top of the delete stack; -1 when it is empty
//
// It is sound when rootpos is aligned and below nextpos, nextpos is aligned and not negative,
// and delpos is -1 or aligned below nextpos; at open, the page file does not reach beyond
// nextpos.
//
// Keys compare as unsigned bytes up to the first NUL, a proper prefix first. No key begins
// with 0x00, 0x7F or a byte of 0x80 or more: those stand for the ends of the data. Every
// database holds the two sentinels, lowkey (empty) as entry 0 of the first page of each level
// and highkey (0x7F, 58 bytes 0xFF) as the last entry of the last page of each level.
//
// Invariants of the tree: all leaves at one depth; each level one chain through PREV and NEXT
// in key order; keys strictly increase along a level; an index entry's key is the highest key
// of its child, and the children of one index page are consecutive pages below; ROOT names the
// parent, -1 in the root, which rootpos names; every page but the root holds 127 to 254
// entries; a root leaf holds at least the two sentinels, a root index page at least three.
#pragma once
#include <cstdint>
#include <cstring>

#include "platform/bytes.h"

namespace db {

constexpr int32_t PAGESIZE = 16384;
constexpr int MAXDATA = 254;
constexpr int KEYLEN = 60;
constexpr int ENTRYSIZE = 64;
constexpr int HEADSIZE = 16;
constexpr int FCBSIZE = 12;

// The offsets of the header fields of a page, and of the fields of the control block.
constexpr int PAGEATROFF = 0, ROOTOFF = 2, PREVOFF = 6, NEXTOFF = 10, NDATAOFF = 14;
constexpr int ROOTPOSOFF = 0, NEXTPOSOFF = 4, DELPOSOFF = 8;

// Little-endian fields.
using platform::get16;
using platform::get32;
using platform::put16;
using platform::put32;

// Header fields of a page held as its 16384 bytes.
namespace pg {
inline int16_t pageatr(const uint8_t* p) { return get16(p + PAGEATROFF); }
inline int32_t root(const uint8_t* p) { return get32(p + ROOTOFF); }
inline int32_t prev(const uint8_t* p) { return get32(p + PREVOFF); }
inline int32_t next(const uint8_t* p) { return get32(p + NEXTOFF); }
inline int16_t ndata(const uint8_t* p) { return get16(p + NDATAOFF); }
inline void setpageatr(uint8_t* p, int16_t v) { put16(p + PAGEATROFF, v); }
inline void setroot(uint8_t* p, int32_t v) { put32(p + ROOTOFF, v); }
inline void setprev(uint8_t* p, int32_t v) { put32(p + PREVOFF, v); }
inline void setnext(uint8_t* p, int32_t v) { put32(p + NEXTOFF, v); }
inline void setndata(uint8_t* p, int16_t v) { put16(p + NDATAOFF, v); }

// Entry i: its 64 bytes, its key (60 bytes, NUL-terminated in a sound page) and its lowptr.
inline uint8_t* entryat(uint8_t* p, int i) { return p + HEADSIZE + ENTRYSIZE * i; }
inline const uint8_t* entryat(const uint8_t* p, int i) { return p + HEADSIZE + ENTRYSIZE * i; }
inline const char* key(const uint8_t* p, int i)
{
    return reinterpret_cast<const char*>(entryat(p, i));
}
inline int32_t lowptr(const uint8_t* p, int i) { return get32(entryat(p, i) + KEYLEN); }
inline void setlowptr(uint8_t* p, int i, int32_t v) { put32(entryat(p, i) + KEYLEN, v); }
}  // namespace pg

// A 64-byte entry outside a page: the 60 key bytes and lowptr.
struct entry {
    char key[KEYLEN];
    int32_t lowptr;
};
// Copies an entry into or out of its on-disk form.
inline void putentry(uint8_t* dst, const entry& e)
{
    std::memcpy(dst, e.key, KEYLEN);
    put32(dst + KEYLEN, e.lowptr);
}
inline void getentry(const uint8_t* src, entry& e)
{
    std::memcpy(e.key, src, KEYLEN);
    e.lowptr = get32(src + KEYLEN);
}

// The control block, in the order of the .CTL file.
struct fcb {
    int32_t rootpos;
    int32_t nextpos;
    int32_t delpos;
};
inline void putfcb(uint8_t* dst, const fcb& f)
{
    put32(dst + ROOTPOSOFF, f.rootpos);
    put32(dst + NEXTPOSOFF, f.nextpos);
    put32(dst + DELPOSOFF, f.delpos);
}
inline void getfcb(const uint8_t* src, fcb& f)
{
    f.rootpos = get32(src + ROOTPOSOFF);
    f.nextpos = get32(src + NEXTPOSOFF);
    f.delpos = get32(src + DELPOSOFF);
}

// The key order: unsigned bytes up to the first NUL, at most the 60 bytes of a key field.
inline int keycmp(const char* a, const char* b) { return std::strncmp(a, b, KEYLEN); }

// The same order for two whole 60-byte key fields whose bytes after the NUL are zero, as in
// every entry the engine makes and every page it has checked: then the first differing byte
// lies at or before the NUL of the shorter key, and comparing all 60 bytes gives keycmp's sign.
// Eight bytes at a time, as big-endian words, so that the first difference decides (nearly
// always within the first word: keys begin with the star's name).
inline int fieldcmp(const char* a, const char* b)
{
    for (int i = 0; i < KEYLEN - 4; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            x = __builtin_bswap64(x);
            y = __builtin_bswap64(y);
#endif
            return x < y ? -1 : 1;
        }
    }
    uint32_t x, y;
    std::memcpy(&x, a + KEYLEN - 4, 4);
    std::memcpy(&y, b + KEYLEN - 4, 4);
    if (x == y) return 0;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    x = __builtin_bswap32(x);
    y = __builtin_bswap32(y);
#endif
    return x < y ? -1 : 1;
}

// A key that stands for an end of the data: empty, or beginning with 0x7F or 0x80 and above.
inline bool endkey(const char* k)
{
    unsigned char c = static_cast<unsigned char>(k[0]);
    return c == 0 || c >= 0x7F;
}

// The sentinels: lowkey is 60 zero bytes; highkey is 0x7F, 58 bytes 0xFF and a NUL.
extern const char lowkey[KEYLEN];
extern const char highkey[KEYLEN];

// Builds an entry from a text: the first 59 bytes of it, zero-padded, lowptr -1.
void mkentry(entry& e, const char* text);

}  // namespace db
