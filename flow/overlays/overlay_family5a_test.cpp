// The spark overlays of family 0x5a.
#include "flow/overlays/overlay_family5a.h"

#include <gtest/gtest.h>

#include "engine/app/game_world.h"
#include "engine/base/random.h"
#include "engine/platform/sprite_list.h"
#include "tests/support/fresh_world.h"

namespace {

using SparkOverlayTest = FreshWorldTest;

// Puts sparks into a fresh world's overlay list at (100, 200), reads the sprite and work words
// right after the set-up, then steps the list until the spark dies.
COverlayTask* Add(TypeId kind) {
    return theWorld.m_overlayList.Add(MakeSpawnRecord(100, 200, kind));
}

int UpdatesUntilDeath(const COverlayTask* t) {
    // The limit of 100 stops the loop for a task that stays alive; the result is then 0, which no
    // real death gives.
    for (int n = 1; n <= 100; ++n) {
        theWorld.m_overlayList.Update();
        if (t->m_alive == 0) return n;
    }
    return 0;
}

TEST_F(SparkOverlayTest, ShowsNineFramesInPlace) {
    COverlayTask* t = Add(kOverlaySparkFrames);
    EXPECT_EQ(t->m_sprite->slot, 3);
    EXPECT_EQ(t->m_sprite->src, (RECT{96, 432, 111, 447}));
    EXPECT_EQ(t->m_sprite->destX, 92);
    EXPECT_EQ(t->m_sprite->destY, 192);
    EXPECT_EQ(t->m_sprite->visible, 1);
    theWorld.m_overlayList.Update();
    EXPECT_EQ(t->m_sprite->src.left, 96);
    theWorld.m_overlayList.Update();
    // The first update leaves the cell alone, so left is 96 + 16 * 9 = 240 on update ten; two have
    // run here, hence eight more.
    EXPECT_EQ(t->m_sprite->src.left, 112);
    EXPECT_EQ(UpdatesUntilDeath(t), 8);  // the tenth update reaches 240
}

TEST_F(SparkOverlayTest, FlyingSparkDrawsItsStepXFirstAndDrifts) {
    // The two draws are made ahead, then the seed is put back so that the set-up draws the same
    // pair.
    const u32 seed = theRandomSeed;
    const i32 dx = (NextRandom() & 31) - 15;
    const i32 dy = (NextRandom() & 31) - 15;
    theRandomSeed = seed;
    COverlayTask* t = Add(kOverlayFlyingSparkFrames);
    EXPECT_EQ(t->m_work[1], dx);
    EXPECT_EQ(t->m_work[2], dy);
    theWorld.m_overlayList.Update();
    EXPECT_EQ(t->m_x, 100 + dx);
    EXPECT_EQ(t->m_y, 200 + dy);
    EXPECT_EQ(t->m_sprite->destX, 100 + dx - 8);
    EXPECT_EQ(t->m_sprite->destY, 200 + dy - 8);
    EXPECT_EQ(UpdatesUntilDeath(t), 9);
    // The update that ends it still moves it.
    EXPECT_EQ(t->m_x, 100 + 10 * dx);
    EXPECT_EQ(t->m_y, 200 + 10 * dy);
}

TEST_F(SparkOverlayTest, OtherKindsOfTheFamilyHaveNoSetUp) {
    COverlayTask* t = Add(0x5a000001);
    EXPECT_EQ(UpdatesUntilDeath(t), 1);
}

}  // namespace
