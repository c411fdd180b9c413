// The stage-5 enemies: set-up, the small kinds' fire, turns and exits, the
// wrecks, the circling unit under its controller, the carrier's break-up and
// the three timelines of the scripted enemy.
#include "enemies/stage5/enemy_family27.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "enemies/collision_judge.h"
#include "enemies/enemy_list.h"
#include "enemies/shot_family31.h"
#include "enemies/shot_family32.h"
#include "engine/app/game_world.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/tasks/stage_controllers.h"
#include "flow/tasks/task_family61.h"
#include "player/player_units.h"
#include "tests/support/enemy_fixture.h"
#include "world/effects/effect_family41.h"
#include "world/objects/call_trace.h"
#include "world/objects/object_handles.h"
#include "world/objects/world_digest.h"

namespace {

using Family27Test = EnemyTest;

// Levels at which every roll fires, and at which none does.
constexpr i32 kAlwaysFires = 2000;

constexpr TypeId kWreckKinds[] = {0x27000001, 0x27000002, 0x27000003, 0x27000004,
                                  0x27000005, 0x27000006, 0x27000007, 0x27000008,
                                  0x27000009, 0x2700000c, 0x2700000d, 0x2700000e};

// A task that only stays alive: the controller of a formation.
CGameObject* AddStandInTask() {
    CGameObject* t = theWorld.m_taskList.Add(MakeSpawnRecord(600, 240, 0x6f0000ff, 0u));
    t->m_update = &EnemyTest::KeepAlive;
    return t;
}

// Runs frames until the enemy has died (or max frames); the frame of its death.
int RunUntilDead(const CEnemy* e, int max) {
    for (int f = 1; f <= max; ++f) {
        EnemyTest::RunFrames(1);
        if (e->m_alive == 0) return f;
    }
    return -1;
}

TEST_F(Family27Test, SetUpOfEveryKind) {
    struct Case {
        TypeId kind;
        u32 param;
        i32 size, life, shotValue;
        u8 hittable, visible;
        RECT src;
        i32 work[6];
    };
    constexpr i32 x = 400;
    constexpr i32 y = 200;
    CGameObject* controller = AddStandInTask();
    controller->m_work[1] = 7;
    const u32 h = controller->Handle();
    const i32 hi = static_cast<i32>(h);
    const Case cases[] = {
        {0x27000001, 0, 24, 24, 832, 1, 1, {240, 0, 287, 47}, {3200, 800, -48, 0, 0, 0}},
        {0x27000002, 1, 24, 20, 768, 1, 1, {288, 0, 335, 47}, {-20, 3, 1, 0, 0, 0}},
        {0x27000003, 3, 24, 60, 960, 1, 1, {336, 0, 383, 47}, {-48, 0, 3, 0, 0, 0}},
        {0x27000004, 150, 24, 140, 896, 1, 1, {384, 0, 431, 47}, {-18, 3200, 0, 150, 0, 0}},
        {0x27000005, 1, 24, 30, 768, 1, 1, {432, 0, 479, 47}, {-12, 1600, 0, 1, 0, 0}},
        {0x27000006, 0, 24, 50, 768, 1, 1, {240, 96, 287, 143}, {0, 0, 2, 0, 0, 0}},
        {0x27000007, 1, 24, 1, 640, 1, 1, {288, 96, 335, 143}, {1, 0, 0, 0, 0, 0}},
        {0x27000008, 1, 24, 30, 832, 1, 1, {336, 96, 383, 143}, {-12, 1, 1, 0, 0, 0}},
        {0x27000009, 2, 24, 60, 896, 1, 1, {384, 96, 431, 143}, {-24, 0, 2, 0, 0, 0}},
        {0x2700000a, h, 24, 50, 0, 1, 1, {432, 96, 479, 143}, {0, hi, 7, 6400, 3200, 1}},
        {0x2700000b, 0, 24, 1, 704, 1, 1, {240, 192, 287, 239}, {0, 0, 6400, 3200, 0, 0}},
        {0x2700000c, 1, 48, 200, -640, 1, 1, {192, 240, 287, 335}, {0, 0, 8, 1, 0, 0}},
        {0x2700000d, 2, 48, 640, 768, 1, 1, {288, 240, 383, 335}, {0, -1, 2, 0, 0, 0}},
        {0x2700000e, 2, 48, 50, 0, 0, 0, {384, 240, 479, 335}, {2, 0, 0, 3200, 1600, 0}},
        {0x2700000f, 0, 120, 8000, 0, 1, 1, {0, 0, 239, 239}, {6400, 3200, -48, 0, 0, 0}},
        {0x27000010, 7, 96, 1280, 0, 0, 1, {0, 240, 191, 431}, {0, 0, 0, 0, 0, 2}},
    };
    for (const Case& c : cases) {
        const u64 before = Draws();
        const CEnemy* e = AddEnemy(x, y, c.kind, c.param);
        SCOPED_TRACE(testing::Message() << std::hex << c.kind);
        EXPECT_EQ(e->m_size, c.size);
        EXPECT_EQ(e->m_life, c.life);
        EXPECT_EQ(e->m_shotValue, c.shotValue);
        EXPECT_EQ(e->m_hittable, c.hittable);
        EXPECT_EQ(e->m_sprite->visible, c.visible);
        EXPECT_EQ(e->m_sprite->slot, 2);
        EXPECT_EQ(e->m_sprite->src, c.src);
        EXPECT_EQ(e->m_sprite->destX, x - c.size);
        EXPECT_EQ(e->m_sprite->destY, y - c.size);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(e->m_work[i], c.work[i]) << "word " << i;
        EXPECT_EQ(Draws(), before);
        EXPECT_NE(e->m_update, &CGameObject::EndAtOnce);
    }
    // Below the middle height the words that depend on it turn.
    EXPECT_EQ(AddEnemy(x, 240, 0x27000002)->m_work[1], -3);
    EXPECT_EQ(AddEnemy(x, 241, 0x27000006)->m_work[2], -2);
    EXPECT_EQ(AddEnemy(x, 240, 0x27000008)->m_work[1], -1);
    EXPECT_EQ(AddEnemy(100, y, 0x2700000d)->m_work[1], 1);
    const CEnemy* low = AddEnemy(x, 241, 0x2700000f);
    EXPECT_EQ(low->m_work[2], -32);
    EXPECT_EQ(low->m_work[3], -32);
    // A controller that does not resolve gives a heading step of 0.
    EXPECT_EQ(AddEnemy(x, y, kEnemyFormationChild, 0x7777u)->m_work[2], 0);

    // The wreck copies the destroyed enemy: its size, the cell under its cell
    // and its destination.
    CEnemy* gunship = AddEnemy(300, 100, 0x2700000c);
    const CEnemy* wreck = AddEnemy(300, 100, kEnemyRisingWreck, gunship->Handle());
    EXPECT_EQ(wreck->m_size, 48);
    EXPECT_EQ(wreck->m_life, 1);
    EXPECT_EQ(wreck->m_sprite->src, (RECT{192, 336, 287, 431}));
    EXPECT_EQ(wreck->m_sprite->destX, 252);
    EXPECT_EQ(wreck->m_sprite->destY, 52);
    EXPECT_EQ(wreck->m_work[1], 3200);
}

TEST_F(Family27Test, OtherIdsAndAWreckOfNothingGetNoRoutine) {
    ExpectNoRoutine({0x27000000u, 0x27000012u, 0x270000ffu, 0x27000101u});
    // The destroyed enemy already freed (or a plain number): nothing to copy.
    const u32 handle = FreedEnemyHandle();
    for (const u32 param : {handle, 12345u}) ExpectNoRoutine({kEnemyRisingWreck}, param);
}

TEST_F(Family27Test, SmallKindsFireTurnAndLeave) {
    struct Case {
        TypeId kind;
        i32 x, y;
        u32 param;
        std::vector<int> fireFrames;  // one per bullet
        int deathFrame;
        i32 fireX;  // where every bullet leaves from (0: not checked)
    };
    const Case cases[] = {
        // Passing x 307, then at the bottom of its loop; it leaves below.
        {0x27000001, 640, 240, 0, {56, 104}, 161, 0},
        // Two shots 32 frames apart once it has braked.
        {0x27000003, 700, 200, 2, {78, 110}, -1, 0},
        // Twice in 128 frames, one bullet and a twin each time; leaves right after 720.
        {0x27000004,
         640,
         200,
         150,
         {111, 111, 111, 127, 127, 127, 239, 239, 239, 255, 255, 255, 367, 367, 367,
          383, 383, 383, 495, 495, 495, 511, 511, 511, 623, 623, 623, 639, 639, 639},
         738,
         0},
        // Back from beyond -240 at 6 a frame, firing at x 472.
        {0x27000005, 640, 240, 1, {194}, 226, 472},
        // Only where x lands on 400 and 120; slows to 1 a frame past -24.
        {0x27000006, 600, 100, 0, {50, 120}, 216, 0},
        // Fires where x lands on 616: coming in, and back after its turn left of 160.
        {0x27000008, 640, 100, 1, {2, 188}, 200, 616},
        // Shots at its counts 111, 127, 175 and 191.
        {0x27000009, 700, 100, 4, {134, 150, 198, 214}, -1, 568},
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        SetUp();
        SetShip(100, 240);
        SetLevel(kAlwaysFires);
        SCOPED_TRACE(testing::Message() << std::hex << c.kind);
        const CEnemy* e = AddEnemy(c.x, c.y, c.kind, c.param);
        int death = 0;
        const ShotWatch w = WatchShots(e, 3000, &death);
        EXPECT_EQ(w.fireFrames, c.fireFrames);
        if (c.deathFrame > 0) {
            EXPECT_EQ(death, c.deathFrame);
        } else {
            EXPECT_GT(death, 0);  // it does leave
        }
        for (const POINT& p : w.from) {
            if (c.fireX != 0) {
                EXPECT_EQ(p.x, c.fireX);
            }
        }
    }
}

TEST_F(Family27Test, ExitsOfTheGunships) {
    SetShip(100, 240);
    SetLevel(kAlwaysFires);
    // The braking gunner swings back out to the left.
    const CEnemy* gunner = AddEnemy(700, 200, 0x27000003, 1);
    EXPECT_GT(RunUntilDead(gunner, 2000), 0);
    EXPECT_LE(gunner->m_x, -24);
    // The curving gunner leaves left after its shots.
    const CEnemy* curving = AddEnemy(700, 100, 0x27000009, 1);
    EXPECT_GT(RunUntilDead(curving, 2000), 0);
    EXPECT_LE(curving->m_x, -24);

    // The spiral gunship: a stream of 16 shots in every 32 frames, turning
    // 22.5 degrees a shot, always fired; it brakes past x 480 and after frame
    // 600 leaves up and to the left.
    MakeFreshWorld();
    SetUp();
    SetShip(100, 240);
    SetLevel(kAlwaysFires);
    CEnemy* spiral = AddEnemy(0, 0, 0x2700000c, 1);
    RunFrames(15);
    EXPECT_TRUE(ShotAdds().empty());
    const u64 before = Draws();
    RunFrames(17);
    ASSERT_EQ(ShotAdds().size(), 16u);
    EXPECT_EQ(Draws(), before);
    EXPECT_GT(ShotAdds()[0].velocity.x, 0);  // 22.5 degrees: right and down
    EXPECT_GT(ShotAdds()[0].velocity.y, 0);
    EXPECT_LT(ShotAdds()[4].velocity.x, 0);  // 112.5 degrees
    RunFrames(100);
    EXPECT_EQ(spiral->m_x, 516);
    EXPECT_EQ(spiral->m_y, 516);
    RunFrames(599 - 132);
    EXPECT_EQ(spiral->m_x, 516);  // stopped until frame 600
    const int death = RunUntilDead(spiral, 500);
    EXPECT_GT(death, 0);
    EXPECT_LT(spiral->m_x, 516);

    // The crossing gunship fires at a random point of the screen every 8
    // frames (the y draw first) and ends after its passes.
    MakeFreshWorld();
    SetUp();
    SetShip(100, 240);
    SetLevel(kAlwaysFires);
    CEnemy* crossing = AddEnemy(700, 100, 0x2700000d, 1);
    RunFrames(7);
    const std::vector<i32> next = PeekDraws(3);
    RunFrames(1);
    ASSERT_EQ(ShotAdds().size(), 1u);
    const POINT v = ShotAdds()[0].velocity;
    const i32 tx = next[1] % 640 - crossing->m_x;
    const i32 ty = next[0] % 480 - crossing->m_y;
    EXPECT_EQ(v.x > 0, tx > 0);
    EXPECT_EQ(v.y > 0, ty > 0);
    EXPECT_EQ(crossing->m_hittable, crossing->m_x > -48 && crossing->m_x < 688 ? 1 : 0);
    int reentries = 0;
    i32 lastX = crossing->m_x;
    for (int f = 0; f < 3000 && crossing->m_alive != 0; ++f) {
        RunFrames(1);
        if (lastX < -300 && crossing->m_x > -100) {
            reentries += 1;
            EXPECT_EQ(crossing->m_y, 240);  // at the ship's height
        }
        lastX = crossing->m_x;
    }
    EXPECT_EQ(crossing->m_alive, 0);
    EXPECT_EQ(crossing->m_work[2], 0);
    EXPECT_EQ(reentries, 1);  // back in from the left once, then out past the right
}

TEST_F(Family27Test, CruiserSpawnedAtX320NeverMovesAndFiresOncePast420) {
    SetShip(100, 240);
    SetLevel(kAlwaysFires);
    const CEnemy* still = AddEnemy(320, 200, 0x27000007, 1);
    RunFrames(3000);
    EXPECT_EQ(still->m_alive, 1);
    EXPECT_EQ(still->m_x, 320);
    EXPECT_TRUE(ShotAdds().empty());

    MakeFreshWorld();
    SetUp();
    SetShip(100, 240);
    SetLevel(kAlwaysFires);
    const CEnemy* c = AddEnemy(-24, 200, 0x27000007, 1);
    int death = 0;
    const ShotWatch w = WatchShots(c, 3000, &death);
    ASSERT_EQ(w.fireFrames.size(), 1u);
    EXPECT_GT(w.from[0].x, 420);
    EXPECT_GT(death, 0);
    EXPECT_GE(c->m_x, 664);
}

TEST_F(Family27Test, RammerReleasesItsCopiesEvery16FramesThenRamsItself) {
    SetShip(100, 240);
    CEnemy* r = AddEnemy(600, 240, kEnemyRammerFile, 3);
    const std::vector<i32> draws = PeekDraws(3);
    RunFrames(15);
    EXPECT_TRUE(AddsTo(kListEnemy, kEnemyRammerFile).size() == 1);  // itself
    ClearAdds();
    RunFrames(1);
    std::vector<SpawnEntry> copies = AddsTo(kListEnemy, kEnemyRammerFile);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].x, 688);
    EXPECT_EQ(copies[0].y, draws[0] % 570 - 45);
    EXPECT_EQ(copies[0].param, 0u);
    RunFrames(32);
    copies = AddsTo(kListEnemy, kEnemyRammerFile);
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[1].y, draws[1] % 570 - 45);
    EXPECT_EQ(copies[2].y, draws[2] % 570 - 45);
    // Frame 48 released the last copy; it still stands hidden.
    EXPECT_EQ(r->m_x, 600);
    EXPECT_EQ(r->m_hittable, 0);
    EXPECT_EQ(r->m_sprite->visible, 0);
    RunFrames(1);
    EXPECT_EQ(r->m_hittable, 1);
    EXPECT_EQ(r->m_sprite->visible, 1);
    EXPECT_LT(r->m_x, 600);  // toward the ship along a flattened aim
    EXPECT_EQ(r->m_y, 240);
    EXPECT_NEAR(r->m_work[1], -80, 1);  // 10 pixels a frame in eighths
    EXPECT_EQ(r->m_work[2], 0);
    EXPECT_GT(RunUntilDead(r, 200), 0);
}

