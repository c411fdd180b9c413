#pragma once
// A look at the random numbers to come, for tests that check an object's
// draws: the generator and its draw counter are left as they were.
#include <vector>

#include "engine/base/random.h"
#include "engine/base/types.h"

inline std::vector<i32> PeekRandomDraws(int n) {
    const u32 seed = theRandomSeed;
    const u64 draws = theRandomDraws;
    std::vector<i32> values;
    for (int i = 0; i < n; ++i) values.push_back(NextRandom());
    theRandomSeed = seed;
    theRandomDraws = draws;
    return values;
}
