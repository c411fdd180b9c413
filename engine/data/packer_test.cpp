#include "engine/data/packer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/allocation_probe.h"

namespace {

// A small deterministic generator for test inputs (not the game's).
struct TestRng {
    u32 state;
    u32 Next() {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    }
};

std::vector<u8> Generate(u32 seed, int n, int alphabet, int runChance) {
    TestRng rng{seed};
    std::vector<u8> data;
    while (static_cast<int>(data.size()) < n) {
        const u8 b = static_cast<u8>(rng.Next() % static_cast<u32>(alphabet));
        const int run = static_cast<int>(rng.Next() % 100) < runChance ? 1 + static_cast<int>(rng.Next() % 40) : 1;
        for (int i = 0; i < run && static_cast<int>(data.size()) < n; ++i) data.push_back(b);
        if (rng.Next() % 7 == 0 && data.size() > 8) {
            // Repeat an earlier piece so back references occur.
            const std::size_t from = data.size() - 1 - rng.Next() % std::min<std::size_t>(data.size() - 1, 31);
            const int len = 4 + static_cast<int>(rng.Next() % 30);
            for (int i = 0; i < len && static_cast<int>(data.size()) < n; ++i) data.push_back(data[from + i]);
        }
    }
    return data;
}

}  // namespace

TEST(Packer, SixteenZeroBytes) {
    std::vector<u8> buf(16, 0);
    ASSERT_EQ(PackInPlace(buf.data(), 16), 8);
    const std::vector<u8> expected = {0x00, 0x01, 0x00, 0x01, 0x0A, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::vector<u8>(buf.begin(), buf.begin() + 8), expected);
    ASSERT_NE(UnpackInPlace(buf.data(), 16, 8), 0);
    EXPECT_EQ(buf, std::vector<u8>(16, 0));
}

TEST(Packer, RefusesWhatWouldNotShrink) {
    for (int n = 0; n <= 4; ++n) {
        std::vector<u8> buf(4, 0);
        EXPECT_EQ(PackInPlace(buf.data(), n), 0) << n;
    }
    std::vector<u8> distinct(200);
    for (int i = 0; i < 200; ++i) distinct[i] = static_cast<u8>(i * 37);
    const std::vector<u8> copy = distinct;
    EXPECT_EQ(PackInPlace(distinct.data(), 200), 0);
    EXPECT_EQ(distinct, copy) << "buffer unchanged";
}

TEST(Packer, EscapeByteInTheTailIsStoredRaw) {
    // Escape is the rarest value, lowest on ties: here 0x03 (0x00..0x02 occur often).
    std::vector<u8> data;
    for (int i = 0; i < 40; ++i) data.push_back(static_cast<u8>(i % 3));
    const u8 tail[] = {0x05, 0x03, 0x03, 0x07};
    // Every value from 0x03 upward occurs at most twice; 0x04 never.
    data.insert(data.end(), std::begin(tail), std::end(tail));
    std::vector<u8> buf = data;
    const i32 packed = PackInPlace(buf.data(), static_cast<i32>(buf.size()));
    ASSERT_GT(packed, 0);
    EXPECT_EQ(buf[1], 0x04);
    std::vector<u8> escBody = data;
    escBody[20] = 0x04;  // an escape value in the body is written as E 00
    std::vector<u8> buf2 = escBody;
    const i32 packed2 = PackInPlace(buf2.data(), static_cast<i32>(buf2.size()));
    ASSERT_GT(packed2, 0);
    buf2.resize(escBody.size());
    ASSERT_NE(UnpackInPlace(buf2.data(), static_cast<i32>(escBody.size()), packed2), 0);
    EXPECT_EQ(buf2, escBody);
    // The last four bytes follow raw at the end of the block.
    EXPECT_EQ(std::memcmp(buf.data() + packed - 4, tail, 4), 0);

    // Now the escape value itself stands in the tail: 0x05 occurs once, every
    // other value at least twice. The tail keeps it as a bare byte, no E 00.
    std::vector<u8> withEscape(2000, 0);
    for (int round = 0; round < 2; ++round)
        for (int v = 1; v < 256; ++v)
            if (v != 0x05) withEscape.push_back(static_cast<u8>(v));
    const u8 escapeTail[] = {0x01, 0x02, 0x05, 0x03};
    withEscape.insert(withEscape.end(), std::begin(escapeTail), std::end(escapeTail));
    const i32 n3 = static_cast<i32>(withEscape.size());
    std::vector<u8> buf3 = withEscape;
    const i32 packed3 = PackInPlace(buf3.data(), n3);
    ASSERT_GT(packed3, 0);
    EXPECT_EQ(buf3[1], 0x05);
    EXPECT_EQ(std::memcmp(buf3.data() + packed3 - 4, escapeTail, 4), 0);
    ASSERT_NE(UnpackInPlace(buf3.data(), n3, packed3), 0);
    EXPECT_EQ(buf3, withEscape);
}