TEST_F(Family27Test, EveryWreckKindLeavesOneRisingWreck) {
    for (const TypeId kind : kWreckKinds) {
        MakeFreshWorld();
        SetUp();
        SetShip(100, 440);
        SCOPED_TRACE(testing::Message() << std::hex << kind);
        CEnemy* e = AddEnemy(400, 200, kind, 1);
        RunFrames(1);
        if (kind == kEnemyRammerFile) {
            e->m_hittable = 1;  // as when it flies
        }
        const i32 size = e->m_size;
        DestroyEnemy(*e, 0x12000000);
        ClearAdds();
        RunFrames(1);
        EXPECT_EQ(e->m_alive, 0);
        const std::vector<SpawnEntry> wrecks = AddsTo(kListEnemy, kEnemyRisingWreck);
        ASSERT_EQ(wrecks.size(), 1u);
        EXPECT_EQ(wrecks[0].x, e->m_x);
        EXPECT_EQ(wrecks[0].y, e->m_y);
        const std::vector<const CGameObject*> living =
            LivingOf(theWorld.m_enemyList, kEnemyRisingWreck);
        ASSERT_EQ(living.size(), 1u);
        const CGameObject* w = living[0];
        EXPECT_EQ(w->m_size, size);
        EXPECT_EQ(w->m_sprite->src.top, e->m_sprite->src.top + 2 * size);
        EXPECT_EQ(w->m_sprite->src.left, e->m_sprite->src.left);
    }
}

