// The first stage's small kinds: set-up, timelines, the life-0 rule, the
// balloon and the snake.
#include "enemies/stage1/enemy_family23.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "enemies/collision_judge.h"
#include "engine/app/game_world.h"
#include "engine/base/random.h"
#include "engine/platform/sprite_list.h"
#include "flow/tasks/task_family61.h"
#include "player/player_units.h"
#include "tests/support/enemy_fixture.h"
#include "world/effects/effect_family41.h"

namespace {

using Family23Test = EnemyTest;

constexpr i32 kAlways = 1600;  // every positive roll fires
constexpr i32 kNever = -2000;  // no positive roll fires
constexpr TypeId kBullet = 0x31000001;

CEnemy* AddWith(i32 x, i32 y, TypeId kind, const void* record) {
    SpawnRecord r = MakeSpawnRecord(x, y, kind, 0u);
    r.param = reinterpret_cast<std::uintptr_t>(record);
    r.paramIsPointer = 1;
    return theWorld.m_enemyList.Add(r);
}

// The kinds that test m_life == 0 before they move or fire.
constexpr TypeId kKindsTestingLifeFirst[] = {
    kEnemySlowRiser,   kEnemyDippingSwooper,
    kEnemyGlider,      kEnemyBrakingTwinGunship,
    kEnemySnakeLeader, kEnemyShipSeekingDrifter,
    kEnemyCarrierShip, kEnemyDasher,
    kEnemyFloorHopper, kEnemyEscortLeader,
    kEnemyEscort,      kEnemySplitShard,
    kEnemyBalloon,     kEnemyBlinker,
    kEnemyStrafer,     kEnemyBossMissile,
    kEnemyDemoTarget,
};

TEST_F(Family23Test, SetUpOfEveryKind) {
    SetShip(100, 300);
    SetCharacter(2);
    const SnakeFollowerParam follower{77, -16};
    const POINT chunk{1, -2};
    const POINT shard{2, 1};
    const BossPodParam fixedPod{9, 48, 0};
    const BossPodParam livePod{9, -36, 1};
    const SegmentParam segment{5, 0x10003};
    struct Case {
        TypeId kind;
        u32 param;
        const void* record;
        i32 size, life, shotValue, hittable;
        RECT src;
        std::array<i32, 6> work;
    };
    const Case cases[] = {
        {0x23000001, 0, nullptr, 24, 1, 512, 1, {0, 0, 47, 47}, {0, 0, 0, 0, 0, 0}},
        {0x23000002, 1, nullptr, 24, 1, 384, 1, {48, 0, 95, 47}, {1, -1, -16, 0, 0, 0}},
        {0x23000003, 1, nullptr, 24, 20, 512, 1, {0, 0, 47, 47}, {1, -4, 0, 0, 0, 0}},
        {0x23000004, 40, nullptr, 24, 320, -640, 1, {384, 0, 431, 47}, {0, -30, 40, 0, 0, 0}},
        {0x23000005, 3, nullptr, 24, 72, 0, 1, {192, 0, 239, 47}, {0, 0, 0, 0, 3, 0}},
        {0x23000006, 0, &follower, 24, 1, 448, 1, {240, 0, 287, 47}, {77, -16, 0, 0, 0, 0}},
        {0x23000007, 2, nullptr, 24, 1, 0, 1, {144, 0, 191, 47}, {2, 0, 0, 0, 0, 0}},
        {0x23000008, 0, nullptr, 24, 100, 0, 1, {288, 0, 335, 47}, {0, -8, 0, 0, 0, 0}},
        {0x23000009, 0, nullptr, 24, 40, 704, 1, {336, 0, 383, 47}, {1280, 0, 153600, 25600, 0, 0}},
        {0x2300000a, 0, nullptr, 24, 20, 512, 1, {480, 0, 527, 47}, {-6, -48, 0, 0, 0, 0}},
        {0x2300000b, 0, nullptr, 24, 50, 832, 1, {0, 96, 47, 143}, {0, -30, 0, 0, 0, 0}},
        {0x2300000c, 5, nullptr, 24, 240, 0, 1, {0, 48, 47, 95}, {5, 0, 0, 0, 0, 0}},
        {0x2300000d, 0, nullptr, 72, 32, 0, 1, {288, 48, 431, 191}, {12800, 200, 0, 0, 0, 0}},
        {0x2300000e, 0, &chunk, 48, 1, 0, 1, {48, 48, 143, 143}, {1, -32, 1600, 0, 0, 0}},
        {0x2300000f, 0, &shard, 24, 10, 0, 1, {96, 144, 143, 191}, {2, 16, 1600, 0, 0, 0}},
        {0x23000010, 0, nullptr, 18, 193, -512, 1, {432, 16, 467, 51}, {36, 0, 0, 193, 0, 0}},
        {0x23000012, 0, nullptr, 24, 50, 1024, 1, {96, 0, 143, 47}, {0, -32, 0, 1, 0, 0}},
        {0x23000013, 4, nullptr, 24, 20, 704, 1, {288, 240, 335, 287}, {0, 4, 0, 0, 0, 0}},
        {0x23000014, 1, nullptr, 24, -1, 0, 1, {384, 240, 431, 287}, {0, 1, 0, 0, 0, 0}},
        {0x23000014, 0, nullptr, 24, -1, 0, 1, {240, 240, 287, 287}, {0, 0, 0, 0, 0, 0}},
        {0x23000015, 0, nullptr, 72, 3200, 0, 1, {144, 48, 287, 191}, {0, 0, 9600, 1600, 0, 0}},
        {0x23000016, 0, &fixedPod, 24, -1, 0, 1, {0, 144, 47, 191}, {9, 48, 48, 0, 0, 0}},
        {0x23000016, 0, &livePod, 24, 3200, 0, 1, {0, 144, 47, 191}, {9, 48, -36, 0, 1, 0}},
        {0x23000017, 0, &segment, 24, -1, 0, 1, {0, 144, 47, 191}, {5, 0x10003, 0, 30, 0, 0}},
        {0x23000018, 7, nullptr, 24, 240, 960, 1, {192, 240, 239, 287}, {7, -24, 15, 0, 0, 0}},
        {0x23000019,
         static_cast<u32>(-72),
         nullptr,
         24,
         15,
         0,
         1,
         {48, 144, 95, 191},
         {9600, 1600, 96, -72, 0, 0}},
        {0x2300001a, 0, nullptr, 24, 3, 512, 1, {0, 0, 47, 47}, {0, -1, -64, 0, 9600, 1600}},
    };
    for (const Case& c : cases) {
        const u64 before = Draws();
        CEnemy* e = c.record != nullptr ? AddWith(600, 100, c.kind, c.record)
                                        : AddEnemy(600, 100, c.kind, c.param);
        SCOPED_TRACE(testing::Message() << std::hex << c.kind);
        EXPECT_NE(e->m_update, &CGameObject::EndAtOnce);
        EXPECT_EQ(e->m_size, c.size);
        EXPECT_EQ(e->m_life, c.life);
        EXPECT_EQ(e->m_shotValue, c.shotValue);
        EXPECT_EQ(e->m_hittable, c.hittable);
        EXPECT_EQ(e->m_sprite->src, c.src);
        EXPECT_EQ(e->m_sprite->slot, 2);
        EXPECT_EQ(e->m_sprite->destX, 600 - c.size);
        EXPECT_EQ(e->m_sprite->destY, 100 - c.size);
        for (int k = 0; k < 6; ++k) EXPECT_EQ(e->m_work[k], c.work[k]) << k;
        EXPECT_EQ(Draws(), before);
    }
    // The blinker: not hittable, its first hop by two draws.
    const std::vector<i32> r = PeekDraws(2);
    CEnemy* b = AddEnemy(600, 100, kEnemyBlinker);
    EXPECT_EQ(b->m_hittable, 0);
    EXPECT_EQ(b->m_life, 1);
    EXPECT_EQ(b->m_shotValue, 576);
    EXPECT_EQ(b->m_work[0], (r[0] % 240 + 320 - 600) / 80);
    EXPECT_EQ(b->m_work[1], (r[1] % 400 + 40 - 100) / 80);
    // A chunk given a script's number reads a record of zeros.
    CEnemy* bare = AddEnemy(600, 100, kEnemySplitChunk, 5);
    EXPECT_EQ(bare->m_work[0], 0);
    EXPECT_EQ(bare->m_work[1], 0);
}

TEST_F(Family23Test, KindsWithoutASetUpEndOnTheirFirstUpdate) {
    for (const TypeId kind :
         {0x23000000u, 0x2300001bu, 0x2300001fu, 0x23000020u, 0x23000115u, 0x23010001u}) {
        const u64 before = Draws();
        CEnemy* e = AddEnemy(300, 200, kind);
        EXPECT_EQ(e->m_update, &CGameObject::EndAtOnce) << std::hex << kind;
        EXPECT_EQ(Draws(), before);
        RunFrames(1);
        EXPECT_EQ(e->m_alive, 0) << std::hex << kind;
    }
}

TEST_F(Family23Test, BlinkerMakesTwoDrawsASetUpAndAHop) {
    const u64 before = Draws();
    AddEnemy(600, 100, kEnemyBlinker);
    EXPECT_EQ(Draws() - before, 2u);
}

// The frames on which a kind posts bullets and the frame it ends, from spawn.
struct Timeline {
    std::vector<std::pair<int, int>> shots;  // frame, bullets posted
    int end = 0;
    i32 endX = 0;
};

Timeline RunTimeline(Family23Test& t, CEnemy* e, int limit) {
    Timeline out;
    for (int frame = 1; frame <= limit; ++frame) {
        const size_t before = t.ShotAdds().size();
        t.RunFrames(1);
        const size_t n = t.ShotAdds().size() - before;
        if (n != 0) out.shots.emplace_back(frame, static_cast<int>(n));
        if (e->m_alive == 0) {
            out.end = frame;
            out.endX = e->m_x;
            break;
        }
    }
    return out;
}

TEST_F(Family23Test, TimelinesOfTheSmallKinds) {
    using Shots = std::vector<std::pair<int, int>>;
    struct Case {
        TypeId kind;
        i32 x, y;
        u32 param;
        Shots shots;
        int end;
        i32 endX;
    };
    const Case cases[] = {
        // Rises 120 frames, fires at 420, moves left from 541, leaves at x -24.
        {kEnemySlowRiser, 300, 300, 0, {{420, 1}}, 702, -24},
        // Fires at x 400 going left, turns back and leaves at x 680 without a second shot.
        {kEnemyDippingSwooper, 660, 100, 1, {{65, 1}}, 315, 680},
        {kEnemyDippingSwooper, 660, 100, 0, {}, 315, 680},
        // Turns at 482 (frame 46) and 360 (frame 168), fires at 440 and 240.
        {kEnemyGlider, 662, 100, 1, {{88, 1}, {208, 1}}, 295, -24},
        // Never lands on 482: no turn there; 440, 360 and 240 it meets.
        {kEnemyGlider, 660, 100, 1, {{56, 1}, {116, 1}}, 203, -24},
        {kEnemyGlider, 660, 100, 0, {}, 203, -24},
        // Jumps along the floor; fires its twin only at the top of a rightward hop.
        {kEnemyFloorHopper, 600, 100, 0, {{143, 2}}, 263, -28},
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        SetUp();
        SetShip(100, 240);
        SetLevel(kAlways);
        CEnemy* e = AddEnemy(c.x, c.y, c.kind, c.param);
        const Timeline got = RunTimeline(*this, e, c.end == 0 ? 300 : 2000);
        SCOPED_TRACE(testing::Message() << std::hex << c.kind << std::dec << " x " << c.x);
        EXPECT_EQ(got.shots, c.shots);
        EXPECT_EQ(got.end, c.end);
        if (c.end != 0) {
            EXPECT_EQ(got.endX, c.endX);
        }
    }
}

TEST_F(Family23Test, BrakingGunshipStopsFiresItsTwinAndLeavesRight) {
    SetShip(100, 240);
    SetLevel(kAlways);
    CEnemy* e = AddEnemy(600, 200, kEnemyBrakingTwinGunship, 40);
    RunFrames(30);
    EXPECT_EQ(e->m_x, 375);
    const Timeline got = RunTimeline(*this, e, 1000);
    EXPECT_EQ(got.shots, (std::vector<std::pair<int, int>>{{11, 2}}));
    EXPECT_GE(got.endX, 664);
    EXPECT_GT(got.end, 330);
}

TEST_F(Family23Test, CarrierDropsADasherThatFiresWithoutADrawThenAims) {
    SetShip(320, 240);
    SetLevel(kNever);
    CEnemy* c = AddEnemy(664, 200, kEnemyCarrierShip);
    RunFrames(192);
    EXPECT_EQ(c->m_x, 664 - 8 * 16);
    EXPECT_TRUE(LivingOf(theWorld.m_enemyList, kEnemyDasher).empty());
    RunFrames(1);
    ASSERT_EQ(LivingOf(theWorld.m_enemyList, kEnemyDasher).size(), 1u);
    CEnemy* d = const_cast<CEnemy*>(
        static_cast<const CEnemy*>(LivingOf(theWorld.m_enemyList, kEnemyDasher)[0]));
    RunFrames(82);
    EXPECT_EQ(c->m_alive, 1);
    RunFrames(1);
    EXPECT_EQ(c->m_alive, 0);  // ended at age 275
    // The dasher's own clock: its twin at age 180 always fires, without a draw.
    while (d->m_work[4] < 180) RunFrames(1);
    ClearShotAdds();
    const u64 before = Draws();
    RunFrames(1);
    EXPECT_EQ(ShotAddsOf(kBullet).size(), 2u);
    EXPECT_EQ(Draws(), before);
    // At 210 a plain shot rolls one draw, and with this level it is dropped.
    ClearShotAdds();
    while (d->m_work[4] < 210) RunFrames(1);
    const u64 before210 = Draws();
    RunFrames(1);
    EXPECT_EQ(Draws() - before210, 1u);
    EXPECT_TRUE(ShotAdds().empty());
    EXPECT_EQ(d->m_alive, 1);
}

TEST_F(Family23Test, DrifterSpawnerAddsItsFliersByTwoDrawsEach) {
    const std::vector<i32> r = PeekDraws(4);
    AddEnemy(700, 100, kEnemyShipSeekingDrifter, 2);
    RunFrames(1);
    const std::vector<SpawnEntry> fliers = AddsTo(kListEnemy, kEnemyShipSeekingDrifter);
    ASSERT_EQ(fliers.size(), 3u);  // the spawner and its two fliers
    EXPECT_EQ(fliers[1].x, 664 + r[0] % 1280);
    EXPECT_EQ(fliers[1].y, r[1] % 480);
    EXPECT_EQ(fliers[2].x, 664 + r[2] % 1280);
    EXPECT_EQ(fliers[2].y, r[3] % 480);
    EXPECT_EQ(fliers[1].param, 0u);
}

// Kinds whose only life-0 behaviour is to end: they end in the next update
// without moving, drawing or adding anything.
TEST_F(Family23Test, DestroyedKindsEndBeforeMoving) {
    SetShip(100, 240);
    SetLevel(kAlways);
    const POINT shard{1, 0};
    for (const TypeId kind : kKindsTestingLifeFirst) {
        MakeFreshWorld();
        SetUp();
        SetShip(100, 240);
        SetLevel(kAlways);
        CEnemy* e = kind == kEnemySplitShard ? AddWith(300, 200, kind, &shard)
                                             : AddEnemy(300, 200, kind, 3);
        e->m_life = 0;
        e->m_hittable = 0;
        ClearAdds();
        ClearShotAdds();
        const u64 before = Draws();
        RunFrames(1);
        SCOPED_TRACE(testing::Message() << std::hex << kind);
        EXPECT_EQ(e->m_alive, 0);
        EXPECT_EQ(e->m_x, 300);
        EXPECT_EQ(e->m_y, 200);
        EXPECT_EQ(Draws(), before);
        EXPECT_TRUE(Adds().empty());
        EXPECT_TRUE(ShotAdds().empty());
    }
}

TEST_F(Family23Test, HulkAndChunkBreakIntoPiecesWhereTheyMoved) {
    SetShip(100, 200);
    CEnemy* hulk = AddEnemy(600, 200, kEnemySplitHulk);
    RunFrames(3);
    hulk->m_life = 0;
    ClearAdds();
    RunFrames(1);
    EXPECT_EQ(hulk->m_alive, 0);
    EXPECT_EQ(hulk->m_x, 580);
    const std::vector<SpawnEntry> chunks = AddsTo(kListEnemy, kEnemySplitChunk);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].x, 556);
    EXPECT_EQ(chunks[0].y, 224);
    EXPECT_EQ(chunks[1].x, 556);
    EXPECT_EQ(chunks[1].y, 176);
    EXPECT_EQ(chunks[2].x, 604);
    EXPECT_EQ(chunks[2].y, 200);
    std::vector<const CGameObject*> live = LivingOf(theWorld.m_enemyList, kEnemySplitChunk);
    ASSERT_EQ(live.size(), 3u);
    // Set-up speeds (1, 0), (1, -32), (0, -16); each has fallen once in this frame.
    const i32 speeds[3][2] = {{1, 2}, {1, -30}, {0, -14}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(live[k]->m_work[0], speeds[k][0]);
        EXPECT_EQ(live[k]->m_work[1], speeds[k][1]);
    }
    // The first chunk moves once more (x + 1), then breaks into four shards.
    CGameObject* chunk = const_cast<CGameObject*>(live[0]);
    chunk->m_life = 0;
    ClearAdds();
    RunFrames(1);
    EXPECT_EQ(chunk->m_alive, 0);
    EXPECT_EQ(chunk->m_x, 558);
    const std::vector<SpawnEntry> shards = AddsTo(kListEnemy, kEnemySplitShard);
    ASSERT_EQ(shards.size(), 4u);
    const i32 at[4][2] = {{534, 200}, {534, 248}, {582, 200}, {582, 248}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(shards[k].x, at[k][0]) << k;
        EXPECT_EQ(shards[k].y, at[k][1]) << k;
    }
    const std::vector<const CGameObject*> s = LivingOf(theWorld.m_enemyList, kEnemySplitShard);
    ASSERT_EQ(s.size(), 4u);
    const i32 sv[4][2] = {{1, -16}, {1, 0}, {2, -32}, {2, 16}};
    for (int k = 0; k < 4; ++k) {
        // Each shard has fallen one frame: its speed is two up.
        EXPECT_EQ(s[k]->m_work[0], sv[k][0]);
        EXPECT_EQ(s[k]->m_work[1], sv[k][1] + 2);
    }
}

