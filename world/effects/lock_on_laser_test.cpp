// The lock-on laser's states, spacing, steering and counters, and the lock
// marker and lock flash that ride on a locked enemy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/enemy_list.h"
#include "player/player_list.h"
#include "player/player_shot_list.h"
#include "tests/support/effect_fixture.h"
#include "tests/support/lock_laser.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_list.h"

namespace {

class LaserTest : public EffectTest {
  protected:
    void SetUp() override {
        EffectTest::SetUp();
        ship = theWorld.m_playerList.Add(MakeSpawnRecord(100, 240, 0x0f000001));
        sight = theWorld.m_playerShotList.Add(MakeSpawnRecord(100, 240, 0x1f000001));
        sight->m_work[2] = static_cast<i32>(ship->Handle());
        theWorld.m_playerX = 100;
        theWorld.m_playerY = 240;
    }

    // An enemy that stands still; not hittable unless a test says so.
    static CEnemy* AddEnemy(i32 x, i32 y) {
        CEnemy* e = theWorld.m_enemyList.Add(MakeSpawnRecord(x, y, 0x2f000001));
        e->m_size = 16;
        e->m_life = 1000;
        return e;
    }

    // What the collision judge does when the sight locks an enemy.
    CEffect* Lock(CEnemy* enemy) { return AddLockLaser(*sight, *enemy); }

    // One frame as the play runs it: the frame count advances, the release
    // flag lives for this frame only, the effects are updated.
    static void Frame(bool release = false) {
        theWorld.m_frameCount += 1;
        theWorld.m_releaseLasers = release ? 1 : 0;
        theWorld.m_effectList.Update();
        theWorld.m_releaseLasers = 0;
    }

    static void ExpectCounters(u32 live, u32 pending, u32 fired) {
        EXPECT_EQ(theWorld.m_liveLasers, live);
        EXPECT_EQ(theWorld.m_lasersPending, pending);
        EXPECT_EQ(theWorld.m_lasersFired, fired);
    }

    // The trail piece added last, or null.
    static const CGameObject* LastTrail() {
        const std::vector<const CGameObject*> trail = EffectsOf(kEffectLaserTrail);
        return trail.empty() ? nullptr : trail.back();
    }

    // The frame that frees the lasers of a volley that ended without a flight.
    void FinishVolley();

