// The item carrier and the bonus targets of the trial stage.
#include "enemies/enemy_family21_2b.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/enemy_list.h"
#include "engine/app/game_world.h"
#include "tests/support/enemy_fixture.h"

namespace {

using CarrierTest = EnemyTest;
using BonusTargetTest = EnemyTest;

constexpr TypeId kShou = 0x32000005;

// Samples the path at three frames, then follows the carrier until it leaves the field.
TEST_F(CarrierTest, DriftsLeftWhileSwingingAboutTheMiddle) {
    CEnemy* c = AddEnemy(664, 120, kEnemyItemCarrier, kShou);
    EXPECT_EQ(c->m_size, 24);
    EXPECT_EQ(c->m_life, 1);
    EXPECT_EQ(c->m_hittable, 1);
    EXPECT_EQ(c->m_sprite->src, (RECT{192, 432, 239, 479}));
    struct Point {
        int frame;
        i32 x, y;
    };
    // Height 120 x 32 plus 1 + 2 + ... + n, rounded to pixels.
    const Point path[] = {{1, 663, 120}, {10, 654, 122}, {20, 644, 127}};
    int frame = 0;
    i32 lowest = c->m_y;
    i32 highest = c->m_y;
    for (const Point& p : path) {
        // The frames in the table are absolute, so only the difference from the last sample is
        // run.
        RunFrames(p.frame - frame);
        frame = p.frame;
        EXPECT_EQ(c->m_x, p.x) << p.frame;
        EXPECT_EQ(c->m_y, p.y) << p.frame;
        EXPECT_EQ(c->m_sprite->destX, p.x - 24);
        EXPECT_EQ(c->m_sprite->destY, p.y - 24);
    }
    // Left alone it swings about y 240 and leaves at x -24 without its item.
    while (c->m_alive != 0 && frame < 1000) {
        // Single frames, so that the extremes of the swing and the exact frame of leaving are both
        // caught.
        RunFrames(1);
        ++frame;
        lowest = std::min(lowest, c->m_y);
        highest = std::max(highest, c->m_y);
    }
    // One pixel a frame from x 664: after 688 updates x is -24 and the test for x above -24 fails.
    EXPECT_EQ(frame, 688);
    EXPECT_EQ(c->m_x, -24);
    EXPECT_LE(lowest, 120);
    // Starting 120 above the middle, the swing should reach about 120 below it, near y 360. The
    // bound of 340 leaves room for rounding.
    EXPECT_GE(highest, 340);
    EXPECT_TRUE(ShotAdds().empty());
}

TEST_F(CarrierTest, ReleasesItsItemWhereItMovedOnTheUpdateAfterItsDeath) {
    for (const bool suppressed : {false, true}) {
        // Each round needs its own world, or the release counted in the first round would still be
        // there in the second.
        MakeFreshWorld();
        SetUp();
        CEnemy* c = AddEnemy(664, 120, kEnemyItemCarrier, kShou);
        RunFrames(10);
        theWorld.m_shotsSuppressed = suppressed ? 1 : 0;
        c->m_life = 0;  // as the collision judge leaves it
        RunFrames(1);
        EXPECT_EQ(c->m_alive, 0);
        ASSERT_EQ(ShotAdds().size(), 1u) << suppressed;
        EXPECT_EQ(ShotAdds()[0].typeId, kShou);
        // The carrier stood at x 654 after ten frames and moves once more before the life test.
        // Its height goes from 3895 to 3906, which still rounds to 122.
        EXPECT_EQ(ShotAdds()[0].x, 653);
        EXPECT_EQ(ShotAdds()[0].y, 122);
        EXPECT_FALSE(ShotAdds()[0].refused);
        // The recorded request alone would not show that the item exists, so the list itself is
        // searched too.
        EXPECT_EQ(LivingOf(theWorld.m_enemyShotList, kShou).size(), 1u) << suppressed;
    }
}

// Walks all eight params, then the two values just outside the range, and last a target spawned
// beyond x 480.
TEST_F(BonusTargetTest, LifeAndCellByParamAndNoSetUpOutsideOneToEight) {
    struct Case {
        u32 param;
        i32 life;
        RECT src;
    };
    const Case table[] = {
        {1, 30, {288, 80, 320, 111}},  {2, 10, {128, 112, 160, 143}}, {3, 16, {288, 112, 320, 143}},
        {4, 29, {128, 144, 160, 175}}, {5, -1, {288, 144, 320, 175}}, {6, 6, {128, 176, 160, 207}},
        {7, 12, {288, 176, 320, 207}}, {8, 14, {128, 208, 160, 239}},
    };
    for (const Case& c : table) {
        // Raised before each spawn, so that finding it down afterwards proves the set-up cleared
        // it.
        theWorld.m_bonusFlags.Set(kBonusTargetDown);
        CEnemy* e = AddEnemy(300, 200, kEnemyBonusTarget, c.param);
        EXPECT_EQ(e->m_life, c.life) << c.param;
        EXPECT_EQ(e->m_size, 16);
        EXPECT_EQ(e->m_hittable, 1);
        EXPECT_EQ(e->m_work[bonus::kPattern], static_cast<i32>(c.param) - 1);
        // The expected cells are 32 wide because x 300 is left of the cut. For param 4, left is
        // 128 + 160 x 0 and top is 80 + 32 x 2 = 144.
        EXPECT_EQ(e->m_sprite->src, c.src) << c.param;
        EXPECT_EQ(e->m_sprite->destX, 364);
        EXPECT_EQ(e->m_sprite->destY, 200);
        EXPECT_TRUE(theWorld.m_bonusFlags.Test(kBonusTargetAppearing));
        EXPECT_FALSE(theWorld.m_bonusFlags.Test(kBonusTargetDown));
    }
    // Any kind of the group is a bonus target; a param outside 1..8 gets no routine.
    EXPECT_EQ(AddEnemy(300, 200, 0x2b000007, 2)->m_life, 10);
    CEnemy* none = AddEnemy(300, 200, kEnemyBonusTarget, 0);
    CEnemy* nine = AddEnemy(300, 200, kEnemyBonusTarget, 9);
    // InitEnemyFamily2B returned before setting m_update, so the routine that was there before
    // remains.
    EXPECT_EQ(none->m_update, &CGameObject::EndAtOnce);
    EXPECT_EQ(nine->m_update, &CGameObject::EndAtOnce);
    // Right of x 480 the cell is cut at field x 512.
    EXPECT_EQ(AddEnemy(500, 200, kEnemyBonusTarget, 2)->m_sprite->src.right, 128 + 12);
}

// Splits the 64 frames into 5, 58 and 1 to look at the target just before and just after it
// arrives.
TEST_F(BonusTargetTest, AppearsFor64FramesWithoutMotionOrDeathTest) {
    CEnemy* e = AddEnemy(300, 200, kEnemyBonusTarget, 1);
    RunFrames(5);
    e->m_life = 0;  // destroyed while appearing: the death waits
    RunFrames(58);
    EXPECT_EQ(e->m_alive, 1);
    // At clock 63 only the steps at 16, 32 and 48 have been taken: 288 - 96 = 192.
    EXPECT_EQ(e->m_sprite->src.left, 192);
    EXPECT_TRUE(theWorld.m_bonusFlags.Test(kBonusTargetAppearing));
    RunFrames(1);  // the 64th: the cell has walked 4 x 32 to the left
    EXPECT_EQ(e->m_alive, 1);
    EXPECT_EQ(e->m_sprite->src.left, 160);
    EXPECT_FALSE(theWorld.m_bonusFlags.Test(kBonusTargetAppearing));
    EXPECT_EQ(e->m_x, 300);
    EXPECT_EQ(e->m_y, 200);
    RunFrames(1);  // the first frame after: it moves and then ends
    EXPECT_EQ(e->m_alive, 0);
    EXPECT_TRUE(theWorld.m_bonusFlags.Test(kBonusTargetDown));
    // 300 - 3: the target moved before its life was tested.
    EXPECT_EQ(e->m_x, 297);
    EXPECT_EQ(ShotAdds().size(), 0u);
    // A single sound although the life has been 0 since frame 5, because the death is handled
    // once, at the end.
    ASSERT_EQ(Sounds(), (std::vector<std::string>{"sound 11 0"}));
}

TEST_F(BonusTargetTest, DeathRaisesTheFlagAddsTheBannerAndPlaysSound11) {
    CEnemy* e = AddEnemy(300, 200, kEnemyBonusTarget, 6);  // toward the ship
    SetShip(600, 100);
    // Uses up the appearing, so that the next frame both moves the target and tests its life.
    RunFrames(64);
    e->m_life = 0;
    CGameObject* banner = nullptr;
    RunFrames(1);
    // The banner is an object in the effect list, so it is looked up by type.
    for (CGameObject* o = theWorld.m_effectList.Head(); o != nullptr; o = o->m_next) {
        if (o->m_typeId == kEffectBonusBanner) banner = o;
    }
    ASSERT_NE(banner, nullptr);
    // One step of 3 toward the ship takes the target from (300, 200) to (303, 197), and the
    // banner's x adds the 64 of the drawn field.
    EXPECT_EQ(banner->m_x, 303 + 64);
    EXPECT_EQ(banner->m_y, 197);
    EXPECT_EQ(e->m_alive, 0);
    EXPECT_TRUE(theWorld.m_bonusFlags.Test(kBonusTargetDown));
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"sound 11 0"}));
}

