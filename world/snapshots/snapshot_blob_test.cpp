/*
 * Builds small snapshot blobs in memory and checks which of them IsValid accepts. Blob zeroes a
 * buffer of the length BlobLength gives and writes the first four header words into it. The test
 * then overwrites one word at a time with Put32, and IsValid must refuse each spoiled copy, as
 * well as a null pointer and a length below the header's 24 bytes.
 */
#include "world/snapshots/snapshot_blob.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void Put32(std::vector<u8>& b, std::size_t at, u32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<u8>(v >> (8 * i));
}

std::vector<u8> Blob(u32 bands, u32 sprites) {
    std::vector<u8> b(snapshot_blob::BlobLength(14, bands, sprites), 0);
    Put32(b, 0, static_cast<u32>(b.size()));
    Put32(b, 4, 14);
    Put32(b, 8, bands);
    Put32(b, 12, sprites);
    return b;
}

}  // namespace

TEST(SnapshotBlob, Validation) {
    EXPECT_TRUE(snapshot_blob::IsValid(Blob(1, 0).data(), 84));
    EXPECT_EQ(Blob(1, 0).size(), 84u);
    std::vector<u8> two = Blob(2, 2);
    EXPECT_TRUE(snapshot_blob::IsValid(two.data(), two.size()));

    struct Case {
        const char* what;
        std::size_t field;
        u32 value;
    };
    // The valid blob takes 24 + 56 + 2 * 4 + 2 * 32 = 152 bytes; a band count of 3 would need 156.
    const Case cases[] = {
        {"size word differs from length", 0, 999},
        {"slot count not 14", 4, 13},
        {"band count breaks the size equation", 8, 3},
        {"sprite count breaks the size equation", 12, 0x08000000},
        {"sprite slot 14", 24 + 56 + 8, 14},
        {"second sprite slot huge", 24 + 56 + 8 + 32, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        std::vector<u8> b = two;
        Put32(b, c.field, c.value);
        EXPECT_FALSE(snapshot_blob::IsValid(b.data(), b.size())) << c.what;
    }
    EXPECT_FALSE(snapshot_blob::IsValid(two.data(), 23)) << "shorter than the header";
    EXPECT_FALSE(snapshot_blob::IsValid(nullptr, 84));
    // A blob whose counts would wrap a 32-bit size equation.
    std::vector<u8> wrap = Blob(1, 0);
    Put32(wrap, 12, 0x08000000);  // 32 * 2^27 = 2^32: wraps to 84 in 32 bits
    EXPECT_FALSE(snapshot_blob::IsValid(wrap.data(), wrap.size()));
}
