// The captured enemy's detonation shots: the circling, the trail, when each kind can hit, its
// random draws and its end, and the burst of the swing shots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/math_tables.h"
#include "engine/platform/sprite_list.h"
#include "player/player_shots.h"
#include "tests/support/player_fixture.h"
#include "world/effects/effect_family41.h"
#include "world/objects/object_handles.h"

namespace {

// A shot followed by its handle: a shot that ends is freed by the list's next walk.
struct Tracked {
    explicit Tracked(CPlayerShot* shot) : handle(shot->Handle()) {}
    CPlayerShot* operator->() const { return ResolveAs<CPlayerShot>(handle); }
    u32 handle;
};
bool Alive(const Tracked& t) {
    const CGameObject* o = ResolveObject(t.handle);
    return o != nullptr && o->m_alive != 0;
}

using Family11Test = PlayerTest;

// A released shot circles for this many updates before it flies.
constexpr int kCircling = 60;

// A shot let go at (100, 240) with index 0, over its circling and the next 60 updates.
struct KindRow {
    TypeId kind;
    int life;
    int firstHittable;  // the update on which it first becomes hittable (0: none)
    u64 draws;          // random draws
};

TEST_F(Family11Test, EachKindCirclesThenFliesByItsRule) {
    const std::vector<KindRow> rows = {
        {kShotSpiral, 1, kCircling + 1 + 9, 0}, {kShotBounce, 1, kCircling + 1, 0},
        {kShotSwingBurst, 1, kCircling + 1, 0}, {kShotFall, 2, 0, 1},
        {kShotHoming11, 1, kCircling + 1, 0},   {kShotWave, 1, kCircling + 1, 0},
    };
    for (const KindRow& r : rows) {
        SetUp();
        const std::string what = std::to_string(r.kind);
        Tracked s = Tracked(AddShot(100, 240, r.kind, 0));
        EXPECT_EQ(s->m_size, 8) << what;
        EXPECT_EQ(s->m_hittable, 0) << what;
        EXPECT_EQ(s->m_life, r.life) << what;
        EXPECT_EQ(s->m_work[1], -61) << what;
        ASSERT_NE(s->m_sprite, nullptr);
        EXPECT_EQ(s->m_sprite->visible, 0) << what;
        int firstHittable = 0;
        for (int step = 1; step <= kCircling + 60; ++step) {
            Step();
            ASSERT_TRUE(Alive(s)) << what << " step " << step;
            if (firstHittable == 0 && s->m_hittable != 0) firstHittable = step;
            if (step == kCircling) {
                // A whole turn of the circle brings the shot back near where it was let go.
                EXPECT_NEAR(s->m_x, 100, 2) << what;
                EXPECT_NEAR(s->m_y, 240, 2) << what;
            }
        }
        EXPECT_EQ(firstHittable, r.firstHittable) << what;
        // A trail effect on every update, circling included; the shot itself never shows.
        EXPECT_EQ(SpawnsOf(kEffectCancelSpark).size(), static_cast<size_t>(kCircling + 60)) << what;
        EXPECT_EQ(s->m_sprite->visible, 0) << what;
        EXPECT_EQ(Draws(), r.draws) << what;
    }
}

TEST_F(Family11Test, TheShotCirclesWhereItWasLetGoAndAChildStartsAtOnce) {
    Tracked released = Tracked(AddShot(300, 200, kShotSpiral, 10));
    Tracked child = Tracked(AddShot(300, 200, kShotSpiral, 0x1000 | 10));
    EXPECT_EQ(child->m_work[1], -1);
    EXPECT_EQ(child->m_work[4], 0x1000);
    Step();
    // The first update: the released shot moves on its circle; t = 0 for the child, the centre.
    EXPECT_EQ(released->m_work[1], -60);
    EXPECT_TRUE(released->m_x != 300 || released->m_y != 200);
    EXPECT_EQ(child->m_work[1], 0);
    EXPECT_EQ(child->m_x, 300);
    EXPECT_EQ(child->m_y, 200);
    // The spiral: radius 255 t / 43, truncated.
    Step(43);
    const i32 a = (43 + 20) * 30;
    EXPECT_EQ(child->m_x, 300 + CosTenths(a) * 43 / 43);
    EXPECT_EQ(child->m_y, 200 + SinTenths(a) * 43 / 43);
}

TEST_F(Family11Test, TheSpiralAndTheBounceEndOnlyAfterTheirTimesOffTheField) {
    Tracked spiral = Tracked(AddShot(320, 240, kShotSpiral, 0x1000));
    Tracked bounce = Tracked(AddShot(630, 240, kShotBounce, 0x1000));
    int spiralEnd = 0;
    int bounces = 0;
    for (int step = 1; step <= 400 && (Alive(spiral) || Alive(bounce)); ++step) {
        Step();
        if (!Alive(spiral) && spiralEnd == 0) spiralEnd = step;
    }
    // The child's t is step - 1; the spiral is far off the field before t = 100.
    EXPECT_EQ(spiralEnd, 101);
    for (const PlayerSound& sound : Sounds()) {
        if (sound.slot == 15) ++bounces;
    }
    EXPECT_GT(bounces, 0);
    EXPECT_FALSE(Alive(bounce));
}

TEST_F(Family11Test, TheBounceTurnsAtTheRightEdgeWithSound) {
    // Index 0 flies right at 12 × 255 / 256 pixels a frame.
    Tracked s = Tracked(AddShot(636, 240, kShotBounce, 0x1000));
    Step();  // t = 0: the velocity is set and the shot moves to 647
    EXPECT_EQ(s->m_x, (636 * 256 + 255 * 12) >> 8);
    EXPECT_TRUE(Sounds().empty());
    Step();  // x >= 641 and moving right: turned, with sound 15 panned by x
    EXPECT_EQ(s->m_work[4], -255 * 12);
    ASSERT_EQ(Sounds().size(), 1u);
    EXPECT_EQ(Sounds()[0].slot, 15);
    EXPECT_EQ(Sounds()[0].pan, (647 - 320) * 16);
}

TEST_F(Family11Test, TheFallLeavesUpwardsAndComesDownAtFrame60) {
    Tracked s = Tracked(AddShot(320, 240, kShotFall, 0x1000 | 3));
    const std::vector<i32> draws = PeekDraws(2);
    Step();  // t = 0
    const i32 step = (draws[0] & 0xFFF) + 6144;
    EXPECT_EQ(s->m_work[5], step);
    EXPECT_EQ(s->m_work[2], (320 + 7 * 10) >> 1);
    Step(60);  // t = 60
    const i32 down = -(step >> 1);
    EXPECT_EQ(s->m_work[5], down);
    EXPECT_EQ(s->m_work[4], (draws[1] & 63) * down - down);
    EXPECT_EQ(s->m_hittable, 1);
    EXPECT_EQ(s->m_y, s->m_work[4] >> 8);
    EXPECT_EQ(s->m_life, 2);
    i32 lastY = 0;
    while (Alive(s)) {
        lastY = s->m_y;
        Step();
    }
    // Ends once y reaches 497 (it falls 12 to 20 pixels a frame), with no more draws.
    EXPECT_GT(lastY, 497 - 21);
    EXPECT_LT(lastY, 497);
    EXPECT_EQ(Draws(), 2u);
}

TEST_F(Family11Test, TheHomingShotTurnsTowardsATarget) {
    AddTarget(320, 40);
    Tracked s = Tracked(AddShot(320, 240, kShotHoming11, 0x1000));
    Step(9);  // t = 8: no steering yet
    EXPECT_EQ(s->m_work[5], 0);
    Step();  // t = 9
    EXPECT_LT(s->m_work[5], 0);
    // The speed stays 12 × 255 / 256.
    const i32 vx = s->m_work[4], vy = s->m_work[5];
    EXPECT_NEAR(vx * vx + vy * vy, 3060 * 3060, 3060 * 60);
}

TEST_F(Family11Test, TheWaveSwingsAboutItsLineAndEndsPastTheRight) {
    Tracked s = Tracked(AddShot(100, 240, kShotWave, 0x1000 | 6));
    Step();
    const i32 speed = SinTenths(180) / 43 + 6;
    EXPECT_EQ(s->m_work[2], speed);
    EXPECT_EQ(s->m_x, 100 + speed);
    int above = 0, below = 0;
    i32 lastX = 0;
    while (Alive(s)) {
        lastX = s->m_x;
        Step();
        if (s->m_y < 240) ++above;
        if (s->m_y > 240) ++below;
    }
    EXPECT_GT(above, 0);
    EXPECT_GT(below, 0);
    EXPECT_GT(lastX, 656 - 12);
    EXPECT_LE(lastX, 656);
}

TEST_F(Family11Test, FireKindThreeSurvivorsBurstOnceIntoFifteen) {
    for (u32 i = 0; i < 60; i += 2) AddShot(320, 240, kShotSwingBurst, i);
    Step(kCircling + 1);
    std::vector<CGameObject*> flying = LivingOf(theWorld.m_playerShotList, kShotSwingBurst);
    ASSERT_EQ(flying.size(), 15u);
    for (CGameObject* o : flying) EXPECT_EQ(o->m_work[0] % 4, 0);
    ClearSpawns();
    // Every survivor is hit: each releases fifteen children, params 0x1100 to 0x1138.
    for (CGameObject* o : flying) o->m_life = 0;
    Step();
    const std::vector<PlayerSpawn> children = SpawnsOf(kShotSwingBurst);
    ASSERT_EQ(children.size(), 15u * 15u);
    for (size_t k = 0; k < 15; ++k) EXPECT_EQ(children[k].param, 0x1100u + 4 * k);
    flying = LivingOf(theWorld.m_playerShotList, kShotSwingBurst);
    ASSERT_EQ(flying.size(), 225u);
    // A child that is hit does not burst again.
    ClearSpawns();
    Step();
    for (CGameObject* o : LivingOf(theWorld.m_playerShotList, kShotSwingBurst)) o->m_life = 0;
    Step();
    EXPECT_TRUE(SpawnsOf(kShotSwingBurst).empty());
    EXPECT_TRUE(LivingOf(theWorld.m_playerShotList, kShotSwingBurst).empty());
}

}  // namespace
