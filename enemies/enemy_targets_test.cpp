// The lock rules and the target searches of the enemy list.
#include <gtest/gtest.h>

#include <vector>

#include "enemies/enemy_list.h"
#include "engine/app/game_world.h"
#include "tests/support/enemy_fixture.h"

namespace {

using TargetTest = EnemyTest;

// One row sets an enemy's life, lock count and block together with the world's frame, and gives
// the number of further locks the enemy may then take.
struct CapacityCase {
    const char* what;
    i32 life;
    u32 lockCount;
    u32 frame;
    u32 blockedUntil;
    u32 capacity;
};

// The rows pin the rule down: one lock for every started 64 hit points, less the locks already
// held, and not below 0. So 65 hit points give 2, and 100 with one lock give 1. A negative life
// counts as room for one lock. While the frame is at or below the blocked frame the answer is 0,
// which is why frame 0 with a block of 0 gives none.
TEST_F(TargetTest, LockCapacityByHitPointsLocksAndBlockedFrames) {
    const std::vector<CapacityCase> table = {
        {"100 hit points", 100, 0, 50, 0, 2},
        {"64 hit points", 64, 0, 50, 0, 1},
        {"65 hit points", 65, 0, 50, 0, 2},
        {"1 hit point", 1, 0, 50, 0, 1},
        {"0 hit points", 0, 0, 50, 0, 0},
        {"100 with one lock", 100, 1, 50, 0, 1},
        {"100 with two locks", 100, 2, 50, 0, 0},
        {"100 with a count above n", 100, 7, 50, 0, 0},
        {"a count far above n never wraps", 1, 0xffffffffu, 50, 0, 0},
        {"cannot be destroyed, free", -1, 0, 50, 0, 1},
        {"cannot be destroyed, one lock", -1, 1, 50, 0, 0},
        {"lowered below -1 by lasers", -5, 0, 50, 0, 1},
        {"top bit alone", static_cast<i32>(0x10000000), 0, 50, 0, 1},
        {"the frame of a lock", 100, 0, 34, 50, 0},
        {"16 frames after the lock", 100, 0, 50, 50, 0},
        {"17 frames after the lock", 100, 0, 51, 50, 2},
        {"frame 0 of a fresh world", 100, 0, 0, 0, 0},
    };
    for (const CapacityCase& c : table) {
        CEnemy* e = AddEnemy(100, 100, 0x2f0000ff);
        e->m_life = c.life;
        e->m_lockCount = c.lockCount;
        e->m_lockBlockedUntil = c.blockedUntil;
        theWorld.m_frameCount = c.frame;
        EXPECT_EQ(e->LockCapacity(), c.capacity) << c.what;
    }
}

TEST_F(TargetTest, LockIsBlockedThroughTheFrameOfTheLockAndSixteenMore) {
    CEnemy* e = AddEnemy(100, 100, 0x2f0000ff);
    // 200 hit points are three full 64s and 8 over, so four locks are free once the block ends.
    e->m_life = 200;
    const u32 lockFrame = 1000;
    e->m_lockBlockedUntil = lockFrame + 16;
    for (u32 f = lockFrame; f <= lockFrame + 16; ++f) {
        theWorld.m_frameCount = f;
        EXPECT_EQ(e->LockCapacity(), 0u) << f;
    }
    theWorld.m_frameCount = lockFrame + 17;
    EXPECT_EQ(e->LockCapacity(), 4u);
}

// Writes the fields directly and runs no frame, so the enemy stays where it was put until a test
// runs one. Its 100 hit points leave room for two locks.
CEnemy* Target(i32 x, i32 y, bool hittable = true) {
    CEnemy* e = theWorld.m_enemyList.Add(MakeSpawnRecord(x, y, 0x2f0000ff));
    e->m_hittable = hittable ? 1 : 0;
    e->m_life = 100;
    return e;
}

TEST_F(TargetTest, NearestTargetSkipsUnhittableAndFarOffEnemies) {
    Target(330, 240, false);  // nearest, but not hittable
    Target(-49, 240);         // 49 pixels off the left edge
    Target(320, 529);         // 49 pixels below the bottom edge
    // Its distance is 367 + 140 = 507 against 140 for the last target, so it qualifies but loses.
    Target(-47, 100);         // just within the margin, far
    Target(400, 300);         // |80| + |60| from the ship
    POINT best{1, 2};
    ASSERT_TRUE(theWorld.m_enemyList.FindNearestTarget(POINT{320, 240}, best));
    EXPECT_EQ(best, (POINT{400, 300}));
}

// Distance is the sum of the two absolute offsets, 30 for both here; a later enemy must be
// strictly nearer to replace best.
TEST_F(TargetTest, OfEquallyNearTargetsTheEarlierWins) {
    Target(300, 250);  // |-20| + |10|
    Target(330, 220);  // |10| + |-20|
    POINT best;
    ASSERT_TRUE(theWorld.m_enemyList.FindNearestTarget(POINT{320, 240}, best));
    EXPECT_EQ(best, (POINT{300, 250}));
}

TEST_F(TargetTest, WithoutAQualifyingEnemyBestStaysAtTheStart) {
    Target(100, 100, false);
    Target(700, 240);
    // These values are overwritten although the search fails, so a caller has to go by the
    // returned flag and not by best.
    POINT best{5, 5};
    EXPECT_FALSE(theWorld.m_enemyList.FindNearestTarget(POINT{320, 240}, best));
    EXPECT_EQ(best, (POINT{10000, 0}));
    EXPECT_FALSE(theWorld.m_enemyList.FindNearestLockable(POINT{320, 240}, best));
    EXPECT_EQ(best, (POINT{10000, 0}));
}

TEST_F(TargetTest, AnOfferQualifiesWithoutBecomingBest) {
    CEnemy* far = Target(600, 400);
    POINT best{330, 240};
    EXPECT_TRUE(far->OfferAsTarget(POINT{320, 240}, best));
    EXPECT_EQ(best, (POINT{330, 240}));
    // A tie keeps best.
    CEnemy* tie = Target(310, 240);
    EXPECT_TRUE(tie->OfferAsTarget(POINT{320, 240}, best));
    EXPECT_EQ(best, (POINT{330, 240}));
}

TEST_F(TargetTest, NearestLockableSkipsEnemiesThatTakeNoLock) {
    theWorld.m_frameCount = 100;
    CEnemy* blocked = Target(321, 240);
    // Frame 100 still lies within the block, so this enemy at distance 1 takes no lock.
    blocked->m_lockBlockedUntil = 110;
    CEnemy* full = Target(322, 240);
    // Two locks are as many as 100 hit points allow, so its capacity is used up.
    full->m_lockCount = 2;
    Target(400, 240);
    POINT best;
    ASSERT_TRUE(theWorld.m_enemyList.FindNearestLockable(POINT{320, 240}, best));
    EXPECT_EQ(best, (POINT{400, 240}));
    // The plain search still takes the nearest.
    ASSERT_TRUE(theWorld.m_enemyList.FindNearestTarget(POINT{320, 240}, best));
    EXPECT_EQ(best, (POINT{321, 240}));
}

TEST_F(TargetTest, AnEnemyThatEndedIsNoTarget) {
    CEnemy* ended = Target(321, 240);  // no routine: ends on its first update
    ended->m_update = &CGameObject::EndAtOnce;
    // This kind has no routine of its own, so without KeepAlive the second target would end in the
    // same frame too.
    Target(400, 240)->m_update = &EnemyTest::KeepAlive;
    RunFrames(1);
    POINT best;
    ASSERT_TRUE(theWorld.m_enemyList.FindNearestTarget(POINT{320, 240}, best));
    EXPECT_EQ(best, (POINT{400, 240}));
}

}  // namespace
