// The set-up of family 0x2c and the rolling boss: its roll and its fire,
// the losses of its wheel, pod and turret, its missiles and crawlers, and
// the whole fight run twice.
#include "enemies/boss2c/enemy_family2c.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/collision_judge.h"
#include "enemies/shot_family32.h"
#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/overlays/overlay_family51.h"
#include "flow/overlays/overlay_tasks.h"
#include "tests/support/enemy_fixture.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_family4d.h"
#include "world/objects/object_handles.h"
#include "world/objects/world_digest.h"

namespace {

using Family2CTest = EnemyTest;
using namespace boss2c;

// One row of the set-up table. The meaning of x, y and param depends on the kind: x can be a plain
// coordinate, a packed position or the leader's handle. size is half the cell's width (96 for a
// cell from 0 to 191), so a sprite placed at set-up has its corner at the position minus size.
struct SetUpCase {
    const char* name;
    i32 x, y;
    TypeId kind;
    u32 param;
    i32 size, life;
    u8 hittable;
    RECT src;
    i32 destX, destY;
    u8 visible;
    std::vector<i32> work;
};

// No frame runs between the spawn and the checks, so the table describes the set-up alone. A
// destination of 0, 0 means the set-up left the sprite unplaced, as with the rolling boss, which
// starts at 800, 384 and still shows 0, 0.
TEST_F(Family2CTest, SetUpGivesEachKindItsBodyWordsAndCell) {
    CEnemy* leader = AddKeptEnemy(300, 200);
    const u32 lh = leader->Handle();
    const i32 l = static_cast<i32>(lh);
    // Read as a position this is x 250, y -30. A segment of size 48 then has its corner at 250 -
    // 48 = 202 and -30 - 48 = -78, one of size 24 at 226 and -54.
    const i32 packed = PackHalves(250, -30);
    // clang-format off
    const SetUpCase cases[] = {
        // name, x, y, kind, param; size, life, hittable, cell, destination, visible; work words
        {"rolling boss", 800, 384, kEnemyRollingBoss, 0,
         96, 4800, 1, {0, 0, 191, 191}, 0, 0, 1, {0, PackHalves(12800, -96), 0, 0, 0, 0}},
        {"second wheel", 0, 0, kEnemySecondWheel, 77,
         96, 4800, 1, {0, 0, 191, 191}, 0, 0, 1, {77, 0, 0, 0, 0, 0}},
        {"rider pod", 0, 0, kEnemyRiderPod, 78,
         96, 2400, 1, {0, 0, 191, 191}, 0, 0, 1, {78, 0, 0, 0, 0, 0}},
        {"pod turret", 0, 0, kEnemyPodTurret, 79,
         24, 256, 1, {192, 192, 239, 239}, 0, 0, 1, {79, -47, 17, 0, 0, 0}},
        {"homing missile", 10, 20, kEnemyHomingMissile, static_cast<u32>(PackHalves(1152, -576)),
         24, 1, 1, {192, 48, 239, 95}, 0, 0, 1, {1152, -576, 2560, 5120, 0, 0}},
        {"crawler", 10, 20, kEnemyCrawler, 0,
         24, 32, 1, {192, 0, 239, 47}, 0, 0, 1, {-1560, 5120, 0, 0, 0, 0}},
        {"serpent", 400, 100, kEnemySerpentBoss, 0,
         48, 3200, 1, {0, 0, 95, 95}, 352, 52, 1, {0, 0, 0, 0, 0, 0}},
        {"small snake", packed, 2100, kEnemySmallSnake, 0,
         24, 32, 1, {96, 0, 143, 47}, 0, 0, 1, {PackHalves(8000, -960), 2100, 0, 0, 0, 0}},
        {"small snake, a row by its y", packed, 1, kEnemySmallSnake, 1,
         24, 32, 1, {96, 96, 143, 143}, 0, 0, 1, {PackHalves(8000, -960), 1, 0, 0, 0, 0}},
        {"body", packed, 0, kEnemyTrailSegment, lh,
         48, 32, 1, {0, 96, 95, 191}, 202, -78, 1, {l, 0, 0, 0, 0, packed}},
        {"tail", packed, 1, kEnemyTrailSegment, lh,
         48, -1, 1, {0, 192, 95, 287}, 202, -78, 1, {l, 0, 0, 0, 0, packed}},
        {"small body", packed, 2, kEnemyTrailSegment, lh,
         24, -1, 1, {96, 48, 143, 95}, 226, -54, 1, {l, 0, 0, 0, 0, packed}},
        {"small tail", packed, 3, kEnemyTrailSegment, lh,
         24, -1, 1, {96, 96, 143, 143}, 226, -54, 1, {l, 0, 0, 0, 0, packed}},
        // Arm pieces and whip links stand on their leader until their first update.
        {"arm piece", l, 0, kEnemySpringArmPiece, 3,
         48, 32, 1, {0, 96, 95, 191}, 252, 152, 1, {l, 450, 0, 3, 0, 0}},
        {"arm end", l, 1, kEnemySpringArmPiece, 6,
         48, -1, 1, {0, 192, 95, 287}, 252, 152, 1, {l, 450, 0, 6, 0, 0}},
        {"whip link", l, 0, kEnemyWhipLink, 55,
         48, 10000, 1, {0, 96, 95, 191}, 252, 152, 1, {l, 55, 0, 0, 0, 0}},
        {"whip end", l, 1, kEnemyWhipLink, 55,
         48, 10000, 1, {0, 192, 95, 287}, 252, 152, 1, {l, 55, 0, 0, 0, 0}},
        {"pattern boss", 480, 640, kEnemyPatternBoss, 0,
         72, 9600, 1, {0, 144, 143, 287}, 408, 568, 1, {-80, -1, 0, 0, 0, 0}},
        {"escort", 712, 241, kEnemyPatternEscort, 66,
         72, 800, 1, {0, 0, 143, 143}, 640, 169, 1, {66, 712 * 256, 241 * 256, 2048, 1, 0}},
        {"large projectile", 100, 50, kEnemyLargeProjectile, static_cast<u32>(PackHalves(-3072, 20)),
         48, 48, 1, {0, 288, 95, 383}, 52, 2, 0, {-3072, 20, 25600, 12800, 0, 0}},
        {"small projectile", 100, 50, kEnemySmallProjectile, static_cast<u32>(PackHalves(2048, -2048)),
         24, 12, 1, {96, 288, 143, 335}, 76, 26, 0, {2048, -2048, 25600, 12800, 0, 0}},
        {"drone", 100, 50, kEnemyHomingDrone, static_cast<u32>(PackHalves(1350, 90)),
         24, 1, 1, {96, 288, 143, 335}, 76, 26, 1, {PackHalves(3200, 1600), 1350, 0, 90, 0, 0}},
    };
    // clang-format on
    for (const SetUpCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CEnemy* e = AddEnemy(c.x, c.y, c.kind, c.param);
        EXPECT_NE(e->m_update, &CGameObject::EndAtOnce);
        EXPECT_EQ(e->m_size, c.size);
        EXPECT_EQ(e->m_life, c.life);
        EXPECT_EQ(e->m_hittable, c.hittable);
        EXPECT_EQ(e->m_shotValue, 0);
        EXPECT_EQ(e->m_sprite->slot, 2);
        EXPECT_EQ(e->m_sprite->src, c.src);
        EXPECT_EQ(e->m_sprite->destX, c.destX);
        EXPECT_EQ(e->m_sprite->destY, c.destY);
        EXPECT_EQ(e->m_sprite->visible, c.visible);
        // All six words are compared, so a word the set-up should leave at 0 is checked too.
        // Positions are stored in different scales: the rolling boss keeps 800 * 16 = 12800, the
        // small snake 250 * 32 = 8000, the missile 10 * 256 = 2560.
        EXPECT_EQ(std::vector<i32>(e->m_work, e->m_work + 6), c.work);
    }
    // The broken piece draws its acceleration and starts out of reach.
    const i32 draw = PeekDraws(1)[0];
    const CEnemy* piece = AddEnemy(200, 100, kEnemyBrokenPiece);
    EXPECT_EQ(piece->m_hittable, 0);
    EXPECT_EQ(piece->m_life, 14);
    EXPECT_EQ(piece->m_sprite->src, (RECT{0, 96, 95, 191}));
    // The draw was peeked before the spawn because the set-up uses it up. The acceleration lies in
    // 15..30: a draw ending in binary 0111 gives 7 + 15 = 22.
    EXPECT_EQ(std::vector<i32>(piece->m_work, piece->m_work + 6),
              (std::vector<i32>{200, 100, (draw & 15) + 15, 0, 0, 16}));
}

// The list mixes gaps in the kind byte, ids past the last kind, a valid kind byte with a higher
// bit set (0x2c000101) and another family's top byte. A lookup by the low byte alone would wrongly
// accept the last two.
TEST_F(Family2CTest, IdsWithoutAnEntryGetNoRoutine) {
    for (const TypeId id : {0x2c000000u, 0x2c000007u, 0x2c00000eu, 0x2c00000fu, 0x2c000015u,
                            0x2c0000ffu, 0x2c000101u, 0x3c000001u}) {
        SCOPED_TRACE(id);
        const CEnemy* e = AddEnemy(300, 200, id);
        EXPECT_EQ(e->m_update, &CGameObject::EndAtOnce);
        // Drops the record of the spawn itself, so the check below sees only what the ending frame
        // adds.
        ClearAdds();
        RunFrames(1);
        EXPECT_EQ(e->m_alive, 0);
        EXPECT_TRUE(Adds().empty());
    }
}

TEST_F(Family2CTest, TheSerpentAndTheSmallSnakeAreMirroredWhileTheyLive) {
    for (const TypeId kind : {kEnemySerpentBoss, kEnemySmallSnake}) {
        SCOPED_TRACE(kind);
        MakeFreshWorld();
        SetUp();
        SetShip(100, 240);
        // The small snake takes a packed position in x, while the serpent's head takes plain
        // coordinates.
        CEnemy* e = AddEnemy(kind == kEnemySmallSnake ? PackHalves(600, 100) : 600, 100, kind);
        const std::vector<SpawnEntry> mirrors = AddsTo(kListOverlay, kOverlaySpriteMirror);
        ASSERT_EQ(mirrors.size(), 1u);
        EXPECT_EQ(mirrors[0].param, e->Handle());
        const CGameObject* m = theWorld.m_overlayList.Head();
        ASSERT_NE(m, nullptr);
        // The mirror must match after each frame, not only at its creation. This holds only if it
        // copies the sprite after the enemy has updated in that frame; copying earlier would leave
        // it a frame behind.
        for (int n = 0; n < 30; ++n) {
            RunFrames(1);
            EXPECT_EQ(m->m_sprite->src, e->m_sprite->src);
            EXPECT_EQ(m->m_sprite->destX, e->m_sprite->destX);
            EXPECT_EQ(m->m_sprite->destY, e->m_sprite->destY);
        }
        DestroyEnemy(*e, 0x12000000);
        RunFrames(1);  // its last frame
        ASSERT_EQ(e->m_alive, 0);
        // The mirror ends in the same frame as its enemy and hides its sprite, so no copy stays on
        // the screen.
        EXPECT_EQ(m->m_alive, 0);
        EXPECT_EQ(m->m_sprite->visible, 0);
    }
}

// ---- the rolling boss ----

// A boss without its parts (the first frame's adds are skipped).
CEnemy* AddLoneBoss(i32 flags = 0) {
    CEnemy* boss = EnemyTest::AddEnemy(800, 384, kEnemyRollingBoss);
    // Clock 0 is the frame in which the boss adds its wheel and pod, so starting at 1 skips them.
    // With flags 0 the boss still acts as if it had both, since it goes by the flags here and not
    // by looking for the parts.
    boss->m_work[rolling::kClock] = 1;
    boss->m_work[rolling::kFlags] = flags;
    return boss;
}

// The speed is in 1/16 pixel a frame, negative to the left: -96 is 6 pixels a frame.
i32 Speed(const CEnemy* boss) { return HighHalf(boss->m_work[rolling::kRoll]); }
// Whole pixels, rounded down by the shift: 12800 gives 800.
i32 RollX(const CEnemy* boss) { return LowHalf(boss->m_work[rolling::kRoll]) >> 4; }

TEST_F(Family2CTest, RollingBossEntersFastAndSwingsBetweenItsThresholds) {
    SetShip(100, 240);
    CEnemy* boss = AddLoneBoss();
    boss->m_work[rolling::kClock] = 1;
    int entry = 0;
    while (Speed(boss) == -96) {
        RunFrames(1);
        ++entry;
        if (RollX(boss) >= 320) {
            EXPECT_EQ(Speed(boss), -96);
        }
    }
    // After 80 frames the boss is at 800 - 480 = 320, which is not yet left of the threshold.
    // Frame 81 takes it to 314, and frame 82 is the first to change the speed, which ends the
    // loop.
    EXPECT_EQ(entry, 82);  // 6 pixels a frame from x 800 until left of x 320
    while (Speed(boss) < 0 || RollX(boss) < 330) RunFrames(1);  // past the entry's long turn
    // The position extremes start far outside the range the boss can reach, so the first frame
    // replaces both.
    i32 fastest = 0, slowest = 0, left = 10000, right = -10000;
    for (int n = 0; n < 4000; ++n) {
        RunFrames(1);
        fastest = std::max(fastest, Speed(boss));
        slowest = std::min(slowest, Speed(boss));
        left = std::min(left, RollX(boss));
        right = std::max(right, RollX(boss));
    }
    // Up to 3 pixels a frame either way (4 only on its way out), braking 1/16
    // pixel a frame beyond the thresholds: 72 pixels past them at most.
    EXPECT_EQ(fastest, 48);
    EXPECT_EQ(slowest, -48);
    // Each threshold must really be crossed; without these checks a boss that stopped between them
    // would pass the limits too.
    EXPECT_LT(left, 320);
    // Braking from 48 by 1 a frame covers about 48 * 48 / 2 = 1152 sixteenths, which is 72 pixels.
    // The other 31 are margin.
    EXPECT_GE(left, 320 - 72 - 31);
    EXPECT_GT(right, 640);
    EXPECT_LE(right, 640 + 72 + 31);
}

// The wheel's angle grows by speed + 160 tenths of a degree a frame. Even at the entry speed of
// -96 that is 64, so the wheel turns the same way in both rolling directions and passes 900 only
// while rising.
TEST_F(Family2CTest, PassingTheLowestPointThrowsFivePiecesWithSound20) {
    SetShip(100, 240);
    CEnemy* boss = AddLoneBoss();
    int throws = 0;
    for (int n = 0; n < 600; ++n) {
        const i32 before = boss->m_work[rolling::kAngle];
        // Taken before the frame because the pieces and the sound are placed where the boss stood
        // before it moved.
        const i32 x = boss->m_x, y = boss->m_y;
        ClearAdds();
        trace.clear();
        RunFrames(1);
        // The frame's new speed sets the turn, so it is read after the frame while the angle is
        // read before. At speed 48 the turn is 208: an angle of 800 goes to 1008 and throws, one
        // of 600 only reaches 808.
        const i32 spin = Speed(boss) + 160;
        const std::vector<SpawnEntry> pieces = AddsTo(kListOverlay, kOverlayThrownPiece);
        if (before < 900 && before + spin >= 900) {
            ++throws;
            ASSERT_EQ(pieces.size(), 5u);
            for (int k = 0; k < 5; ++k) {
                // The five pieces start at -64, -40, -16, 8 and 32 from the boss.
                EXPECT_EQ(pieces[k].x, x - 64 + 24 * k);
                EXPECT_EQ(pieces[k].y, y + 80);
            }
            EXPECT_EQ(Sounds(),
                      (std::vector<std::string>{"sound 20 " + std::to_string((x - 320) * 16)}));
        } else {
            EXPECT_TRUE(pieces.empty());
        }
    }
    EXPECT_GE(throws, 6);
}

// The clock is advanced before it is tested, so setting it to 383 makes the next frame run with
// 384 = 3 * 128, a firing frame.
TEST_F(Family2CTest, FanOfFourEvery128FramesFromTheMuzzlesInOrder) {
    SetShip(100, 240);
    SetLevel(-1000);  // a roll would refuse every shot; the negative value still fires
    CEnemy* boss = AddLoneBoss();
    boss->m_work[rolling::kClock] = 127;
    RunFrames(300);
    ClearShotAdds();
    boss->m_work[rolling::kClock] = 383;
    const i32 x = boss->m_x, y = boss->m_y;
    RunFrames(1);
    const std::vector<ShotAdd> shots = ShotAdds();
    ASSERT_EQ(shots.size(), 4u);
    const POINT muzzles[] = {{36, 46}, {1, 56}, {-34, 60}, {-81, 66}};
    // The aim runs from the boss's centre to the ship, not from each muzzle, and uses the position
    // after the move, as the muzzle positions do.
    const i32 aim = static_cast<i32>(AngleOf(240 - boss->m_y, 100 - boss->m_x));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(shots[i].x, boss->m_x + muzzles[i].x) << i;
        EXPECT_EQ(shots[i].y, boss->m_y + muzzles[i].y) << i;
        // Equal draw counts show that no random number was taken between the four shots. An added
        // draw would shift all later random results.
        EXPECT_EQ(shots[i].drawsBefore, shots[0].drawsBefore);  // no draw
        const i32 a = static_cast<i32>(AngleOf(shots[i].velocity.y, shots[i].velocity.x));
        // The fan spans +40, +20, 0 and -20 degrees around the aim, so it is not symmetrical. The
        // tolerance of 1.5 degrees covers the rounding of velocities to whole numbers.
        EXPECT_NEAR(a, aim + 400 - 200 * i, 15) << i;
    }
    (void)x;
    (void)y;
    ClearShotAdds();
    // Covers clocks 385 to 511, the whole gap before the next fan at 512.
    RunFrames(127);
    EXPECT_TRUE(ShotAdds().empty());
}