TEST_F(Family23Test, DestroyedCircuitRunnerRunsOnAsAnIndestructibleWreck) {
    SetShip(100, 400);
    CEnemy* e = AddEnemy(600, 0, kEnemyCircuitRunner, 0);
    RunFrames(10);
    e->m_life = 0;
    e->m_hittable = 0;
    const RECT before = e->m_sprite->src;
    RunFrames(1);
    EXPECT_EQ(e->m_alive, 1);
    EXPECT_EQ(e->m_life, -1);
    EXPECT_EQ(e->m_hittable, 1);
    EXPECT_EQ(e->m_sprite->src.left, before.left + 48);
    EXPECT_EQ(e->m_x, 600 - 4 * 11);
    EXPECT_EQ(e->m_y, 4 * 11);
    // The circle about the middle, then off the top at the end of the circuit.
    RunFrames(100);
    int frames = 111;
    while (e->m_alive != 0 && frames < 2000) {
        RunFrames(1);
        ++frames;
    }
    EXPECT_LT(e->m_y, -24);
    EXPECT_GT(frames, 554);
    EXPECT_LT(frames, 700);
}

TEST_F(Family23Test, CircuitRunnerFiresAt200OnlyWhenDamaged) {
    for (const i32 life : {20, 10}) {
        MakeFreshWorld();
        SetUp();
        SetShip(100, 400);
        SetLevel(kAlways);
        CEnemy* e = AddEnemy(600, 0, kEnemyCircuitRunner, 0);
        e->m_life = life;
        RunFrames(201);
        EXPECT_EQ(ShotAdds().size(), life == 10 ? 1u : 0u) << life;
    }
}