TEST_F(Family27Test, WreckRisesToOnePixelAFrameAndCanOnlyBeShot) {
    SetShip(100, 440);
    CGameObject* ship = AddHittableShip(300, 200);
    ship->m_update = &EnemyTest::KeepAlive;
    CEnemy* gunship = AddEnemy(300, 100, 0x2700000d, 1);
    DestroyEnemy(*gunship, 0x12000000);
    ClearAdds();
    RunFrames(1);
    const std::vector<const CGameObject*> living =
        LivingOf(theWorld.m_enemyList, kEnemyRisingWreck);
    ASSERT_EQ(living.size(), 1u);
    CEnemy* w = const_cast<CEnemy*>(static_cast<const CEnemy*>(living[0]));
    // Speeds 1/32, 2/32, ... up to 32/32 a frame.
    std::vector<i32> ys{w->m_y};
    for (int f = 0; f < 40; ++f) {
        ship->m_y = w->m_y;  // the ship sits on the wreck all the while
        RunFrames(1);
        ys.push_back(w->m_y);
    }
    EXPECT_EQ(ship->m_life, 1);  // contact never costs the ship
    EXPECT_EQ(ys[39] - ys[40], 1);
    EXPECT_EQ(ys[38] - ys[39], 1);
    EXPECT_LE(ys[0] - ys[10], 2);
    EXPECT_EQ(w->m_sprite->destY, w->m_y - 48);
    // Destroyed by the judge it gets no burst, and it ends.
    ClearAdds();
    DestroyEnemy(*w, 0x12000000);
    EXPECT_TRUE(AddsTo(kListTask, kTaskExplosionBurst).empty());
    EXPECT_EQ(AddsTo(kListEffect, kEffectExplosion).size(), 1u);
    RunFrames(1);
    EXPECT_EQ(w->m_alive, 0);
    // The same contact with another enemy costs the ship.
    CEnemy* other = AddKeptEnemy(300, ship->m_y);
    other->m_size = 24;
    other->m_life = 10;
    other->m_hittable = 1;
    RunFrames(1);
    EXPECT_EQ(ship->m_life, 0);

    // Unhit, it ends once its picture has left the top.
    MakeFreshWorld();
    SetUp();
    CEnemy* small = AddEnemy(300, 60, 0x27000001);
    DestroyEnemy(*small, 0x12000000);
    RunFrames(1);
    const CEnemy* rising =
        static_cast<const CEnemy*>(LivingOf(theWorld.m_enemyList, kEnemyRisingWreck).at(0));
    i32 lastDest = rising->m_sprite->destY;
    while (rising->m_alive != 0) {
        lastDest = rising->m_sprite->destY;
        RunFrames(1);
    }
    EXPECT_GT(lastDest + 96, 0);
    EXPECT_LE(rising->m_sprite->destY + 96, 0);
}