TEST_F(Family2CTest, MissilesComeOnlyWithoutThePod) {
    SetShip(100, 240);
    CEnemy* held = AddLoneBoss();
    // Five full periods of 160 frames, so a salvo not held back by the pod would show up.
    RunFrames(800);
    EXPECT_TRUE(AddsTo(kListEnemy, kEnemyHomingMissile).empty());
    // Ends the first boss so that it adds nothing to the counts taken for the second.
    held->m_alive = 0;

    CEnemy* boss = AddLoneBoss(rolling::kPodGone);
    // This is 6431; the next frame makes it 6432, which leaves 32 when divided by 160 and is a
    // salvo frame.
    boss->m_work[rolling::kClock] = 160 * 40 + 31;
    ClearAdds();
    RunFrames(1);
    const std::vector<SpawnEntry> missiles = AddsTo(kListEnemy, kEnemyHomingMissile);
    ASSERT_EQ(missiles.size(), 3u);
    const i32 vy[] = {-1152, -576, 0};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(missiles[k].x, boss->m_x + 60);
        EXPECT_EQ(missiles[k].y, boss->m_y);
        // In pixels a frame the three start at 4.5 to the right, rising at 4.5, at 2.25 and not at
        // all.
        EXPECT_EQ(missiles[k].param, static_cast<u32>(PackHalves(1152, vy[k])));
    }
    ClearAdds();
    RunFrames(159);
    EXPECT_TRUE(AddsTo(kListEnemy, kEnemyHomingMissile).empty());
    // The clock reaches 6592 = 41 * 160 + 32, exactly one period after the first salvo.
    RunFrames(1);
    EXPECT_EQ(AddsTo(kListEnemy, kEnemyHomingMissile).size(), 3u);
}

