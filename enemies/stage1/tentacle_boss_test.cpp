// The tentacle boss and its parts: the fight's state cycle, the pods and
// tentacles, the death, parts whose parent has gone, and the whole family in
// one scene run twice.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "enemies/stage1/enemy_family23.h"
#include "engine/app/game_world.h"
#include "engine/base/wrap.h"
#include "tests/support/enemy_fixture.h"
#include "world/effects/effect_family41.h"
#include "world/objects/world_digest.h"

namespace {

using TentacleBossTest = EnemyTest;
using namespace boss23;

constexpr i32 kNever = -2000;

std::vector<CGameObject*> Living(TypeId kind) {
    std::vector<CGameObject*> out;
    for (const CGameObject* o : EnemyTest::LivingOf(theWorld.m_enemyList, kind)) {
        out.push_back(const_cast<CGameObject*>(o));
    }
    return out;
}

// Runs until the boss enters state s (or ends); false when it never does.
bool RunToState(CEnemy* boss, i32 s, int limit = 20000) {
    for (int k = 0; k < limit && boss->m_alive != 0; ++k) {
        if (boss->m_work[kState] == s) return true;
        EnemyTest::RunFrames(1);
    }
    return boss->m_alive != 0 && boss->m_work[kState] == s;
}

TEST_F(TentacleBossTest, UndamagedFightRunsItsCyclesAndLeaves) {
    SetShip(100, 240);
    SetLevel(kNever);
    CEnemy* boss = AddEnemy(700, 240, kEnemyTentacleBoss, 0);
    RunFrames(1);
    // One draw for the pods; exactly one of them can be destroyed.
    std::vector<CGameObject*> pods = Living(kEnemyBossPod);
    ASSERT_EQ(pods.size(), 2u);
    RunFrames(1);
    EXPECT_NE(pods[0]->m_life == -1, pods[1]->m_life == -1);
    EXPECT_EQ(pods[0]->m_x, boss->m_x + 48);
    EXPECT_EQ(pods[0]->m_y, boss->m_y + 48);
    EXPECT_EQ(pods[1]->m_y, boss->m_y - 36);

    std::vector<i32> states{boss->m_work[kState]};
    std::vector<i32> ns;
    int frames = 2;
    int entryFrames = 0;
    size_t mostSegments = 0;
    i32 widest[16] = {};
    while (boss->m_alive != 0 && frames < 20000) {
        const i32 s = boss->m_work[kState];
        const i32 t = LowHalf(boss->m_work[kTimer]);
        RunFrames(1);
        ++frames;
        if (boss->m_work[kState] != states.back()) {
            if (states.back() == 0) entryFrames = frames;
            states.push_back(boss->m_work[kState]);
            ns.push_back(HighHalf(boss->m_work[kTimer]));
        }
        if (boss->m_alive == 0) {
            EXPECT_EQ(s, 12);
            EXPECT_EQ(t, 362);
        }
        const std::vector<CGameObject*> segments = Living(kEnemyTentacleSegment);
        mostSegments = std::max(mostSegments, segments.size());
        if (boss->m_work[kState] == 2) {
            for (const CGameObject* g : segments) {
                const i32 i = g->m_work[segment23::kIndex] & 0xffff;
                widest[i] = std::max(widest[i], HighHalf(g->m_work[segment23::kAgeRadius]));
            }
        }
    }
    EXPECT_EQ(boss->m_alive, 0);
    EXPECT_EQ(entryFrames, 86);  // x 700 to 360 in 85 frames of 4 pixels, then the change
    const std::vector<i32> expected{0, 1, 2, 3, 4, 5, 6,  1,  2, 3,  4,  5, 6,  1,  2,
                                    3, 4, 5, 6, 8, 9, 10, 11, 9, 10, 11, 9, 10, 11, 12};
    EXPECT_EQ(states, expected);
    EXPECT_EQ(ns.back(), 6);
    EXPECT_EQ(mostSegments, 32u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(widest[i], 24 * (i + 1)) << i;
}

TEST_F(TentacleBossTest, SixteenLaserHitsRollATentacleUp) {
    SetShip(100, 240);
    SetLevel(kNever);
    CEnemy* boss = AddEnemy(700, 240, kEnemyTentacleBoss, 0);
    ASSERT_TRUE(RunToState(boss, 2));
    while (LowHalf(boss->m_work[kTimer]) < 0) RunFrames(1);
    RunFrames(150);  // unrolled, 16 segments of the upper tentacle
    std::vector<CGameObject*> segments = Living(kEnemyTentacleSegment);
    ASSERT_EQ(segments.size(), 16u);
    // Ordinary shots leave the -1 alone: nothing is counted.
    RunFrames(5);
    EXPECT_GT(HighHalf(segments[15]->m_work[segment23::kAgeRadius]), 0);
    EXPECT_EQ(segments[0]->m_work[segment23::kHits], 0);
    for (int k = 0; k < 16; ++k) {
        segments[static_cast<size_t>(k) % 16]->m_life = -1 - 48;  // a laser lowered it
        RunFrames(1);
    }
    RunFrames(80);  // the count climbs a segment a frame, and back down
    EXPECT_GE(segments[0]->m_work[segment23::kHits], 16);
    for (const CGameObject* g : segments) {
        ASSERT_EQ(g->m_alive, 1);
        EXPECT_LE(HighHalf(g->m_work[segment23::kAgeRadius]), 0);
        EXPECT_EQ(g->m_life, -1);
    }
}

TEST_F(TentacleBossTest, DestroyedBossExplodesFor120FramesAndItsPartsBreakUp) {
    struct Case {
        i32 state;  // destroyed at timer 150 of this state
        size_t arms, segments;
    };
    for (const Case& c : {Case{3, 1, 0}, Case{5, 0, 16}, Case{6, 0, 0}}) {
        MakeFreshWorld();
        SetUp();
        SetShip(100, 240);
        SetLevel(kNever);
        CEnemy* boss = AddEnemy(700, 240, kEnemyTentacleBoss, 0);
        ASSERT_TRUE(RunToState(boss, c.state));
        while (LowHalf(boss->m_work[kTimer]) < 150) RunFrames(1);
        SCOPED_TRACE(c.state);
        ASSERT_EQ(Living(kEnemyBossGunArm).size(), c.arms);
        ASSERT_EQ(Living(kEnemyTentacleSegment).size(), c.segments);
        boss->m_life = 0;  // as the judge leaves it
        boss->m_hittable = 0;
        ClearAdds();
        RunFrames(1);
        EXPECT_EQ(boss->m_work[kState], kDying);
        EXPECT_EQ(boss->m_life, -1);
        EXPECT_EQ(boss->m_hittable, 0);
        // The pods end with an explosion each; the arm leaves its falling wreck.
        EXPECT_TRUE(Living(kEnemyBossPod).empty());
        EXPECT_TRUE(Living(kEnemyBossGunArm).empty());
        EXPECT_EQ(AddsTo(kListEffect, kEffectFallingWreck).size(), c.arms);
        // The segments after the pods in the list see their pod die in the same pass:
        // an explosion and four debris each.
        EXPECT_TRUE(Living(kEnemyTentacleSegment).empty());
        EXPECT_EQ(AddsTo(kListEffect, kEffectExplosion).size(), 2u + c.segments);
        int frames = 0;
        while (boss->m_alive != 0 && frames < 1000) {
            RunFrames(1);
            ++frames;
        }
        EXPECT_EQ(frames, 121);  // t 0..119 of explosion steps, the burst at 120
    }
}

TEST_F(TentacleBossTest, TheTimerAndCountAreSeparateHalves) {
    SetShip(100, 240);
    CEnemy* boss = AddEnemy(360, 240, kEnemyTentacleBoss, 0);
    boss->m_work[kState] = 10;
    boss->m_work[kTimer] = PackHalves(-40, 6);
    RunFrames(1);
    EXPECT_EQ(HighHalf(boss->m_work[kTimer]), 6);
    EXPECT_EQ(LowHalf(boss->m_work[kTimer]), -39);
    // A falling vertical speed never borrows from the horizontal half.
    boss->m_work[kVelocity] = PackHalves(0, -5);
    RunFrames(1);
    EXPECT_EQ(LowHalf(boss->m_work[kVelocity]), 1);
    EXPECT_EQ(HighHalf(boss->m_work[kVelocity]), -4);
}

TEST_F(TentacleBossTest, PartsOfAParentThatHasGoneActOrphaned) {
    CEnemy* gone = AddKeptEnemy(300, 200);
    const u32 handle = gone->Handle();
    gone->m_update = &CGameObject::EndAtOnce;
    RunFrames(2);  // dead, then freed
    ASSERT_EQ(LivingOf(theWorld.m_enemyList, 0x2f0000ff).size(), 0u);
    const BossPodParam pod{handle, 48, 1};
    const SegmentParam segment{handle, 3};
    SpawnRecord r = MakeSpawnRecord(300, 200, kEnemyBossPod, &pod);
    CEnemy* p = theWorld.m_enemyList.Add(r);
    r = MakeSpawnRecord(300, 200, kEnemyTentacleSegment, &segment);
    CEnemy* g = theWorld.m_enemyList.Add(r);
    CEnemy* arm = AddEnemy(300, 200, kEnemyBossGunArm, handle);
    const SnakeFollowerParam follower{handle, -4};
    CEnemy* f = theWorld.m_enemyList.Add(MakeSpawnRecord(300, 200, kEnemySnakeFollower, &follower));
    CEnemy* escort = AddEnemy(300, 200, kEnemyEscort, handle);
    ClearAdds();
    RunFrames(1);
    EXPECT_EQ(p->m_alive, 0);
    EXPECT_EQ(g->m_alive, 0);
    EXPECT_EQ(arm->m_alive, 0);
    EXPECT_EQ(f->m_alive, 0);  // its delay had not run out
    EXPECT_EQ(escort->m_alive, 1);
    EXPECT_EQ(escort->m_x, 292);
    // Only the segment explodes (one explosion, four debris); the arm leaves its wreck.
    EXPECT_EQ(AddsTo(kListEffect, kEffectExplosion).size(), 1u);
    int debrisAtTheSegment = 0;
    for (const SpawnEntry& e : AddsTo(kListEffect, kEffectDebris)) {
        debrisAtTheSegment += e.x == 300 && e.y == 200 ? 1 : 0;
    }
    EXPECT_EQ(debrisAtTheSegment, 4);
    EXPECT_EQ(AddsTo(kListEffect, kEffectFallingWreck).size(), 1u);
}

std::vector<u64> RunScene() {
    MakeFreshWorld();
    EnemyTest::SetShip(120, 260);
    EnemyTest::SetLevel(400);
    EnemyTest::SetCharacter(1);
    const POINT piece{1, -1};
    for (TypeId kind = 0x23000001; kind <= 0x2300001a; ++kind) {
        if (kind == kEnemySnakeFollower || kind == kEnemyBossPod || kind == kEnemyTentacleSegment ||
            kind == kEnemyBossGunArm) {
            continue;  // added by their parents
        }
        const i32 y = 40 + static_cast<i32>(kind & 0xff) * 15;
        if (kind == kEnemySplitChunk || kind == kEnemySplitShard) {
            theWorld.m_enemyList.Add(MakeSpawnRecord(500, y, kind, &piece));
        } else {
            EnemyTest::AddEnemy(kind == kEnemyTentacleBoss ? 700 : 640, y, kind,
                                kind == kEnemySnakeLeader ? 5 : 1);
        }
    }
    std::vector<u64> digests;
    for (int frame = 0; frame < 3000; ++frame) {
        EnemyTest::RunFrames(1);
        // Some hits along the way, as the judge would leave them.
        if (frame % 97 == 50) {
            if (CGameObject* e = const_cast<CGameObject*>(theWorld.m_enemyList.Head())) {
                if (e->m_life > 0) e->m_life = 0;
            }
        }
        digests.push_back(WorldDigest());
    }
    return digests;
}

TEST_F(TentacleBossTest, TheWholeFamilyInOneSceneRunsTheSameTwice) {
    const std::vector<u64> first = RunScene();
    SetUp();
    const std::vector<u64> second = RunScene();
    ASSERT_EQ(first.size(), second.size());
    for (size_t k = 0; k < first.size(); ++k) ASSERT_EQ(first[k], second[k]) << k;
}

// The missile's flight: out to the right while it brakes, then home on the
// ship's height going left; frames 1, 10, 25, 50, 100 and its end.
TEST_F(TentacleBossTest, MissileBrakesTurnsAndHomesOnTheShipsHeight) {
    struct Case {
        u32 param;
        i32 shipY;
        std::vector<std::pair<i32, i32>> at;  // frames 1, 10, 25, 50, 100, 162
    };
    const Case cases[] = {
        {72, 240, {{406, 244}, {448, 276}, {475, 296}, {450, 254}, {282, 255}, {-28, 238}}},
        {static_cast<u32>(-72),
         100,
         {{406, 235}, {448, 203}, {475, 183}, {450, 141}, {282, 89}, {-28, 102}}},
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        SetUp();
        SetShip(100, c.shipY);
        CEnemy* m = AddEnemy(400, 240, kEnemyBossMissile, c.param);
        const int frames[] = {1, 10, 25, 50, 100, 162};
        int done = 0;
        for (int k = 0; k < 6; ++k) {
            RunFrames(frames[k] - done);
            done = frames[k];
            SCOPED_TRACE(testing::Message() << static_cast<i32>(c.param) << " frame " << done);
            EXPECT_EQ(m->m_x, c.at[static_cast<size_t>(k)].first);
            EXPECT_EQ(m->m_y, c.at[static_cast<size_t>(k)].second);
            EXPECT_EQ(m->m_alive, done == 162 ? 0 : 1);
        }
        EXPECT_TRUE(ShotAdds().empty());
    }
}

// A pod's fire by the boss's state and timer, on a stand-in boss whose state
// and timer the test sets: state 1 every 32 frames at the ship's height +-24
// (the pods alternating), state 4 from 40 every 4th frame whatever the level,
// state 9 every 16 frames at a random point by two draws.
TEST_F(TentacleBossTest, PodsFireByTheBossStateAndTimer) {
    struct Case {
        i32 state;
        i32 from, to;  // timer values run
        i32 level;
        std::vector<i32> fires;
    };
    const Case cases[] = {
        {1, -8, 239, kNever, {}},  // shot value 768 rolls: never at this level
        {1, -8, 239, 1600, {0, 32, 64, 96, 128, 160, 192, 224}},
        {4, 0, 79, kNever, {40, 44, 48, 52, 56, 60, 64, 68, 72, 76}},
        {9, -8, 239, 1600, {0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224}},
        {2, 0, 100, 1600, {}},
        {8, 0, 89, 1600, {}},
    };
    for (const Case& c : cases) {
        for (const i32 yOffset : {48, -36}) {
            MakeFreshWorld();
            SetUp();
            SetShip(100, 224);
            SetLevel(c.level);
            CEnemy* boss = AddKeptEnemy(400, 200);
            boss->m_work[kState] = c.state;
            const BossPodParam param{boss->Handle(), yOffset, 1};
            CEnemy* pod = theWorld.m_enemyList.Add(MakeSpawnRecord(-24, 0, kEnemyBossPod, &param));
            SCOPED_TRACE(testing::Message() << "state " << c.state << " pod " << yOffset);
            std::vector<i32> fires;
            std::vector<i32> shotY;
            for (i32 t = c.from; t <= c.to; ++t) {
                boss->m_work[kTimer] = PackHalves(t, 1);
                const size_t before = ShotAdds().size();
                const u64 draws = Draws();
                RunFrames(1);
                if (ShotAdds().size() != before) {
                    fires.push_back(t);
                    EXPECT_EQ(ShotAdds().size(), before + 1);
                    EXPECT_EQ(ShotAdds().back().x, 448);
                    EXPECT_EQ(ShotAdds().back().y, 200 + yOffset);
                    shotY.push_back(ShotAdds().back().velocity.y);
                    if (c.state == 9) {
                        EXPECT_GE(Draws() - draws, 2u);
                    }
                    if (c.state == 4) {
                        EXPECT_EQ(Draws(), draws);
                    }
                }
            }
            EXPECT_EQ(fires, c.fires);
            EXPECT_EQ(pod->m_alive, 1);
            if (c.state == 1 && !shotY.empty()) {
                // The lower pod (y 248) aims level at 224 + 24 first, then
                // up at 200; the upper one (y 164) the other way about.
                for (size_t k = 0; k < shotY.size(); ++k) {
                    const bool plus = (k % 2 == 0) == (yOffset > 0);
                    if (yOffset > 0) {
                        if (plus) {
                            EXPECT_EQ(shotY[k], 0) << k;
                        }
                        if (!plus) {
                            EXPECT_LT(shotY[k], 0) << k;
                        }
                    } else {
                        // from 164 to 248 (+24) or to 200 (-24): both down, +24 steeper
                        if (k + 1 < shotY.size()) {
                            EXPECT_NE(shotY[k], shotY[k + 1]) << k;
                        }
                        EXPECT_GT(shotY[k], 0) << k;
                    }
                }
            }
        }
    }
}

}  // namespace
