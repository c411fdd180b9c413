/*
 * Compares table entries and the functions built on them with fixed numbers, then does the same
 * for the random generator. The fixture fills the global tables once for its whole suite, so a
 * test that alters an entry has to restore it. The random tests need no tables; they depend on the
 * shared seed and draw counter.
 */
#include "engine/base/math_tables.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/base/random.h"

class MathTables : public ::testing::Test {
protected:
    // Runs before the first test of the suite and also proves that the built tables match the
    // expected check sum.
    static void SetUpTestSuite() { ASSERT_TRUE(BuildMathTables()); }
};

TEST_F(MathTables, SampleEntries) {
    const u8 sinStart[] = {0, 0, 0, 1, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(theSinTable[i], sinStart[i]) << i;
    // The sine of 89.9 degrees times 255 lies just below 255 and is truncated.
    EXPECT_EQ(theSinTable[899], 254);
    EXPECT_EQ(theCosTable[0], 255);
    EXPECT_EQ(theCosTable[1], 254);
    EXPECT_EQ(theCosTable[2], 254);
    EXPECT_EQ(theCosTable[897], 1);
    EXPECT_EQ(theCosTable[898], 0);
    EXPECT_EQ(theCosTable[899], 0);
    EXPECT_EQ(theInvSqrtTable[0], 0);
    EXPECT_EQ(theInvSqrtTable[1], 4096);
    EXPECT_EQ(theInvSqrtTable[2], 2896);
    EXPECT_EQ(theInvSqrtTable[3], 2364);
    EXPECT_EQ(theInvSqrtTable[4], 2048);
    // The table takes pi as 3.1416, slightly too large, so a right angle comes out just under 900
    // and truncates to 899.
    EXPECT_EQ(theAtanTable[255 * 256 + 0], 899);
    EXPECT_EQ(theAtanTable[1 * 256 + 255], 2);
    EXPECT_EQ(theAtanTable[255 * 256 + 255], 449);
    EXPECT_EQ(theAtanTable[0], 0);
}

TEST_F(MathTables, CheckFailsOnADamagedTable) {
    const u32 good = MathTableCheckSum();
    // Flipping one bit of entry 100 moves the sum by 100; the second flip restores the entry for
    // the other tests.
    theInvSqrtTable[100] ^= 1;
    EXPECT_NE(MathTableCheckSum(), good);
    theInvSqrtTable[100] ^= 1;
    EXPECT_EQ(MathTableCheckSum(), good);
}

TEST_F(MathTables, AngleOf) {
    struct Case {
        i32 y, x;
        u32 angle;
    };
    const Case cases[] = {
        {0, 0, 0},      {0, 5, 0},      {5, 0, 899},   {0, -5, 1800}, {-5, 0, 2701},
        {-1, 255, 3598}, {5, 5, 449},   {-5, -5, 2249}, {5, -5, 1351},
        // Large values are halved with arithmetic shifts: -1 stays -1.
        {1000, -1, 1800u - theAtanTable[250 * 256 + 1]},
        {INT_MIN, INT_MIN, 1800 + 449},
    };
    // The INT_MIN pair is halved down to (-128, -128), so it lands on the same diagonal entry as
    // (-5, -5).
    for (const Case& c : cases) EXPECT_EQ(AngleOf(c.y, c.x), c.angle) << c.y << "," << c.x;
}

TEST_F(MathTables, InverseLength) {
    // The length is 5, and 4096 / 5 = 819.2 is truncated.
    EXPECT_EQ(InverseLength(3, 4), 819);
    EXPECT_EQ(InverseLength(0, 0), 0x7FFFFFFF);
    // The squared length 250000 needs one division by 4 to fit the table, and so one shift of the
    // result.
    EXPECT_EQ(InverseLength(300, 400), theInvSqrtTable[62500] >> 1);
    EXPECT_EQ(InverseLength(300, 400), 8);
    EXPECT_EQ(InverseLength(-3, -4), 819);
    // Very long vectors never give 0.
    EXPECT_EQ(InverseLength(32767, 32767), 1);
    // Beyond the signed range the square sum is taken in 64 bits.
    EXPECT_GE(InverseLength(INT_MIN, INT_MIN), 1);
}

TEST_F(MathTables, SinesAndCosines) {
    EXPECT_EQ(SinTenths(0), 0);
    EXPECT_EQ(CosTenths(0), 255);
    EXPECT_EQ(SinTenths(900), 254);  // the mirror reads entry 899
    // Quadrant 1 with remainder 0 reads cosine entry 899, which is 0.
    EXPECT_EQ(CosTenths(900), 0);
    EXPECT_EQ(SinTenths(1800), 0);
    EXPECT_EQ(CosTenths(1800), -255);
    // Quadrant 3 mirrors as well, so this is minus entry 899.
    EXPECT_EQ(SinTenths(2700), -254);
    EXPECT_EQ(SinTenths(3600), 0);  // wraps
    EXPECT_EQ(CosTenths(3600), 255);
    // The list covers all four quadrants, both sides of a quadrant border and an angle beyond two
    // full turns.
    for (i32 a : {1, 450, 899, 901, 1799, 2000, 3599, 7250}) {
        EXPECT_EQ(SinTenths(-a), -SinTenths(a)) << a;
        EXPECT_EQ(CosTenths(-a), CosTenths(a)) << a;
    }
    // |INT_MIN| = 2386092 x 900 + 848 with quadrant 0: no overflow on the absolute value.
    EXPECT_EQ(SinTenths(INT_MIN), -theSinTable[848]);
    EXPECT_EQ(CosTenths(INT_MIN), theCosTable[848]);
}

TEST_F(MathTables, SetVectorLength) {
    i32 x = 3, y = 4;
    EXPECT_TRUE(SetVectorLength(&x, &y, 256));
    // The angle is 531 tenths; its cosine and sine entries are 153 and 203, and scaling by 256 /
    // 256 leaves them unchanged.
    EXPECT_EQ(x, 153);
    EXPECT_EQ(y, 203);
    x = 0;
    y = 0;
    EXPECT_FALSE(SetVectorLength(&x, &y, 256));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    x = 10;
    y = 0;
    // With length 0 only the rounding term 128 remains, and 128 >> 8 is 0.
    EXPECT_FALSE(SetVectorLength(&x, &y, 0));  // both come out 0
}

TEST(Random, FirstNumbersAfterReset) {
    ResetRandom();
    // ResetRandom leaves the draw counter alone, so the test measures a difference.
    const u64 before = theRandomDraws;
    // From seed 0 the product vanishes, leaving just the increment.
    EXPECT_EQ(NextRandom(), 1013904223);
    EXPECT_EQ(NextRandom(), 1196435762);
    EXPECT_EQ(NextRandom(), 1372387049);
    EXPECT_EQ(theRandomDraws - before, 3u);
    ResetRandom();
    EXPECT_EQ(NextRandom(), 1013904223);
    for (int i = 0; i < 1000; ++i) EXPECT_GE(NextRandom(), 0);
}

TEST(Random, SwapBytes) {
    u8 a = 1, b = 2;
    SwapBytes(&a, &b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
}