TEST_F(Family2CTest, CrawlersComeWithClockBit9OrNoPodAndLeftOf600) {
    struct Case {
        i32 flags;
        bool bit9Only;
    };
    for (const Case& c : {Case{0, true}, Case{rolling::kPodGone, false}}) {
        SCOPED_TRACE(c.flags);
        MakeFreshWorld();
        SetUp();
        SetShip(100, 240);
        CEnemy* boss = AddLoneBoss(c.flags);
        boss->m_work[rolling::kClock] = 0;
        boss->m_work[rolling::kClock] = 1;  // no parts
        int crawlers = 0;
        for (int n = 0; n < 3000; ++n) {
            ClearAdds();
            RunFrames(1);
            const i32 t = boss->m_work[rolling::kClock];
            // The mask 0x14f wants the low four bits, bit 6 and bit 8 all clear. Within 512 frames
            // that leaves 0, 16, 32, 48, 128, 144, 160 and 176: two bursts of four. While the pod
            // lives, bit 9 must be set as well, so only every second block of 512 counts, starting
            // with 512 to 688. The clock is read after the frame because the boss tests the
            // advanced value.
            const bool due = (t & 0x14f) == 0 && boss->m_x < 600 && (!c.bit9Only || (t & 512) != 0);
            const std::vector<SpawnEntry> adds = AddsTo(kListEnemy, kEnemyCrawler);
            ASSERT_EQ(adds.size(), due ? 1u : 0u) << t;
            if (due) {
                ++crawlers;
                EXPECT_EQ(adds[0].x, boss->m_x);
                EXPECT_EQ(adds[0].y, boss->m_y);
            }
        }
        // Guards against a run in which no crawler was ever due, which would pass the checks above
        // without testing them.
        EXPECT_GT(crawlers, 0);
    }
}

