// Packed blocks of any claimed size: the unpacker is handed a block of the
// input's bytes with room for n bytes, n taken from the input's first word.
#include <cstring>
#include <vector>

#include "engine/data/packer.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/rom_writer.h"

namespace {

// Past every length the format can reach from a short input, small enough to
// stay fast.
constexpr u32 kRoomLimit = 1u << 16;

FuzzSeed Packed(const std::string& name, std::vector<u8> bytes) {
    const u32 n = static_cast<u32>(bytes.size());
    const i32 packed = PackInPlace(bytes.data(), static_cast<i32>(n));
    bytes.resize(packed);
    std::vector<u8> seed = {static_cast<u8>(n), static_cast<u8>(n >> 8), static_cast<u8>(n >> 16),
                            0};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    return {name, seed};
}

}  // namespace

std::vector<FuzzSeed> FuzzSeeds() {
    return {Packed("zeros", std::vector<u8>(64, 0)),
            Packed("pattern", romfile::PatternBytes(600, 7)),
            Packed("text", std::vector<u8>{'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b',
                                           'c', 0, 1, 2, 3})};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const u32 room = in.U32() % kRoomLimit;
    const std::size_t packedLength = in.RestSize();
    std::vector<u8> buffer(std::max<std::size_t>(room, packedLength));
    if (packedLength != 0) std::memcpy(buffer.data(), in.Rest(), packedLength);
    const std::vector<u8> before = buffer;
    if (UnpackInPlace(buffer.data(), static_cast<i32>(room), static_cast<i32>(packedLength)) == 0)
        FUZZ_CHECK(buffer == before);
    return 0;
}
