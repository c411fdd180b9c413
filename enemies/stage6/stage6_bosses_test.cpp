// The sixth stage's large enemies: the Lissajous boss's path, states,
// volleys, time-out and death; the splitting boss's splits under released
// lasers, its attack budget, flashes, death and its satellites and drones.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "enemies/collision_judge.h"
#include "enemies/enemy_list.h"
#include "enemies/shot_family31.h"
#include "enemies/stage6/enemy_family28.h"
#include "engine/app/game_world.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/tasks/task_family61.h"
#include "tests/support/enemy_fixture.h"
#include "tests/support/lock_laser.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_family48.h"
#include "world/objects/call_trace.h"
#include "world/objects/object_handles.h"

namespace {

using LissajousTest = EnemyTest;
using SplitterTest = EnemyTest;

constexpr i32 kAlwaysFires = 2000;

i32 SpeedSquared(const ShotAdd& s) {
    return s.velocity.x * s.velocity.x + s.velocity.y * s.velocity.y;
}

// The boss entered from (700, 0): on its path from frame 41.
CEnemy* EnteredLissajousBoss() {
    CEnemy* boss = EnemyTest::AddEnemy(700, 0, kEnemyLissajousBoss);
    EnemyTest::RunFrames(39);
    return boss;
}

TEST_F(LissajousTest, EntersToY240ThenRidesItsFigureAndBlinks) {
    SetShip(100, 240);
    CEnemy* boss = AddEnemy(700, 0, kEnemyLissajousBoss);
    RunFrames(39);
    EXPECT_EQ(boss->m_work[lissajous::kState], 0);
    RunFrames(1);
    EXPECT_EQ(boss->m_x, 540);
    EXPECT_EQ(boss->m_y, 240);
    EXPECT_EQ(boss->m_work[lissajous::kState], 1);
    EXPECT_EQ(boss->m_sprite->destX, 540 - 72);

    std::vector<i32> xs;
    std::vector<i32> lefts;
    i32 minX = 10000, maxX = -10000, minY = 10000, maxY = -10000;
    for (int p = 1; p <= 600; ++p) {
        RunFrames(1);
        xs.push_back(boss->m_x);
        lefts.push_back(boss->m_sprite->src.left);
        minX = std::min(minX, boss->m_x);
        maxX = std::max(maxX, boss->m_x);
        minY = std::min(minY, boss->m_y);
        maxY = std::max(maxY, boss->m_y);
    }
    // One figure every 300 frames about (480, 240): about 79 pixels either
    // side in x, 159 in y (and the blink's sinking).
    for (int p = 0; p < 300; ++p) EXPECT_EQ(xs[p], xs[p + 300]) << p;
    EXPECT_NEAR(maxX - 480, 79, 1);
    EXPECT_NEAR(480 - minX, 79, 1);
    EXPECT_NEAR(240 - minY, 159, 1);
    EXPECT_GE(maxY - 240, 159);
    EXPECT_EQ(xs[299], 480);  // phase 0
    // The blink: cells 144 to the left at counts 64 and 68, back at 72 and 76.
    EXPECT_EQ(lefts[62], 336);
    EXPECT_EQ(lefts[63], 192);
    EXPECT_EQ(lefts[67], 48);
    EXPECT_EQ(lefts[71], 192);
    EXPECT_EQ(lefts[75], 336);
    EXPECT_EQ(lefts[76 + 63], 192);  // the next blink, 76 frames later

    // From a height 240 cannot be reached from it never stops entering.
    CEnemy* odd = AddEnemy(700, 1, kEnemyLissajousBoss);
    RunFrames(100);
    EXPECT_EQ(odd->m_work[lissajous::kState], 0);
    EXPECT_GT(odd->m_y, 480);
}

TEST_F(LissajousTest, EachStateRunsItsFramesPlusOneAndItsVolleys) {
    struct Case {
        i32 state;
        int frames;  // d + 1
        size_t bullets;
    };
    const Case cases[] = {
        {1, 261, 100},  // two streams every 4 frames below f 200
        {2, 181, 32},   // eight speeds at f 0, 32, 64, 96
        {3, 181, 96},   // the ring of 24 four times
        {4, 181, 23},   // one every 8 frames
        {5, 226, 8},    // slowly left every 32 frames
        {6, 301, 196},  // fourteen every 16 frames below f 209
        {7, 181, 39},   // the half ring of 13 at f 0, 64, 128
        {1, 261, 100},  // after 7 comes 1
    };
    SetShip(100, 240);
    SetLevel(kAlwaysFires);
    CEnemy* boss = AddEnemy(700, 0, kEnemyLissajousBoss);
    struct Run {
        i32 state;
        int frames;
        size_t bullets;
    };
    std::vector<Run> runs;
    for (int f = 1; f <= 2000; ++f) {
        const size_t before = ShotAdds().size();
        RunFrames(1);
        const i32 s = boss->m_work[lissajous::kState];
        if (runs.empty() || runs.back().state != s) runs.push_back(Run{s, 0, 0});
        runs.back().frames += 1;
        runs.back().bullets += ShotAdds().size() - before;
    }
    ASSERT_GE(runs.size(), 9u);
    EXPECT_EQ(runs[0].state, 0);
    EXPECT_EQ(runs[0].frames, 39);
    EXPECT_EQ(runs[0].bullets, 0u);
    for (size_t k = 0; k < 8; ++k) {
        SCOPED_TRACE(testing::Message() << "run " << k + 1);
        EXPECT_EQ(runs[k + 1].state, cases[k].state);
        EXPECT_EQ(runs[k + 1].frames, cases[k].frames);
        EXPECT_EQ(runs[k + 1].bullets, cases[k].bullets);
    }
    // State 4 adds the wave generator of sixteen returners at its f 120.
    const std::vector<SpawnEntry> waves = AddsTo(kListTask, kTaskWaveGenerator);
    ASSERT_EQ(waves.size(), 1u);
    EXPECT_EQ(waves[0].x, 7);
    EXPECT_EQ(waves[0].y, 16);
    EXPECT_EQ(waves[0].param, 0x28000006u);
}

TEST_F(LissajousTest, RingAndHalfRingSpeeds) {
    SetShip(100, 240);
    SetLevel(kAlwaysFires);
    CEnemy* boss = EnteredLissajousBoss();
    // Into state 3 at f 0 (bit 5 clear), then f 32 (bit 5 set).
    while (boss->m_work[lissajous::kState] != 3) RunFrames(1);
    std::vector<ShotAdd> clear = ShotAdds();
    clear.erase(clear.begin(), clear.end() - 24);
    ClearShotAdds();
    RunFrames(32);
    const std::vector<ShotAdd> set = ShotAdds();
    ASSERT_EQ(set.size(), 24u);
    const i32 clearFactors[] = {2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3,
                                2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3};
    const i32 setFactors[] = {8, 7, 6, 5, 4, 3, 2, 3, 4, 5, 6, 7,
                              8, 7, 6, 5, 4, 3, 2, 3, 4, 5, 6, 7};
    for (int j = 0; j < 24; ++j) {
        for (int k = 0; k < 24; ++k) {
            if (clearFactors[j] < clearFactors[k]) {
                EXPECT_LT(SpeedSquared(clear[j]), SpeedSquared(clear[k])) << j << " " << k;
            }
            if (setFactors[j] < setFactors[k]) {
                EXPECT_LT(SpeedSquared(set[j]), SpeedSquared(set[k])) << j << " " << k;
            }
        }
    }
    // The first bullet of the ring leaves at 45 degrees: right and down.
    EXPECT_GT(set[0].velocity.x, 0);
    EXPECT_GT(set[0].velocity.y, 0);
    EXPECT_NEAR(set[0].velocity.x, set[0].velocity.y, 1);

    // State 7's half ring faces the ship, fastest in the middle.
    while (boss->m_work[lissajous::kState] != 7) RunFrames(1);
    std::vector<ShotAdd> half = ShotAdds();
    half.erase(half.begin(), half.end() - 13);
    for (int k = 0; k < 6; ++k) {
        EXPECT_LT(SpeedSquared(half[k]), SpeedSquared(half[k + 1])) << k;
        EXPECT_GT(SpeedSquared(half[12 - k - 1]), SpeedSquared(half[12 - k])) << k;
    }
    EXPECT_LT(half[6].velocity.x, 0);  // the middle one at the ship, on the left
}

TEST_F(LissajousTest, TimesOutAt6020PathFramesAndDies120FramesLater) {
    SetShip(100, 240);
    SetLevel(-3000);
    CEnemy* boss = EnteredLissajousBoss();
    RunFrames(1);  // frame 40: on the path
    RunFrames(6019);
    EXPECT_EQ(boss->m_life, 4800);
    RunFrames(1);  // path frame 6020
    EXPECT_EQ(boss->m_life, 0);
    EXPECT_EQ(boss->m_work[lissajous::kState], lissajous::kDying);
    EXPECT_EQ(boss->m_hittable, 0);
    RunFrames(119);
    EXPECT_EQ(boss->m_alive, 1);
    RunFrames(1);
    EXPECT_EQ(boss->m_alive, 0);
}

TEST_F(LissajousTest, ShotDownItDiesWithExplosionsAHalfRingAndSound11) {
    SetShip(100, 240);
    SetLevel(kAlwaysFires);
    CEnemy* boss = EnteredLissajousBoss();
    RunFrames(100);
    DestroyEnemy(*boss, 0x12000000);
    RunFrames(1);  // the blow's frame: state 8 from here
    EXPECT_EQ(boss->m_work[lissajous::kState], lissajous::kDying);
    ClearShotAdds();
    ClearAdds();
    trace.clear();
    RunFrames(119);
    EXPECT_EQ(boss->m_alive, 1);
    EXPECT_TRUE(ShotAdds().empty());                            // no attack while dying
    EXPECT_EQ(AddsTo(kListEffect, kEffectDebris).size(), 60u);  // on odd f
    ClearAdds();
    RunFrames(1);
    EXPECT_EQ(boss->m_alive, 0);
    const i32 x = boss->m_x;
    const i32 y = boss->m_y;
    const std::vector<SpawnEntry> explosions = AddsTo(kListEffect, kEffectExplosion);
    ASSERT_EQ(explosions.size(), 5u);
    const POINT at[] = {
        {x, y}, {x - 36, y - 36}, {x - 36, y + 36}, {x + 36, y - 36}, {x + 36, y + 36}};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(explosions[k].x, at[k].x);
        EXPECT_EQ(explosions[k].y, at[k].y);
    }
    ASSERT_EQ(ShotAdds().size(), 13u);
    EXPECT_LT(SpeedSquared(ShotAdds()[0]), SpeedSquared(ShotAdds()[6]));
    const std::vector<std::string> sounds = Sounds();
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.back(), "sound 11 " + std::to_string((x - 320) * 16));
}