TEST_F(Family2CTest, AfterTheTimeOutTheBossRollsOutLeftWithNoPoints) {
    SetShip(100, 240);
    CEnemy* boss = AddEnemy(800, 384, kEnemyRollingBoss);
    int frames = 0;
    // The cap keeps a boss that fails to leave from hanging the test.
    while (boss->m_alive != 0 && frames < 20000) {
        RunFrames(1);
        ++frames;
        // The boss gets 64 frames after the time-out to change from whatever speed it had. After
        // that it must hold 4 pixels a frame to the left until it ends.
        if (boss->m_work[rolling::kClock] > rolling::kTimeOut + 64 && boss->m_alive != 0) {
            EXPECT_EQ(Speed(boss), -64);
        }
    }
    EXPECT_EQ(boss->m_alive, 0);
    EXPECT_GT(frames, rolling::kTimeOut);
    EXPECT_LE(boss->m_x, -120);
    EXPECT_NE(boss->m_life, 0);  // never destroyed: nothing scored
    // Gives the wheel and the pod time to notice that the boss is gone and to end themselves.
    RunFrames(2);
    EXPECT_TRUE(LivingOf(theWorld.m_enemyList, kEnemySecondWheel).empty());
    EXPECT_TRUE(LivingOf(theWorld.m_enemyList, kEnemyRiderPod).empty());
}

