// The stage-6 swimmers: set-up of every kind of the family, the paddling
// step, fire triggers and exits, the buddy pair and the cruiser's schedule.
#include "enemies/stage6/enemy_family28.h"

#include <gtest/gtest.h>

#include <vector>

#include "enemies/collision_judge.h"
#include "enemies/enemy_list.h"
#include "engine/app/game_world.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "tests/support/enemy_fixture.h"
#include "world/objects/object_handles.h"
#include "world/objects/world_digest.h"

namespace {

using Family28Test = EnemyTest;

// Level for tests that need each permitted shot to appear. Rolls are still drawn at this level:
// the cruiser test counts five draws for a volley of three shots.
constexpr i32 kAlwaysFires = 2000;

// Spawns one enemy per row and compares its state before the first update. The leaper and the copy
// are checked apart from the table, because the leaper draws its own position and the copy needs
// the handle of a boss that exists.
TEST_F(Family28Test, SetUpOfEveryKind) {
    struct Case {
        TypeId kind;
        u32 param;
        i32 size, life, shotValue;
        u8 hittable;
        // The right and bottom edges are inclusive, so {0, 96, 47, 143} is a cell of 48 by 48
        // pixels.
        RECT src;
        // The top left corner of the picture: the position less half the picture, not less m_size.
        // The darting fish has size 16 but a 48 pixel picture, so x 400 still gives 376.
        POINT dest;
        // The first six work words. Positions kept in fractions show their unit here: y 200 is
        // 3200 in 1/16 pixel for the shuttle, 1600 in 1/8 pixel for the diver and 800 in 1/4 pixel
        // for the hopper. The drone's first word is param 5 times 16, hence 80.
        i32 work[6];
    };
    constexpr i32 x = 400;
    constexpr i32 y = 200;
    const Case cases[] = {
        {0x28000001,
         static_cast<u32>(-3),
         24,
         25,
         832,
         1,
         {0, 96, 47, 143},
         {376, 176},
         {0, y, 3, -1, 0, 0}},
        {0x28000002, 2, 24, 60, 832, 1, {48, 96, 95, 143}, {376, 176}, {0, 3200, 60, -6, 2, 0}},
        {0x28000004, 5, 24, 100, 896, 1, {144, 96, 191, 143}, {376, 176}, {0, 6400, 0, y, 3, 5}},
        {0x28000005, 63, 24, 10, 768, 1, {192, 96, 239, 143}, {376, 176}, {0, y, 63, 0, 0, 0}},
        {0x28000006, 404, 24, 30, 864, 1, {240, 96, 287, 143}, {376, 176}, {0, y, 404, -4, 0, 0}},
        {0x28000007,
         0,
         24,
         160,
         896,
         1,
         {288, 96, 335, 143},
         {376, 176},
         {0, 6400, 3200, 96, 0, 0}},
        {0x28000008,
         static_cast<u32>(-1),
         24,
         60,
         1088,
         1,
         {336, 96, 383, 143},
         {376, 176},
         {0, y, 3200, 16, -1, 0}},
        {0x28000009, 0, 24, 8, 0, 1, {0, 240, 47, 287}, {376, 146}, {0, y, 0, 0, 0, 0}},
        {0x2800000a, 1, 24, 20, 960, 1, {48, 240, 95, 287}, {376, 176}, {0, 1600, 0, 1, 0, 0}},
        {0x2800000b, 0, 24, 1, 0, 1, {96, 240, 143, 287}, {376, 176}, {0, 800, -32, 0, 0, 0}},
        {0x2800000c, 2, 24, 60, 960, 1, {144, 240, 191, 287}, {376, 176}, {0, 6400, -96, 2, y, 0}},
        {0x2800000d, 0, 24, 220, -768, 1, {192, 240, 239, 287}, {376, 176}, {0, y, 0, 1600, 0, 0}},
        {0x2800000e, 1, 24, 20, 1024, 1, {240, 240, 287, 287}, {376, 176}, {0, -8, 1600, 0, 1, 0}},
        {0x2800000f, 3, 24, 20, 896, 1, {288, 240, 335, 287}, {376, 176}, {0, y, 3, 3, 0, 0}},
        {0x28000010,
         0,
         24,
         10,
         1056,
         1,
         {336, 240, 383, 287},
         {376, 176},
         {0, 1600, 800, 72, 0, 0}},
        {0x28000011, 0, 16, 1, 0, 1, {0, 384, 47, 431}, {376, 176}, {0, 3200, 64, 0, 0, 0}},
        {0x28000012,
         0,
         48,
         640,
         832,
         1,
         {384, 192, 479, 287},
         {352, 152},
         {0, 64, 3200, 1600, 0, 0}},
        {0x28000013, 0, 72, 4800, 0, 1, {336, 288, 479, 431}, {328, 128}, {0, 0, 0, 0, 0, 0}},
        {0x28000014, 0, 24, 6400, 0, 0, {432, 0, 479, 47}, {376, 176}, {x, y, 0, 0, 53, 0}},
        {0x28000016, 77, 24, -1, 0, 1, {336, 240, 383, 287}, {376, 176}, {0, 77, 0, 0, 0, 0}},
        {0x28000018, 5, 24, 40, 0, 1, {384, 240, 431, 287}, {376, 176}, {80, 0, 0, 3200, 1600, 0}},
    };
    for (const Case& c : cases) {
        // Taken before the spawn, so that the check below proves that set-up uses no random number
        // for the kinds in the table. A draw added to one of them would shift the random sequence
        // for whatever draws next.
        const u64 before = Draws();
        const CEnemy* e = AddEnemy(x, y, c.kind, c.param);
        SCOPED_TRACE(testing::Message() << std::hex << c.kind);
        EXPECT_EQ(e->m_size, c.size);
        EXPECT_EQ(e->m_life, c.life);
        EXPECT_EQ(e->m_shotValue, c.shotValue);
        EXPECT_EQ(e->m_hittable, c.hittable);
        EXPECT_EQ(e->m_sprite->visible, 1);
        EXPECT_EQ(e->m_sprite->slot, 2);
        EXPECT_EQ(e->m_sprite->src, c.src);
        EXPECT_EQ(e->m_sprite->destX, c.dest.x);
        EXPECT_EQ(e->m_sprite->destY, c.dest.y);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(e->m_work[i], c.work[i]) << "word " << i;
        EXPECT_EQ(Draws(), before);
        // EndAtOnce is the update of an id without a routine, so a kind that is missing from the
        // choice of routines fails here.
        EXPECT_NE(e->m_update, &CGameObject::EndAtOnce);
    }
    // Words that depend on the spawn side or param.
    EXPECT_EQ(AddEnemy(100, y, 0x28000002)->m_work[3], 6);
    EXPECT_EQ(AddEnemy(x, y, 0x28000001, 4)->m_work[3], 0);
    EXPECT_EQ(AddEnemy(x, y, 0x28000001, 0)->m_work[3], -1);
    // The sign of this word follows the spawn height: 64 for y 200 in the table, -64 here, so y
    // 240 already belongs to the lower side.
    EXPECT_EQ(AddEnemy(x, 240, 0x28000011)->m_work[2], -64);
    const CEnemy* lower = AddEnemy(x, 300, 0x28000009);
    // The lane runner is set 30 pixels outward from its spawn height, 300 to 330 here and 200 to
    // 170 in the table, where destY is 170 - 24 = 146. The spawn height itself stays in word 1 as
    // its swim line.
    EXPECT_EQ(lower->m_y, 330);
    EXPECT_EQ(lower->m_work[1], 300);

    // The leaper ignores its position: two draws, x first.
    const std::vector<i32> next = PeekDraws(2);
    // The count is read after the peek and before the spawn, so the difference of 2 belongs to the
    // leaper's set-up alone.
    const u64 before = Draws();
    const CEnemy* leaper = AddEnemy(x, y, 0x28000003);
    EXPECT_EQ(Draws() - before, 2u);
    // The mask gives 664 to 727, so the leaper starts at least 24 pixels, half its picture, beyond
    // x 640.
    EXPECT_EQ(leaper->m_x, 664 + (next[0] & 63));
    EXPECT_EQ(leaper->m_y, 276);
    EXPECT_EQ(leaper->m_work[1], leaper->m_x * 16);
    EXPECT_EQ(leaper->m_work[2], 276 * 16);
    EXPECT_EQ(leaper->m_work[4], 16 + (next[1] & 63));
    EXPECT_EQ(leaper->m_sprite->destX, leaper->m_x - 24);
    EXPECT_EQ(leaper->m_sprite->destY, 252);

    // The copy takes the life and the words of the boss it names.
    CEnemy* boss = AddEnemy(500, 100, kEnemySplittingBoss);
    // A life other than the starting 6400, and a different value in each word, show that the copy
    // reads the boss's present state and puts each word in its own place.
    boss->m_life = 3000;
    for (int k = 0; k < 6; ++k) boss->m_work[k] = 10 + k;
    const CEnemy* copy = AddEnemy(500, 100, kEnemySplitterCopy, boss->Handle());
    EXPECT_EQ(copy->m_life, 3000);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(copy->m_work[k], 10 + k);
    EXPECT_EQ(copy->m_sprite->src, (RECT{432, 0, 479, 47}));
    EXPECT_NE(copy->m_update, &CGameObject::EndAtOnce);
}

TEST_F(Family28Test, OtherIdsAndACopyOfNothingGetNoRoutine) {
    // The last id shares its low byte with the paddler and must still get nothing, which proves
    // that the whole id is compared and not just the kind number.
    ExpectNoRoutine({0x28000000u, 0x28000017u, 0x28000019u, 0x280000ffu, 0x28000101u});
    const u32 handle = FreedEnemyHandle();
    // Two ways for a handle to name no boss: one whose enemy has been freed, and a number that was
    // not taken from a spawned enemy. Either way the copy must get no routine instead of copying
    // from an absent boss.
    for (const u32 param : {handle, 4242u}) ExpectNoRoutine({kEnemySplitterCopy}, param);
}

// Runs each kind through one full cycle and one frame more, to see the counter in word 0 wrap. The
// table holds the arguments each kind is expected to give SwimStep; the leaper is left out because
// it does not paddle until it leaps.
TEST_F(Family28Test, SwimStepBobsThenFlapsInCyclesOfNPlus6) {
    struct Case {
        TypeId kind;
        i32 n, shift, step;
        bool onLine;  // m_y is put back on its swim line before the step
    };
    const Case cases[] = {
        {0x28000001, 32, 1, 48, true},  {0x28000002, 64, 2, 48, false},
        {0x28000004, 128, 4, 48, true}, {0x28000005, 16, 1, 48, true},
        {0x28000006, 64, 4, 48, true},  {0x28000007, 8, 0, 48, false},
        {0x28000008, 16, 1, 48, false}, {0x28000009, 32, 2, 48, true},
        {0x2800000a, 16, 1, 48, false}, {0x2800000b, 4, 0, 48, false},
        {0x2800000c, 16, 1, 48, true},  {0x2800000d, 32, 1, 48, true},
        {0x2800000e, 24, 1, 48, false}, {0x2800000f, 24, 1, 48, true},
        {0x28000010, 64, 3, 48, false}, {0x28000011, 8, 0, 48, false},
        {0x28000012, 24, 0, 96, false},
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        SetUp();
        SetShip(100, 240);
        SCOPED_TRACE(testing::Message() << std::hex << c.kind);
        // Param 1 where it is a pass count or a speed, so that every kind lives a cycle.
        CEnemy* e =
            AddEnemy(c.kind == 0x2800000f || c.kind == 0x28000009 ? 100 : 600, 200, c.kind, 1);
        const i32 top = e->m_sprite->src.top;
        // The spawn height, not m_y as first set: the lane runner starts at 170 while its swim
        // line is 200.
        const i32 line = 200;
        for (i32 t = 1; t <= c.n + 7; ++t) {
            RunFrames(1);
            ASSERT_EQ(e->m_alive, 1) << t;
            const i32 k = t - c.n;
            // Only the bob is checked against the swim line. For the paddler, with n 32 and shift
            // 1, frame 31 gives 200 + 15 = 215.
            if (t < c.n && c.onLine) {
                EXPECT_EQ(e->m_y, line + (t >> c.shift)) << t;
            }
            // For the paddler, with n 32 and top 96: frames 32 and 33 show the cell at 48, frames
            // 34 and 35 the one at 0, frames 36 and 37 the one at 48 again, and frame 38 is back
            // at 96.
            const i32 expectTop = k < 0 || k == 6 || k == 7              ? top
                                  : k == 0 || k == 1 || k == 4 || k == 5 ? top - c.step
                                                                         : top - 2 * c.step;
            EXPECT_EQ(e->m_sprite->src.top, expectTop) << t;
            // Top and bottom must move together; if only one of them moved, the picture would be
            // stretched over two cells.
            EXPECT_EQ(e->m_sprite->src.bottom - e->m_sprite->src.top,
                      c.kind == 0x28000012 ? 95 : 47);
            // Word 0 counts the frames of the cycle and returns to 0 on frame n + 6, when the
            // picture is back on its first cell, so the next cycle starts at 1 on the frame after.
            EXPECT_EQ(e->m_work[0], t == c.n + 6 ? 0 : t == c.n + 7 ? 1 : t) << t;
        }
    }
}

TEST_F(Family28Test, LeaperRunsLeftWithoutFlappingThenLeapsUpAndRight) {
    CEnemy* e = AddEnemy(0, 0, kEnemyLeaper);
    // Word 4 holds the drawn length of the run, 16 to 79 frames. At 8 pixels a frame the leap
    // therefore begins somewhere between x 32 (664 - 632) and x 599 (727 - 128).
    const i32 run = e->m_work[4];
    const i32 x0 = e->m_x;
    RunFrames(run);
    EXPECT_EQ(e->m_x, x0 - 8 * run);
    EXPECT_EQ(e->m_work[0], 0);  // no paddling while it runs
    EXPECT_EQ(e->m_y, 276);
    const i32 xRun = e->m_x;
    RunFrames(8);
    EXPECT_EQ(e->m_sprite->src.top, 48);  // its eighth leaping frame starts the flap
    RunFrames(32);
    EXPECT_GT(e->m_x, xRun);
    EXPECT_LT(e->m_y, 276);
    while (e->m_alive != 0) RunFrames(1);
    EXPECT_LE(e->m_y, -24);
}

// Checks the exact frames of shots and of the end, which follow from speed and start. A paddler of
// speed 4 covers 400 pixels from 640 to 240 in 100 frames and reaches -24 after 166. The rightward
// swimmer at 3 pixels a frame is at 663 after 221 frames and ends at 666, on frame 222, the first
// x not below 664.
TEST_F(Family28Test, SwimmersFireAndLeave) {
    struct Case {
        TypeId kind;
        i32 x, y;
        u32 param;
        std::vector<int> fireFrames;  // one per bullet
        int death;                    // -1: not checked here
    };
    // A trigger on an exact x depends on the step: from 640, speed 4 lands on 240, but speed 3
    // would go from 241 to 238 and never fire. The returner with 404 covers 236 pixels at 4 a
    // frame, which gives frame 59. The masked shooter's next shot would be on frame 192, after its
    // end on frame 166.
    const Case cases[] = {
        // Only where x lands on 240.
        {0x28000001, 640, 200, static_cast<u32>(-4), {100}, 166},
        {0x28000001, 640, 200, 4, {}, 166},
        // At the bottom of its rightward pass; it ends after its passes.
        {0x28000002, 100, 200, 2, {60}, 240},
        // Once every 64 frames with mask 63.
        {0x28000005, 640, 200, 63, {64, 128}, 166},
        {0x28000005, 640, 200, 0, {}, 166},
        // At x 404 on the way in and on the way back.
        {0x28000006, 640, 200, 404, {59, 367}, 454},
        // Four lanes: right along the top, left along the bottom, right, left.
        {0x28000009, 100, 100, 0, {}, 555},
        // Its dip from x 484: a shot at every multiple of 32 while sinking.
        {0x2800000a, 604, 100, 1, {42, 58, 74}, 225},
        {0x2800000b, 400, 400, 0, {}, 76},
        // Two shots as it speeds up after its turn.
        {0x2800000c, 640, 200, 2, {104, 112}, -1},
        // Once in 128 frames right of 240.
        {0x2800000f, 0, 200, 1, {127}, 222},
        {0x28000011, 400, 100, 0, {}, 172},
    };
    for (const Case& c : cases) {
        // Each case gets a new world and a new set-up, so that enemies, shots and level from the
        // case before do not reach it.
        MakeFreshWorld();
        SetUp();
        SetShip(100, 440);
        SetLevel(kAlwaysFires);
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.kind << " param " << std::dec << static_cast<i32>(c.param));
        const CEnemy* e = AddEnemy(c.x, c.y, c.kind, c.param);
        int death = 0;
        const std::vector<int> frames = WatchShots(e, 3000, &death).fireFrames;
        EXPECT_EQ(frames, c.fireFrames);
        if (c.death > 0) {
            EXPECT_EQ(death, c.death);
        } else {
            // Where no exact frame is given, the enemy must still end within the 3000 frames
            // watched.
            EXPECT_GT(death, 0);
        }
    }
    // The wide swinger fires only on its way back, right of 320; the
    // boomerang swimmer only right of 160.
    struct Where {
        TypeId kind;
        u32 param;
        i32 minX;
    };
    for (const Where& c : {Where{0x2800000e, 1, 321}, Where{0x28000010, 0, 161}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.kind);
        size_t shots = 0;
        // Sweeps twelve spawn heights, since the path depends on the height. A single height may
        // produce no shot, so only the sum over all of them has to be above 0.
        for (i32 y = 20; y <= 460; y += 40) {
            MakeFreshWorld();
            SetUp();
            SetShip(100, 440);
            SetLevel(kAlwaysFires);
            const CEnemy* e = AddEnemy(640, y, c.kind, c.param);
            int death = 0;
            const std::vector<int> frames = WatchShots(e, 3000, &death).fireFrames;
            EXPECT_GT(death, 0) << y;
            shots += frames.size();
            for (const ShotAdd& s : ShotAdds()) EXPECT_GE(s.x, c.minX) << y;
            if (c.kind == 0x2800000e) {
                EXPECT_GE(e->m_x, 664) << y;  // it leaves to the right
                // Not before it came back from beyond -320.
                if (!frames.empty()) {
                    // From 640 to -320 is 960 pixels, or 120 frames at 8 pixels a frame, so a shot
                    // on frame 121 or earlier would have been fired on the way out.
                    EXPECT_GT(frames.front(), 121) << y;
                }
            }
        }
        EXPECT_GT(shots, 0u);
    }