TEST_F(Family23Test, BalloonInflatesOnHitsAndBurstsIntoEightBullets) {
    SetShip(100, 240);
    SetLevel(kAlways);
    CEnemy* b = AddEnemy(600, 240, kEnemyBalloon);
    RunFrames(1);
    EXPECT_EQ(b->m_x, 598);
    const i32 marks[] = {129, 65, 1};
    for (int k = 0; k < 3; ++k) {
        b->m_life -= 64;  // a damage-64 hit
        const i32 x = b->m_x;
        RunFrames(1);
        EXPECT_EQ(b->m_x, x - 5);
        EXPECT_EQ(b->m_life, marks[k]);
        EXPECT_EQ(b->m_work[3], marks[k]);
        EXPECT_EQ(b->m_size, 18 + 10 * (k + 1));
        EXPECT_EQ(b->m_work[0], 36 + 20 * (k + 1));
    }
    EXPECT_EQ(b->m_sprite->src, (RECT{432, 16 + 36 + 56 + 76, 467 + 60, 51 + 60 + 36 + 56 + 76}));
    RunFrames(5);
    EXPECT_EQ(b->m_alive, 1);  // right of 120, unhit since: it only moves
    b->m_life = 0;             // the fourth hit destroys it
    RunFrames(1);
    EXPECT_EQ(b->m_alive, 0);
    EXPECT_TRUE(ShotAdds().empty());
}

