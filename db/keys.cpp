/*
 * Defines the sentinel keys that bound each level and builds zero-padded entries from text.
 */
#include "db/page.h"

namespace db {

const char lowkey[KEYLEN] = {};

const char highkey[KEYLEN] = {0x7F,
#define F static_cast<char>(0xFF)
                              F,    F, F, F, F, F, F, F, F, F, F, F, F, F, F, F, F, F, F, F,
                              F,    F, F, F, F, F, F, F, F, F, F, F, F, F, F, F, F, F, F, F,
                              F,    F, F, F, F, F, F, F, F, F, F, F, F, F, F, F, F, F,
#undef F
                              0};

void mkentry(entry& e, const char* text)
{
    // Cleared first because fieldcmp compares all 60 bytes: leftovers after the NUL would make
    // equal texts differ.
    std::memset(e.key, 0, KEYLEN);
    std::memcpy(e.key, text, strnlen(text, KEYLEN - 1));
    e.lowptr = -1;
}

}  // namespace db