    // The paddler with param 0 never moves.
    MakeFreshWorld();
    SetUp();
    const CEnemy* still = AddEnemy(500, 200, 0x28000001, 0);
    // Speed 0 neither moves it nor carries it to an edge, so it stays for as long as nothing
    // destroys it.
    RunFrames(500);
    EXPECT_EQ(still->m_x, 500);
}

TEST_F(Family28Test, SinkerVolleysFourSpeedsLeftOf520) {
    SetShip(100, 440);
    // A level well below kAlwaysFires, so that volleys that appear without a draw show that this
    // kind does not roll for its shots.
    SetLevel(400);
    const CEnemy* e = AddEnemy(640, 200, 0x2800000d);
    RunFrames(255);
    EXPECT_TRUE(ShotAdds().empty());  // frames 64, 128 and 192 were right of 520
    // It moves half a pixel a frame: 640 - 127.5 is 512.5, cut to 512. On frame 192 it was still
    // at 544, and frame 256 is the first multiple of 64 with x below 520.
    EXPECT_EQ(e->m_x, 512);
    const u64 before = Draws();
    RunFrames(1);
    ASSERT_EQ(ShotAdds().size(), 4u);
    EXPECT_EQ(Draws(), before);  // always fired
    // Speeds 400 + 768, 640, 512, 384 in 1/256 pixel: each slower than the last.
    for (int k = 1; k < 4; ++k) {
        // Compares squared lengths, which order the speeds as the lengths do and need no square
        // root.
        EXPECT_GT(ShotAdds()[k - 1].velocity.x * ShotAdds()[k - 1].velocity.x +
                      ShotAdds()[k - 1].velocity.y * ShotAdds()[k - 1].velocity.y,
                  ShotAdds()[k].velocity.x * ShotAdds()[k].velocity.x +
                      ShotAdds()[k].velocity.y * ShotAdds()[k].velocity.y);
    }
}