TEST_F(Family23Test, UnhitBalloonPastX120InflatesEveryFrameAndBursts) {
    SetShip(100, 240);
    SetLevel(kAlways);
    CEnemy* b = AddEnemy(124, 240, kEnemyBalloon);
    RunFrames(1);  // x 122
    EXPECT_EQ(b->m_life, 193);
    RunFrames(1);  // x 120: still nothing
    EXPECT_EQ(b->m_life, 193);
    RunFrames(1);  // 118: inflates
    EXPECT_EQ(b->m_life, 129);
    RunFrames(2);
    EXPECT_EQ(b->m_life, 1);
    EXPECT_EQ(b->m_x, 108);
    EXPECT_TRUE(ShotAdds().empty());
    RunFrames(1);
    EXPECT_EQ(b->m_alive, 0);
    ASSERT_EQ(ShotAdds().size(), 8u);
    EXPECT_GT(ShotAdds()[0].velocity.x, 0);  // angle 0 first: straight right
    EXPECT_EQ(ShotAdds()[0].velocity.y, 0);
    EXPECT_EQ(ShotAdds()[4].velocity.y, 0);
    EXPECT_LT(ShotAdds()[4].velocity.x, 0);
    EXPECT_EQ(ShotAdds()[2].velocity.x, 0);
    // 118 (129), 113 (65), 108 (1), then the burst at 103.
    EXPECT_EQ(b->m_x, 103);
    EXPECT_EQ(TraceCount("sound 4 " + std::to_string((103 - 320) * 16)), 1);
}

