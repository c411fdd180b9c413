// Enemies, their bullets and chains within the frames of play: the order in
// which they run and the replay of a whole scene.
#include <gtest/gtest.h>

#include "enemies/enemy_family21_2b.h"
#include "enemies/enemy_list.h"
#include "enemies/shot_family31.h"
#include "enemies/shot_family33.h"
#include "engine/app/game_world.h"
#include "engine/base/wrap.h"
#include "tests/support/enemy_fixture.h"
#include "world/objects/world_digest.h"

namespace {

using EnemyFrameTest = EnemyTest;

bool FireEveryFrame(CGameObject* self) {
    static_cast<CEnemy*>(self)->FireAtPlayer(0);
    return true;
}

TEST_F(EnemyFrameTest, ABulletFiredDuringTheEnemiesPassMovesInTheSameFrame) {
    SetShip(100, 356);
    CEnemy* e = AddKeptEnemy(100, 100);
    e->m_shotValue = -300;
    e->m_update = &FireEveryFrame;
    RunFrames(1);
    const auto bullets = LivingOf(theWorld.m_enemyShotList, kBulletStraight);
    ASSERT_EQ(bullets.size(), 1u);
    EXPECT_EQ(bullets[0]->m_x, 100);
    EXPECT_EQ(bullets[0]->m_y, 101);  // 288 / 256 of a pixel down, already once
}

// A scene of everything this side builds, run for 400 frames.
u64 RunScene(i32 level) {
    MakeFreshWorld();
    CGameWorld& w = theWorld;
    w.m_playerX = 120;
    w.m_playerY = 300;
    w.m_level = static_cast<i16>(level);
    CEnemy* shooter = EnemyTest::AddKeptEnemy(500, 200);
    shooter->m_update = &FireEveryFrame;
    CEnemy* owner = EnemyTest::AddKeptEnemy(400, 150);
    owner->m_work[1] = PackHalves(400 * 16, 150 * 16);
    const i32 o = static_cast<i32>(owner->Handle());
    w.m_enemyShotList.Add(MakeSpawnRecord(o, 0, kChainSpiral, 0u));
    w.m_enemyShotList.Add(MakeSpawnRecord(o, PackHalves(400 * 16, 150 * 16), kChainWavingHead,
                                          WavingHeadParam(1800, 12, 6)));
    w.m_enemyShotList.Add(MakeSpawnRecord(o, 0, kChainDivingHead, 5u));
    w.m_enemyShotList.Add(MakeSpawnRecord(o, 0, kChainFlower, 0u));
    w.m_enemyShotList.Add(MakeSpawnRecord(500, 300, kBulletScatter, 0u));
    w.m_enemyShotList.Add(MakeSpawnRecord(500, 300, kBulletSeeker, shooter->Handle()));
    w.m_enemyShotList.Add(MakeSpawnRecord(300, 100, kBulletMine, 0u));
    w.m_enemyShotList.Add(MakeSpawnRecord(600, 240, 0x32000010, owner->Handle()));
    EnemyTest::AddEnemy(300, 200, kEnemyBonusTarget, 1);
    EnemyTest::AddEnemy(300, 300, kEnemyBonusTarget, 8);
    EnemyTest::AddEnemy(664, 120, kEnemyItemCarrier, 0x32000005);
    EnemyTest::RunFrames(400);
    return WorldDigest();
}

TEST_F(EnemyFrameTest, ASceneReplaysToTheSameDigestAndALevelChangesIt) {
    const u64 first = RunScene(300);
    const u64 again = RunScene(300);
    const u64 other = RunScene(200);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

}  // namespace

namespace {

// Every kind of the three groups from records a script could make (plain
// numbers anywhere, far-off positions): nothing reads outside its object or
// overflows, and once the owner is gone only the kinds that never end by
// themselves are left.
TEST_F(EnemyFrameTest, EveryKindSurvivesOddRecordsAndEndsWithItsOwner) {
    CEnemy* owner = AddKeptEnemy(320, 240);
    owner->m_work[1] = PackHalves(320 * 16, 240 * 16);
    const i32 o = static_cast<i32>(owner->Handle());
    const u32 params[] = {0u, 1u, 0xffffffffu, 0x7fffffffu, 0x80000000u, 0x12345678u};
    const POINT places[] = {{320, 240}, {-30000, 30000}, {700, -50}};
    std::vector<TypeId> kinds;
    for (u32 k = 0; k <= 0x20; ++k) kinds.push_back(0x31000000u + k);
    for (u32 k = 0; k <= 0x11; ++k) kinds.push_back(0x32000000u + k);
    for (u32 k = 0x1f; k <= 0x2a; ++k) kinds.push_back(0x33000000u + k);
    for (const TypeId kind : kinds) {
        for (u32 p : params) {
            // A diving head adds as many links as its param says; its callers
            // give small counts.
            if (kind == kChainDivingHead) p &= 0x8000000fu;
            for (const POINT& at : places) {
                const bool chain = (kind >> 24) == 0x33 && kind != kChainGrowingShot;
                theWorld.m_enemyShotList.Add(MakeSpawnRecord(chain ? o : at.x, at.y, kind, p));
            }
        }
        RunFrames(3);
    }
    RunFrames(100);
    owner->m_alive = 0;
    RunFrames(1000);
    for (const CGameObject* s = theWorld.m_enemyShotList.Head(); s != nullptr; s = s->m_next) {
        if (s->m_alive == 0) continue;
        // A bouncing bullet given no velocity never bounces; a circling head
        // keeps circling the ship with its trail; an item thrown from x -30000
        // flies far to the right before it drifts back; a beam segment whose
        // clock started far below 0 waits for it to reach 97.
        EXPECT_TRUE(s->m_typeId == kBulletBouncing || s->m_typeId == kBulletCirclingHead ||
                    s->m_typeId == kBulletCirclingTrail ||
                    (s->m_typeId == kBulletBeamSegment && s->m_work[1] < -1000) ||
                    ((s->m_typeId >> 24) == 0x32 && s->m_x > 640))
            << std::hex << s->m_typeId << " at " << std::dec << s->m_x << ", " << s->m_y;
    }
}

}  // namespace
