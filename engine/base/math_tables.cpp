/*
 * Answers angle, sine, cosine and inverse length queries in integers by shrinking or folding the
 * input until it fits a table index. BuildMathTables must run before the query functions, because
 * the tables start out zeroed; its result tells whether the floating-point library gave the
 * expected entries. SetVectorLength combines the others: it takes the vector's angle, then scales
 * that angle's cosine and sine by the new length.
 */
#include "engine/base/math_tables.h"

#include <cmath>
#include <cstdlib>

#include "engine/base/wrap.h"

u8 theSinTable[900];
u8 theCosTable[900];
u16 theInvSqrtTable[65536];
u16 theAtanTable[65536];

namespace {

// Tenths of a degree to radians, with pi taken as 3.1416.
constexpr double kTenthToRadian = 3.1416 / 1800.0;
// Radians to tenths of a degree, with the same pi.
constexpr double kRadianToTenth = 572.9564553093966;
// The check sum the four tables give when built as above.
constexpr u32 kTableCheck = 0xF49074E7u;

// Entries are weighted by their position, and the unsigned sum wraps modulo 2^32.
u32 TableCheck() {
    u32 sum = 0;
    for (u32 i = 0; i < 900; ++i) sum += (static_cast<u32>(theSinTable[i]) + theCosTable[i]) * i;
    for (u32 n = 0; n < 65536; ++n) sum += static_cast<u32>(theInvSqrtTable[n]) * n;
    for (u32 y = 0; y < 256; ++y)
        for (u32 x = 0; x < 256; ++x) sum += static_cast<u32>(theAtanTable[y * 256 + x]) * x * y;
    return sum;
}

// Widening before the negation gives INT_MIN its true magnitude, 2147483648.
i64 Abs64(i32 v) { return v < 0 ? -static_cast<i64>(v) : static_cast<i64>(v); }

// Both arguments must be 0..255; a is the y row and b the x column.
u32 Atan(i32 a, i32 b) { return theAtanTable[a * 256 + b]; }

}  // namespace

u32 MathTableCheckSum() { return TableCheck(); }

bool BuildMathTables() {
    for (int i = 0; i < 900; ++i) {
        // Truncation, not rounding: entry 899 is just under 255 and is stored as 254.
        theSinTable[i] = static_cast<u8>(std::trunc(std::sin(i * kTenthToRadian) * 255.0));
        theCosTable[i] = static_cast<u8>(std::trunc(std::cos(i * kTenthToRadian) * 255.0));
    }
    // Set apart from the loop, which would divide by zero here.
    theInvSqrtTable[0] = 0;
    for (int n = 1; n < 65536; ++n)
        theInvSqrtTable[n] = static_cast<u16>(std::trunc(4096.0 / std::sqrt(static_cast<double>(n))));
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            theAtanTable[y * 256 + x] =
                (x == 0 && y == 0) ? 0 : static_cast<u16>(std::trunc(std::atan2(y, x) * kRadianToTenth));
    return TableCheck() == kTableCheck;
}

u32 AngleOf(i32 y, i32 x) {
    if (x == 0 && y == 0) return 0;
    // Halving both parts roughly keeps their ratio: (1000, -1) becomes (250, -1) after two steps,
    // since -1 >> 1 is still -1.
    while (Abs64(x) >= 256 || Abs64(y) >= 256) {
        x >>= 1;
        y >>= 1;
    }
    // The table covers the first quadrant, so the signs pick the base angle and direction: y = -1,
    // x = 255 gives 3600 - 2 = 3598.
    if (x >= 0) return y >= 0 ? Atan(y, x) : 3600 - Atan(-y, x);
    return y >= 0 ? 1800 - Atan(y, -x) : 1800 + Atan(-y, -x);
}

i32 InverseLength(i32 x, i32 y) {
    if (x == 0 && y == 0) return 0x7FFFFFFF;
    // Even two INT_MIN parts sum to 2^63, which fits u64.
    u64 s = static_cast<u64>(static_cast<i64>(x) * x) + static_cast<u64>(static_cast<i64>(y) * y);
    int k = 0;
    while (s >= 0x10000) {
        // A quarter of the square is half the length, so each step is paid back by one right shift
        // of the result. For (300, 400), 250000 becomes 62500 with k = 1, and 16 >> 1 is 8.
        s >>= 2;
        ++k;
    }
    const i32 result = theInvSqrtTable[s] >> k;
    return result == 0 ? 1 : result;
}

i32 SinTenths(i32 angle) {
    const i64 a = Abs64(angle);
    const int r = static_cast<int>(a % 900);
    const int q = static_cast<int>((a / 900) % 4);
    i32 v = 0;
    switch (q) {
        case 0: v = theSinTable[r]; break;
        // Odd quadrants read the table backwards. The last entry is 899, so 900 tenths gives 254,
        // not 255.
        case 1: v = theSinTable[899 - r]; break;
        case 2: v = -theSinTable[r]; break;
        default: v = -theSinTable[899 - r]; break;
    }
    // Sine is odd, so the sign of the angle comes back here; CosTenths needs no such step because
    // cosine is even.
    return angle < 0 ? -v : v;
}

i32 CosTenths(i32 angle) {
    const i64 a = Abs64(angle);
    const int r = static_cast<int>(a % 900);
    const int q = static_cast<int>((a / 900) % 4);
    switch (q) {
        case 0: return theCosTable[r];
        case 1: return -theCosTable[899 - r];
        case 2: return -theCosTable[r];
        default: return theCosTable[899 - r];
    }
}

bool SetVectorLength(i32* x, i32* y, i32 length) {
    if (*x == 0 && *y == 0) return false;
    // The angle must be taken before x and y are overwritten. Below, adding 128 before the shift
    // by 8 rounds to nearest; as the sines are scaled by 255 but divided by 256, results come out
    // slightly short.
    const i32 a = static_cast<i32>(AngleOf(*y, *x));
    *x = WrapAdd(WrapMul(CosTenths(a), length), 128) >> 8;
    *y = WrapAdd(WrapMul(SinTenths(a), length), 128) >> 8;
    // A short length can round both parts to 0, which counts as failure although x and y have been
    // changed.
    return *x != 0 || *y != 0;
}