TEST_F(Family23Test, SnakeFollowersWaitTheirDelaysAndBreakAwayWhenTheLeaderDies) {
    SetShip(100, 240);
    SetLevel(kAlways);
    CEnemy* leader = AddEnemy(400, 100, kEnemySnakeLeader, 4);
    RunFrames(1);
    std::vector<const CGameObject*> f = LivingOf(theWorld.m_enemyList, kEnemySnakeFollower);
    ASSERT_EQ(f.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(static_cast<u32>(f[k]->m_work[0]), leader->Handle());
        // Delays -32, -24, -16, -8, each counted once in this frame.
        EXPECT_EQ(f[k]->m_work[1], -8 * (4 - k) + 1) << k;
        EXPECT_EQ(f[k]->m_x, 400);
    }
    RunFrames(19);  // the last two followers are under way
    leader->m_life = 0;
    const std::vector<i32> r = PeekDraws(2);
    ClearAdds();
    RunFrames(1);
    EXPECT_EQ(leader->m_alive, 0);
    EXPECT_EQ(f[0]->m_alive, 0);  // still waiting: vanish without an explosion
    EXPECT_EQ(f[1]->m_alive, 0);
    EXPECT_TRUE(AddsTo(kListEffect).empty());
    ASSERT_EQ(f[2]->m_alive, 1);
    EXPECT_EQ(f[2]->m_work[0], 0);
    EXPECT_EQ(f[2]->m_work[1], 331);
    // Speeds (-3, 3) turned a quarter by one draw each.
    const i32 expected[2][2] = {{-3, -3}, {3, 3}};  // even draw, odd draw
    for (int k = 0; k < 2; ++k) {
        const int odd = r[k] & 1;
        EXPECT_EQ(f[2 + k]->m_work[2], expected[odd][0]) << k;
        EXPECT_EQ(f[2 + k]->m_work[3], expected[odd][1]) << k;
    }
    ClearShotAdds();
    RunFrames(39);
    EXPECT_TRUE(ShotAdds().empty());
    RunFrames(1);  // clock 370: shot value 448 + 128
    EXPECT_EQ(ShotAdds().size(), 2u);
}

