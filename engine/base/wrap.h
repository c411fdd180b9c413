#pragma once
// 32-bit arithmetic that wraps like the machine words the game logic was
// written for. Game logic never relies on signed overflow: every sum,
// difference and product that may leave the i32 range goes through these.
#include "engine/base/types.h"

constexpr i32 WrapAdd(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }
constexpr i32 WrapSub(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b)); }
constexpr i32 WrapMul(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) * static_cast<u32>(b)); }
constexpr i32 WrapNeg(i32 a) { return static_cast<i32>(0u - static_cast<u32>(a)); }
// Arithmetic shift right (sign-propagating), defined for every value.
constexpr i32 Sar(i32 a, int n) { return a >> n; }
// Shift left without undefined behaviour on negative values.
constexpr i32 Shl(i32 a, int n) { return static_cast<i32>(static_cast<u32>(a) << n); }
// Unsigned comparison of two words, as the original code did with "below".
constexpr bool BelowUnsigned(i32 a, i32 b) { return static_cast<u32>(a) < static_cast<u32>(b); }
constexpr bool AboveUnsigned(i32 a, i32 b) { return static_cast<u32>(a) > static_cast<u32>(b); }

// Two signed 16-bit halves in one 32-bit word: x in the low half, y in the high.
constexpr i32 PackHalves(i32 x, i32 y) {
    return static_cast<i32>((static_cast<u32>(y) << 16) | (static_cast<u32>(x) & 0xFFFFu));
}
constexpr i32 LowHalf(i32 w) { return static_cast<i16>(static_cast<u32>(w) & 0xFFFFu); }
constexpr i32 HighHalf(i32 w) { return static_cast<i16>(static_cast<u32>(w) >> 16); }
constexpr i32 SetLowHalf(i32 w, i32 x) { return PackHalves(x, HighHalf(w)); }
constexpr i32 SetHighHalf(i32 w, i32 y) { return PackHalves(LowHalf(w), y); }
// Adds to each half separately; a carry out of the low half does not reach the high half.
constexpr i32 AddHalves(i32 w, i32 dx, i32 dy) {
    return PackHalves(WrapAdd(LowHalf(w), dx), WrapAdd(HighHalf(w), dy));
}
