// The rising flag: its four cells back and forth, its rise and its flag.
#include "world/effects/effect_family47.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/effect_fixture.h"

namespace {

using FlagTest = EffectTest;

// Runs one flag with two updates a frame, records its cell after each update, then clears the
// progress flag and expects it to end on the next update.
TEST_F(FlagTest, TheFlagSwingsThroughFourCellsAndRisesWhileItsFlagIsSet) {
    theWorld.m_progress.Set(kProgFlagRise);
    CEffect* f = Add(300, 200, kEffectFlagRiser, 2);
    std::vector<i32> lefts;
    for (int n = 1; n <= 16; ++n) {
        theWorld.m_effectList.Update();
        lefts.push_back(f->m_sprite->src.left);
    }
    // The first update just counts, so 384 shows once before the pairs begin.
    EXPECT_EQ(lefts, (std::vector<i32>{384, 408, 408, 432, 432, 456, 456, 432, 432, 408, 408, 384,
                                       384, 408, 408, 432}));
    EXPECT_EQ(f->m_sprite->destY, 188 - 32);
    theWorld.m_progress.Clear(kProgFlagRise);
    theWorld.m_effectList.Update();
    EXPECT_EQ(f->m_alive, 0);
}

}  // namespace