TEST_F(Family23Test, DemoTargetLeavesSilentlyOnAnyHit) {
    SetCharacter(1);
    CEnemy* e = AddEnemy(600, 200, kEnemyDemoTarget);
    EXPECT_EQ(e->m_life, 2);
    RunFrames(10);
    EXPECT_EQ(e->m_x, 600 - 40);
    e->m_life = 1;
    ClearAdds();
    RunFrames(1);
    EXPECT_EQ(e->m_alive, 0);
    EXPECT_TRUE(Adds().empty());
    EXPECT_TRUE(Sounds().empty());
}

// Through the collision judge: shots of damage 64 and 200 and a laser.
TEST_F(Family23Test, BalloonTakesTheJudgesHits) {
    SetShip(100, 240);
    SetLevel(kAlways);
    CEnemy* b = AddEnemy(600, 240, kEnemyBalloon);
    RunFrames(1);
    const i32 marks[] = {129, 65, 1};
    for (int k = 0; k < 3; ++k) {
        AimShot(b, 64);
        RunFrames(1);  // the sweep lowers it, then it inflates to the new mark
        EXPECT_EQ(b->m_life, marks[k]) << k;
        EXPECT_EQ(b->m_work[3], marks[k]) << k;
        EXPECT_EQ(b->m_size, 18 + 10 * (k + 1)) << k;
        EXPECT_EQ(TraceCount("sound 5 " + std::to_string((b->m_x + 5 - 320) * 16)), 1) << k;
    }
    // The fourth hit destroys it: size 48 by now, so the judge's burst.
    ClearAdds();
    const i32 x = b->m_x;
    AimShot(b, 64);
    RunFrames(1);
    EXPECT_EQ(b->m_alive, 0);
    EXPECT_EQ(b->m_x, x);
    EXPECT_EQ(AddsTo(kListTask, kTaskExplosionBurst).size(), 1u);
    EXPECT_EQ(TraceCount("sound 4 " + std::to_string((x - 320) * 16)), 1);
    EXPECT_TRUE(ShotAdds().empty());

    // Damage 200 at once: the plain explosion, no inflating, no bullets.
    ClearAdds();
    CEnemy* fresh = AddEnemy(500, 240, kEnemyBalloon);
    AimShot(fresh, 200);
    RunFrames(1);
    EXPECT_EQ(fresh->m_alive, 0);
    EXPECT_EQ(fresh->m_x, 500);
    EXPECT_EQ(AddsTo(kListEffect, kEffectExplosion).size(), 1u);
    EXPECT_TRUE(AddsTo(kListTask, kTaskExplosionBurst).empty());
    EXPECT_TRUE(ShotAdds().empty());

    // A laser's 64 counts as a hit like a shot's.
    CEnemy* lasered = AddEnemy(500, 240, kEnemyBalloon);
    RunFrames(1);
    LaserHit(lasered);
    EXPECT_EQ(TraceCount("sound 9 " + std::to_string((498 - 320) * 16)), 1);
    RunFrames(1);
    EXPECT_EQ(lasered->m_life, 129);
    EXPECT_EQ(lasered->m_x, 493);
}

