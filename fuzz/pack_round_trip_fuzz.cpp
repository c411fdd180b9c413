// Packing and unpacking: any input that packs unpacks to itself.
#include <cstring>
#include <vector>

#include "engine/data/packer.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/rom_writer.h"

std::vector<FuzzSeed> FuzzSeeds() {
    return {{"zeros", std::vector<u8>(64, 0)},
            {"pattern", romfile::PatternBytes(600, 3)},
            {"runs", {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2}}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<u8> input(data, data + size);
    std::vector<u8> buffer = input;
    const i32 n = static_cast<i32>(size);
    const i32 packed = PackInPlace(buffer.data(), n);
    if (packed == 0) {
        FUZZ_CHECK(buffer == input);
        return 0;
    }
    FUZZ_CHECK(packed > 0 && packed < n);
    FUZZ_CHECK(UnpackInPlace(buffer.data(), n, packed) != 0);
    FUZZ_CHECK(buffer == input);
    return 0;
}

// Matches reach back 31 bytes and run 32 at most, so a few hundred bytes hold
// every case; packing longer inputs only slows the search.
std::size_t FuzzMaxInputLength() { return 512; }