TEST_F(Family27Test, WreckIsLeftAlsoWhenTheExitEndsItThatFrame) {
    // A stepper destroyed on the frame it reaches -84.
    CEnemy* e = AddEnemy(-80, 100, 0x27000006);
    e->m_x = -83;
    DestroyEnemy(*e, 0x12000000);
    ClearAdds();
    RunFrames(1);
    EXPECT_EQ(e->m_x, -84);
    EXPECT_EQ(e->m_alive, 0);
    EXPECT_EQ(AddsTo(kListEnemy, kEnemyRisingWreck).size(), 1u);
}

TEST_F(Family27Test, DestroyedTestFirstKindsEndBeforeMoving) {
    CEnemy* gunship = AddKeptEnemy(300, 100);
    for (const TypeId kind : {kEnemyTimelineEscort, kEnemyItemDropBoss, kEnemyRisingWreck}) {
        SCOPED_TRACE(testing::Message() << std::hex << kind);
        CEnemy* e = AddEnemy(300, 200, kind, gunship->Handle());
        e->m_life = 0;
        e->m_hittable = 0;
        ClearAdds();
        ClearShotAdds();
        const u64 before = Draws();
        RunFrames(1);
        EXPECT_EQ(e->m_alive, 0);
        EXPECT_EQ(e->m_x, 300);
        EXPECT_EQ(e->m_y, 200);
        EXPECT_EQ(Draws(), before);
        EXPECT_TRUE(AddsTo(kListEnemyShot).empty());
        EXPECT_TRUE(AddsTo(kListTask).empty());
    }
}