TEST_F(Family28Test, SniperStoresTheShipThenFiresElevenShotsAtThatPoint) {
    SetShip(100, 470);
    SetLevel(kAlwaysFires);
    CEnemy* e = AddEnemy(600, 100, kEnemyDiagonalSniper);
    // The sniper's events are 14 frames apart, from 98 to 252. The first only packs the ship's
    // position into word 4, and the eleven after it, from frame 112 on, each fire one shot.
    RunFrames(98);
    EXPECT_EQ(e->m_work[5], 1);
    EXPECT_EQ(e->m_work[4], PackHalves(100, 470));
    EXPECT_TRUE(ShotAdds().empty());
    // The ship now stands above and level with the sniper's starting x, while the stored point is
    // below and to the left. The signs of the velocities checked further down thus tell the two
    // targets apart.
    SetShip(600, 0);  // the shots still go to the stored point
    RunFrames(13);
    EXPECT_TRUE(ShotAdds().empty());
    RunFrames(1);  // frame 112
    ASSERT_EQ(ShotAdds().size(), 1u);
    RunFrames(140);  // frame 252: the twelfth event
    ASSERT_EQ(ShotAdds().size(), 11u);
    for (const ShotAdd& s : ShotAdds()) {
        EXPECT_LT(s.velocity.x, 0);
        EXPECT_GT(s.velocity.y, 0);
    }
    // At -1 the firing part is over; the sniper then climbs away and fires no more.
    EXPECT_EQ(e->m_work[3], -1);
    const i32 x = e->m_x;
    const i32 y = e->m_y;
    RunFrames(20);
    EXPECT_GT(e->m_x, x);  // climbing away up and to the right
    EXPECT_LT(e->m_y, y);
    EXPECT_EQ(ShotAdds().size(), 11u);
    while (e->m_alive != 0) RunFrames(1);
    EXPECT_GE(e->m_x, 664);
}