    CPlayerUnit* ship = nullptr;
    CPlayerShot* sight = nullptr;
};

TEST_F(LaserTest, LasersAtOneEnemyLeaveOneAfterAnotherWithSixteenFramesBetween) {
    CEnemy* enemy = AddEnemy(600, 50);
    std::vector<CEffect*> lasers = {Lock(enemy), Lock(enemy), Lock(enemy)};
    for (const CEffect* l : lasers) {
        EXPECT_EQ(l->m_work[3], kLaserLocked);
        EXPECT_EQ(l->m_sprite->visible, 0);
    }
    ExpectCounters(3, 3, 0);

    Frame(true);  // frame 1: released, none leaves yet
    for (const CEffect* l : lasers) EXPECT_EQ(l->m_work[3], kLaserReleased);
    ExpectCounters(3, 0, 0);

    std::vector<u32> left(3, 0);
    while (theWorld.m_frameCount < 60) {
        Frame();
        for (size_t i = 0; i < 3; ++i) {
            if (left[i] == 0 && lasers[i]->m_work[3] == kLaserFlying)
                left[i] = theWorld.m_frameCount;
        }
    }
    // Each leaves in the first frame after the one its predecessor set + 16.
    EXPECT_EQ(left, (std::vector<u32>{2, 19, 36}));
    EXPECT_EQ(enemy->m_nextLaserFrame, 36u + 16u);
    ExpectCounters(3, 0, 3);
    EXPECT_EQ(Sounds(), std::vector<std::string>(3, "sound 7 -3520"));
}

TEST_F(LaserTest, AReleasedLaserLeavesFromTheShipAndHomesOnItsTarget) {
    CEnemy* enemy = AddEnemy(300, 260);
    enemy->m_hittable = 1;
    CEffect* laser = Lock(enemy);
    EXPECT_EQ(laser->m_x, 0);
    EXPECT_GE(laser->m_work[1], -64);
    EXPECT_LT(laser->m_work[1], -40);
    EXPECT_GE(laser->m_work[2], -32);
    EXPECT_LT(laser->m_work[2], 32);

    Frame(true);
    theWorld.m_playerX = 120;
    theWorld.m_playerY = 250;
    Frame();  // leaves from where the ship is now
    EXPECT_EQ(laser->m_work[3], kLaserFlying);
    EXPECT_EQ(laser->m_x, 120);
    EXPECT_EQ(laser->m_y, 250);

    std::vector<i32> draws;
    while (laser->m_alive != 0 && theWorld.m_frameCount < 300) {
        draws = PeekDraws(8);
        Frame();
        if (laser->m_alive != 0) {
            const CGameObject* trail = LastTrail();
            ASSERT_NE(trail, nullptr);
            EXPECT_EQ(trail->m_x, laser->m_x);
            EXPECT_EQ(trail->m_sprite->src.left, 0);  // param 0 while flying
        }
    }
    ASSERT_EQ(laser->m_alive, 0) << "the laser never reached its enemy";
    EXPECT_EQ(TraceCount("judge.OnLaserHitsEnemy"), 1);
    EXPECT_EQ(enemy->m_lockCount, 0u);
    EXPECT_EQ(enemy->m_life, 1000 - 64);
    EXPECT_EQ(theWorld.m_laserHits, 1u);
    EXPECT_EQ(theWorld.m_score.m_lastLaserHits, 1);

    // Six pieces along its last velocity, then four in random directions.
    const std::vector<const CGameObject*> debris = EffectsOf(kEffectDebris);
    ASSERT_EQ(debris.size(), 10u);
    for (i32 k = 1; k <= 6; ++k) {
        EXPECT_EQ(debris[k - 1]->m_work[0], k * (laser->m_work[1] >> 2));
        EXPECT_EQ(debris[k - 1]->m_work[1], k * (laser->m_work[2] >> 2));
    }
    for (size_t n = 0; n < 4; ++n) {
        // Of each pair of draws the first gives y and the second x.
        EXPECT_EQ(debris[6 + n]->m_work[1], (draws[2 * n] & 31) - 15);
        EXPECT_EQ(debris[6 + n]->m_work[0], (draws[2 * n + 1] & 31) - 15);
    }

    ExpectCounters(1, 0, 1);  // kept until the list frees it
    Frame();
    ExpectCounters(0, 0, 0);
    EXPECT_EQ(theWorld.m_laserHits, 0u);
    EXPECT_EQ(theWorld.m_score.m_lastLaserHits, 0);
}

TEST_F(LaserTest, SteeringTurnsTowardsTheTargetFasterThanItSpeedsUp) {
    const struct {
        i32 v;
        bool targetAhead;  // right of (below) the laser after its move
        i32 steered;
    } table[] = {
        {0, true, 1}, {7, true, 8}, {-5, true, -1}, {0, false, -4}, {7, false, 3}, {-5, false, -6},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message()
                     << "v " << row.v << (row.targetAhead ? " ahead" : " behind"));
        MakeFreshWorld();
        SetUp();
        const i32 at = 300 + (row.v >> 1);
        // A target exactly where the laser arrives counts as behind it.
        CEnemy* enemy = AddEnemy(row.targetAhead ? at + 1 : at, row.targetAhead ? at + 1 : at);
        CEffect* laser = Lock(enemy);
        enemy->m_nextLaserFrame = 1000;  // keeps it waiting until the test places it
        Frame(true);
        laser->m_work[3] = kLaserFlying;
        laser->m_x = 300;
        laser->m_y = 300;
        laser->m_work[1] = row.v;
        laser->m_work[2] = row.v;
        Frame();
        EXPECT_EQ(laser->m_x, at);
        EXPECT_EQ(laser->m_work[1], row.steered);
        EXPECT_EQ(laser->m_work[2], row.steered);
    }
}

TEST_F(LaserTest, LasersWhoseTargetDiedBeforeTheReleaseEndWithoutAFlight) {
    CEnemy* enemy = AddEnemy(300, 260);
    enemy->m_lockMarked = 1;
    CEffect* first = Lock(enemy);
    CEffect* second = Lock(enemy);
    enemy->m_alive = 0;
    Frame(true);
    EXPECT_EQ(first->m_alive, 0);
    EXPECT_EQ(second->m_alive, 0);
    EXPECT_EQ(enemy->m_lockCount, 0u);
    EXPECT_EQ(enemy->m_lockMarked, 0);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(LastTrail(), nullptr);
    FinishVolley();
}