// Raises each of the three flags by itself, so the mask must hold every one of them.
TEST_F(BonusTargetTest, HoldsWhileTheTrialTheBannerOrAnAppearingTargetHolds) {
    CEnemy* e = AddEnemy(300, 200, kEnemyBonusTarget, 1);
    // The target has to arrive first. While appearing it returns before the hold is looked at, and
    // the test would prove nothing.
    RunFrames(64);
    for (const u32 bit : {kBonusTrialHold, kBonusTargetAppearing, kBonusBannerShown}) {
        theWorld.m_bonusFlags.Set(bit);
        // With no life left, staying alive for 20 frames shows that a hold skips the death test as
        // well as the motion.
        e->m_life = 0;
        RunFrames(20);
        EXPECT_EQ(e->m_x, 300) << bit;
        EXPECT_EQ(e->m_alive, 1) << bit;
        // Must come before the flag is cleared, or the next free frame would end the target.
        e->m_life = 30;
        theWorld.m_bonusFlags.Clear(bit);
    }
    RunFrames(1);
    // A full step of 3 on the first free frame: the held frames left nothing behind to catch up
    // on.
    EXPECT_EQ(e->m_x, 297);
}

// Two frames in a row are kept, so a pattern that moves once and then stops or turns would show.
struct PatternCase {
    u32 param;
    i32 x, y;    // after the first frame of motion
    i32 x2, y2;  // after the second
};