TEST_F(Family28Test, PendulumFiresEvery128FramesAndEndsAtItsThirdTurn) {
    SetShip(100, 440);
    SetLevel(kAlwaysFires);
    const CEnemy* e = AddEnemy(600, 200, kEnemyPendulumSwimmer, 0);
    int turns = 0;
    i32 lastX = e->m_x;
    // 0 until the first sideways movement, so that setting off does not count as a turn.
    i32 lastDir = 0;
    int death = -1;
    std::vector<int> fires;
    for (int f = 1; f <= 5000; ++f) {
        const size_t shots = ShotAdds().size();
        RunFrames(1);
        if (ShotAdds().size() > shots) fires.push_back(f);
        // Keeps the last direction when x did not change. The pendulum moves in 1/16 pixel and
        // near a turning point can stay on one whole pixel for several frames, which must not
        // count as a turn.
        const i32 dir = e->m_x > lastX ? 1 : e->m_x < lastX ? -1 : lastDir;
        if (lastDir != 0 && dir != lastDir) turns += 1;
        lastDir = dir;
        lastX = e->m_x;
        if (e->m_alive == 0) {
            death = f;
            break;
        }
    }
    ASSERT_GT(death, 0);
    EXPECT_EQ(turns, 2);  // the third turning point is where it ends
    ASSERT_FALSE(fires.empty());
    // The clock starts at param, here 0, so the shots fall on frames 128, 256 and so on. Another
    // param would shift them all.
    for (size_t k = 0; k < fires.size(); ++k) EXPECT_EQ(fires[k], 128 * static_cast<int>(k + 1));
}

