// The timed lines for every part and direction, the tumbling debris and the
// final boss's still copy.
#include "world/effects/effect_family4a.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/effect_fixture.h"
#include "tests/support/stage_effects.h"

namespace {

using LaterStageTest = EffectTest;

// Line L's strip by part: one line of the picture, from L (parts 0 and 1),
// L + 32 (part 2) or L - 50 (part 3); it starts right (728) unless L & 2,
// left (-136), 48 further for part 0; 352 above L when L is odd, else 512 below.
TEST_F(LaterStageTest, ATimedLineTakesItsStripAndStartByPartAndLine) {
    struct Case {
        i32 part, line;
        // Updates until the flight starts, as a negative number. Odd lines take (L - 320) / 2 cut
        // toward zero, so 5 gives -157; even lines take -(L / 2), so 8 gives -4.
        i32 time;
        RECT src;
        POINT dest;
    };
    const Case cases[] = {
        {0, 8, -4, {0, 8, 271, 9}, {776, 520}},
        {1, 8, -4, {272, 8, 367, 9}, {728, 520}},
        {2, 8, -4, {272, 40, 367, 41}, {728, 520}},
        {3, 8, -4, {368, -42, 479, -41}, {728, 520}},
        {0, 5, -157, {0, 5, 271, 6}, {776, -347}},
        {1, 5, -157, {272, 5, 367, 6}, {728, -347}},
        {0, 6, -3, {0, 6, 271, 7}, {-88, 518}},
        {2, 6, -3, {272, 38, 367, 39}, {-136, 518}},
        {0, 7, -156, {0, 7, 271, 8}, {-88, -345}},
        {3, 7, -156, {368, -43, 479, -42}, {-136, -345}},
        {1, 331, 5, {272, 331, 367, 332}, {-136, -21}},
        {3, 400, -200, {368, 350, 479, 351}, {728, 912}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part * 1000 + c.line);
        MakeFreshWorld();
        // The x and y of the spawn carry part and line here, not a position.
        CEffect* e = Add(c.part, c.line, kEffectTimedAccelerator);
        EXPECT_EQ(e->m_work[0], c.time);
        EXPECT_EQ(e->m_work[3], c.line & 3);
        EXPECT_EQ(e->m_sprite->src, c.src);
        EXPECT_EQ(e->m_sprite->destX, c.dest.x);
        EXPECT_EQ(e->m_sprite->destY, c.dest.y);
    }
}

// Each direction: the update of the first move, where the line stands at
// update 200 and at its end (301); worked from the acceleration table.
TEST_F(LaterStageTest, ATimedLineFliesInStopsAndSettlesByItsDirection) {
    struct Case {
        i32 line;
        int firstMove;
        POINT at200, end;
    };
    // All four settle at x 344 and at their own line plus 80, so neighbouring lines end up one
    // below the other as a picture. At update 200 the even lines are already there while the odd
    // ones still fly.
    const Case cases[] = {
        {5, 160, {221, 208}, {344, 85}},
        {6, 6, {344, 86}, {344, 86}},
        {7, 159, {473, 216}, {344, 87}},
        {8, 7, {344, 88}, {344, 88}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        MakeFreshWorld();
        CEffect* e = Add(0, c.line, kEffectTimedAccelerator);
        const POINT start{e->m_sprite->destX, e->m_sprite->destY};
        // 0 stands for no move yet; updates count from 1.
        int firstMove = 0;
        for (int n = 1; n <= 301; ++n) {
            theWorld.m_effectList.Update();
            const POINT now{e->m_sprite->destX, e->m_sprite->destY};
            if (firstMove == 0 && !(now == start)) firstMove = n;
            if (n == 200) {
                EXPECT_EQ(now, c.at200);
            }
            if (n < 301) {
                ASSERT_EQ(e->m_alive, 1) << n;
            }
        }
        EXPECT_EQ(e->m_alive, 0);
        EXPECT_EQ(firstMove, c.firstMove);
        EXPECT_EQ(e->m_sprite->destX, c.end.x);
        EXPECT_EQ(e->m_sprite->destY, c.end.y);
    }
}

TEST_F(LaterStageTest, ALineOfAnUnknownPartHasNoSetUp) {
    for (i32 part : {-1, 4, 100}) {
        MakeFreshWorld();
        const u64 draws = theRandomDraws;
        CEffect* e = Add(part, 8, kEffectTimedAccelerator);
        EXPECT_EQ(e->m_sprite->visible, 0);
        // The life of 1 is set before the part is checked, and without an update function the
        // effect lasts a single update.
        EXPECT_EQ(UpdatesUntilDeath(e), 1);
        EXPECT_EQ(theRandomDraws, draws);
    }
}

TEST_F(LaterStageTest, TumblingDebrisStepsFromItsDrawsAndTurnsFromItsSecondUpdate) {
    const std::vector<i32> d = PeekDraws(2);
    CEffect* e = Add(300, 200, kEffectTumblingDebris);
    const i32 vx = (d[0] & 31) - 15;
    const i32 vy = (d[1] & 31) - 15;
    theWorld.m_effectList.Update();
    // The clock is 1 after this update, and the picture turns from 2 on, but the position has
    // already taken its first step.
    EXPECT_EQ(e->m_sprite->src.left, 96);
    EXPECT_EQ(e->m_x, 300 + vx);
    theWorld.m_effectList.Update();
    EXPECT_EQ(e->m_sprite->src.left, 112);
    EXPECT_EQ(e->m_sprite->destX, 300 + 2 * vx - 8);
    EXPECT_EQ(e->m_sprite->destY, 200 + 2 * vy - 8);
}

TEST_F(LaterStageTest, TheFinalBossStillKeepsItsCopyForItsLifetime) {
    COverlayTask* boss = AddSpriteObject(300, 200);
    CEffect* still = Add(0, 0, kEffectFinalBossStill, boss->Handle());
    // Moving the boss's sprite and then removing the boss shows that the still took the values at
    // set-up and doesn't look the boss up again.
    boss->m_sprite->destX = 0;
    theWorld.m_overlayList.Clear();
    // Well inside the countdown of 256, so the still is alive when it is checked.
    for (int n = 0; n < 100; ++n) theWorld.m_effectList.Update();
    EXPECT_EQ(still->m_sprite->destX, 268);
    EXPECT_EQ(still->m_sprite->src, (RECT{8, 16, 71, 95}));
}

}  // namespace
