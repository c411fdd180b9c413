// Falling and drifting pieces, and the slow riser.
#include "world/effects/effect_family44.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/effect_fixture.h"
#include "world/effects/effect_family46.h"

namespace {

using FallingTest = EffectTest;

// Its step of rand % 16 - 8 and its first fall of rand % 16 - 24, drawn in
// that order; it falls one pixel an update faster each update until its
// position passes 504.
TEST_F(FallingTest, AFallingPieceFallsFromItsTwoDraws) {
    const std::vector<i32> d = PeekDraws(2);
    CEffect* p = Add(300, 200, kEffectFallingPiece);
    const i32 step = d[0] % 16 - 8;
    const i32 fall = d[1] % 16 - 24;
    EXPECT_EQ(p->m_work[0], step);
    EXPECT_EQ(p->m_work[1], fall);
    i32 y = 200;
    i32 v = fall;
    int dies = 0;
    for (int n = 1; n <= 200 && dies == 0; ++n) {
        theWorld.m_effectList.Update();
        v += 1;
        y += v;
        EXPECT_EQ(p->m_y, y);
        EXPECT_EQ(p->m_x, 300 + n * step);
        EXPECT_EQ(p->m_sprite->destY, y - 24);
        if (p->m_alive == 0) dies = n;
    }
    EXPECT_GE(y, 504);
    EXPECT_LT(y - v, 504);
    EXPECT_GT(dies, 0);
}

TEST_F(FallingTest, TheSlowRiserClimbsThenVeersAway) {
    CEffect* r = Add(300, 200, kEffectSlowRiser);
    for (int n = 0; n < 160; ++n) theWorld.m_effectList.Update();
    EXPECT_EQ(r->m_sprite->destX, 204);
    EXPECT_EQ(r->m_sprite->destY, 104 - 160);
    theWorld.m_effectList.Update();
    theWorld.m_effectList.Update();
    // t 161 and 162: (-1 >> 1, -1) and (-2 >> 1, -2).
    EXPECT_EQ(r->m_sprite->destX, 204 - 1 - 1);
    EXPECT_EQ(r->m_sprite->destY, 104 - 160 - 3);
}

}  // namespace