// Runs both orders of destruction, because each of the two holds the other's handle in word 4 and
// must notice the loss by itself.
TEST_F(Family28Test, BuddyPairHoldsFireUntilTheOtherIsGone) {
    for (int destroyFirst = 0; destroyFirst < 2; ++destroyFirst) {
        MakeFreshWorld();
        SetUp();
        SetShip(100, 440);
        SetLevel(kAlwaysFires);
        CEnemy* first = AddEnemy(600, 100, kEnemyBuddySwimmer, 0);
        // The buddy is spawned in the first update, not at set-up. The first swimmer has already
        // moved from 600 to 599 by then, which is why the buddy's x is counted from 599.
        RunFrames(1);
        const std::vector<SpawnEntry> buddies = AddsTo(kListEnemy, kEnemyBuddySwimmer);
        ASSERT_EQ(buddies.size(), 2u);  // the first and its buddy
        EXPECT_EQ(buddies[1].x, 599 + 96);
        EXPECT_EQ(buddies[1].param, first->Handle());
        CEnemy* buddy = ResolveAs<CEnemy>(static_cast<u32>(first->m_work[4]));
        ASSERT_NE(buddy, nullptr);
        EXPECT_EQ(buddy->m_work[4], static_cast<i32>(first->Handle()));
        EXPECT_EQ(buddy->m_work[1], first->m_y + 192);  // its own swim line
        // Long enough to pass several multiples of 32, so the silence comes from the living
        // partner and not from a lack of firing points.
        RunFrames(200);
        EXPECT_TRUE(ShotAdds().empty());
        CEnemy* victim = destroyFirst != 0 ? first : buddy;
        CEnemy* other = destroyFirst != 0 ? buddy : first;
        DestroyEnemy(*victim, 0x12000000);
        // At one pixel a frame, 40 frames are sure to cross a multiple of 32, where a lone swimmer
        // fires. Word 4 becomes -1, the same value as in one spawned alone.
        RunFrames(40);
        EXPECT_EQ(other->m_work[4], -1);
        ASSERT_FALSE(ShotAdds().empty()) << destroyFirst;
        for (const ShotAdd& s : ShotAdds()) EXPECT_EQ(s.x & 31, 0);
    }
    // Spawned alone it fires from the start.
    MakeFreshWorld();
    SetUp();
    SetShip(100, 440);
    SetLevel(kAlwaysFires);
    AddEnemy(600, 100, kEnemyBuddySwimmer, static_cast<u32>(-1));
    RunFrames(40);
    // It reaches 576 on frame 24; the next firing point, 544, would take 56 frames.
    EXPECT_EQ(ShotAdds().size(), 1u);  // x 576
    EXPECT_EQ(AddsTo(kListEnemy, kEnemyBuddySwimmer).size(), 1u);
}