TEST_F(Family27Test, CirclingUnitCountsOneKillDeparturesAndBreaksUpWithItsController) {
    SetShip(100, 240);
    CGameObject* controller = AddStandInTask();
    controller->m_work[1] = 2;
    controller->m_work[2] = 5;
    CEnemy* u = AddEnemy(300, 240, kEnemyFormationChild, controller->Handle());
    RunFrames(3);
    // 30 frames in every 90 it turns twice as fast.
    EXPECT_EQ(u->m_work[2], 5);
    DestroyEnemy(*u, 0x12000000);
    RunFrames(1);
    EXPECT_EQ(controller->m_work[2], 4);
    EXPECT_EQ(u->m_alive, 1);
    EXPECT_EQ(u->m_life, -1);
    EXPECT_EQ(u->m_hittable, 1);
    EXPECT_EQ(u->m_sprite->src, (RECT{432, 144, 479, 191}));
    // What a laser leaves is put back to -1 and counts nothing.
    u->m_life = -65;
    RunFrames(1);
    EXPECT_EQ(u->m_life, -1);
    EXPECT_EQ(controller->m_work[2], 4);
    EXPECT_EQ(u->m_sprite->src, (RECT{432, 144, 479, 191}));
    RunFrames(55);  // frame 60
    EXPECT_EQ(u->m_work[5], 2);
    RunFrames(30);  // frame 90
    EXPECT_EQ(u->m_work[5], 1);
}

TEST_F(Family27Test, CirclingUnitLeavesFromFrame91AndBreaksUpWithoutItsController) {
    SetShip(100, 240);
    // Off the screen before frame 91 it stays; from frame 91 it leaves and counts.
    CGameObject* controller = AddStandInTask();
    CEnemy* far = AddEnemy(1400, 240, kEnemyFormationChild, controller->Handle());
    RunFrames(90);
    EXPECT_EQ(far->m_alive, 1);
    EXPECT_EQ(controller->m_work[4], 0);
    RunFrames(1);
    EXPECT_EQ(far->m_alive, 0);
    EXPECT_EQ(controller->m_work[4], 1);

    // Its controller gone: an explosion, then four debris of two draws each (y first).
    CGameObject* second = AddStandInTask();
    CEnemy* u = AddEnemy(300, 240, kEnemyFormationChild, second->Handle());
    RunFrames(3);
    second->m_alive = 0;  // as its list leaves it when its routine ends
    const std::vector<i32> next = PeekDraws(9);
    ClearAdds();
    const std::vector<POINT> velocities = DebrisVelocitiesOver(1);
    EXPECT_EQ(u->m_alive, 0);
    const std::vector<SpawnEntry> effects = AddsTo(kListEffect);
    ASSERT_EQ(effects.size(), 5u);
    EXPECT_EQ(effects[0].typeId, kEffectExplosion);
    EXPECT_EQ(effects[0].x, u->m_x);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(effects[1 + k].typeId, kEffectDebris);
    ASSERT_EQ(velocities.size(), 4u);
    // The explosion's own set-up makes the first draw.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(velocities[k].y, (next[1 + 2 * k] & 31) - 15);
        EXPECT_EQ(velocities[k].x, (next[2 + 2 * k] & 31) - 15);
    }
}