// The judge's own destruction of every kind that tests life 0 first: shot
// down (or, for the few a single shot cannot kill, DestroyEnemy) in the
// frame's sweep, it ends in that frame's update without moving, drawing or
// adding anything of its own.
TEST_F(Family23Test, KindsDestroyedByTheJudgeEndInTheSameFrame) {
    const POINT shard{1, 0};
    for (const TypeId kind : kKindsTestingLifeFirst) {
        MakeFreshWorld();
        SetUp();
        SetShip(100, 240);
        SetLevel(kAlways);
        SetCharacter(1);
        CEnemy* e = kind == kEnemySplitShard ? AddWith(300, 200, kind, &shard)
                                             : AddEnemy(300, 200, kind, 0);
        SCOPED_TRACE(testing::Message() << std::hex << kind);
        const bool byShot = KillByJudge(e);
        ClearAdds();
        ClearShotAdds();
        RunFrames(1);
        EXPECT_EQ(e->m_alive, 0);
        EXPECT_EQ(e->m_x, 300);
        EXPECT_EQ(e->m_y, 200);
        EXPECT_TRUE(AddsTo(kListEnemy).empty());
        EXPECT_TRUE(ShotAdds().empty());
        if (byShot) {
            // Only the judge's explosion (the score keeper's numbers aside).
            EXPECT_EQ(AddsTo(kListEffect, kEffectExplosion).size(), 1u);
        } else {
            EXPECT_TRUE(AddsTo(kListEffect).empty());
        }
    }
}

// The wreck's body still costs an exposed ship its life through the judge.
TEST_F(Family23Test, CircuitRunnerWreckStillCostsTheShipALife) {
    SetShip(100, 400);
    CEnemy* e = AddEnemy(600, 0, kEnemyCircuitRunner, 0);
    RunFrames(10);
    AimShot(e, 255);
    RunFrames(1);
    ASSERT_EQ(e->m_alive, 1);
    EXPECT_EQ(e->m_life, -1);
    AimShot(e, 255);  // indestructible now
    RunFrames(1);
    EXPECT_EQ(e->m_life, -1);
    CGameObject* ship = AddHittableShip(e->m_x, e->m_y);
    ship->m_x = e->m_x - 4;  // where the wreck moves next
    ship->m_y = e->m_y + 4;
    const u32 misses = theWorld.m_lives.GetMisses();
    CCollisionJudge::SweepPlayerSideVsEnemies(&theWorld.m_playerList, &theWorld.m_enemyList);
    EXPECT_EQ(ship->m_life, 0);
    EXPECT_EQ(theWorld.m_lives.GetMisses(), misses + 1);
    EXPECT_EQ(e->m_life, -1);
}

