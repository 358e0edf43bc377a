// Little-endian integers in bytes: the one codec of every file and shared memory the kit
// lays out (the page file and control file of a database, the graphics memory's state block).
// No structure is ever laid over such bytes; each field is read and written through these.
#pragma once
#include <cstdint>

namespace platform {

// The 16- or 32-bit signed value whose little-endian bytes start at p.
inline int16_t get16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }
inline int32_t get32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 |
                                static_cast<uint32_t>(p[3]) << 24);
}
// Writes v as its little-endian bytes at p.
inline void put16(uint8_t* p, int16_t v)
{
    uint16_t u = static_cast<uint16_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
}
inline void put32(uint8_t* p, int32_t v)
{
    uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p[2] = static_cast<uint8_t>(u >> 16);
    p[3] = static_cast<uint8_t>(u >> 24);
}

// A 32-bit word as little-endian memory holds it, for a word that must be read or written in
// one piece (atomically) by two programs: the host's value turned into the bytes' order, and
// back (the same swap both ways; none on a little-endian host).
inline uint32_t le32(uint32_t v)
{
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return __builtin_bswap32(v);
#else
    return v;
#endif
}

}  // namespace platform