// ---- The splitting boss ---------------------------------------------------

// The player list clears the release at the start of every frame; a ship
// releases its lasers during its own update.
bool theReleaseNow = false;
bool ReleasingShip(CGameObject*) {
    if (theReleaseNow) theWorld.m_releaseLasers = 1;
    return true;
}

class SplitterFight : public EnemyTest {
  protected:
    void SetUp() override {
        EnemyTest::SetUp();
        SetShip(100, 240);
        ship = theWorld.m_playerList.Add(MakeSpawnRecord(100, 240, 0x0f000001));
        ship->m_update = &ReleasingShip;
        theReleaseNow = false;
        sight = theWorld.m_playerShotList.Add(MakeSpawnRecord(100, 240, 0x1f000001));
        sight->m_update = &EnemyTest::KeepAlive;
        sight->m_work[2] = static_cast<i32>(ship->Handle());
    }

    // A boss past its arrival, roaming at (500, 240).
    CEnemy* RoamingBoss() {
        CEnemy* boss = AddEnemy(500, 240, kEnemySplittingBoss);
        RunFrames(91);
        EXPECT_EQ(boss->m_work[splitter::kState], 1);
        EXPECT_EQ(boss->m_hittable, 1);
        return boss;
    }

    // What the judge does when the sight locks an enemy.
    CGameObject* Lock(CEnemy* enemy) { return AddLockLaser(*sight, *enemy); }