// ---- losses ----

struct Fight {
    CEnemy* boss;
    CEnemy* wheel;
    CEnemy* pod;
};

// frames must be at least 1: the boss adds its wheel and pod in its first frame, and at(0) throws
// when they are not there. The casts only remove the const that the list search adds, so that
// tests can change the parts.
Fight StartFight(int frames) {
    EnemyTest::SetShip(100, 240);
    CEnemy* boss = EnemyTest::AddEnemy(800, 384, kEnemyRollingBoss);
    EnemyTest::RunFrames(frames);
    const auto wheels = EnemyTest::LivingOf(theWorld.m_enemyList, kEnemySecondWheel);
    const auto pods = EnemyTest::LivingOf(theWorld.m_enemyList, kEnemyRiderPod);
    return Fight{boss, const_cast<CEnemy*>(static_cast<const CEnemy*>(wheels.at(0))),
                 const_cast<CEnemy*>(static_cast<const CEnemy*>(pods.at(0)))};
}

TEST_F(Family2CTest, LosingTheSecondWheelOrTheBossEndsTheWholeWheel) {
    for (const bool wheelFirst : {true, false}) {
        SCOPED_TRACE(wheelFirst);
        MakeFreshWorld();
        SetUp();
        Fight f = StartFight(200);
        CEnemy* target = wheelFirst ? f.wheel : f.boss;
        // The handle is kept because the pod may be freed during the next frames, after which its
        // pointer could not be used.
        const u32 pod = f.pod->Handle();
        target->m_life = 5;
        AimShot(target, 20);
        ClearAdds();
        RunFrames(1);
        ASSERT_EQ(target->m_life, 0);
        // The first frame only takes the target's life. The second lets the loss reach the other
        // wheel and the pod, whichever of the two wheels was hit.
        RunFrames(1);
        EXPECT_EQ(f.boss->m_life, 0);
        EXPECT_EQ(f.boss->m_hittable, 0);
        EXPECT_EQ(f.wheel->m_life, 0);
        EXPECT_NE(f.boss->m_work[rolling::kFlags] & rolling::kWheelGone, 0);
        // The pod fell away without its item.
        const CGameObject* gone = ResolveObject(pod);
        EXPECT_TRUE(gone == nullptr || gone->m_alive == 0);
        size_t podWrecks = 0;
        for (const SpawnEntry& a : AddsTo(kListEffect, kEffectFallingWreck)) {
            // Other wrecks may be added in these frames, so the pod's own is picked out by its
            // handle, acceleration 6 and sound mode 1.
            podWrecks += a.param == pod && a.x == 6 && a.y == 1 ? 1 : 0;
        }
        EXPECT_EQ(podWrecks, 1u);
        EXPECT_TRUE(AddsTo(kListEnemyShot, kItemGun3).empty());
        int frames = 0;
        while (f.boss->m_alive != 0 && frames < 2000) {
            EXPECT_EQ(f.wheel->m_alive, 1);
            // Cleared before each frame, so that after the loop the trace holds only the sounds of
            // the frame in which the boss ended.
            trace.clear();
            RunFrames(1);
            ++frames;
        }
        EXPECT_EQ(f.wheel->m_alive, 0);  // with the boss, in the same frame
        // -5120 is what (x - 320) * 16 gives for x 0, the scale used for sound 20 above.
        EXPECT_EQ(Sounds(), (std::vector<std::string>{"sound 11 -5120", "sound 11 -5120"}));
    }
}

