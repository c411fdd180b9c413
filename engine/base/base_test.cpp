// Geometry, byte buffers, version codes, the error box and wrapping helpers.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/byte_buffer.h"
#include "engine/base/error_box.h"
#include "engine/base/geometry.h"
#include "engine/base/version.h"
#include "engine/base/wrap.h"

// Pins down the small base helpers with fixed values: point and rectangle arithmetic, the size and
// range rules of the byte buffer, version words, delivery of error texts and wrapping integer
// math. Each test builds its own inputs. The error box test is the one that touches process-wide
// state, so it puts the old sink back before it looks at the results.
TEST(Geometry, PointAndRectHelpers) {
    POINT p = MakePoint(3, -4);
    OffsetPoint(&p, 10, 10);
    EXPECT_EQ(p, (POINT{13, 6}));
    const POINT q{1, 1};
    // AddPoint changes its first operand and hands the same pointer back.
    EXPECT_EQ(AddPoint(&p, &q), &p);
    EXPECT_EQ(p, (POINT{14, 7}));
    RECT r;
    EXPECT_EQ(MakeRect(&r, 10, 20, 42, 36), &r);
    EXPECT_EQ(RectWidth(&r), 32);
    EXPECT_EQ(RectHeight(&r), 16);
    // Each delta is added to its own edge, so negative left and top deltas grow the rectangle: 10
    // - 1 = 9 and 20 - 2 = 18.
    AdjustRect(&r, -1, -2, 3, 4);
    EXPECT_EQ(r, (RECT{9, 18, 45, 40}));
}

TEST(ByteBuffer, AllocationRoundsAndRefuses) {
    CByteBuffer b;
    EXPECT_TRUE(b.Allocate(5));
    EXPECT_EQ(b.m_capacity, 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(b.m_data[i], 0) << "zero-filled";
    // A refused request still frees the earlier 8-byte block, hence the checks for a null pointer
    // and zero capacity.
    EXPECT_FALSE(b.Allocate(0));
    EXPECT_EQ(b.m_data, nullptr);
    EXPECT_EQ(b.m_capacity, 0);
    EXPECT_FALSE(b.Allocate(-4));
    EXPECT_FALSE(b.Allocate(CByteBuffer::kMaxCapacity + 1));
    EXPECT_EQ(b.m_data, nullptr);
}

TEST(ByteBuffer, ReadAndWriteBounds) {
    CByteBuffer b(8);
    const u8 src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    u8 dst[8] = {};
    EXPECT_TRUE(b.Write(0, src, 8));
    // 1 + 8 = 9 runs past the capacity of 8, so the whole read is refused rather than shortened.
    EXPECT_FALSE(b.Read(1, dst, 8));
    EXPECT_EQ(dst[0], 0) << "a refused read copies nothing";
    EXPECT_TRUE(b.Read(4, dst, 4));
    EXPECT_EQ(dst[0], 5);
    EXPECT_FALSE(b.Write(-1, src, 1));
    EXPECT_FALSE(b.Read(0, dst, -1));
    EXPECT_FALSE(b.Read(INT_MAX, dst, INT_MAX)) << "offset + count must not wrap";
    CByteBuffer empty;
    // Without a block even a zero-length read fails.
    EXPECT_FALSE(empty.Read(0, dst, 0));
}

TEST(Version, KnownCodes) {
    for (const char* code : {"106A", "105A", "100B", "100A", "998G", "998F"}) {
        u32 word = 0;
        // Copying the bytes keeps them in file order, the form IsKnownVersion compares.
        std::memcpy(&word, code, 4);
        EXPECT_TRUE(IsKnownVersion(word)) << code;
    }
    u32 word = 0;
    std::memcpy(&word, "106B", 4);
    EXPECT_FALSE(IsKnownVersion(word));
    // Zero marks the end of the code table and so can't be a code.
    EXPECT_FALSE(IsKnownVersion(0));
    EXPECT_EQ(FourCC("106A"), static_cast<u32>('1' | ('0' << 8) | ('6' << 16) | ('A' << 24)));
}

TEST(ErrorBox, TextReachesTheSink) {
    std::vector<std::string> seen;
    // The lambda refers to the local vector, so it must be uninstalled before the vector goes
    // away.
    ErrorSink old = SetErrorSink([&](const std::string& t) { seen.push_back(t); });
    ReportError("ROM読み込みエラー");
    ReportError(nullptr);
    SetErrorSink(old);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "ROM読み込みエラー");
    EXPECT_EQ(seen[1], "");
}

TEST(Wrap, ArithmeticAndHalves) {
    EXPECT_EQ(WrapAdd(INT_MAX, 1), INT_MIN);
    EXPECT_EQ(WrapSub(INT_MIN, 1), INT_MAX);
    // The product is 2^32, whose low 32 bits are all zero.
    EXPECT_EQ(WrapMul(0x10000, 0x10000), 0);
    EXPECT_EQ(WrapNeg(INT_MIN), INT_MIN);
    EXPECT_EQ(Sar(-1, 4), -1);
    EXPECT_EQ(Shl(-1, 4), -16);
    // Read as unsigned, -1 is 0xFFFFFFFF, the largest word.
    EXPECT_TRUE(BelowUnsigned(1, -1));
    EXPECT_TRUE(AboveUnsigned(-1, 1));
    const i32 w = PackHalves(-2, 300);
    EXPECT_EQ(LowHalf(w), -2);
    EXPECT_EQ(HighHalf(w), 300);
    EXPECT_EQ(SetLowHalf(w, 7), PackHalves(7, 300));
    EXPECT_EQ(SetHighHalf(w, -7), PackHalves(-2, -7));
    // A carry out of the low half does not reach the high half.
    const i32 a = AddHalves(PackHalves(32767, 5), 1, 0);
    EXPECT_EQ(LowHalf(a), -32768);
    EXPECT_EQ(HighHalf(a), 5);
    EXPECT_EQ(HighHalf(AddHalves(PackHalves(0, 32767), 0, 1)), -32768);
    // Deltas beyond 16 bits wrap too, without signed overflow.
    const i32 b = AddHalves(PackHalves(5, -3), INT_MAX, INT_MIN);
    // 5 + INT_MAX wraps to 0x80000004, whose low half is 4; -3 + INT_MIN wraps to 0x7FFFFFFD,
    // whose low half is -3.
    EXPECT_EQ(LowHalf(b), 4);
    EXPECT_EQ(HighHalf(b), -3);
}