TEST_F(Family27Test, KindsGivenTheHandleOfAFreedParentReadNothing) {
    CGameObject* controller = AddStandInTask();
    controller->m_work[1] = 9;
    const u32 handle = controller->Handle();
    const u32 before = AddEnemy(300, 240, kEnemyFormationChild, handle)->Handle();
    controller->m_update = &CGameObject::EndAtOnce;
    RunFrames(3);  // ended, then freed
    ASSERT_EQ(ResolveObject(handle), nullptr);
    EXPECT_EQ(ResolveObject(before), nullptr);  // broke up when its controller ended
    // Spawned with the freed handle: heading step 0; it breaks up at once.
    CEnemy* after = AddEnemy(300, 240, kEnemyFormationChild, handle);
    EXPECT_EQ(after->m_work[2], 0);
    ClearAdds();
    RunFrames(1);
    EXPECT_EQ(after->m_alive, 0);
    EXPECT_EQ(AddsTo(kListEffect, kEffectExplosion).size(), 1u);
}

TEST_F(Family27Test, CarrierBreaksUpBelow4000WithoutPoints) {
    CEnemy* c = AddEnemy(500, 200, kEnemyItemDropBoss);
    RunFrames(2);
    c->m_life = 4000;
    RunFrames(1);
    EXPECT_EQ(c->m_alive, 1);
    c->m_life = 3999;
    ClearAdds();
    trace.clear();
    RunFrames(1);
    EXPECT_EQ(c->m_alive, 0);
    const std::vector<SpawnEntry> tasks = AddsTo(kListTask, kTaskExplosionBurst);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].param, 120u);
    EXPECT_EQ(tasks[0].x, c->m_x);
    EXPECT_EQ(tasks[0].y, c->m_y);
    const std::vector<SpawnEntry> items = AddsTo(kListEnemyShot);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], (SpawnEntry{kListEnemyShot, c->m_x, c->m_y - 60, kItemKunMedal, 0, 0}));
    EXPECT_EQ(items[1], (SpawnEntry{kListEnemyShot, c->m_x, c->m_y + 60, kItemKunMedal, 0, 0}));
    EXPECT_EQ(items[2], (SpawnEntry{kListEnemyShot, c->m_x, c->m_y, kItemShouMedal, 0, 0}));
    for (const std::string& t : trace)
        EXPECT_EQ(t.find("score.OnEnemyDestroyed"), std::string::npos);
}

TEST_F(Family27Test, EscortTurnsToTheShipForFifteenCyclesAndFiresEach) {
    SetShip(400, 240);
    SetLevel(kAlwaysFires);
    CEnemy* e = AddEnemy(100, 240, kEnemyTimelineEscort);
    int death = 0;
    const ShotWatch w = WatchShots(e, 2000, &death);
    ASSERT_GE(w.fireFrames.size(), 3u);
    EXPECT_EQ(w.fireFrames[0], 25);
    EXPECT_EQ(w.fireFrames[1], 97);
    EXPECT_EQ(w.fireFrames[2], 169);
    EXPECT_GT(death, 15 * 72);  // not before its 16th cycle
    EXPECT_GE(e->m_x, 665);
}

// ---- The timeline enemy -------------------------------------------------

struct TimelineRun {
    std::vector<SpawnEntry> warnings;
    std::vector<int> warningFrames;
    std::vector<SpawnEntry> escorts;
    std::vector<int> escortFrames;
    int firstHittable = -1;
    int death = -1;
};

TimelineRun RunTimeline(EnemyTest& t, u32 param, int frames, std::vector<POINT>* path = nullptr) {
    TimelineRun run;
    const CEnemy* e = EnemyTest::AddEnemy(320, 240, kEnemyTimelineBoss, param);
    for (int f = 1; f <= frames; ++f) {
        t.ClearAdds();
        EnemyTest::RunFrames(1);
        for (const SpawnEntry& a : t.AddsTo(kListOverlay, kOverlayWarning)) {
            if (a.param != 0) continue;  // the marker's own followers
            run.warnings.push_back(a);
            run.warningFrames.push_back(f);
        }
        for (const SpawnEntry& a : t.AddsTo(kListEnemy, kEnemyTimelineEscort)) {
            run.escorts.push_back(a);
            run.escortFrames.push_back(f);
        }
        if (path != nullptr) path->push_back(POINT{e->m_x, e->m_y});
        if (run.firstHittable < 0 && e->m_hittable != 0) run.firstHittable = f;
        if (e->m_alive == 0) {
            run.death = f;
            break;
        }
        // Escorts would multiply: end them at once.
        for (CGameObject* o = theWorld.m_enemyList.Head(); o != nullptr; o = o->m_next) {
            if (o->m_typeId == kEnemyTimelineEscort) o->m_update = &CGameObject::EndAtOnce;
        }
    }
    return run;
}