// The blinker, frame by frame from its first stop: cell steps, hittable 15..46,
// the shot at 31, the next hop at 63 by two draws; moving 80 frames; from its
// sixth hop it runs right at 16 a frame and leaves past x 664.
TEST_F(Family23Test, BlinkerStandsFiresAndHops) {
    SetShip(100, 240);
    SetLevel(kAlways);
    CEnemy* b = AddEnemy(600, 200, kEnemyBlinker);
    int guard = 0;
    while ((b->m_work[0] != 0 || b->m_work[1] != 0) && ++guard < 100) RunFrames(1);
    ASSERT_LT(guard, 100);
    EXPECT_EQ(b->m_work[2], 0);  // the clock starts again at each stop
    for (int hop = 1; hop <= 6; ++hop) {
        SCOPED_TRACE(hop);
        ClearShotAdds();
        const i32 left = b->m_sprite->src.left;
        std::vector<int> hittable;
        std::vector<int> lefts;
        std::vector<int> fired;
        u64 draws = Draws();
        std::vector<i32> r;
        for (int t = 1; t <= 63; ++t) {
            if (t == 63) r = PeekDraws(2);
            const size_t shots = ShotAdds().size();
            draws = Draws();
            RunFrames(1);
            if (b->m_hittable != 0) hittable.push_back(t);
            lefts.push_back(b->m_sprite->src.left);
            if (ShotAdds().size() != shots) fired.push_back(t);
            if (t < 31) {
                EXPECT_EQ(Draws(), draws) << t;
            }
        }
        EXPECT_EQ(hittable.front(), 15);
        EXPECT_EQ(hittable.back(), 46);
        EXPECT_EQ(hittable.size(), 32u);
        EXPECT_EQ(fired, std::vector<int>{31});
        EXPECT_EQ(lefts[2], left + 48);       // t 3
        EXPECT_EQ(lefts[30], left + 8 * 48);  // t 31
        EXPECT_EQ(lefts[34], left + 7 * 48);  // t 35
        EXPECT_EQ(lefts[62], left);           // t 63
        EXPECT_EQ(Draws() - draws, 2u);
        const i32 sx = hop >= 6 ? 16 : (r[0] % 320 + 320 - (b->m_x - b->m_work[0])) / 80;
        const i32 sy = (r[1] % 400 + 40 - (b->m_y - b->m_work[1])) / 80;
        EXPECT_EQ(b->m_work[0], sx);
        EXPECT_EQ(b->m_work[1], sy);
        if (hop == 6) break;
        const i32 x0 = b->m_x;
        RunFrames(79);
        EXPECT_EQ(b->m_x, x0 + 79 * sx);
        EXPECT_TRUE(b->m_hittable == 0);
        RunFrames(1);  // t 80: it stops where it stands
        EXPECT_EQ(b->m_x, x0 + 79 * sx);
        EXPECT_EQ(b->m_work[0], 0);
    }
    const i32 x = b->m_x;
    const int frames = (665 - x + 15) / 16;
    RunFrames(frames - 1);
    EXPECT_EQ(b->m_alive, 1);
    RunFrames(1);
    EXPECT_EQ(b->m_alive, 0);
}

TEST_F(Family23Test, StraferStopsSweepsWithSixShotsAndLeavesRight) {
    for (const i32 y : {100, 380}) {
        MakeFreshWorld();
        SetUp();
        SetShip(100, 240);
        SetLevel(kAlways);
        CEnemy* e = AddEnemy(600, y, kEnemyStrafer);
        const Timeline got = RunTimeline(*this, e, 400);
        SCOPED_TRACE(y);
        EXPECT_EQ(got.shots, (std::vector<std::pair<int, int>>{
                                 {26, 1}, {32, 1}, {38, 1}, {44, 1}, {50, 1}, {56, 1}}));
        EXPECT_EQ(got.end, 103);
        EXPECT_EQ(got.endX, 668);
        EXPECT_EQ(e->m_y, y == 100 ? 70 : 347);  // shifts round down: not a mirror
    }
}

// The leader fires at ages 31, 159, 287 and 415 and leaves right in frame
// 510; its escort follows it while it lives, then runs left 8 a frame.
TEST_F(Family23Test, EscortPairFlyTogetherUntilTheLeaderLeaves) {
    SetShip(100, 240);
    SetLevel(kAlways);
    CEnemy* leader = AddEnemy(664, 200, kEnemyEscortLeader);
    const Timeline got = RunTimeline(*this, leader, 1000);
    EXPECT_EQ(got.shots, (std::vector<std::pair<int, int>>{{32, 1}, {160, 1}, {288, 1}, {416, 1}}));
    EXPECT_EQ(got.end, 510);
    std::vector<const CGameObject*> escorts = LivingOf(theWorld.m_enemyList, kEnemyEscort);
    ASSERT_EQ(escorts.size(), 1u);
    const CGameObject* escort = escorts[0];
    EXPECT_EQ(escort->m_work[0], 0);  // dropped in the leader's last frame
    const i32 x = escort->m_x;
    int frames = 0;
    while (escort->m_alive != 0 && frames < 200) {
        RunFrames(1);
        ++frames;
        if (escort->m_alive != 0) {
            EXPECT_EQ(escort->m_x, x - 8 * frames);
        }
    }
    EXPECT_EQ(frames, (x + 24) / 8 + 1);
}

}  // namespace
