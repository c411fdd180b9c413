// The bonus banner's flag and frames, and the trial stage's scrolling pieces.
#include "world/effects/effect_family4b.h"

#include <gtest/gtest.h>

#include "engine/base/wrap.h"
#include "tests/support/effect_fixture.h"

namespace {

using TrialTest = EffectTest;

TEST_F(TrialTest, TheBannerHoldsItsBonusBitWhileItShows) {
    theWorld.m_bonusFlags.Set(0x10);
    CEffect* b = Add(100, 50, kEffectBonusBanner);
    EXPECT_EQ(theWorld.m_bonusFlags.m_bits, 0x14u);
    for (int n = 1; n <= 158; ++n) {
        theWorld.m_effectList.Update();
        ASSERT_EQ(b->m_alive, 1);
        ASSERT_EQ(b->m_sprite->src.left, 160 + 32 * (n / 32)) << n;
    }
    EXPECT_TRUE(theWorld.m_bonusFlags.Test(kBonusBannerShown));
    theWorld.m_effectList.Update();
    EXPECT_EQ(b->m_alive, 0);
    EXPECT_EQ(theWorld.m_bonusFlags.m_bits, 0x10u);
}

// A 192-line piece waits 60 updates; the piece whose source top is 352 is
// given the wait 0x800000C0: negative, it scrolls at once, for 192 lines,
// until the count wraps positive.
TEST_F(TrialTest, ScrollUpPiecesWaitOrScrollAtOnce) {
    CEffect* waits = Add(PackHalves(100, 300), PackHalves(0, 32), kEffectScrollUpPiece,
                         static_cast<u32>(PackHalves(64, 192)));
    CEffect* at352 = Add(PackHalves(100, 300), PackHalves(0, 352), kEffectScrollUpPiece,
                         static_cast<u32>(PackHalves(64, 192)));
    for (int n = 1; n <= 59; ++n) theWorld.m_effectList.Update();
    EXPECT_EQ(waits->m_sprite->destY, 300);
    EXPECT_EQ(at352->m_sprite->destY, 300 - 59);
    theWorld.m_effectList.Update();
    EXPECT_EQ(waits->m_sprite->destY, 299);
    for (int n = 61; n <= 400; ++n) theWorld.m_effectList.Update();
    EXPECT_EQ(at352->m_sprite->destY, 300 - 192);
    EXPECT_EQ(at352->m_alive, 1);
    EXPECT_EQ(waits->m_sprite->destY, 300 - 341);
}

}  // namespace
