// The third stage's small kinds: set-up, the warp-in column, the blinking
// turret, the dart carrier, the bomb and the ghost dasher against the judge.
#include "enemies/stage3/enemy_family25.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "enemies/collision_judge.h"
#include "engine/app/game_world.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "player/player_units.h"
#include "tests/support/enemy_fixture.h"

namespace {

using Family25Test = EnemyTest;

constexpr i32 kAlways = 1600;  // every positive roll fires
constexpr TypeId kBullet = 0x31000006;
constexpr TypeId kAltBullet = 0x31000008;

TEST_F(Family25Test, SetUpOfEveryKind) {
    // The ship is in the lower half of the screen, so the turret row below keeps its spawn y of
    // 300. With the ship above 240 it would be mirrored to 480 - 300 = 180 and the shared destY
    // check would fail.
    SetShip(100, 300);
    CEnemy* boss = AddKeptEnemy(560, 240);  // state 0: pod 2 shows cell (2 - 3) mod 7 = 6
    const RingPodParam pod{boss->Handle(), 2};
    // The packed param holds quarter pixels: -8 in the low half is 2 pixels left a frame, 4 in the
    // high half 1 pixel down. The warp fliers' set-up unpacks them into words 3 and 4.
    const u32 speeds = static_cast<u32>(PackHalves(-8, 4));
    struct Case {
        TypeId kind;
        u32 param;
        const void* record;
        i32 size, life, shotValue, hittable, visible;
        RECT src;
        std::array<i32, 6> work;
        u64 draws;
    };
    const i32 boss0 = static_cast<i32>(boss->Handle());
    // Each row spawns at (600, 300), so the position words show the kind's own unit: 600 x 4 =
    // 2400 for quarter pixels, 600 x 256 = 153600 for the dart, 600 x 2 = 1200 for the dashers.
    // The boss row's 64 is a packed swing with speed 64 and offset 0, and its 6000 is the first
    // weakness threshold with no lost-pod bit set.
    const Case cases[] = {
        {0x25000001,
         speeds,
         nullptr,
         24,
         1,
         640,
         0,
         1,
         {0, 288, 47, 335},
         {0, 2400, 1200, -8, 4, 0},
         0},
        {0x25000002,
         speeds,
         nullptr,
         24,
         10,
         640,
         0,
         1,
         {48, 288, 95, 335},
         {0, 2400, 1200, -8, 4, 0},
         0},
        {0x25000003,
         1,
         nullptr,
         24,
         50,
         704,
         0,
         1,
         {96, 288, 143, 335},
         {1800, 256, 2400, 1200, 1, 0},
         0},
        {0x25000004, 0, nullptr, 24, 30, -768, 0, 0, {144, 288, 191, 335}, {0, 0, 0, 0, 0, 0}, 0},
        {0x25000005,
         0,
         nullptr,
         24,
         1,
         0,
         0,
         1,
         {192, 288, 239, 335},
         {0, 0, 0, 153600, 76800, 0},
         0},
        {0x25000006,
         9,
         nullptr,
         24,
         -1,
         0,
         0,
         1,
         {240, 288, 287, 335},
         {0, 9, 34, 0, 1200, 600},
         0},
        {0x25000007,
         9,
         nullptr,
         24,
         22,
         0,
         0,
         1,
         {288, 288, 335, 335},
         {0, 9, 34, 0, 1200, 600},
         0},
        {0x25000008, 0, nullptr, 48, 960, 0, 1, 1, {336, 0, 431, 95}, {0, 0, 0, 0, 0, 0}, 0},
        {0x25000009,
         0,
         nullptr,
         72,
         7200,
         832,
         0,
         0,
         {336, 192, 479, 335},
         {0, 0, 0, 64, 0, 6000},
         0},
        {0x2500000a, 0, &pod, 24, 380, 0, 1, 1, {480, 288, 527, 335}, {boss0, 2, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.kind);
        const u64 before = Draws();
        CEnemy* e = c.record != nullptr
                        ? theWorld.m_enemyList.Add(MakeSpawnRecord(
                              600, 300, c.kind, static_cast<const RingPodParam*>(c.record)))
                        : AddEnemy(600, 300, c.kind, c.param);
        EXPECT_NE(e->m_update, &CGameObject::EndAtOnce);
        EXPECT_EQ(e->m_size, c.size);
        EXPECT_EQ(e->m_life, c.life);
        EXPECT_EQ(e->m_shotValue, c.shotValue);
        EXPECT_EQ(e->m_hittable, c.hittable);
        EXPECT_EQ(e->m_sprite->visible, c.visible);
        EXPECT_EQ(e->m_sprite->src, c.src);
        EXPECT_EQ(e->m_sprite->slot, 2);
        EXPECT_EQ(e->m_sprite->destX, 600 - c.size);
        EXPECT_EQ(e->m_sprite->destY, 300 - c.size);
        for (int k = 0; k < 6; ++k) EXPECT_EQ(e->m_work[k], c.work[k]) << k;
        EXPECT_EQ(Draws() - before, c.draws);
    }
    // The bomb: its leftward speed, then its vertical speed, by two draws.
    const std::vector<i32> r = PeekDraws(2);
    CEnemy* bomb = AddEnemy(600, 300, kEnemyTumblingBomb, 1);
    EXPECT_EQ(bomb->m_size, 24);
    EXPECT_EQ(bomb->m_life, 26);
    EXPECT_EQ(bomb->m_sprite->src, (RECT{432, 0, 479, 47}));
    EXPECT_EQ(bomb->m_work[0], 9600);
    EXPECT_EQ(bomb->m_work[1], 4800);
    // The mask and the 16 give 16 to 79 sixteenths, from 1 to just under 5 pixels a frame, so a
    // bomb is never without leftward speed. The vertical draw, 0 to 63, may be zero.
    EXPECT_EQ(bomb->m_work[2], (r[0] & 63) + 16);
    EXPECT_EQ(bomb->m_work[3], r[1] & 63);
    EXPECT_EQ(bomb->m_work[4], 1);
    // The turret with the ship in the upper half stands at 480 - y, its
    // sprite placed there.
    SetShip(100, 239);
    CEnemy* turret = AddEnemy(600, 100, kEnemyBlinkTurret);
    EXPECT_EQ(turret->m_y, 380);
    EXPECT_EQ(turret->m_sprite->destY, 356);
    EXPECT_EQ(turret->m_sprite->visible, 0);
    // A pod given a plain number reads a record of zeros: no boss, cell 4.
    CEnemy* bare = AddEnemy(600, 300, kEnemyRingPod, 7);
    // (0 - 3) mod 7 must come out as 4, not -3, which puts the expected source top at 4 x 48 =
    // 192.
    EXPECT_EQ(bare->m_work[0], 0);
    EXPECT_EQ(bare->m_work[1], 0);
    EXPECT_EQ(bare->m_sprite->src.top, 48 * 4);
}

TEST_F(Family25Test, IdsWithoutARoutineEndOnTheirFirstUpdate) {
    // Kinds 00 and 0c lie just outside the range on either side. 0x25000101 ends in a valid kind
    // number and 0x35000001 differs only in family, so a choice made on part of the id would be
    // caught.
    ExpectNoRoutine({0x25000000u, 0x2500000cu, 0x250000ffu, 0x25000101u, 0x35000001u});
}

// The warp-in kinds frame by frame: the frames on which the source steps up
// and down, the first hittable frame, the fire frames and the end.
TEST_F(Family25Test, WarpInColumnOfTheSmallKinds) {
    struct Case {
        TypeId kind;
        u32 param;
        std::vector<int> up, down;
        int hittableFrom;  // 0: never
        std::vector<int> fire;
        int end;  // 0: not before frame 240
    };
    // Six steps of 48 take the source top from 288 to 0, and the six down steps bring it back to
    // 288. The dart makes the same six steps two frames apart instead of four.
    const std::vector<int> up = {3, 7, 11, 15, 19, 23};
    const std::vector<int> down = {179, 183, 187, 191, 195, 199};
    const u32 speeds = static_cast<u32>(PackHalves(-8, 0));
    const Case cases[] = {
        {kEnemyWarpLeaver, speeds, up, down, 24, {176}, 200},
        {kEnemyWarpArriver, speeds, up, down, 24, {24}, 200},
        {kEnemyLunger, 1, up, {}, 24, {88}, 0},
        {kEnemyLunger, 0, up, {}, 24, {}, 0},
        {kEnemyDart, 0, {1, 3, 5, 7, 9, 11}, {}, 20, {}, 0},
        {kEnemyGhostDasher, 0, up, {}, 0, {}, 0},
        {kEnemyWarpDasher, 0, up, {}, 24, {}, 0},
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        SetUp();
        SetShip(100, 400);
        SetLevel(kAlways);
        SCOPED_TRACE(testing::Message() << std::hex << c.kind << std::dec << " " << c.param);
        CEnemy* e = AddEnemy(400, 240, c.kind, c.param);
        std::vector<int> ups, downs, fires;
        int hittableFrom = 0;
        int end = 0;
        for (int frame = 1; frame <= 240 && end == 0; ++frame) {
            // Values are sampled before the frame runs, so a difference afterwards is booked to
            // the frame in which it happened. Frames count from 1, the enemy's first update.
            const i32 top = e->m_sprite->src.top;
            const i32 x = e->m_x;
            const size_t shots = ShotAdds().size();
            RunFrames(1);
            if (e->m_sprite->src.top == top - 48) ups.push_back(frame);
            if (e->m_sprite->src.top == top + 48) downs.push_back(frame);
            if (ShotAdds().size() != shots) fires.push_back(frame);
            if (hittableFrom == 0 && e->m_hittable != 0) hittableFrom = frame;
            if (c.kind == kEnemyWarpArriver && frame == 24) {
                EXPECT_EQ(e->m_x, x);  // it fires instead of moving
            }
            if (c.kind == kEnemyGhostDasher) {
                EXPECT_EQ(e->m_hittable, 0);
            }
            if (e->m_alive == 0) end = frame;
        }
        EXPECT_EQ(ups, c.up);
        EXPECT_EQ(downs, c.down);
        EXPECT_EQ(hittableFrom, c.hittableFrom);
        EXPECT_EQ(fires, c.fire);
        if (c.end != 0) {
            EXPECT_EQ(end, c.end);
        } else if (c.kind != kEnemyLunger) {
            // An enemy still alive at frame 240 leaves end at 0 and fails here too, so the check
            // demands both that it leaves and that it does so after the warp-in.
            EXPECT_GT(end, 24);  // the dashers and the dart fly off the screen
        }
        for (const ShotAdd& a : ShotAdds()) EXPECT_EQ(a.typeId, kBullet);
    }
}

TEST_F(Family25Test, WarpFliersMoveFromTheirFirstHittableFrame) {
    SetShip(100, 400);
    CEnemy* leaver = AddEnemy(400, 240, kEnemyWarpLeaver, static_cast<u32>(PackHalves(-8, 4)));
    CEnemy* arriver = AddEnemy(400, 240, kEnemyWarpArriver, static_cast<u32>(PackHalves(-8, 4)));
    RunFrames(23);
    EXPECT_EQ(leaver->m_x, 400);
    EXPECT_EQ(arriver->m_x, 400);
    RunFrames(1);  // 24: the leaver moves, the arriver fires
    EXPECT_EQ(leaver->m_x, 398);
    EXPECT_EQ(leaver->m_y, 241);
    EXPECT_EQ(arriver->m_x, 400);
    RunFrames(152);  // 176: the leaver's last move
    // Of the 153 frames from 24 to 176 the leaver moves on 152, reaching 96. The arriver spends 24
    // on its shot and has one move fewer, so it stands at 98.
    EXPECT_EQ(leaver->m_x, 400 - 2 * 152);
    EXPECT_EQ(arriver->m_x, 400 - 2 * 151);
    RunFrames(1);
    EXPECT_EQ(leaver->m_x, 400 - 2 * 152);
}

TEST_F(Family25Test, DartSpawnedOffTheScreenEndsOnItsFirstUpdate) {
    // 700 is further past the 640-pixel-wide screen than the dart's half-size of 24. The dart
    // tests this from its first update, even while it is still materialising, so whatever adds
    // darts must place them on the screen.
    CEnemy* off = AddEnemy(700, 100, kEnemyDart);
    CEnemy* on = AddEnemy(600, 100, kEnemyDart);
    RunFrames(1);
    EXPECT_EQ(off->m_alive, 0);
    EXPECT_EQ(on->m_alive, 1);
}

TEST_F(Family25Test, GhostDasherIsNeverHitAndNeverHarmsTheShip) {
    SetShip(300, 240);
    CEnemy* ghost = AddEnemy(300, 240, kEnemyGhostDasher, 200);
    CGameObject* ship = AddHittableShip(300, 240);
    const u32 misses = theWorld.m_lives.GetMisses();
    for (int frame = 0; frame < 60; ++frame) {
        AimShot(ghost, 255);
        RunFrames(1);
        // The ship is put back onto the ghost, alive and hittable, after every frame, so each
        // following frame is a new chance of contact.
        ship->m_x = ghost->m_x;
        ship->m_y = ghost->m_y;
        ship->m_life = 1;
        ship->m_hittable = 1;
    }
    EXPECT_EQ(ghost->m_alive, 1);
    EXPECT_EQ(ghost->m_life, -1);
    EXPECT_EQ(theWorld.m_lives.GetMisses(), misses);
    // The other dasher, hittable from 24, is shot down by the same shots.
    CEnemy* dasher = AddEnemy(300, 240, kEnemyWarpDasher, 200);
    RunFrames(23);
    AimShot(dasher, 255);
    RunFrames(1);
    EXPECT_EQ(dasher->m_alive, 1);  // hittable only after this frame's sweep
    AimShot(dasher, 255);
    RunFrames(1);
    EXPECT_EQ(dasher->m_alive, 0);
}

// Six appearances of 80 frames (the first 64): visible from t 0, hittable
// from 24 to 63, eight bullets at 40, hidden for 16 frames between.
TEST_F(Family25Test, BlinkTurretAppearsSixTimesWithEightBulletsEach) {
    // With the ship at y 400 the turret keeps its spawn y. A ship in the upper half would put it
    // at 480 - 200 = 280 and break the position checks below.
    SetShip(100, 400);
    SetLevel(0);  // its negative shot value fires every bullet
    CEnemy* e = AddEnemy(400, 200, kEnemyBlinkTurret);
    std::vector<int> fireFrames;
    std::vector<int> hittableStarts;
    int end = 0;
    int hiddenShots = 0;
    bool wasHittable = false;
    for (int frame = 1; frame <= 600 && end == 0; ++frame) {
        const size_t shots = ShotAdds().size();
        RunFrames(1);
        if (e->m_alive == 0) {
            end = frame;
            break;
        }
        if (ShotAdds().size() != shots) {
            fireFrames.push_back(frame);
            EXPECT_EQ(ShotAdds().size() - shots, 8u) << frame;
        }
        if (e->m_sprite->visible == 0) {
            hiddenShots += static_cast<int>(ShotAdds().size() - shots);
            EXPECT_EQ(e->m_hittable, 0) << frame;
        }
        if (e->m_hittable != 0 && !wasHittable) hittableStarts.push_back(frame);
        wasHittable = e->m_hittable != 0;
        EXPECT_EQ(e->m_x, 400);
        EXPECT_EQ(e->m_y, 200);
    }
    EXPECT_EQ(fireFrames, (std::vector<int>{40, 120, 200, 280, 360, 440}));
    EXPECT_EQ(hittableStarts, (std::vector<int>{24, 104, 184, 264, 344, 424}));
    // Five whole cycles of 80 and the 64 frames of the sixth make 464: the turret ends as its last
    // appearance does, without another 16 hidden frames.
    EXPECT_EQ(end, 464);
    EXPECT_EQ(hiddenShots, 0);
    // The direction order: up-left, left, down-left, up, down, up-right,
    // right, down-right; all eight posted from the turret.
    ASSERT_EQ(ShotAdds().size(), 48u);
    const int sx[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
    const int sy[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
    for (int k = 0; k < 8; ++k) {
        const ShotAdd& a = ShotAdds()[static_cast<size_t>(k)];
        EXPECT_EQ(a.typeId, kBullet);
        EXPECT_EQ(a.x, 400);
        // The difference of the two comparisons is the sign, -1, 0 or 1, so the direction is
        // checked and not the speed. The zeros must be exact: a straight shot may not drift by a
        // single unit.
        EXPECT_EQ((a.velocity.x > 0) - (a.velocity.x < 0), sx[k]) << k;
        EXPECT_EQ((a.velocity.y > 0) - (a.velocity.y < 0), sy[k]) << k;
    }
}

// The carrier stops at x 478, then every 32 frames of its clock adds a dart
// at (360 + r2, 40 + r1), r1 drawn first, and every 64 the second bullet at
// (0, 0) without a draw; at 1200 it leaves to the left.
TEST_F(Family25Test, DartCarrierScattersDartsAndLeavesAt1200) {
    SetShip(100, 240);
    SetLevel(0);
    CEnemy* c = AddEnemy(664, 240, kEnemyDartCarrier);
    // 62 frames cover the 186 pixels from 664 to 478, 3 a frame. Word 0 is then 1 and the
    // carrier's clock starts, so the loop's first frame is clock 1.
    RunFrames(62);
    EXPECT_EQ(c->m_x, 478);
    EXPECT_EQ(c->m_work[0], 1);
    int darts = 0;
    int alts = 0;
    for (int clock = 1; clock <= 1200; ++clock) {
        // The draws have to be peeked before the frame consumes them. r[0] is the first draw and
        // gives y, r[1] gives x; the moduli keep the darts to x 360..599 and y 40..439, inside the
        // screen.
        const std::vector<i32> r = PeekDraws(2);
        const u64 before = Draws();
        ClearAdds();
        ClearShotAdds();
        RunFrames(1);
        const std::vector<SpawnEntry> added = AddsTo(kListEnemy, kEnemyDart);
        if (clock % 32 == 0) {
            ASSERT_EQ(added.size(), 1u) << clock;
            EXPECT_EQ(added[0].x, 360 + r[1] % 240);
            EXPECT_EQ(added[0].y, 40 + r[0] % 400);
            EXPECT_EQ(Draws() - before, 2u);
            ++darts;
        } else {
            EXPECT_TRUE(added.empty()) << clock;
            EXPECT_EQ(Draws(), before) << clock;
        }
        if (clock % 64 == 0) {
            ASSERT_EQ(ShotAddsOf(kAltBullet).size(), 1u) << clock;
            const ShotAdd a = ShotAddsOf(kAltBullet)[0];
            EXPECT_EQ(a.x, 478);
            EXPECT_LT(a.velocity.x, 0);  // toward the top-left corner
            EXPECT_LT(a.velocity.y, 0);
            ++alts;
        } else {
            EXPECT_TRUE(ShotAddsOf(kAltBullet).empty()) << clock;
        }
        EXPECT_EQ(c->m_x, 478);
    }
    // 1200 / 32 is 37.5 and 1200 / 64 is 18.75, so the counts round down. 1200 is a multiple of
    // neither, and the frame that changes the state adds nothing.
    EXPECT_EQ(darts, 37);
    EXPECT_EQ(alts, 18);
    EXPECT_EQ(c->m_work[0], 2);
    RunFrames(1);
    EXPECT_EQ(c->m_x, 478);  // speed 1 >> 3
    int frames = 1;
    // The limit stops the loop if the carrier never ends. Its half-size is 48, so an x below -47
    // means the whole sprite has passed the left edge.
    while (c->m_alive != 0 && frames < 400) {
        RunFrames(1);
        ++frames;
    }
    EXPECT_LT(c->m_x, -47);
    EXPECT_LT(frames, 400);
}

TEST_F(Family25Test, DestroyedCarrierGetsTheJudgesBurst) {
    CEnemy* c = AddEnemy(400, 240, kEnemyDartCarrier);
    RunFrames(1);
    DestroyEnemy(*c, 0x12ff0000);
    EXPECT_EQ(AddsTo(kListTask, 0x61000004).size(), 1u);
    RunFrames(1);
    EXPECT_EQ(c->m_alive, 0);
}

TEST_F(Family25Test, TumblingBombsDipOrRiseAndLeave) {
    for (const u32 mirror : {0u, 1u}) {
        MakeFreshWorld();
        SetUp();
        CEnemy* b = AddEnemy(600, 240, kEnemyTumblingBomb, mirror);
        // The drawn speed is read before the first update can change it. With 40 drawn, the plain
        // bomb goes to 3880 >> 4 = 242 and the mirrored one to 3800 >> 4 = 237, as the shift
        // rounds down.
        const i32 vy = b->m_work[3];
        RunFrames(1);
        EXPECT_EQ(b->m_y, mirror != 0 ? (3840 - vy) >> 4 : (3840 + vy) >> 4);
        i32 extreme = b->m_y;
        int frames = 1;
        while (b->m_alive != 0 && frames < 1000) {
            // Tracks the furthest point against the exit direction: a plain bomb starts downward
            // but leaves by the top, a mirrored one starts upward and leaves by the bottom at 480
            // + 24 = 504. A drawn speed of 0 may leave the extreme at 240, hence the inclusive
            // comparisons.
            extreme = mirror != 0 ? std::min(extreme, b->m_y) : std::max(extreme, b->m_y);
            RunFrames(1);
            ++frames;
        }
        if (mirror != 0) {
            EXPECT_LE(extreme, 240);
            EXPECT_GE(b->m_y, 504);
        } else {
            EXPECT_GE(extreme, 240);
            EXPECT_LT(b->m_y, -23);
        }
    }
}

// Every small kind tests life 0 first: destroyed by the judge, it ends in the
// same frame without moving, firing or adding.
TEST_F(Family25Test, SmallKindsDestroyedByTheJudgeEndWithoutActing) {
    struct Case {
        TypeId kind;
        u32 param;
        int before;  // frames first: each stands on a frame where it would act
    };
    // Where a kind fires or adds, its count stops one frame short: the leaver fires on 176, the
    // arriver on 24, the lunger on 88, the turret on 40. The carrier takes 62 frames to arrive and
    // adds its first dart at clock 32, frame 94, so it stops at 93.
    const Case cases[] = {
        {kEnemyWarpLeaver, static_cast<u32>(PackHalves(-8, 0)), 175},
        {kEnemyWarpArriver, 0, 23},
        {kEnemyLunger, 1, 87},
        {kEnemyBlinkTurret, 0, 39},
        {kEnemyDart, 0, 30},
        {kEnemyWarpDasher, 0, 30},
        {kEnemyGhostDasher, 0, 30},
        {kEnemyDartCarrier, 0, 93},
        {kEnemyTumblingBomb, 0, 5},
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        SetUp();
        SetShip(100, 400);
        SetLevel(kAlways);
        SCOPED_TRACE(testing::Message() << std::hex << c.kind);
        CEnemy* e = AddEnemy(c.kind == kEnemyDartCarrier ? 664 : 400, 240, c.kind, c.param);
        RunFrames(c.before);
        ASSERT_EQ(e->m_alive, 1);
        DestroyEnemy(*e, 0x12ff0000);
        const i32 x = e->m_x;
        const i32 y = e->m_y;
        const RECT src = e->m_sprite->src;
        const u64 draws = Draws();
        // The logs are cleared after the destruction, so what the judge itself added does not
        // count and only the enemy's last update is measured.
        ClearAdds();
        ClearShotAdds();
        RunFrames(1);
        EXPECT_EQ(e->m_alive, 0);
        EXPECT_EQ(e->m_x, x);
        EXPECT_EQ(e->m_y, y);
        EXPECT_EQ(e->m_sprite->src, src);
        EXPECT_TRUE(AddsTo(kListEnemy).empty());
        EXPECT_TRUE(ShotAdds().empty());
        if (c.kind != kEnemyDartCarrier) {  // the carrier's burst task runs its own draws
            EXPECT_EQ(Draws(), draws);
            EXPECT_TRUE(Adds().empty());
        }
    }
}

}  // namespace