// Follows the cruiser through its whole schedule: volleys of three every 16 frames, a long stay
// above the screen without fire, a second firing part after its return, and its end on frame 2200.
TEST_F(Family28Test, CruiserFiresBelowTheTopAndHoldsItsFireAboveTheScreen) {
    SetShip(100, 440);
    SetLevel(kAlwaysFires);
    const CEnemy* e = AddEnemy(600, 100, kEnemySwimCruiser);
    std::vector<int> volleys;
    int death = -1;
    bool aboveWhileStopped = true;
    for (int f = 1; f <= 2300; ++f) {
        const size_t shots = ShotAdds().size();
        const u64 draws = Draws();
        RunFrames(1);
        if (ShotAdds().size() > shots) {
            volleys.push_back(f);
            EXPECT_EQ(ShotAdds().size() - shots, 3u) << f;
            EXPECT_EQ(Draws() - draws, 5u) << f;  // the point's two, then a roll a shot
        }
        // From frame 272 up to 1489 it must be above the top edge on every frame; a single frame
        // with y at 0 or more clears the flag.
        if (f >= 272 && f < 1490 && e->m_y >= 0) aboveWhileStopped = false;
        if (e->m_alive == 0) {
            death = f;
            break;
        }
    }
    EXPECT_EQ(death, 2200);
    EXPECT_TRUE(aboveWhileStopped);
    const std::vector<int> first(volleys.begin(), volleys.begin() + 8);
    EXPECT_EQ(first, (std::vector<int>{65, 81, 97, 113, 129, 145, 161, 177}));
    // Back below the top, its speed is 0 again at 1570; the next 16th frame fires.
    for (const int f : volleys) EXPECT_FALSE(f > 177 && f < 1585) << f;
    // Still on the same beat as the first volleys: 65 is 4 * 16 + 1 and 1585 is 99 * 16 + 1, so
    // the pause does not restart the 16 frame count.
    EXPECT_EQ(volleys.at(8), 1585);
}

