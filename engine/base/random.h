#pragma once
// The one random generator of the game: a linear congruential generator
// masked to 31 bits, reset to 0 at every world and replay reset.
#include "engine/base/types.h"

extern u32 theRandomSeed;
// Number of NextRandom draws since program start (tests read it to check
// how many numbers a routine draws).
extern u64 theRandomDraws;

i32 NextRandom();
void ResetRandom();
void SwapBytes(u8* a, u8* b);
