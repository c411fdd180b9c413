/*
 * Builds an archive body in memory and makes it the current resource block, after freeing the one
 * before.
 */
#include "tests/support/song_archive.h"

#include <cstring>

#include "engine/data/resource_rom.h"

void InstallArchiveEntries(const std::map<u16, std::vector<u8>>& entries) {
    CResourceRom::Free();
    const u32 count = entries.empty() ? 0 : entries.rbegin()->first;
    // The table has count + 1 offsets of three bytes: the data's start, then each entry's end.
    // With only entry 2, of 5 bytes, it reads 9, 9, 14. Key 0 is never written.
    std::vector<u8> body((count + 1) * 3);
    auto put24 = [&](u32 at, u32 value) {
        body[at] = static_cast<u8>(value);
        body[at + 1] = static_cast<u8>(value >> 8);
        body[at + 2] = static_cast<u8>(value >> 16);
    };
    put24(0, static_cast<u32>(body.size()));
    for (u32 id = 1; id <= count; ++id) {
        const auto found = entries.find(static_cast<u16>(id));
        if (found != entries.end()) body.insert(body.end(), found->second.begin(), found->second.end());
        put24(id * 3, static_cast<u32>(body.size()));
    }
    u8* block = new u8[body.size()];
    std::memcpy(block, body.data(), body.size());
    theResourceBlock = block;
    theResourceSize = static_cast<u32>(body.size());
}
