#pragma once
// Writes resource archives ("resource.rom") for tests and sample data: numbered
// entries behind a 24-bit offset table, one balancing byte so the body XORs
// to 0, packed with the program's packer behind the 12-byte header. Each
// fault gives a file that the loader must refuse (or, for
// kTrailingBytesInBuffer, one it accepts).
#include <filesystem>
#include <vector>

#include "engine/base/types.h"

namespace romfile {

enum class RomFault {
    kNone,
    kShortHeader,            // the file ends inside the 12-byte header
    kWrongMagic,             // "KRAD" instead of "KROD"
    kOldVersion,             // "105A", a code other files accept
    kTooLarge,               // unpacked size 0xA00000
    kNegativeSize,           // unpacked size with bit 31 set
    kTinySize,               // unpacked size 2: no room for the offset table
    kTruncated,              // the packed body lacks its last bytes
    kTrailingBytes,          // bytes after the packed body, more than the buffer holds
    kTrailingBytesInBuffer,  // four bytes after the packed body, still within the buffer
    kXorOne,                 // the body XORs to 1 (it unpacks fine)
    kDamagedCheck,           // the packed block's check byte altered
    kClaimsTooMuch,          // unpacked size 0x9FFFFF, far beyond what the packed body gives
};

// The unpacked body for entries 1..n (entries[0] is entry 1): the offset
// table of n + 1 values, the entries, the balancing byte.
std::vector<u8> BuildResourceBody(const std::vector<std::vector<u8>>& entries);

// The whole file for a ready body (its XOR is used as it stands, except for
// kXorOne, which flips the body's last byte). Empty when the body does not
// pack smaller.
std::vector<u8> PackResourceFile(std::vector<u8> body, RomFault fault = RomFault::kNone);

// BuildResourceBody, then PackResourceFile.
std::vector<u8> BuildResourceFile(const std::vector<std::vector<u8>>& entries, RomFault fault = RomFault::kNone);

// Writes the file; false when it could not be built or written.
bool WriteResourceFile(const std::filesystem::path& path, const std::vector<std::vector<u8>>& entries,
                       RomFault fault = RomFault::kNone);

// Bytes that pack well: a repeating pattern seeded by seed, length bytes long.
std::vector<u8> PatternBytes(u32 length, u32 seed);

}  // namespace romfile
