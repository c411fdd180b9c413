/*
 * Steps one shared seed and counts the draws; a reset restarts the sequence but not the count.
 */
#include "engine/base/random.h"

u32 theRandomSeed = 0;
u64 theRandomDraws = 0;

i32 NextRandom() {
    // The product wraps in unsigned arithmetic, and the mask clears bit 31 so that the result is
    // never negative.
    theRandomSeed = (theRandomSeed * 1664525u + 1013904223u) & 0x7FFFFFFFu;
    ++theRandomDraws;
    return static_cast<i32>(theRandomSeed);
}

void ResetRandom() { theRandomSeed = 0; }

void SwapBytes(u8* a, u8* b) {
    const u8 t = *a;
    *a = *b;
    *b = t;
}