    static void ReleaseFrame() {
        theReleaseNow = true;
        RunFrames(1);
        theReleaseNow = false;
    }

    CGameObject* ship = nullptr;
    CGameObject* sight = nullptr;
};

TEST_F(SplitterFight, ArrivesWithASatelliteAndBecomesHittableAtF90) {
    CEnemy* boss = AddEnemy(500, 240, kEnemySplittingBoss);
    RunFrames(1);
    const std::vector<SpawnEntry> sats = AddsTo(kListEnemy, kEnemySplitterSatellite);
    ASSERT_EQ(sats.size(), 1u);
    EXPECT_EQ(sats[0].param, boss->Handle());
    RunFrames(89);
    EXPECT_EQ(boss->m_hittable, 0);
    RunFrames(1);
    EXPECT_EQ(boss->m_hittable, 1);
    EXPECT_EQ(boss->m_work[splitter::kState], 1);
    EXPECT_EQ(boss->m_work[splitter::kFrame], -29);  // f := -30, then counted
}

TEST_F(SplitterFight, ReleasedLocksSplitItAndTheLasersStrikeTheProjectile) {
    struct Case {
        u32 character;
        int locks;
        bool splits;
    };
    const Case cases[] = {
        {0, 3, true}, {1, 1, true}, {2, 5, true}, {2, 3, false}, {3, 3, false}, {3, 4, true},
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        SetUp();
        SetCharacter(c.character);
        SCOPED_TRACE(testing::Message() << "character " << c.character << " locks " << c.locks);
        CEnemy* boss = RoamingBoss();
        std::vector<CGameObject*> lasers;
        for (int k = 0; k < c.locks; ++k) lasers.push_back(Lock(boss));
        ClearAdds();
        const i32 words[6] = {boss->m_work[0], boss->m_work[1], boss->m_work[2],
                              boss->m_work[3], boss->m_work[4], boss->m_work[5]};
        ReleaseFrame();
        const std::vector<SpawnEntry> copies = AddsTo(kListEnemy, kEnemySplitterCopy);
        if (!c.splits) {
            EXPECT_TRUE(copies.empty());
            EXPECT_EQ(boss->m_typeId, kEnemySplittingBoss);
            EXPECT_EQ(boss->m_life, 6400);
            continue;
        }
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(copies[0].param, boss->Handle());
        const i32 n = std::min(c.locks, 8);
        // The locked enemy is now the projectile.
        EXPECT_EQ(boss->m_typeId, kEnemySplitterProjectile);
        EXPECT_EQ(boss->m_life, 64 * n - 1);
        EXPECT_EQ(boss->m_size, 24);
        EXPECT_EQ(boss->m_hittable, 1);
        EXPECT_EQ(boss->m_sprite->src, (RECT{288, 240, 335, 287}));
        EXPECT_NEAR(boss->m_work[0], -16, 1);  // 2 pixels a frame at the ship, in eighths
        EXPECT_EQ(boss->m_work[1], 0);
        EXPECT_EQ(boss->m_work[2], boss->m_x * 8);
        EXPECT_EQ(boss->m_work[3], boss->m_y * 8);
        CEnemy* copy = ResolveAs<CEnemy>(static_cast<u32>(boss->m_work[4]));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->m_typeId, kEnemySplitterCopy);
        EXPECT_EQ(copy->m_life, 6400 - 20 * n);
        // Added where it split; its first update ran in the same pass.
        EXPECT_EQ(copies[0].x, boss->m_x);
        EXPECT_EQ(copies[0].y, boss->m_y);
        EXPECT_EQ(copy->m_work[splitter::kState], words[3]);
        EXPECT_EQ(copy->m_work[splitter::kBudget], words[4]);
        EXPECT_EQ(copy->m_work[splitter::kFrame], words[2] + 1);
        EXPECT_EQ(copy->m_work[splitter::kAge], words[5] + 1);
        // The lasers in flight strike the projectile, not the copy.
        for (int f = 0; f < 200 && boss->m_alive != 0; ++f) RunFrames(1);
        EXPECT_EQ(boss->m_alive, 0);
        EXPECT_EQ(copy->m_alive, 1);
        EXPECT_EQ(copy->m_life, 6400 - 20 * n);
    }
}