TEST_F(Family27Test, TimelinesEventsAndWarnings) {
    struct Case {
        u32 param;
        int firstHittable;
        std::vector<int> warningFrames;
        std::vector<POINT> warnings;
    };
    const Case cases[] = {
        {0,
         10,
         {272, 400, 590, 680, 815, 1010},
         {{24, 80}, {616, 360}, {80, 48}, {400, 48}, {616, 90}, {24, 48}}},
        {1,
         45,
         {240, 620, 865, 1050, 1230},
         {{24, 240}, {560, 48}, {24, 240}, {24, 432}, {616, 48}}},
        {2,
         80,
         {256, 650, 815, 1090, 1190},
         {{24, 400}, {240, 48}, {616, 390}, {616, 432}, {24, 48}}},
        // Loop 1: mirrored through the centre.
        {3,
         10,
         {272, 400, 590, 680, 815, 1010},
         {{616, 400}, {24, 120}, {560, 432}, {240, 432}, {24, 390}, {616, 432}}},
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        SetUp();
        SetShip(100, 240);
        SCOPED_TRACE(testing::Message() << "param " << c.param);
        const TimelineRun run = RunTimeline(*this, c.param, 1485);
        EXPECT_EQ(run.firstHittable, c.firstHittable);
        EXPECT_EQ(run.warningFrames, c.warningFrames);
        ASSERT_EQ(run.warnings.size(), c.warnings.size());
        for (size_t k = 0; k < c.warnings.size(); ++k) {
            EXPECT_EQ(run.warnings[k].x, c.warnings[k].x) << k;
            EXPECT_EQ(run.warnings[k].y, c.warnings[k].y) << k;
            EXPECT_EQ(run.warnings[k].param, 0u);
        }
        EXPECT_TRUE(run.escorts.empty());  // none before loop 2
    }
}

TEST_F(Family27Test, TimelineAPathAndItsMirror) {
    SetShip(100, 240);
    std::vector<POINT> path;
    RunTimeline(*this, 0, 420, &path);
    struct At {
        int frame;
        POINT p;
    };
    const At points[] = {
        {9, {320, 240}},                       // stands where it was spawned until its first event
        {10, {540, -94}},                      // placed, falling at 6
        {36, {540, 62}},   {37, {540, 67}},    // braking from frame 37
        {43, {539, 77}},   {57, {420, 77}},    // accelerating left from 43
        {109, {-360, 77}}, {110, {-360, 77}},  // stopped
        {332, {-84, 80}},  {411, {864, 80}},  {412, {864, 80}},
    };
    for (const At& a : points) {
        EXPECT_EQ(path[a.frame - 1].x, a.p.x) << a.frame;
        EXPECT_EQ(path[a.frame - 1].y, a.p.y) << a.frame;
    }
    // In loop 1 the same frames are shown mirrored through (320, 240).
    MakeFreshWorld();
    SetUp();
    SetShip(100, 240);
    std::vector<POINT> mirrored;
    RunTimeline(*this, 3, 420, &mirrored);
    for (const At& a : points) {
        if (a.frame < 10) continue;
        EXPECT_EQ(mirrored[a.frame - 1].x, 640 - a.p.x) << a.frame;
        EXPECT_EQ(mirrored[a.frame - 1].y, 480 - a.p.y) << a.frame;
    }
    const CEnemy* e =
        static_cast<const CEnemy*>(LivingOf(theWorld.m_enemyList, kEnemyTimelineBoss).at(0));
    EXPECT_EQ(e->m_sprite->destX, e->m_x - 96);
    EXPECT_EQ(e->m_sprite->destY, e->m_y - 96);
}

TEST_F(Family27Test, TimelineAimFlies12PixelsAFrameAtTheShip) {
    SetShip(-100, 400);  // straight below the aim point (-100, -100)
    std::vector<POINT> path;
    RunTimeline(*this, 0, 1075, &path);
    EXPECT_EQ(path[1069].x, -100);
    EXPECT_NEAR(path[1069].y, -100 + 12, 1);
    EXPECT_NEAR(path[1074].y - path[1073].y, 12, 1);
    EXPECT_EQ(path[1074].x, -100);
}

