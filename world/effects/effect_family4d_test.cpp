// The ring star field: the generator's rings, a centre and its followers
// worked by hand, and the end with kProgStarField; the blinking mark.
#include "world/effects/effect_family4d.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/wrap.h"
#include "tests/support/effect_fixture.h"
#include "tests/support/spawn_log.h"

namespace {

using RingFieldTest = EffectTest;

TEST_F(RingFieldTest, TheGeneratorAddsNinetyCentresEachWithThreeFollowersAndEnds) {
    theWorld.m_progress.Set(kProgStarField);
    CEffect* generator = Add(0, 0, kEffectRingStarField, 0);
    ScopedSpawnLog log;
    theWorld.m_effectList.Update();
    EXPECT_EQ(generator->m_alive, 0);
    const std::vector<SpawnEntry>& adds = log.Entries();
    ASSERT_EQ(adds.size(), 360u);
    // Rings of 80 to 720, signs alternating, angle steps of 36000 / r up to 900.
    const i32 centresPerRing[9] = {2, 4, 6, 8, 10, 12, 14, 16, 18};
    size_t at = 0;
    for (int ring = 0; ring < 9; ++ring) {
        const i32 r = 80 * (ring + 1);
        const i32 signedR = ring % 2 == 0 ? r : -r;
        for (i32 k = 1; k <= centresPerRing[ring]; ++k) {
            SCOPED_TRACE(r * 1000 + k);
            ASSERT_LT(at + 3, adds.size());
            EXPECT_EQ(adds[at].x, signedR);
            EXPECT_EQ(adds[at].y, k * (36000 / r));
            EXPECT_EQ(adds[at].param, 0u);
            for (i32 j = 0; j < 3; ++j) {
                const SpawnEntry& f = adds[at + 1 + j];
                EXPECT_EQ(f.x, 2 - j);
                EXPECT_EQ(f.y, 0);
                EXPECT_NE(f.param, 0u);
            }
            at += 4;
        }
    }
    EXPECT_EQ(at, 360u);
    // They all ran in the same walk.
    const std::vector<const CGameObject*> stars = EffectsOf(kEffectRingStarField);
    ASSERT_EQ(stars.size(), 360u);
    for (const CGameObject* s : stars) ASSERT_EQ(s->m_work[5], 4);
    EXPECT_EQ(static_cast<u32>(stars[1]->m_work[0]), stars[0]->Handle());
}

// A centre at radius 80, angle 450 (turning 30 a step) and its followers:
// the centre point circles (288, 208) with the phase w5 (4 an update), the
// offset turns by the angle, each follower a quarter turn further.
TEST_F(RingFieldTest, ACentreAndItsFollowersAfterTwoUpdates) {
    theWorld.m_progress.Set(kProgStarField);
    CEffect* centre = Add(80, 450, kEffectRingStarField, 0);
    EXPECT_EQ(centre->m_work[3], 30);
    CEffect* follower[3];
    for (i32 j = 0; j < 3; ++j) follower[j] = Add(j, 0, kEffectRingStarField, centre->Handle());
    theWorld.m_effectList.Update();

    // Update 1: angle 450, phase 4.
    i32 ox = (CosTenths(450) * 80) >> 8;
    i32 oy = (SinTenths(450) * 80) >> 8;
    EXPECT_EQ(ox, 56);
    EXPECT_EQ(oy, 56);
    i32 cx = CosTenths(4) + 288;
    i32 cy = SinTenths(4) + 208;
    EXPECT_EQ(centre->m_sprite->destX, cx + 56);
    EXPECT_EQ(centre->m_sprite->destY, cy + 56);
    EXPECT_EQ(HighHalf(centre->m_work[1]), 480);
    EXPECT_EQ(LowHalf(centre->m_work[1]), 80);

    theWorld.m_effectList.Update();
    // Update 2: angle 480, phase 8.
    ox = (CosTenths(480) * 80) >> 8;
    oy = (SinTenths(480) * 80) >> 8;
    cx = CosTenths(8) + 288;
    cy = SinTenths(8) + 208;
    EXPECT_EQ(centre->m_sprite->destX, cx + ox);
    EXPECT_EQ(centre->m_sprite->destY, cy + oy);
    EXPECT_EQ(follower[0]->m_sprite->destX, cx + oy);
    EXPECT_EQ(follower[0]->m_sprite->destY, cy - ox);
    EXPECT_EQ(follower[1]->m_sprite->destX, cx - ox);
    EXPECT_EQ(follower[1]->m_sprite->destY, cy - oy);
    EXPECT_EQ(follower[2]->m_sprite->destX, cx - oy);
    EXPECT_EQ(follower[2]->m_sprite->destY, cy + ox);
    EXPECT_EQ(HighHalf(centre->m_work[1]), 510);
}

TEST_F(RingFieldTest, TheAngleWrapsIntoATurnBothWays) {
    theWorld.m_progress.Set(kProgStarField);
    CEffect* back = Add(-160, 10, kEffectRingStarField, 0);  // step 2400 / -160 = -15
    CEffect* forward = Add(80, 3590, kEffectRingStarField, 0);
    EXPECT_EQ(back->m_work[3], -15);
    theWorld.m_effectList.Update();
    EXPECT_EQ(HighHalf(back->m_work[1]), 3595);
    EXPECT_EQ(LowHalf(back->m_work[1]), -160);
    EXPECT_EQ(HighHalf(forward->m_work[1]), 20);
    // A negative radius puts the star on the far side of the centre point.
    const i32 ox = (CosTenths(10) * -160) >> 8;
    EXPECT_EQ(back->m_sprite->destX, CosTenths(4) + 288 + ox);
}

TEST_F(RingFieldTest, EverythingEndsWhenTheFlagClears) {
    theWorld.m_progress.Set(kProgStarField);
    Add(0, 0, kEffectRingStarField, 0);
    for (int n = 0; n < 5; ++n) theWorld.m_effectList.Update();
    ASSERT_EQ(EffectsOf(kEffectRingStarField).size(), 360u);
    theWorld.m_progress.Clear(kProgStarField);
    theWorld.m_effectList.Update();
    EXPECT_TRUE(EffectsOf(kEffectRingStarField).empty());

    // Without the flag the generator still adds its stars, which end at once.
    MakeFreshWorld();
    Add(0, 0, kEffectRingStarField, 0);
    theWorld.m_effectList.Update();
    EXPECT_EQ(theWorld.m_effectList.Count(), 361);
    EXPECT_TRUE(EffectsOf(kEffectRingStarField).empty());
}

TEST_F(RingFieldTest, AFollowerWhoseCentreIsGoneEndsAtOnce) {
    theWorld.m_progress.Set(kProgStarField);
    CEffect* centre = Add(80, 450, kEffectRingStarField, 0);
    CEffect* follower = Add(0, 0, kEffectRingStarField, centre->Handle());
    theWorld.m_effectList.Update();
    ASSERT_EQ(follower->m_alive, 1);
    const i32 destX = follower->m_sprite->destX;
    centre->m_alive = 0;
    theWorld.m_effectList.Update();
    EXPECT_EQ(follower->m_alive, 0);
    EXPECT_EQ(follower->m_sprite->destX, destX) << "it read its dead centre";

    // A follower of a freed centre ends without turning into a generator.
    MakeFreshWorld();
    theWorld.m_progress.Set(kProgStarField);
    const u32 handle = Add(80, 450, kEffectRingStarField, 0)->Handle();
    theWorld.m_effectList.Clear();
    CEffect* orphan = Add(0, 0, kEffectRingStarField, handle);
    theWorld.m_effectList.Update();
    EXPECT_EQ(orphan->m_alive, 0);
    EXPECT_EQ(theWorld.m_effectList.Count(), 1);
}

TEST_F(RingFieldTest, TheBlinkMarkShowsOnEverySecondUpdate) {
    CEffect* m = Add(300, 200, kEffectBlinkMark);
    std::vector<int> shown;
    for (int n = 1; n <= 15; ++n) {
        theWorld.m_effectList.Update();
        shown.push_back(m->m_sprite->visible);
    }
    EXPECT_EQ(shown, (std::vector<int>{1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}));
    theWorld.m_effectList.Update();
    EXPECT_EQ(m->m_alive, 0);
}

}  // namespace