TEST_F(SplitterFight, EightLocksCountAtMostAndTheCopyCanSplitAgain) {
    CEnemy* boss = RoamingBoss();
    for (int k = 0; k < 10; ++k) Lock(boss);
    ReleaseFrame();
    EXPECT_EQ(boss->m_life, 64 * 8 - 1);
    CEnemy* copy = ResolveAs<CEnemy>(static_cast<u32>(boss->m_work[4]));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_life, 6400 - 160);
    RunFrames(300);
    const u32 copyHandle = copy->Handle();
    Lock(copy);
    ReleaseFrame();
    EXPECT_EQ(copy->m_typeId, kEnemySplitterProjectile);
    EXPECT_EQ(copy->m_life, 63);
    const CEnemy* second = ResolveAs<CEnemy>(static_cast<u32>(copy->m_work[4]));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_life, 6400 - 160 - 20);
    EXPECT_NE(second->Handle(), copyHandle);
}

TEST_F(SplitterFight, NoSplitAt2400OrBelowNorAfter9000Frames) {
    CEnemy* boss = RoamingBoss();
    boss->m_life = 2400;
    Lock(boss);
    ClearAdds();
    ReleaseFrame();
    EXPECT_TRUE(AddsTo(kListEnemy, kEnemySplitterCopy).empty());
    EXPECT_EQ(boss->m_typeId, kEnemySplittingBoss);

    MakeFreshWorld();
    SetUp();
    CEnemy* old = RoamingBoss();
    old->m_work[splitter::kAge] = 8999;
    RunFrames(1);
    EXPECT_EQ(old->m_life, 2400);
    Lock(old);
    ClearAdds();
    ReleaseFrame();
    EXPECT_TRUE(AddsTo(kListEnemy, kEnemySplitterCopy).empty());
    // Below 2401 its look darkens every 8 frames, down to the cell at 240.
    RunFrames(200);
    EXPECT_EQ(old->m_sprite->src.top, 240);
    EXPECT_EQ(old->m_sprite->src.left, 432);
}

