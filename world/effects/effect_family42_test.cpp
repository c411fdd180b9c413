// Stage scenery: the launcher's sparks, the burst of 200 pieces, the swaying
// patterns.
#include "world/effects/effect_family42.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/effect_fixture.h"
#include "tests/support/spawn_log.h"

namespace {

using SceneryTest = EffectTest;

TEST_F(SceneryTest, TheBurstAddsTwoHundredFallingPiecesFromItsDrawsAndEnds) {
    CEffect* burst = Add(300, 200, kEffectBurstingPiece, 1);
    const std::vector<i32> d = PeekDraws(400);
    const u64 before = theRandomDraws;
    ScopedSpawnLog log;
    theWorld.m_effectList.Update();
    EXPECT_EQ(theRandomDraws - before, 400u);
    EXPECT_EQ(burst->m_alive, 0);
    ASSERT_EQ(log.Entries().size(), 200u);
    for (size_t k = 0; k < 200; ++k) {
        const i32 a = d[2 * k] % 880;
        const i32 b = d[2 * k + 1] % 960;
        const SpawnEntry& e = log.Entries()[k];
        ASSERT_EQ(e.typeId, kEffectBurstingPiece);
        EXPECT_EQ(e.param, 2u);
        EXPECT_EQ(e.x, a + b + 24);
        EXPECT_EQ(e.y, (-24 - b) * 2);
    }
    EXPECT_EQ(EffectsOf(kEffectBurstingPiece).size(), 200u - 0u);
}

// The flying piece: up-left one pixel a step, level from update 50, and one
// pixel faster every 21st update after that.
TEST_F(SceneryTest, TheFlyingPieceLevelsOffAndSpeedsUp) {
    CEffect* p = Add(300, 200, kEffectBurstingPiece, 0);
    for (int n = 0; n < 49; ++n) theWorld.m_effectList.Update();
    EXPECT_EQ(p->m_sprite->destX, 252 - 49);
    EXPECT_EQ(p->m_sprite->destY, 152 - 49);
    theWorld.m_effectList.Update();
    EXPECT_EQ(p->m_sprite->destY, 103);
    EXPECT_EQ(p->m_sprite->destX, 202);
    for (int n = 51; n <= 63; ++n) theWorld.m_effectList.Update();
    EXPECT_EQ(p->m_work[1], -2);  // from update 63
    EXPECT_EQ(p->m_sprite->destX, 202 - 12 - 2);
}

TEST_F(SceneryTest, TheLauncherThrowsItsSparksFromWhereItStoodAndEndsOffScreenOnlyAfterwards) {
    CEffect* l = Add(300, 200, kEffectClimbingLauncher);
    // Off the screen during the wait and the climb it stays.
    l->m_sprite->destX = 2000;
    for (int n = 1; n <= 711; ++n) {
        theWorld.m_effectList.Update();
        ASSERT_EQ(l->m_alive, 1) << n;
    }
    EXPECT_TRUE(EffectsOf(kEffectAcceleratingSpark).empty());
    l->m_sprite->destX = 100;
    l->m_sprite->destY = 150;
    ScopedSpawnLog log;
    theWorld.m_effectList.Update();
    ASSERT_EQ(log.Entries().size(), 5u);
    for (u32 p = 0; p < 5; ++p) {
        EXPECT_EQ(log.Entries()[p].typeId, kEffectAcceleratingSpark);
        EXPECT_EQ(log.Entries()[p].param, p);
        EXPECT_EQ(log.Entries()[p].x, 148);
        EXPECT_EQ(log.Entries()[p].y, 198);
    }
    // That update's move came after: w1 0, w2 144 - 2 x 72 = 0.
    EXPECT_EQ(l->m_sprite->destX, 100);
    EXPECT_EQ(l->m_work[3], 1);
    l->m_sprite->destX = 2000;
    theWorld.m_effectList.Update();
    EXPECT_EQ(l->m_alive, 0);
}

TEST_F(SceneryTest, SwayingPatternsByTheirTime) {
    CEffect* p0 = Add(300, 200, kEffectSwayingPiece, 0);
    CEffect* p1 = Add(300, 200, kEffectSwayingPiece, 1);
    CEffect* p3 = Add(300, 200, kEffectSwayingPiece, 3);
    std::vector<i32> sway0, sway1;
    for (int t = 1; t <= 258; ++t) {
        theWorld.m_effectList.Update();
        sway0.push_back(p0->m_work[2]);
        sway1.push_back(p1->m_work[2]);
    }
    // Pattern 0: -1 while bit 64 of t is clear; pattern 1: +1 while bit 32 is
    // clear. The param is also a head start: t is the update + the param.
    EXPECT_EQ(sway0[62], -1);
    EXPECT_EQ(sway0[63], 1);
    EXPECT_EQ(sway0[127], -1);
    EXPECT_EQ(sway1[29], 1);
    EXPECT_EQ(sway1[30], -1);
    EXPECT_EQ(sway1[62], 1);
    // From t = 258: +2 for an odd pattern, -2 for an even one.
    EXPECT_EQ(sway0[257], -2);
    EXPECT_EQ(sway1[257], 2);
    EXPECT_EQ(p3->m_work[2], 2);
    EXPECT_EQ(p3->m_sprite->destX, 288 + 2 * 4);  // t 258 to 261
    // The climb: 48 updates at each of -4, -3, -2, -1 from t = 65.
    EXPECT_EQ(p3->m_sprite->destY, 188 - 48 * (4 + 3 + 2 + 1));
}

}  // namespace