TEST_F(LaserTest, LasersWhoseTargetWasFreedWithItsListEndWithoutAFlight) {
    CEnemy* enemy = AddEnemy(300, 260);
    CEffect* first = Lock(enemy);
    CEffect* second = Lock(enemy);
    theWorld.m_enemyList.Clear();
    Frame(true);
    EXPECT_EQ(first->m_alive, 0);
    EXPECT_EQ(second->m_alive, 0);
    EXPECT_TRUE(Sounds().empty());
    FinishVolley();
}

void LaserTest::FinishVolley() {
    theWorld.m_laserHits = 5;
    const u32 callsBefore = theWorld.m_score.m_laserHitCalls;
    Frame();
    ExpectCounters(0, 0, 0);
    EXPECT_EQ(theWorld.m_laserHits, 0u);
    // The volley is over only once, when the second one is freed.
    EXPECT_EQ(theWorld.m_score.m_laserHitCalls - callsBefore, 1u);
}

TEST_F(LaserTest, ALaserWhoseShipIsLostFliesOnceMoreThenLeavesThreeTrailPiecesInPlace) {
    CEnemy* enemy = AddEnemy(600, 50);
    CEffect* laser = Lock(enemy);
    Frame(true);
    Frame();
    ASSERT_EQ(laser->m_work[3], kLaserFlying);
    ship->m_alive = 0;

    const i32 x = laser->m_x;
    Frame();  // still flies with its old target
    EXPECT_NE(laser->m_x, x);
    EXPECT_EQ(laser->m_work[0], 0);
    EXPECT_EQ(enemy->m_lockCount, 0u);
    EXPECT_EQ(LastTrail()->m_sprite->src.left, 0);
    const i32 stopX = laser->m_x;
    const i32 stopY = laser->m_y;

    for (i32 p = 1; p <= 3; ++p) {
        Frame();
        EXPECT_EQ(laser->m_alive, 1);
        EXPECT_EQ(laser->m_x, stopX);
        const CGameObject* trail = LastTrail();
        EXPECT_EQ(trail->m_sprite->src.left, 32 * p);
        EXPECT_EQ(trail->m_x, stopX);
        EXPECT_EQ(trail->m_y, stopY);
    }
    Frame();
    EXPECT_EQ(laser->m_alive, 0);
    Frame();
    ExpectCounters(0, 0, 0);
}

TEST_F(LaserTest, AHitInTheUpdateThatLostTheShipLeavesTheLockCountAtZero) {
    CEnemy* enemy = AddEnemy(600, 50);
    enemy->m_hittable = 1;
    CEffect* laser = Lock(enemy);
    Lock(AddEnemy(600, 400));  // a second volley member keeps the volley open
    Frame(true);
    Frame();
    ASSERT_EQ(laser->m_work[3], kLaserFlying);
    // The enemy stands where the laser's next move takes it.
    enemy->m_x = laser->m_x + (laser->m_work[1] >> 1);
    enemy->m_y = laser->m_y + (laser->m_work[2] >> 1);
    ship->m_alive = 0;
    Frame();
    EXPECT_EQ(laser->m_alive, 0);
    EXPECT_EQ(TraceCount("judge.OnLaserHitsEnemy"), 1);
    EXPECT_EQ(enemy->m_lockCount, 0u);
}

TEST_F(LaserTest, ClearingTheListGivesBackTheCountersOfEveryState) {
    CEnemy* a = AddEnemy(600, 50);
    CEnemy* b = AddEnemy(600, 400);
    CEffect* flying = Lock(a);
    CEffect* waiting = Lock(a);
    Frame(true);
    Frame();
    CEffect* locked = Lock(b);
    ASSERT_EQ(flying->m_work[3], kLaserFlying);
    ASSERT_EQ(waiting->m_work[3], kLaserReleased);
    ASSERT_EQ(locked->m_work[3], kLaserLocked);
    ExpectCounters(3, 1, 1);
    theWorld.m_laserHits = 2;
    theWorld.m_effectList.Clear();
    ExpectCounters(0, 0, 0);
    EXPECT_EQ(theWorld.m_laserHits, 0u);
}