TEST(Packer, RoundTripsOverGeneratedInputs) {
    int packedCount = 0;
    for (u32 seed = 1; seed <= 300; ++seed) {
        const int n = 5 + static_cast<int>((seed * 7919u) % 3000);
        const int alphabet = 1 + static_cast<int>(seed % 5 == 0 ? 256 : seed % 9);
        const std::vector<u8> data = Generate(seed, n, alphabet, static_cast<int>(seed % 60));
        std::vector<u8> buf = data;
        const i32 packed = PackInPlace(buf.data(), n);
        if (packed == 0) {
            EXPECT_EQ(buf, data) << seed;
            continue;
        }
        ++packedCount;
        EXPECT_LT(packed, n);
        // Unpack from a block exactly as long as the packed data.
        std::vector<u8> block(buf.begin(), buf.begin() + packed);
        block.resize(static_cast<std::size_t>(n));
        ASSERT_NE(UnpackInPlace(block.data(), n, packed), 0) << seed;
        EXPECT_EQ(block, data) << seed;
    }
    EXPECT_GT(packedCount, 250);
}

TEST(Packer, DamagedBlocksAreRefusedUnchanged) {
    const std::vector<u8> data = Generate(42, 1000, 4, 30);
    std::vector<u8> packed = data;
    const i32 len = PackInPlace(packed.data(), 1000);
    ASSERT_GT(len, 0);
    packed.resize(static_cast<std::size_t>(len));

    const auto refused = [&](std::vector<u8> block, i32 packedLength) {
        block.resize(1000);
        const std::vector<u8> before = block;
        const bool ok = UnpackInPlace(block.data(), 1000, packedLength) != 0;
        EXPECT_EQ(block, before) << "a refused block is left unchanged";
        return !ok;
    };

    std::vector<u8> badCheck = packed;
    badCheck[0] ^= 0x40;
    EXPECT_TRUE(refused(badCheck, len));
    // Every truncation is refused without reading past the given length.
    for (i32 cut = 0; cut < len; ++cut) {
        std::vector<u8> shortBlock(packed.begin(), packed.begin() + cut);
        // Heap block of exactly cut bytes, so ASan catches any read beyond it.
        std::vector<u8> exact(shortBlock);
        exact.resize(1000, 0xEE);
        EXPECT_TRUE(refused(exact, cut)) << cut;
    }
    // A copy token whose distance reaches before the start.
    std::vector<u8> early = {0x00, 0xFF, 0xFF, (31 << 3) | 0};
    early.resize(64, 0);
    EXPECT_TRUE(refused(early, 4));
    // A copy token with distance 0.
    std::vector<u8> zero = {0x00, 0xFF, 0x11, 0xFF, 0x03};
    EXPECT_TRUE(refused(zero, 5));
}

// No token gives more than sixteen bytes for each byte it takes, so a room
// beyond that is damage, refused before the unpacker makes its scratch copy.
// The most compressible input still unpacks within the bound.
TEST(Packer, RoomBeyondWhatTheBlockCanGiveIsRefusedBeforeAllocating) {
    std::vector<u8> zeros(10000, 0);
    const i32 len = PackInPlace(zeros.data(), 10000);
    ASSERT_GT(len, 0);
    EXPECT_LE(10000, MaxUnpackedLength(len));
    std::vector<u8> block(zeros.begin(), zeros.begin() + len);
    block.resize(1 << 20, 0);
    const std::vector<u8> before = block;
    {
        AllocationProbe probe;
        EXPECT_EQ(UnpackInPlace(block.data(), 1 << 20, len), 0);
        EXPECT_EQ(block, before);
        if (AllocationProbe::Available()) {
            EXPECT_LT(probe.Largest(), 64u * 1024u);
        }
    }
    ASSERT_NE(UnpackInPlace(block.data(), 10000, len), 0);
    EXPECT_EQ(std::vector<u8>(block.begin(), block.begin() + 10000), std::vector<u8>(10000, 0));
}