TEST_F(Family2CTest, PodFallsAwayAndOnlyADestroyedPodDropsGun3) {
    Fight f = StartFight(100);
    f.pod->m_life = 5;
    AimShot(f.pod, 20);
    ClearAdds();
    RunFrames(1);
    EXPECT_EQ(f.pod->m_alive, 0);
    const std::vector<SpawnEntry> wrecks = AddsTo(kListEffect, kEffectFallingWreck);
    ASSERT_EQ(wrecks.size(), 1u);
    EXPECT_EQ(wrecks[0].x, 6);
    EXPECT_EQ(wrecks[0].y, 1);
    EXPECT_EQ(wrecks[0].param, f.pod->Handle());
    const std::vector<SpawnEntry> items = AddsTo(kListEnemyShot, kItemGun3);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].x, f.pod->m_x);
    // Exact equality also shows that the wheel's flag stays clear: losing the pod does not end the
    // boss, whose life is untouched.
    EXPECT_EQ(f.boss->m_work[rolling::kFlags], rolling::kPodGone);
    EXPECT_EQ(f.boss->m_life, 4800);
}

TEST_F(Family2CTest, TurretSlidesOutOpensFiresWallsClosesAndSlidesBack) {
    SetShip(100, 240);
    // A plain enemy that stays at 400, 200 serves as the pod, so the turret's position depends
    // only on its own offset.
    CEnemy* pod = AddKeptEnemy(400, 200);
    CEnemy* turret = AddEnemy(0, 0, kEnemyPodTurret, pod->Handle());
    std::vector<i32> lefts, walls;
    i32 farthest = 0;
    for (int c = 0; c < 280; ++c) {
        ClearShotAdds();
        RunFrames(1);
        lefts.push_back(turret->m_sprite->src.left);
        farthest = std::min(farthest, turret->m_work[part::kOffsetX]);
        const std::vector<ShotAdd> shots = ShotAdds();
        if (!shots.empty()) {
            walls.push_back(c);
            ASSERT_EQ(shots.size(), 21u) << c;
            for (const ShotAdd& s : shots) EXPECT_EQ(s.drawsBefore, shots[0].drawsBefore);
            // The 21 shots run from upward to downward, with the middle one going left, the side
            // on which the turret comes out.
            EXPECT_LT(shots[0].velocity.y, 0);
            EXPECT_GT(shots[20].velocity.y, 0);
            EXPECT_LT(shots[10].velocity.x, 0);
        }
        // In frame 279 the turret ends, so its position is only checked up to frame 278.
        if (c < 279) {
            EXPECT_EQ(turret->m_x, 400 + turret->m_work[part::kOffsetX]);
            EXPECT_EQ(turret->m_y, 217);
        }
    }
    // From -47 the turret slides 1 pixel a frame through frames 0 to 47: -47 - 48 = -95. Frames
    // 232 to 279 take it back by the same distance.
    EXPECT_EQ(farthest, -95);
    EXPECT_EQ(lefts[47], 192);
    EXPECT_EQ(lefts[48], 144);
    EXPECT_EQ(lefts[60], 0);
    EXPECT_EQ(lefts[215], 0);
    EXPECT_EQ(lefts[231], 192);
    std::vector<i32> expected;
    // Fifteen walls, the last in frame 192; frame 200 no longer fires.
    for (int c = 80; c < 200; c += 8) expected.push_back(c);
    EXPECT_EQ(walls, expected);
    EXPECT_EQ(turret->m_alive, 0);
    EXPECT_EQ(turret->m_work[part::kOffsetX], -47);
    EXPECT_TRUE(AddsTo(kListEffect, kEffectFallingWreck).empty());  // back in, not lost
    EXPECT_TRUE(AddsTo(kListEnemyShot, kItemGun2).empty());

    // Its pod lost, it falls away without an item.
    CEnemy* orphan = AddEnemy(0, 0, kEnemyPodTurret, pod->Handle());
    RunFrames(10);
    // Clearing the flag by hand ends the pod without any loss of its own, so the wreck counted
    // below can only be the turret's.
    pod->m_alive = 0;
    ClearAdds();
    RunFrames(1);
    EXPECT_EQ(orphan->m_alive, 0);
    EXPECT_EQ(AddsTo(kListEffect, kEffectFallingWreck).size(), 1u);
    EXPECT_TRUE(AddsTo(kListEnemyShot, kItemGun2).empty());
    // The turret needs a living pod again, or it would fall away before the shot reaches it.
    pod = AddKeptEnemy(400, 200);

    CEnemy* second = AddEnemy(0, 0, kEnemyPodTurret, pod->Handle());
    RunFrames(30);
    second->m_life = 5;
    AimShot(second, 20);
    ClearAdds();
    RunFrames(1);
    EXPECT_EQ(second->m_alive, 0);
    ASSERT_EQ(AddsTo(kListEnemyShot, kItemGun2).size(), 1u);
    const SpawnEntry wreck = AddsTo(kListEffect, kEffectFallingWreck).at(0);
    EXPECT_EQ(wreck.x, 12);
    EXPECT_EQ(wreck.y, 0);
}