TEST_F(SplitterFight, AttackBudgetAllowsState5ThriceAndState7WhileItsLowNibbleLasts) {
    SetLevel(-3000);
    CEnemy* boss = AddEnemy(500, 240, kEnemySplittingBoss);
    std::vector<i32> states;
    std::vector<i32> budgets;  // the budget when an attack was picked
    i32 last = 0;
    int frames = 0;
    while (boss->m_alive != 0 && frames < 15000) {
        const i32 budget = boss->m_work[splitter::kBudget];
        RunFrames(1);
        frames += 1;
        const i32 s = boss->m_work[splitter::kState];
        if (s != last && last == 1) {
            states.push_back(s);
            budgets.push_back(budget);
        }
        last = s;
        // The bullets and effects are not under test here.
        theWorld.m_enemyShotList.Clear();
    }
    EXPECT_EQ(frames, 14401);  // life 0 at 14400, the death on the next frame
    int fives = 0;
    int sevens = 0;
    for (size_t k = 0; k < states.size(); ++k) {
        if (states[k] == 5) {
            fives += 1;
            EXPECT_GE(budgets[k], 16) << k;
        }
        if (states[k] == 7) {
            sevens += 1;
            EXPECT_NE(budgets[k] & 15, 0) << k;
        }
        EXPECT_GE(states[k], 2);
        EXPECT_LE(states[k], 7);
    }
    EXPECT_LE(fives, 3);
    EXPECT_LE(sevens, 5);
    EXPECT_GT(states.size(), 10u);
}