TEST_F(LaserTest, TheFourthCharactersLasersStartAtTheSightAndLeaveFromWhereTheyAre) {
    SetCharacter(3);
    sight->m_sprite->destX = 200;
    sight->m_sprite->destY = 100;
    CEnemy* enemy = AddEnemy(600, 400);
    CEffect* laser = Lock(enemy);
    EXPECT_EQ(laser->m_x, 248);
    EXPECT_EQ(laser->m_y, 148);
    EXPECT_GE(laser->m_work[1], -48);
    EXPECT_LT(laser->m_work[1], 48);
    const i32 vx = laser->m_work[1];
    const i32 vy = laser->m_work[2];
    Frame(true);
    Frame();  // leaves without moving to the ship
    EXPECT_EQ(laser->m_work[3], kLaserFlying);
    EXPECT_EQ(laser->m_x, 248);
    EXPECT_EQ(laser->m_y, 148);
    Frame();
    EXPECT_EQ(laser->m_x, 248 + (vx >> 1));
    EXPECT_EQ(laser->m_y, 148 + (vy >> 1));
}

TEST_F(LaserTest, ALaserWithoutATargetLeavesItsTrailAndEnds) {
    CEffect* laser = theWorld.m_effectList.Add(
        MakeSpawnRecord(0, static_cast<i32>(sight->Handle()), kEffectLockOnLaser, 12345u));
    theWorld.m_liveLasers += 1;
    theWorld.m_lasersPending += 1;
    EXPECT_EQ(UpdatesUntilDeath(laser), 4);
    EXPECT_EQ(EffectsOf(kEffectLaserTrail).size(), 3u);
    theWorld.m_effectList.Update();
    ExpectCounters(0, 0, 0);
}

TEST_F(LaserTest, TheLockMarkerShowsAfterSixteenUpdatesAndEndsOnReleaseOrWithItsShip) {
    for (const char* ending : {"release", "ship", "enemy"}) {
        SCOPED_TRACE(ending);
        MakeFreshWorld();
        SetUp();
        CEnemy* enemy = AddEnemy(300, 200);
        enemy->m_lockMarked = 1;
        const LockMarkerTarget target{enemy->Handle(), ship->Handle()};
        CEffect* marker = AddWith(300, 200, kEffectLockMarker, &target);
        EXPECT_EQ(marker->m_sprite->visible, 0);
        for (int n = 1; n <= 15; ++n) Frame();
        EXPECT_EQ(marker->m_sprite->visible, 0);
        enemy->m_x = 310;  // it follows its enemy
        Frame();
        EXPECT_EQ(marker->m_sprite->visible, 1);
        EXPECT_EQ(marker->m_sprite->destX, 310 - 24);
        EXPECT_EQ(marker->m_alive, 1);

        const std::string how = ending;
        if (how == "ship") ship->m_alive = 0;
        if (how == "enemy") enemy->m_alive = 0;
        Frame(how == "release");
        EXPECT_EQ(marker->m_alive, 0);
        // Only the release frees the enemy for a new marker.
        EXPECT_EQ(enemy->m_lockMarked, how == "release" ? 0 : 1);
    }
    // A number where the pair should be: nothing to follow.
    CEffect* lost = Add(300, 200, kEffectLockMarker, 77);
    EXPECT_EQ(UpdatesUntilDeath(lost), 1);
}

TEST_F(LaserTest, LockFlashesConvergeOnTheirEnemyAndEndWithIt) {
    CEnemy* enemy = AddEnemy(300, 200);
    CEffect* flash = Add(-4, 4, kEffectLockFlash, enemy->Handle());
    EXPECT_EQ(flash->m_x, 364);
    EXPECT_EQ(flash->m_y, 136);
    Frame();
    EXPECT_EQ(flash->m_x, 364);
    EXPECT_EQ(flash->m_sprite->destX, 340);
    Frame();
    EXPECT_EQ(flash->m_x, 360);
    enemy->m_alive = 0;
    Frame();
    EXPECT_EQ(flash->m_alive, 0);
}

}  // namespace