TEST_F(Family2CTest, PodPutsOutTurretsAndTheWarning) {
    Fight f = StartFight(1);
    ClearAdds();
    RunFrames(1100);
    std::vector<SpawnEntry> warnings;
    for (const SpawnEntry& a : AddsTo(kListOverlay, kOverlayWarning)) {
        // Adds pile up over all 1100 frames, so the warning is told from other overlays of its
        // kind by position and param.
        if (a.x == 51 && a.y == 234 && a.param == 0) warnings.push_back(a);  // not its followers
    }
    EXPECT_EQ(warnings.size(), 1u);
    const std::vector<SpawnEntry> turrets = AddsTo(kListEnemy, kEnemyPodTurret);
    ASSERT_EQ(turrets.size(), 1u);
    EXPECT_EQ(turrets[0].param, f.pod->Handle());
}

// ---- missiles and crawlers ----

TEST_F(Family2CTest, MissileSteersBy64AtSixPixelsAFrameAndLeavesSmoke) {
    SetShip(100, 400);
    CEnemy* m = AddEnemy(500, 100, kEnemyHomingMissile, static_cast<u32>(PackHalves(1152, 0)));
    // Fixes the phase of the smoke, which comes in frames whose count is a multiple of four.
    theWorld.m_frameCount = 1;
    for (int n = 0; n < 30 && m->m_alive != 0; ++n) {
        // The expected step is worked out before the frame in the missile's own order: steer from
        // the old position, stretch the velocity to full length, then move. In the first frame the
        // ship is 400 left and 300 down, so the pull of 64 is about -51, 38; the velocity 1152, 0
        // becomes about 1101, 38 and is then stretched to 1536, or 6 pixels a frame. Another order
        // would round differently and fail the exact comparisons.
        i32 dx = 100 - m->m_x, dy = 400 - m->m_y;
        i32 vx = m->m_work[0], vy = m->m_work[1];
        ASSERT_TRUE(SetVectorLength(&dx, &dy, 64));
        vx += dx;
        vy += dy;
        SetVectorLength(&vx, &vy, 1536);
        const i32 x = m->m_work[2] + vx, y = m->m_work[3] + vy;
        ClearAdds();
        RunFrames(1);
        EXPECT_EQ(m->m_work[0], vx);
        EXPECT_EQ(m->m_work[1], vy);
        EXPECT_EQ(m->m_x, x >> 8);
        EXPECT_EQ(m->m_y, y >> 8);
        const std::vector<SpawnEntry> puffs = AddsTo(kListEffect, kEffectBlinkMark);
        ASSERT_EQ(puffs.size(), theWorld.m_frameCount % 4 == 0 ? 1u : 0u);
        if (!puffs.empty()) {
            EXPECT_EQ(puffs[0].x, m->m_x);
        }
    }
    m->m_life = 0;
    RunFrames(1);
    EXPECT_EQ(m->m_alive, 0);
}