TEST_F(SplitterFight, State7FlashesAndSpawnsDronesFarFromTheShip) {
    CEnemy* boss = RoamingBoss();
    boss->m_work[splitter::kState] = 7;
    boss->m_work[splitter::kFrame] = 1;
    ClearAdds();
    RunFrames(1);
    std::vector<SpawnEntry> fades = AddsTo(kListTask, kTaskBrightnessFade);
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_EQ(fades[0], (SpawnEntry{kListTask, 0, 255, kTaskBrightnessFade, 16, 0}));
    EXPECT_EQ(boss->m_work[splitter::kBudget], 52);
    RunFrames(16);  // up to f 17
    const std::vector<i32> draws = PeekDraws(32);
    const u64 before = Draws();
    ClearAdds();
    RunFrames(1);  // f 18: sixteen tries of two draws
    std::vector<SpawnEntry> expected;
    for (int p = 4; p <= 19; ++p) {
        const i32 rx = draws[2 * (p - 4)] % 640;
        const i32 ry = draws[2 * (p - 4) + 1] % 480;
        if (std::abs(rx - 100) + std::abs(ry - 240) > 192) {
            expected.push_back(
                SpawnEntry{kListEnemy, rx, ry, kEnemySplitterDrone, static_cast<u32>(p), 0});
        }
    }
    EXPECT_EQ(AddsTo(kListEnemy, kEnemySplitterDrone), expected);
    EXPECT_EQ(Draws() - before, 32u);  // two a try, a drone added or not
    ClearAdds();
    RunFrames(2);  // f 20
    fades = AddsTo(kListTask, kTaskBrightnessFade);
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_EQ(fades[0],
              (SpawnEntry{kListTask, 255, 0, kTaskBrightnessFade, static_cast<u32>(-16), 0}));

    // A drone waits param x 16 frames, then dashes at the ship at 8 pixels a frame.
    ASSERT_FALSE(expected.empty());
    CEnemy* drone = AddEnemy(500, 240, kEnemySplitterDrone, 2);
    RunFrames(31);
    EXPECT_EQ(drone->m_x, 500);
    RunFrames(1);
    EXPECT_NEAR(drone->m_work[1], -64, 1);
    EXPECT_EQ(drone->m_work[2], 0);
    RunFrames(1);
    EXPECT_NEAR(drone->m_x, 492, 1);
}

TEST_F(SplitterFight, DyingWhileWhiteClosesTheFlash) {
    struct Case {
        i32 state, f;
        size_t fadeOuts;  // fades from white this frame
    };
    // At f 20 the state's own fade follows; once it has, none is added.
    const Case cases[] = {{7, 10, 1}, {7, 19, 1}, {7, 20, 1}, {7, 21, 0}, {7, 100, 0}, {3, 10, 0}};
    for (const Case& c : cases) {
        MakeFreshWorld();
        SetUp();
        SCOPED_TRACE(testing::Message() << "state " << c.state << " f " << c.f);
        CEnemy* boss = RoamingBoss();
        boss->m_work[splitter::kState] = c.state;
        boss->m_work[splitter::kFrame] = c.f;
        boss->m_life = 0;
        ClearAdds();
        RunFrames(1);
        const std::vector<SpawnEntry> fades = AddsTo(kListTask, kTaskBrightnessFade);
        const size_t closing = std::count(
            fades.begin(), fades.end(),
            SpawnEntry{kListTask, 255, 0, kTaskBrightnessFade, static_cast<u32>(-16), 0});
        EXPECT_EQ(closing, c.fadeOuts);
        EXPECT_EQ(boss->m_work[splitter::kState], splitter::kDeathState);
        EXPECT_EQ(boss->m_hittable, 0);
        EXPECT_EQ(boss->m_alive, 1);
    }
}