TEST_F(BonusTargetTest, EachPatternMovesOnItsOwnPath) {
    // From (300, 200), the ship at (100, 400); the clock reads 64 after appearing.
    const PatternCase table[] = {
        {1, 297, 200, 294, 200},  // left 3 a frame
        {2, 305, 198, 310, 196},  // the step is 5 until an edge; sine of 8 x clock
        {3, 305, 198, 310, 196},  // sine of 9 x clock
        {4, 303, 201, 306, 202},  // 3 x sin and cos of 9 x clock
        {5, 303, 201, 306, 202}, {6, 297, 203, 294, 206},  // toward the ship
        {7, 305, 205, 310, 210},                           // bouncing, steps of 5
        {8, 297, 203, 294, 206},
    };
    for (const PatternCase& c : table) {
        // A fresh world for each case, so no target or flag from the case before can hold this
        // one.
        MakeFreshWorld();
        SetUp();
        SetShip(100, 400);
        CEnemy* e = AddEnemy(300, 200, kEnemyBonusTarget, c.param);
        // 64 frames of appearing and one of motion, so the patterns that count take their first
        // sine at clock 65: 8 x 65 = 520 for param 2, 9 x 65 = 585 for param 3.
        RunFrames(65);
        EXPECT_EQ(e->m_x, c.x) << c.param;
        EXPECT_EQ(e->m_y, c.y) << c.param;
        RunFrames(1);
        EXPECT_EQ(e->m_x, c.x2) << c.param;
        EXPECT_EQ(e->m_y, c.y2) << c.param;
        // The picture must follow on the same frame, 64 to the right of the new x.
        EXPECT_EQ(e->m_sprite->destX, c.x2 + 64) << c.param;
        EXPECT_EQ(e->m_sprite->destY, c.y2) << c.param;
    }
}

