// Scene pieces: the page scroll's steps, the corner slides of the opening,
// the zoom that draws itself onto the back buffer, the tile scroll's wrap.
#include "world/effects/effect_family4f.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/support/effect_fixture.h"

namespace {

using ScenePieceTest = EffectTest;

TEST_F(ScenePieceTest, ThePageScrollClosesOnItsCharacterInShrinkingSteps) {
    CEffect* right = Add(0, 0, kEffectPageScroll, 1);
    CEffect* left = Add(0, 0, kEffectPageScroll, 0);
    SetCharacter(1);
    std::vector<i32> steps;
    i32 last = 0;
    for (int n = 0; n < 20; ++n) {
        theWorld.m_effectList.Update();
        if (right->m_work[1] != last) steps.push_back(right->m_work[1] - last);
        last = right->m_work[1];
    }
    EXPECT_EQ(steps, (std::vector<i32>{12, 10, 8, 8, 6, 6, 4, 4, 4, 4, 2, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(right->m_work[1], 80);
    // At 80 the page is whole again: p is 0.
    EXPECT_EQ(right->m_sprite->src, (RECT{0, 0, 639, 479}));
    EXPECT_EQ(right->m_sprite->destX, 0);
    EXPECT_EQ(left->m_sprite->src, (RECT{0, 0, -1, 479}));
    EXPECT_EQ(left->m_sprite->destX, 639);
    EXPECT_EQ(right->m_alive, 1);
}

TEST_F(ScenePieceTest, ThePageScrollSplitsThePageAtItsScroll) {
    CEffect* right = Add(0, 0, kEffectPageScroll, 1);
    CEffect* left = Add(0, 0, kEffectPageScroll, 0);
    SetCharacter(1);
    theWorld.m_effectList.Update();  // w1 = 12: p = 96
    EXPECT_EQ(right->m_sprite->src, (RECT{96, 0, 639, 479}));
    EXPECT_EQ(right->m_sprite->destX, 0);
    EXPECT_EQ(left->m_sprite->src, (RECT{0, 0, 95, 479}));
    EXPECT_EQ(left->m_sprite->destX, 543);
    EXPECT_EQ(left->m_sprite->slot, 5);
    // Back to character 0 from 80: down by 12 first.
    for (int n = 0; n < 20; ++n) theWorld.m_effectList.Update();
    SetCharacter(0);
    theWorld.m_effectList.Update();
    EXPECT_EQ(right->m_work[1], 68);
}

// One away from the target the step count is 2: the second step finds the
// target and stays.
TEST_F(ScenePieceTest, AStepAtTheTargetDoesNotMove) {
    CEffect* e = Add(0, 0, kEffectPageScroll, 1);
    SetCharacter(3);
    e->m_work[1] = 239;
    theWorld.m_effectList.Update();
    EXPECT_EQ(e->m_work[1], 240);
    e->m_work[1] = 241;
    theWorld.m_effectList.Update();
    EXPECT_EQ(e->m_work[1], 240);
}

// The corner slides of the opening: dest and velocity (quarter pixels) at
// chosen updates, from (300, 200), worked from the velocity table and the
// slowing (first 22 updates) and speeding (from 150) of the fast ones.
TEST_F(ScenePieceTest, CornerSlidesByParam) {
    struct At {
        int update;
        i32 x, y, vx, vy;
    };
    struct Case {
        u32 param;
        std::vector<At> at;
    };
    const Case cases[] = {
        {0,
         {{1, 302, 200, 8, 0}, {22, 344, 200, 8, 0}, {150, 600, 200, 8, 0}, {172, 644, 200, 8, 0}}},
        {1, {{1, 298, 201, -8, 6}, {100, 100, 350, -8, 6}, {172, -44, 458, -8, 6}}},
        {2, {{1, 300, 198, 0, -6}, {172, 300, -58, 0, -6}}},
        {16,
         {{1, 233, 200, -256, 0},
          {22, -481, 200, -4, 0},
          {23, -482, 200, -4, 0},
          {149, -608, 200, -4, 0},
          {150, -609, 200, -16, 0},
          {172, -1390, 200, -280, 0}}},
        {17,
         {{1, 367, 149, 256, -192},
          {22, 1081, -386, 4, -3},
          {150, 1209, -482, 16, -12},
          {172, 1990, -1068, 280, -210}}},
        {18,
         {{1, 300, 250, 0, 192},
          {22, 300, 785, 0, 3},
          {150, 300, 881, 0, 12},
          {172, 300, 1467, 0, 210}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        MakeFreshWorld();
        CEffect* e = Add(300, 200, kEffectCornerSlide, c.param);
        size_t next = 0;
        for (int n = 1; n <= 172 && next < c.at.size(); ++n) {
            theWorld.m_effectList.Update();
            if (n != c.at[next].update) continue;
            const At& a = c.at[next++];
            SCOPED_TRACE(n);
            EXPECT_EQ(e->m_sprite->destX, a.x);
            EXPECT_EQ(e->m_sprite->destY, a.y);
            EXPECT_EQ(e->m_work[4], a.vx);
            EXPECT_EQ(e->m_work[5], a.vy);
            EXPECT_EQ(e->m_alive, n == 172 ? 0 : 1);
        }
        EXPECT_EQ(next, c.at.size());
    }
}

// Offsets stay within -60..59 and -40..39.
TEST_F(ScenePieceTest, TheTileScrollWrapsItsOffsets) {
    CEffect* e = Add(300, 200, kEffectTileScroll, 1);  // right and up
    for (int n = 0; n < 40; ++n) theWorld.m_effectList.Update();
    EXPECT_EQ(e->m_sprite->destY, 200 - 40 - 40);
    theWorld.m_effectList.Update();
    EXPECT_EQ(e->m_sprite->destY, 200 + 39 - 40);
    for (int n = 0; n < 18; ++n) theWorld.m_effectList.Update();
    EXPECT_EQ(e->m_sprite->destX, 300 + 59 - 60);
    theWorld.m_effectList.Update();
    EXPECT_EQ(e->m_sprite->destX, 300 - 60 - 60);
}

// The zoom hides its sprite from update 450 and stretches the ship onto the
// back buffer itself, around its position before the update's move.
TEST_F(ScenePieceTest, TheZoomDrawsItselfOntoTheBackBuffer) {
    CScreen& screen = theWorld.m_screen;
    ASSERT_TRUE(screen.InitWindowed(nullptr));
    ASSERT_TRUE(screen.CreateSlot(0, 48, 48));
    std::fill(screen.Slot(0)->pixels.begin(), screen.Slot(0)->pixels.end(), static_cast<u8>(50));
    CEffect* e = Add(300, 200, kEffectStretchedZoom);
    for (int n = 1; n <= 449; ++n) {
        screen.Clear(0);
        theWorld.m_effectList.Update();
        ASSERT_EQ(
            std::count(screen.BackBuffer()->pixels.begin(), screen.BackBuffer()->pixels.end(), 50),
            0)
            << n;
    }
    EXPECT_EQ(e->m_sprite->visible, 1);
    // Risen 10/16 pixel an update from 240 to 359.
    EXPECT_EQ(e->m_y, 125);
    screen.Clear(0);
    theWorld.m_effectList.Update();
    EXPECT_EQ(e->m_sprite->visible, 0);
    const CSurface& back = *screen.BackBuffer();
    EXPECT_EQ(std::count(back.pixels.begin(), back.pixels.end(), 50), 45 * 45);
    EXPECT_EQ(back.Row(102)[277], 50);
    EXPECT_EQ(back.Row(146)[321], 50);
    EXPECT_EQ(back.Row(146)[322], 0);
    EXPECT_EQ(back.Row(101)[277], 0);
    EXPECT_EQ(UpdatesUntilDeath(e), 496 - 450);
}

}  // namespace