// Sets the state of a destroyed enemy by hand and runs one update. The test for it must come first
// in every routine, or a dead swimmer would take one more step, fire, draw or spawn its buddy.
TEST_F(Family28Test, DestroyedSwimmersEndBeforeMoving) {
    for (TypeId kind = 0x28000001; kind <= 0x28000012; ++kind) {
        MakeFreshWorld();
        SetUp();
        SetShip(100, 240);
        SetLevel(kAlwaysFires);
        SCOPED_TRACE(testing::Message() << std::hex << kind);
        CEnemy* e = AddEnemy(300, 200, kind, 1);
        // Read back from the enemy, since the leaper picks its own position and the lane runner
        // shifts its height.
        const i32 x = e->m_x;
        const i32 y = e->m_y;
        e->m_life = 0;
        e->m_hittable = 0;
        // Clears the record of the spawn above, so that only what the update itself adds is seen.
        // The draws are counted from here for the same reason: the leaper's set-up takes two.
        ClearAdds();
        ClearShotAdds();
        const u64 before = Draws();
        RunFrames(1);
        EXPECT_EQ(e->m_alive, 0);
        EXPECT_EQ(e->m_x, x);
        EXPECT_EQ(e->m_y, y);
        EXPECT_EQ(Draws(), before);
        EXPECT_TRUE(Adds().empty());
        EXPECT_TRUE(ShotAdds().empty());
    }
}

