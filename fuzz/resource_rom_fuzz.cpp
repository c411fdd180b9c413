// The resource archive: the bytes as "resource.rom" in the search folder,
// loaded as at start-up, then every entry's data and size.
#include <vector>

#include "engine/data/resource_rom.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/rom_writer.h"

std::vector<FuzzSeed> FuzzSeeds() {
    const std::vector<std::vector<u8>> entries = {
        romfile::PatternBytes(40, 1), {}, romfile::PatternBytes(300, 2), {1, 2, 3}};
    return {{"three", romfile::BuildResourceFile(entries)},
            {"one", romfile::BuildResourceFile({romfile::PatternBytes(64, 9)})},
            {"trailing",
             romfile::BuildResourceFile(entries, romfile::RomFault::kTrailingBytesInBuffer)},
            {"xor-one", romfile::BuildResourceFile(entries, romfile::RomFault::kXorOne)}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteFuzzFile("resource.rom", data, size);
    if (!CResourceRom::Load()) {
        FUZZ_CHECK(theResourceBlock == nullptr && theResourceSize == 0);
        return 0;
    }
    FUZZ_CHECK(CResourceRom::GetData(0) == nullptr && CResourceRom::GetSize(0) == 0);
    // Entry ids run to the end of the offset table; every one is read whole.
    u32 sum = 0;
    for (u32 id = 1; id <= 0xFFFF; ++id) {
        const u8* entry = CResourceRom::GetData(static_cast<u16>(id));
        const u32 length = CResourceRom::GetSize(static_cast<u16>(id));
        if (entry == nullptr) {
            FUZZ_CHECK(length == 0);
            if (3 * id + 3 > theResourceSize) break;
            continue;
        }
        FUZZ_CHECK(entry >= theResourceBlock &&
                   entry + length <= theResourceBlock + theResourceSize);
        for (u32 i = 0; i < length; ++i) sum += entry[i];
    }
    CResourceRom::Free();
    return static_cast<int>(sum & 0);
}