TEST_F(BonusTargetTest, PatternZeroReentersAtTheRightWithOneDraw) {
    // From x 20, five steps of 3 end exactly on 5, the last value that does not wrap.
    CEnemy* e = AddEnemy(20, 200, kEnemyBonusTarget, 1);
    RunFrames(64);
    RunFrames(5);  // 20 - 15 = 5: not yet below 5
    EXPECT_EQ(e->m_x, 5);
    // Looks at the coming number without using it up, so the same number decides the new y.
    const i32 draw = PeekDraws(1)[0];
    const u64 before = Draws();
    RunFrames(1);
    // Only y is random. A second draw here would shift every later number in the game.
    EXPECT_EQ(Draws() - before, 1u);
    EXPECT_EQ(e->m_x, 500);
    EXPECT_EQ(e->m_y, draw % 300 + 60);
    EXPECT_EQ(e->m_sprite->src.left, 160 + 128);
    // The source was moved to 288 first and trimmed afterwards: 288 + 512 - 500 = 300.
    EXPECT_EQ(e->m_sprite->src.right, 288 + 12);  // cut at field x 512
    EXPECT_TRUE(theWorld.m_bonusFlags.Test(kBonusTargetAppearing));
}

// Runs the placing once with a free first spot and once with the ship standing on it.
TEST_F(BonusTargetTest, PatternSevenDrawsAgainWhileTheShipStandsInTheWay) {
    for (const bool inTheWay : {false, true}) {
        MakeFreshWorld();
        SetUp();
        SetShip(100, 400);
        CEnemy* e = AddEnemy(300, 200, kEnemyBonusTarget, 8);
        // 64 frames of appearing and 199 of motion, one short of the count of 264 that triggers
        // the placing.
        RunFrames(263);  // the clock reads 263
        EXPECT_EQ(e->m_work[bonus::kClock], 263);
        // Four numbers cover two attempts, each taking x first and then y.
        const std::vector<i32> d = PeekDraws(4);
        const POINT first{d[0] % 300, d[1] % 428};
        const POINT second{d[2] % 300, d[3] % 428};
        // A precondition on the random numbers: were the two spots close together, the ship might
        // block the second as well and a third attempt would follow.
        ASSERT_GT(std::abs(first.x - second.x) + std::abs(first.y - second.y), 24);
        // Done after the peek and before the deciding frame. The chase step of that frame does not
        // matter, since the placing overwrites x and y.
        if (inTheWay) SetShip(first.x, first.y);
        const u64 before = Draws();
        RunFrames(1);
        // Two draws for each attempt, so a blocked first spot costs four.
        EXPECT_EQ(Draws() - before, inTheWay ? 4u : 2u);
        const POINT placed = inTheWay ? second : first;
        EXPECT_EQ(e->m_x, placed.x);
        EXPECT_EQ(e->m_y, placed.y);
        EXPECT_EQ(e->m_work[bonus::kClock], 0);
        EXPECT_EQ(e->m_sprite->src.left, 0 + 128);  // appeared at 0, back to 128
        EXPECT_TRUE(theWorld.m_bonusFlags.Test(kBonusTargetAppearing));
    }
}

// Covers both ways to a negative life: the -1 given at set-up and a count driven below 0 by hits.
TEST_F(BonusTargetTest, ParamFiveAndHitPointsSweptBelowZeroNeverDie) {
    CEnemy* solid = AddEnemy(300, 200, kEnemyBonusTarget, 5);
    CEnemy* swept = AddEnemy(300, 300, kEnemyBonusTarget, 6);
    RunFrames(10);
    swept->m_life = -3;  // sweep-shot hits taken past 0 while appearing
    // 310 frames in all, 64 of them appearing, so each target passes the life test 246 times.
    RunFrames(300);
    EXPECT_EQ(solid->m_alive, 1);
    EXPECT_EQ(swept->m_alive, 1);
    EXPECT_FALSE(theWorld.m_bonusFlags.Test(kBonusTargetDown));
}

}  // namespace