TEST_F(Family2CTest, CrawlerPassingTheShipFiresAColumnFastestFirst) {
    SetShip(300, 440);
    CEnemy* c = AddEnemy(400, 300, kEnemyCrawler);
    int frames = 0;
    while (c->m_alive != 0 && frames < 500) {
        // Both records are cleared before each frame, so after the loop they hold just the
        // crawler's last frame. The column and the whole explosion must therefore come in the
        // frame in which it ends.
        ClearShotAdds();
        ClearAdds();
        RunFrames(1);
        ++frames;
        if (c->m_y < 460) {
            EXPECT_TRUE(ShotAdds().empty());
        }
    }
    EXPECT_EQ(c->m_alive, 0);
    EXPECT_EQ(c->m_y, 460);
    EXPECT_LT(c->m_x, 300);
    const std::vector<ShotAdd> shots = ShotAdds();
    ASSERT_EQ(shots.size(), 16u);
    for (size_t k = 1; k < shots.size(); ++k) {
        EXPECT_EQ(shots[k].velocity.x, 0);
        // Upward is negative, so the fastest shot has the smallest value. Together with the check
        // that the last one is still below 0, this shows that the whole column goes up.
        EXPECT_LT(shots[k - 1].velocity.y, shots[k].velocity.y);  // fastest first
        EXPECT_EQ(shots[k].drawsBefore, shots[0].drawsBefore);
    }
    EXPECT_LT(shots[15].velocity.y, 0);
    // Nine explosion steps (frames 0..8): debris on odd frames, one explosion at 4.
    EXPECT_EQ(AddsTo(kListEffect, kEffectExplosion).size(), 1u);
    EXPECT_EQ(AddsTo(kListEffect, kEffectDebris).size() % 4, 0u);
}

// ---- the whole fight ----

std::vector<u64> RunRollingFight() {
    MakeFreshWorld();
    EnemyTest::SetShip(120, 300);
    EnemyTest::SetLevel(600);
    CEnemy* boss = EnemyTest::AddEnemy(800, 384, kEnemyRollingBoss);
    std::vector<u64> digests;
    // Runs until no enemy is left. The cap of 16000 lies above the time-out of 14400, so even a
    // boss that is not destroyed has time to leave.
    for (int frame = 0; frame < 16000 && theWorld.m_enemyList.Count() > 0; ++frame) {
        EnemyTest::RunFrames(1);
        if (frame == 1500) {
            for (const CGameObject* p : EnemyTest::LivingOf(theWorld.m_enemyList, kEnemyRiderPod))
                DestroyEnemy(*const_cast<CEnemy*>(static_cast<const CEnemy*>(p)), 0x12000000);
        }
        // The frame number is tested first, so the pointer is read in this one frame only and not
        // after the boss may have been freed.
        if (frame == 5000 && boss->m_alive != 0) DestroyEnemy(*boss, 0x12000000);
        digests.push_back(WorldDigest());
    }
    return digests;
}

TEST_F(Family2CTest, TheRollingFightRunsTheSameTwice) {
    const std::vector<u64> first = RunRollingFight();
    SetUp();
    const std::vector<u64> second = RunRollingFight();
    ASSERT_EQ(first.size(), second.size());
    // A run that stopped at the cap would have 16000 digests, so this shows that the fight ended
    // by itself.
    EXPECT_LT(first.size(), 16000u);
    // One digest a frame and a stop at the first difference name the exact frame where the two
    // runs part.
    for (size_t k = 0; k < first.size(); ++k) ASSERT_EQ(first[k], second[k]) << k;
}

// ---- parents that were freed ----

TEST_F(Family2CTest, PartsWhoseParentWasFreedCountItAsGone) {
    struct Case {
        const char* name;
        TypeId kind;
        bool handleInX;  // arm pieces and whip links carry their leader in x
        size_t wrecks, items;
    };
    const Case cases[] = {
        {"second wheel", kEnemySecondWheel, false, 0, 0},
        {"rider pod", kEnemyRiderPod, false, 1, 0},
        {"pod turret", kEnemyPodTurret, false, 1, 0},
        {"trail segment", kEnemyTrailSegment, false, 1, 0},
        {"arm piece", kEnemySpringArmPiece, true, 1, 0},
        {"whip link", kEnemyWhipLink, true, 1, 0},
        {"escort", kEnemyPatternEscort, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeFreshWorld();
        SetUp();
        SetShip(100, 240);
        CEnemy* parent = AddKeptEnemy(300, 200);
        const u32 handle = parent->Handle();
        parent->m_alive = 0;
        // An object with its flag cleared is freed by the next frame, after which its handle no
        // longer resolves. The parts are therefore spawned with a handle that is already dead.
        RunFrames(1);  // freed
        ASSERT_EQ(ResolveObject(handle), nullptr);
        const i32 x = c.handleInX ? static_cast<i32>(handle) : PackHalves(300, 200);
        const CEnemy* e = AddEnemy(c.kind == kEnemyPatternEscort ? 300 : x, 200, c.kind,
                                   c.handleInX ? 0u : handle);
        e->m_sprite->destX = 276;  // on the screen, so a wreck shows
        ClearAdds();
        RunFrames(1);
        EXPECT_EQ(e->m_alive, 0);
        EXPECT_EQ(AddsTo(kListEffect, kEffectFallingWreck).size(), c.wrecks);
        EXPECT_EQ(
            AddsTo(kListEnemyShot, kItemGun2).size() + AddsTo(kListEnemyShot, kItemGun3).size(),
            c.items);
    }
}

}  // namespace