TEST_F(SplitterFight, DiesAt14400WithTwelveDebrisInDrawOrder) {
    CEnemy* boss = RoamingBoss();
    boss->m_work[splitter::kAge] = 14399;
    RunFrames(1);
    EXPECT_EQ(boss->m_life, 0);
    EXPECT_EQ(boss->m_work[splitter::kState], splitter::kDeathState);
    const std::vector<i32> draws = PeekDraws(48);
    ClearAdds();
    trace.clear();
    const std::vector<POINT> velocities = DebrisVelocitiesOver(1);
    EXPECT_EQ(boss->m_alive, 0);
    const i32 x = boss->m_x;
    const i32 y = boss->m_y;
    const std::vector<SpawnEntry> debris = AddsTo(kListEffect, kEffectDebris);
    ASSERT_EQ(debris.size(), 12u);
    ASSERT_EQ(velocities.size(), 12u);
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(debris[k].y, y + draws[4 * k] % 97 - 48) << k;
        EXPECT_EQ(debris[k].x, x + draws[4 * k + 1] % 97 - 48) << k;
        EXPECT_EQ(velocities[k].y, (draws[4 * k + 2] & 63) - 31) << k;
        EXPECT_EQ(velocities[k].x, (draws[4 * k + 3] & 63) - 31) << k;
    }
    const std::vector<SpawnEntry> effects = AddsTo(kListEffect);
    EXPECT_EQ(effects.at(12).typeId, kEffectExplosion);
    EXPECT_EQ(boss->m_sprite->visible, 0);
    EXPECT_EQ(TraceCount("sound 11 " + std::to_string((x - 320) * 16)), 1);
}

TEST_F(SplitterFight, SatellitesOrbitHaltBurstFollowTheCopyAndExplode) {
    CEnemy* boss = RoamingBoss();
    const CEnemy* sat =
        static_cast<const CEnemy*>(LivingOf(theWorld.m_enemyList, kEnemySplitterSatellite).at(0));
    // An orbit of about 95 pixels, one turn in 212 frames.
    const i32 dx = sat->m_x - boss->m_x;
    const i32 dy = sat->m_y - boss->m_y;
    EXPECT_NEAR(dx * dx + dy * dy, 95 * 95, 2 * 95 * 2);
    EXPECT_EQ(sat->m_life, -1);
    const i32 w0 = sat->m_work[0];
    RunFrames(1);
    EXPECT_EQ(sat->m_work[0], w0 + 1);

    // The boss splits: the satellite follows the copy.
    Lock(boss);
    ReleaseFrame();
    CEnemy* copy = ResolveAs<CEnemy>(static_cast<u32>(boss->m_work[4]));
    ASSERT_NE(copy, nullptr);
    RunFrames(1);
    EXPECT_EQ(sat->m_work[1], static_cast<i32>(copy->Handle()));
    RunFrames(1);
    const i32 ex = sat->m_x - copy->m_x;
    const i32 ey = sat->m_y - copy->m_y;
    EXPECT_LE(ex * ex + ey * ey, 100 * 100);

    // State 5: the satellite halts, and bursts into ten spiral heads at the boss's 120.
    copy->m_work[splitter::kState] = 5;
    copy->m_work[splitter::kFrame] = 2;
    RunFrames(1);
    const i32 halted = sat->m_work[0];
    RunFrames(10);
    EXPECT_EQ(sat->m_work[0], halted);
    while (copy->m_work[splitter::kFrame] < 119) RunFrames(1);
    ClearShotAdds();
    trace.clear();
    // The copy stands after the satellite in the list: its 120 is seen one pass late.
    RunFrames(1);
    EXPECT_EQ(copy->m_work[splitter::kFrame], 120);
    EXPECT_EQ(sat->m_alive, 1);
    RunFrames(1);
    EXPECT_EQ(sat->m_alive, 0);
    const std::vector<ShotAdd> heads = ShotAddsOf(kBulletSpiralHead);
    ASSERT_EQ(heads.size(), 10u);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(heads[k].param, static_cast<u32>(12 * k));
        EXPECT_EQ(heads[k].x, sat->m_x);
    }
    EXPECT_EQ(TraceCount("sound 14 " + std::to_string((sat->m_x - 320) * 16)), 1);

    // A satellite explodes when its boss ends.
    CEnemy* another = AddEnemy(300, 300, kEnemySplitterSatellite, copy->Handle());
    RunFrames(1);
    copy->m_life = 0;
    RunFrames(2);  // the boss's death frame
    ClearAdds();
    EXPECT_EQ(another->m_alive, 0);
}

