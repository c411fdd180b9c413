#pragma once
// File version codes accepted by the readers of the program's files.
#include "engine/base/types.h"

// Six 4-character codes followed by a zero word; writers store the first.
extern const char kVersionCodes[28];
// The code writers store.
inline constexpr char kCurrentVersion[5] = "106A";

// True when the four bytes of code, as they stand in the file (little-endian
// word), equal one of the known codes.
bool IsKnownVersion(u32 code);
// The little-endian word of a 4-character code as it stands in a file.
constexpr u32 FourCC(const char (&s)[5]) {
    return static_cast<u32>(static_cast<u8>(s[0])) | (static_cast<u32>(static_cast<u8>(s[1])) << 8) |
           (static_cast<u32>(static_cast<u8>(s[2])) << 16) |
           (static_cast<u32>(static_cast<u8>(s[3])) << 24);
}
