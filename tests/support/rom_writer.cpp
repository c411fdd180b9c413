/*
 * Turns a list of entries into a resource archive image and, if asked, a file on disk. The body is
 * laid out and balanced first, then packed, then given its header, and a requested fault is
 * applied at the stage where it leaves the other parts intact. An empty vector stands for failure
 * and is passed up to the caller.
 */
#include "tests/support/rom_writer.h"

#include <fstream>

#include "engine/base/version.h"
#include "engine/data/packer.h"

namespace romfile {

namespace {

void PutWord(std::vector<u8>& out, u32 value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<u8>(value >> (8 * i)));
}

void Put24(std::vector<u8>& out, u32 value) {
    for (int i = 0; i < 3; ++i) out.push_back(static_cast<u8>(value >> (8 * i)));
}

}  // namespace

std::vector<u8> BuildResourceBody(const std::vector<std::vector<u8>>& entries) {
    std::vector<u8> body;
    // Offsets count from the start of the body. Entries of 5 and 2 bytes have a 9-byte table
    // holding 9, 14 and 16; the balancing byte then sits at 16, and the body is 17 bytes long.
    u32 offset = static_cast<u32>(3 * (entries.size() + 1));
    Put24(body, offset);
    for (const std::vector<u8>& entry : entries) {
        offset += static_cast<u32>(entry.size());
        Put24(body, offset);
    }
    for (const std::vector<u8>& entry : entries) body.insert(body.end(), entry.begin(), entry.end());
    u8 balance = 0;
    // The table is included, so the balancing byte must come after both the table and the entries
    // are in place.
    for (u8 b : body) balance ^= b;
    body.push_back(balance);
    return body;
}

std::vector<u8> PackResourceFile(std::vector<u8> body, RomFault fault) {
    if (body.empty()) return {};
    // Done before packing, so the packed block itself stays consistent and the XOR of the unpacked
    // body is the one thing wrong. The damage to the check byte below has to come after packing
    // instead.
    if (fault == RomFault::kXorOne) body.back() ^= 1;
    const i32 unpacked = static_cast<i32>(body.size());
    const i32 packed = PackInPlace(body.data(), unpacked);
    if (packed == 0) return {};
    body.resize(static_cast<std::size_t>(packed));
    if (fault == RomFault::kDamagedCheck) body[0] ^= 0x40;

    std::vector<u8> file;
    PutWord(file, fault == RomFault::kWrongMagic ? FourCC("KRAD") : FourCC("KROD"));
    PutWord(file, fault == RomFault::kOldVersion ? FourCC("105A") : FourCC("106A"));
    u32 size = static_cast<u32>(unpacked);
    // These faults alter the claimed size alone, not the packed bytes that follow.
    if (fault == RomFault::kTooLarge) size = 0xA00000;
    if (fault == RomFault::kNegativeSize) size = 0x80000000u | size;
    if (fault == RomFault::kTinySize) size = 2;
    if (fault == RomFault::kClaimsTooMuch) size = 0x9FFFFF;
    PutWord(file, size);
    file.insert(file.end(), body.begin(), body.end());

    switch (fault) {
        case RomFault::kShortHeader: file.resize(10); break;
        case RomFault::kTruncated: file.resize(file.size() - 3); break;
        case RomFault::kTrailingBytes:
            // One byte more than the unpacking buffer (unpacked size + 4) holds.
            file.resize(12 + static_cast<std::size_t>(unpacked) + 5, 0x5A);
            break;
        case RomFault::kTrailingBytesInBuffer: file.insert(file.end(), 4, 0x5A); break;
        default: break;
    }
    return file;
}

std::vector<u8> BuildResourceFile(const std::vector<std::vector<u8>>& entries, RomFault fault) {
    return PackResourceFile(BuildResourceBody(entries), fault);
}

bool WriteResourceFile(const std::filesystem::path& path, const std::vector<std::vector<u8>>& entries,
                       RomFault fault) {
    const std::vector<u8> file = BuildResourceFile(entries, fault);
    if (file.empty()) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // Flushing brings out a late write error before the result is taken. No parent folder is made,
    // so a missing one also gives false.
    return static_cast<bool>(out.flush());
}

std::vector<u8> PatternBytes(u32 length, u32 seed) {
    std::vector<u8> bytes(length);
    u32 state = seed * 2654435761u + 1;
    for (u32 i = 0; i < length; ++i) {
        // A new short motif every 64 bytes, repeated within its stretch.
        if (i % 64 == 0) state = state * 1103515245u + 12345u;
        // The shifts 0, 3 and so on to 21 repeat every 8 bytes, so a full 64-byte stretch is one
        // 8-byte motif written eight times.
        bytes[i] = static_cast<u8>((state >> ((i % 8) * 3)) & 0xFF);
    }
    return bytes;
}

}  // namespace romfile
