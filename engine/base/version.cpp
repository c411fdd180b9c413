/*
 * Looks a version word up in a packed list of 4-byte codes.
 */
#include "engine/base/version.h"

#include <cstring>

const char kVersionCodes[28] = "106A105A100B100A998G998F\0\0\0";

bool IsKnownVersion(u32 code) {
    for (int i = 0;; i += 4) {
        u32 known = 0;
        std::memcpy(&known, kVersionCodes + i, 4);
        // The zero word is the loop's only end, so it must stay last in the table; testing it
        // first also rejects code 0.
        if (known == 0) return false;
        if (known == code) return true;
    }
}
