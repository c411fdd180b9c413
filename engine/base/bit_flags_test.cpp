/*
 * Checks the flag word through its return values and its raw bits, with most weight on zero masks,
 * values too wide for their field and fields that reach bit 31.
 */
#include "engine/base/bit_flags.h"

#include <gtest/gtest.h>

TEST(BitFlags, TestWithZeroMaskAsksForAnEmptyWord) {
    CBitFlags f;
    EXPECT_TRUE(f.Test(0));
    EXPECT_FALSE(f.TestNot(0));
    f.Set(0x100);
    EXPECT_FALSE(f.Test(0));
    EXPECT_TRUE(f.TestNot(0));
}

TEST(BitFlags, Fields) {
    CBitFlags f;
    f.Assign(0x0000C000);
    // The lowest bit of 0xC000 is bit 14, and 0xC000 >> 14 is 3.
    EXPECT_EQ(f.GetField(0xC000), 3u);
    f.Assign(0);
    f.SetField(0x18, 3);
    EXPECT_EQ(f.m_bits, 0x18u);
    f.Assign(0);
    f.SetField(0xF, 17);
    // 17 is 0x11; the four-bit field keeps the low 1 and drops the rest.
    EXPECT_EQ(f.m_bits, 1u);
    f.Assign(0x12345678);
    EXPECT_EQ(f.GetField(0xFFFFFFFF), 0x12345678u);
    EXPECT_EQ(f.GetField(0), 0u);
    f.SetField(0, 5);  // must not loop or change anything
    EXPECT_EQ(f.m_bits, 0x12345678u);
    f.Assign(0xFFFFFFFF);
    // The field is the top seven bits, so 50 fits and comes back whole.
    f.SetField(0xFE000000, 50);
    EXPECT_EQ(f.GetField(0xFE000000), 50u);
}

TEST(BitFlags, LowestSetBitAndToggles) {
    CBitFlags f;
    f.Assign(0x00000A00);
    EXPECT_EQ(f.LowestSetBit(), 0x200u);
    f.Assign(0);
    EXPECT_EQ(f.LowestSetBit(), 0u);
    EXPECT_EQ(f.Set(0x5), 0x5u);
    // Each call returns the updated word: 5 ^ 3 = 6, then clearing 4 leaves 2.
    EXPECT_EQ(f.Toggle(0x3), 0x6u);
    EXPECT_EQ(f.Clear(0x4), 0x2u);
    f.SetTo(0x80000000u, 1);
    EXPECT_EQ(f.m_bits, 0x80000002u);
    f.SetTo(0x2, 0);
    EXPECT_EQ(f.m_bits, 0x80000000u);
}