TEST_F(Family27Test, TimelineLoopsEscortsAndEnd) {
    struct Case {
        u32 param;
        int death;  // 1485 frames a loop, 6 - param / 3 loops
        std::vector<int> escortFrames;
        POINT escortAt;
    };
    const Case cases[] = {
        // Loops 4 and 5 of timeline A: every 256 frames, then every 128 mirrored.
        {12,
         2970,
         {256, 512, 768, 1024, 1280, 1485 + 128, 1485 + 256, 1485 + 384, 1485 + 512, 1485 + 640,
          1485 + 768, 1485 + 896, 1485 + 1024, 1485 + 1152, 1485 + 1280, 1485 + 1408},
         {664, 80}},
        // Loop 5 of timeline C: once, mirrored, every 128 frames.
        {17, 1485, {128, 256, 384, 512, 640, 768, 896, 1024, 1152, 1280, 1408}, {-24, 80}},
        // Loop 2 of timeline B: once at 1024; then loops 3, 4 and 5.
        {7, 4 * 1485, {1024, 1485 + 512, 1485 + 1024}, {664, 240}},
        // A param of 18 starts past the last loop and ends after one, its
        // escorts every 64 frames.
        {18, 1485, {64, 128, 192}, {664, 80}},
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        SetUp();
        SetShip(100, 240);
        SCOPED_TRACE(testing::Message() << "param " << c.param);
        const TimelineRun run = RunTimeline(*this, c.param, 4 * 1485 + 10);
        EXPECT_EQ(run.death, c.death);
        std::vector<int> frames(
            run.escortFrames.begin(),
            run.escortFrames.begin() + std::min(run.escortFrames.size(), c.escortFrames.size()));
        EXPECT_EQ(frames, c.escortFrames);
        if (!run.escorts.empty()) {
            EXPECT_EQ(run.escorts[0].x, c.escortAt.x);
            EXPECT_EQ(run.escorts[0].y, c.escortAt.y);
        }
        EXPECT_TRUE(AddsTo(kListTask, kTaskExplosionBurst).empty());  // it flew off
    }
    // Param 5: timeline C five times, mirrored in loops 1, 3 and 5.
    MakeFreshWorld();
    SetUp();
    SetShip(100, 240);
    const TimelineRun five = RunTimeline(*this, 5, 5 * 1485 + 10);
    EXPECT_EQ(five.death, 5 * 1485);
    ASSERT_EQ(five.warnings.size(), 25u);
    EXPECT_EQ(five.warnings[0].x, 616);               // loop 1 mirrored
    EXPECT_EQ(five.warnings[5].x, 24);                // loop 2 not
    EXPECT_EQ(five.warnings[10].x, 616);              // loop 3 mirrored
    EXPECT_EQ(five.escortFrames.at(0), 1485 + 1024);  // from loop 2
}

TEST_F(Family27Test, DestroyedTimelineEnemyBurstsWhereItIsShown) {
    SetShip(100, 240);
    CEnemy* e = AddEnemy(320, 240, kEnemyTimelineBoss, 3);
    RunFrames(20);
    EXPECT_EQ(e->m_x, 100);  // 640 - 540
    e->m_life = 0;
    e->m_hittable = 0;
    ClearAdds();
    RunFrames(1);
    EXPECT_EQ(e->m_alive, 0);
    const std::vector<SpawnEntry> bursts = AddsTo(kListTask, kTaskExplosionBurst);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0].param, 72u);
    EXPECT_EQ(bursts[0].x, e->m_x);
    EXPECT_EQ(bursts[0].y, e->m_y);
    EXPECT_EQ(e->m_x, 100);
    EXPECT_GT(e->m_y, 240);  // mirrored: below the centre
}

std::vector<u64> RunStage5Scene() {
    MakeFreshWorld();
    EnemyTest::SetShip(120, 260);
    EnemyTest::SetLevel(400);
    CGameObject* controller = AddStandInTask();
    controller->m_work[1] = 3;
    for (TypeId kind = 0x27000001; kind <= 0x27000010; ++kind) {
        const i32 y = 40 + static_cast<i32>(kind & 0xff) * 24;
        const u32 param = kind == kEnemyFormationChild ? controller->Handle()
                          : kind == kEnemyTimelineBoss ? 4u
                                                       : 2u;
        EnemyTest::AddEnemy(kind == kEnemyLeftCruiser ? -24 : 600, y, kind, param);
    }
    std::vector<u64> digests;
    for (int frame = 0; frame < 3000; ++frame) {
        EnemyTest::RunFrames(1);
        if (frame % 97 == 50) {
            for (CGameObject* o = theWorld.m_enemyList.Head(); o != nullptr; o = o->m_next) {
                if (o->m_life > 0 && o->m_typeId != kEnemyRisingWreck) {
                    DestroyEnemy(*static_cast<CEnemy*>(o), 0x12000000);
                    break;
                }
            }
        }
        if (frame == 1500) controller->m_update = &CGameObject::EndAtOnce;
        digests.push_back(WorldDigest());
    }
    return digests;
}

TEST_F(Family27Test, EveryKindInOneSceneRunsTheSameTwice) {
    const std::vector<u64> first = RunStage5Scene();
    SetUp();
    const std::vector<u64> second = RunStage5Scene();
    ASSERT_EQ(first.size(), second.size());
    for (size_t k = 0; k < first.size(); ++k) ASSERT_EQ(first[k], second[k]) << k;
}

}  // namespace