// A ship that releases its lasers on one frame of the scene.
bool theSceneRelease = false;
bool SceneShip(CGameObject*) {
    if (theSceneRelease) theWorld.m_releaseLasers = 1;
    return true;
}

// Puts the family into one world, disturbs it at fixed frames and returns a digest for each of the
// 3000 frames. All input depends on the frame number alone, so two runs can differ only through
// state that outlives the world or is not set up.
std::vector<u64> RunStage6Scene() {
    MakeFreshWorld();
    theWorld.m_playerList.Add(MakeSpawnRecord(120, 260, 0x0f000001))->m_update = &SceneShip;
    EnemyTest::SetShip(120, 260);
    EnemyTest::SetLevel(400);
    for (TypeId kind = 0x28000001; kind <= 0x28000018; ++kind) {
        // The copy needs the handle of a living boss, and the projectile's id gets no routine when
        // spawned.
        if (kind == kEnemySplitterCopy || kind == kEnemySplitterProjectile) continue;
        // One row for each kind, 16 pixels apart: 56 for kind 1 and 424 for kind 0x18.
        const i32 y = 40 + static_cast<i32>(kind & 0xff) * 16;
        EnemyTest::AddEnemy(kind == kEnemyLissajousBoss ? 700 : 600,
                            kind == kEnemyLissajousBoss ? 0 : y, kind,
                            kind == kEnemyBuddySwimmer ? 0u : 3u);
    }
    std::vector<u64> digests;
    for (int frame = 0; frame < 3000; ++frame) {
        EnemyTest::RunFrames(1);
        // On frames 50, 147, 244 and so on, one enemy is destroyed, the first in the list that can
        // be hit. The two large bosses are spared so that their long sequences go on.
        if (frame % 97 == 50) {
            for (CGameObject* o = theWorld.m_enemyList.Head(); o != nullptr; o = o->m_next) {
                if (o->m_life > 0 && o->m_hittable != 0 && o->m_typeId != kEnemyLissajousBoss &&
                    o->m_typeId != kEnemySplittingBoss) {
                    DestroyEnemy(*static_cast<CEnemy*>(o), 0x12000000);
                    break;
                }
            }
        }
        if (frame == 1199) {
            // A release of locks on the splitting boss in the next frame.
            for (CGameObject* o = theWorld.m_enemyList.Head(); o != nullptr; o = o->m_next) {
                if (o->m_typeId == kEnemySplittingBoss) static_cast<CEnemy*>(o)->m_lockCount = 3;
            }
        }
        // Set after the frame has run, so SceneShip sees it during frame 1201 alone. It is false
        // again at the end of the scene, and the second run starts from the same value as the
        // first.
        theSceneRelease = frame == 1200;
        digests.push_back(WorldDigest());
    }
    return digests;
}

TEST_F(Family28Test, EveryKindInOneSceneRunsTheSameTwice) {
    const std::vector<u64> first = RunStage6Scene();
    SetUp();
    const std::vector<u64> second = RunStage6Scene();
    ASSERT_EQ(first.size(), second.size());
    // Stops at the first difference, whose index is the frame where the runs part; later digests
    // would mostly repeat the same failure.
    for (size_t k = 0; k < first.size(); ++k) ASSERT_EQ(first[k], second[k]) << k;
}

}  // namespace