TEST_F(SplitterFight, SatelliteOfAnUnsplitBossBurstsOnTheFrameItsBossReaches120) {
    CEnemy* boss = RoamingBoss();
    const CEnemy* sat =
        static_cast<const CEnemy*>(LivingOf(theWorld.m_enemyList, kEnemySplitterSatellite).at(0));
    boss->m_work[splitter::kState] = 5;
    boss->m_work[splitter::kFrame] = 1;
    RunFrames(1);
    EXPECT_EQ(boss->m_work[splitter::kBudget], 37);  // 53 - 16
    while (boss->m_work[splitter::kFrame] < 119) RunFrames(1);
    EXPECT_EQ(sat->m_alive, 1);
    ClearShotAdds();
    RunFrames(1);
    EXPECT_EQ(boss->m_work[splitter::kFrame], 120);
    EXPECT_EQ(sat->m_alive, 0);
    EXPECT_EQ(ShotAddsOf(kBulletSpiralHead).size(), 10u);
    // The boss goes on to its wall sweep at its f 360, and a new satellite at 390.
    while (boss->m_work[splitter::kState] == 5) RunFrames(1);
    EXPECT_EQ(boss->m_work[splitter::kState], 8);
    ClearAdds();
    RunFrames(390);
    EXPECT_EQ(AddsTo(kListEnemy, kEnemySplitterSatellite).size(), 1u);
}

TEST_F(SplitterFight, PartsGivenTheHandleOfAFreedBossReadNothing) {
    CEnemy* boss = AddKeptEnemy(400, 240);
    const u32 handle = boss->Handle();
    boss->m_update = &CGameObject::EndAtOnce;
    RunFrames(2);
    ASSERT_EQ(ResolveObject(handle), nullptr);
    CEnemy* sat = AddEnemy(300, 300, kEnemySplitterSatellite, handle);
    ClearAdds();
    RunFrames(1);
    EXPECT_EQ(sat->m_alive, 0);
    const std::vector<SpawnEntry> explosions = AddsTo(kListEffect, kEffectExplosion);
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_EQ(explosions[0].x, 300);
    // A spark turret of a boss that has gone fires nothing.
    theWorld.m_effectList.Add(MakeSpawnRecord(100, 240, kEffectSparkTurret, handle));
    RunFrames(60);
    EXPECT_TRUE(ShotAddsOf(kShotTurretSeeker).empty());
}

TEST_F(SplitterFight, AttackStatesPostTheirBulletsAndEffects) {
    struct Case {
        i32 state;
        int frames;
        TypeId kind;
        u8 list;
        size_t count;
    };
    const Case cases[] = {
        {2, 330, kBulletWave, kListEnemyShot, 90},       // two every 4 frames from f 151
        {3, 360, kBulletScatter, kListEnemyShot, 67},    // one every 4 frames from f 92
        {4, 160, kEffectSparkTurret, kListEffect, 8},    // at f 1, 21, ..., 141
        {6, 360, kBulletGrowing, kListEnemyShot, 90},    // every 4 frames at f % 4 == 1
        {8, 420, kBulletWallLayer, kListEnemyShot, 26},  // every 10 frames from 121 to 389
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        SetUp();
        SCOPED_TRACE(testing::Message() << "state " << c.state);
        CEnemy* boss = RoamingBoss();
        boss->m_work[splitter::kState] = c.state;
        boss->m_work[splitter::kFrame] = 1;
        ClearAdds();
        for (int f = 1; f < c.frames; ++f) RunFrames(1);
        EXPECT_EQ(boss->m_work[splitter::kState], c.state);
        EXPECT_EQ(AddsTo(c.list, c.kind).size(), c.count);
        RunFrames(1);
        EXPECT_EQ(boss->m_work[splitter::kState], 1);  // its pause follows
        EXPECT_LT(boss->m_work[splitter::kFrame], 0);
    }
}

}  // namespace
