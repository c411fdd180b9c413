// The zoom-in boss: its states, when it can be seen and hit, the stretched
// drawing, the fire of each state, its moves, the break-up, the straight
// bullets' exact speeds, and whole runs with and without a screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "enemies/final_boss/final_boss.h"
#include "enemies/shot_family31.h"
#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/tasks/task_family61.h"
#include "tests/support/enemy_fixture.h"
#include "world/objects/object_handles.h"
#include "world/objects/world_digest.h"

namespace {

using namespace zoomboss;

class ZoomInBossTest : public EnemyTest {
  protected:
    // Runs even when a test stopped at a failed ASSERT, so a screen opened by one test does not
    // stay open in the shared world for the next. The screen goes first, while the fixture's own
    // world is still up.
    void TearDown() override {
        theWorld.m_screen.Shutdown();
        EnemyTest::TearDown();
    }

    // The ship stands far to the left on the boss's own height, and the boss starts at (380, 240),
    // the point where state 8 later brings it back.
    CEnemy* SpawnBoss() {
        SetShip(100, 240);
        return AddEnemy(380, 240, kEnemyZoomInBoss);
    }

    // Runs until the boss is at frame 0 of state s.
    static void RunToState(CEnemy* boss, i32 s) {
        // 6000 frames is more than one whole cycle of the ten states, so any state is met from any
        // starting point. At frame 0 the state has not yet been run, so RunFrames(n + 1)
        // afterwards has just carried out frame f = n.
        for (int n = 0; n < 6000; ++n) {
            if (boss->m_work[kState] == s && boss->m_work[kFrames] == 0) return;
            RunFrames(1);
        }
        // FAIL returns from this helper alone, which is why it has to be void; the calling test
        // goes on and fails at its own checks.
        FAIL() << "never reached state " << s;
    }
};

TEST_F(ZoomInBossTest, StatesLastTheirFramesAndItIsHitOnlyBetweenZooms) {
    CEnemy* boss = SpawnBoss();
    std::vector<std::pair<i32, int>> spans;
    for (int n = 0; n < 2 * 2300; ++n) {
        // State and frame are read before the frame runs, because the boss advances both during
        // it. The flags checked below are those left by that same frame.
        const i32 s = boss->m_work[kState];
        const i32 f = boss->m_work[kFrames];
        if (spans.empty() || spans.back().first != s) spans.emplace_back(s, 0);
        spans.back().second += 1;
        RunFrames(1);
        const bool zoom = s == 0 || (s >= 4 && s <= 8);
        // In a zoom state the boss is hidden and out of reach until the last frame, f equal to the
        // state's length, which shows it for the state that follows. Where two zooms come in a
        // row, as 4 and 5, this makes it visible for a single frame between them.
        const u8 shown = !zoom || f == kZoomBossStateFrames[s] ? 1 : 0;
        ASSERT_EQ(boss->m_hittable, shown) << s << " " << f;
        ASSERT_EQ(boss->m_sprite->visible, shown) << s << " " << f;
    }
    // Twelve spans are wanted although eleven are compared: the last one may be cut short by the
    // end of the run. The eleventh is state 0 again, which proves the wrap from 9.
    ASSERT_GE(spans.size(), 12u);
    for (size_t n = 0; n < 11; ++n) {
        EXPECT_EQ(spans[n].first, static_cast<i32>(n % 10)) << n;
        // Frames count from 0 up to and including the table value, so a state lasts one frame more
        // than its entry.
        EXPECT_EQ(spans[n].second, kZoomBossStateFrames[n % 10] + 1) << n;
    }
}

TEST_F(ZoomInBossTest, FireByState) {
    struct Row {
        i32 state;
        int bullets;
        int draws;
        std::vector<i32> speeds;
    };
    // Bullets and random draws over one whole state. State 1 fires 240 * 4 + 61 * 4 = 1204 bullets
    // without a draw; state 4 fires 32 and draws 64 times, two for each bullet. An empty speed
    // list means the speeds are not compared.
    const Row rows[] = {
        {0, 0, 0, {}},
        {1, 240 * 4 + 61 * 4, 0, {3840, 1408}},
        {2, 300 + 10 * 80, 600, {}},
        {3, 60 + 240, 600, {}},
        {4, 32, 64, {}},
        {6, 32, 64, {}},
        {8, 32, 64, {}},
        {9, 361, 0, {1664}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.state);
        SetUp();
        SetCharacter(3);  // no roll: the character's doubling plays no part
        SetLevel(1600);
        CEnemy* boss = SpawnBoss();
        // The state is entered directly; the frame count is still that of a new boss, so the loop
        // below covers the state from its start to the step into the next one.
        boss->m_work[kState] = r.state;
        ClearShotAdds();
        const u64 before = Draws();
        for (i32 f = 0; f <= kZoomBossStateFrames[r.state]; ++f) RunFrames(1);
        EXPECT_EQ(boss->m_work[kState], r.state == 9 ? 0 : r.state + 1);
        const std::vector<ShotAdd> shots = ShotAddsOf(kBulletStraightSmall);
        EXPECT_EQ(static_cast<int>(shots.size()), r.bullets);
        EXPECT_EQ(static_cast<int>(Draws() - before), r.draws);
        if (r.state >= 4 && r.state <= 8) {
            // Bullet n must come exactly 2n draws after the first, so both draws of a bullet are
            // made just before it and not in one batch.
            for (const ShotAdd& a : shots)
                EXPECT_EQ(a.drawsBefore, shots[0].drawsBefore + (&a - &shots[0]) * 2);
        }
        for (const ShotAdd& a : shots) {
            if (r.speeds.empty()) break;
            const double speed = std::hypot(a.velocity.x, a.velocity.y);
            bool matches = false;
            // The bounds are wide because the table arithmetic rounds. A sixth either way still
            // keeps the speeds of state 1 apart: 3840 allows 3200 to 4480, 1408 allows about 1173
            // to 1643.
            for (i32 v : r.speeds) matches = matches || std::abs(speed - v) <= v / 6.0;
            EXPECT_TRUE(matches) << speed;
        }
    }
}

TEST_F(ZoomInBossTest, FireFromOffsetUsesTheSpeedAsGiven) {
    SetCharacter(3);
    SetLevel(1600);
    CEnemy* boss = AddKeptEnemy(300, 200, kEnemyZoomInBoss);
    struct Case {
        i32 ox, oy, dx, dy, speed;
    };
    const Case cases[] = {
        {0, 0, 1, 0, 3840}, {5, -7, 0, -90, 3328}, {-20, 10, 30, 40, 1664}, {0, 0, -1, 1, 768}};
    for (const Case& c : cases) {
        ClearShotAdds();
        const u64 before = Draws();
        FireFromOffset(*boss, c.ox, c.oy, c.dx, c.dy, c.speed);
        EXPECT_EQ(Draws(), before);
        const std::vector<ShotAdd> shots = ShotAddsOf(kBulletStraightSmall);
        ASSERT_EQ(shots.size(), 1u);
        // The expected velocity repeats the integer steps in their order, since each shift drops
        // bits. For 3840 along (1, 0), s is 240, and k * 240 >> 8 gives back 3840 when k is 4096.
        const i32 k = InverseLength(c.dx, c.dy);
        const i32 s = c.speed >> 4;
        EXPECT_EQ(shots[0].velocity.x, (k * c.dx * s) >> 8);
        EXPECT_EQ(shots[0].velocity.y, (k * c.dy * s) >> 8);
        EXPECT_EQ(shots[0].x, 300 + c.ox);
        EXPECT_EQ(shots[0].y, 200 + c.oy);
    }
    // Along (1, 0) the speed comes out exactly: 3840 / 16 in 1/16 of the unit.
    ClearShotAdds();
    FireFromOffset(*boss, 0, 0, 1, 0, 3840);
    EXPECT_EQ(ShotAddsOf(kBulletStraightSmall)[0].velocity.y, 0);
    ClearShotAdds();
    // A direction of no length and a speed that shifts down to 0 both leave a bullet that would
    // stand still, and neither is added.
    FireFromOffset(*boss, 0, 0, 0, 0, 3840);
    FireFromOffset(*boss, 0, 0, 1, 0, 15);  // speed >> 4 is 0
    EXPECT_TRUE(ShotAddsOf(kBulletStraightSmall).empty());
}

TEST_F(ZoomInBossTest, TheZoomIsStretchedIntoTheFrame) {
    CScreen& screen = theWorld.m_screen;
    ASSERT_TRUE(screen.InitWindowed(nullptr));
    ASSERT_TRUE(screen.CreateSlot(2, 240, 240));
    // The whole source picture is one colour, so counting that colour in the back buffer gives the
    // area drawn, whatever the stretching picks.
    std::fill(screen.Slot(2)->pixels.begin(), screen.Slot(2)->pixels.end(), static_cast<u8>(6));
    CEnemy* boss = SpawnBoss();
    const CSurface& back = *screen.BackBuffer();
    auto sixes = [&] { return std::count(back.pixels.begin(), back.pixels.end(), 6); };
    struct Case {
        i32 state;
        i32 f;
        i32 x;
        i32 h;
    };
    // Taken from the table instead of written as a number, so that it carries the same rounding as
    // the boss's own position.
    const i32 endOfCircle = (CosTenths(3600) >> 2) + 320;
    // State 0 at (380, 240); the circle of state 1 ends at (endOfCircle, 240); at
    // f 40 of state 4 it jumps to the ship, held at x 120.
    for (const Case& c : {Case{0, 30, 380, 60}, Case{0, 60, 380, 120}, Case{4, 10, endOfCircle, 90},
                          Case{4, 40, endOfCircle, 0}, Case{4, 79, 120, 117}}) {
        // The cases stand in the order the boss reaches them, as this loop can only run forward.
        // In state 0 the half size is 2f; in state 4 it is 3 * |40 - f|, so 90 at f 10, 0 at the
        // jump and 117 at f 79.
        SCOPED_TRACE(testing::Message() << c.state << " " << c.f);
        while (boss->m_work[kState] != c.state || boss->m_work[kFrames] != c.f) RunFrames(1);
        ASSERT_EQ(boss->m_x, c.x);
        ASSERT_EQ(boss->m_y, 240);
        // Cleared just before the one frame under test, so that nothing from earlier frames is
        // counted.
        screen.Clear(0);
        RunFrames(1);
        // Right and bottom exclusive at x + h - 1: 2h - 1 pixels a side.
        const i32 side = c.h > 0 ? 2 * c.h - 1 : 0;
        EXPECT_EQ(sixes(), side * side);
        if (side == 0) continue;
        // The corners fix the place as well as the size. With h 60 at x 380 the picture covers
        // columns 320 to 438, 119 in all; column 439 and the row above must be empty.
        EXPECT_EQ(back.Row(240 - c.h)[c.x - c.h], 6);
        EXPECT_EQ(back.Row(240 + c.h - 2)[c.x + c.h - 2], 6);
        EXPECT_EQ(back.Row(240 - c.h)[c.x + c.h - 1], 0);
        EXPECT_EQ(back.Row(240 - c.h - 1)[c.x - c.h], 0);
    }
    // Between the zooms it draws nothing itself.
    while (boss->m_work[kState] != 9) RunFrames(1);
    screen.Clear(0);
    RunFrames(1);
    EXPECT_EQ(sixes(), 0);
}

TEST_F(ZoomInBossTest, MovesByState) {
    CEnemy* boss = SpawnBoss();
    // Outside the field on purpose: x 50 is held at 120 and y 420 at 359. With a half size of up
    // to 120 the stretched picture then stays within the 640 by 480 screen.
    SetShip(50, 420);
    RunToState(boss, 1);
    EXPECT_EQ(boss->m_x, 380);
    RunFrames(121);  // f 120 of the circle: a = 900
    EXPECT_EQ(boss->m_x, (CosTenths(900) >> 2) + 320);
    EXPECT_EQ(boss->m_y, (SinTenths(900) >> 2) + 240);
    RunToState(boss, 4);
    RunFrames(41);  // f 40: to the ship, held within the field
    EXPECT_EQ(boss->m_x, 120);
    EXPECT_EQ(boss->m_y, 359);
    RunToState(boss, 5);
    RunFrames(40);
    // The ship moves just before f 40, so the boss can land at the new place only if it reads the
    // ship's position at the jump itself.
    SetShip(600, 50);
    RunFrames(1);
    EXPECT_EQ(boss->m_x, 519);
    EXPECT_EQ(boss->m_y, 120);
    RunToState(boss, 8);
    RunFrames(41);
    EXPECT_EQ(boss->m_x, 380);
    EXPECT_EQ(boss->m_y, 240);
    RunToState(boss, 9);
    // In state 9 the boss shakes about y 240 by f pixels, down on odd frames and up on even ones:
    // f 5 gives 245 and f 6 gives 234.
    RunFrames(6);  // f 5, odd
    EXPECT_EQ(boss->m_y, 245);
    RunFrames(1);
    EXPECT_EQ(boss->m_y, 234);
}

TEST_F(ZoomInBossTest, BreaksUpBelowTenThousand) {
    struct Case {
        i32 life;
        bool breaks;
    };
    // The break-up covers life 0 to 9999. The case of -1 shows that a negative life does not count
    // as below the limit.
    for (const Case& c : {Case{10000, false}, Case{9999, true}, Case{0, true}, Case{-1, false}}) {
        SCOPED_TRACE(c.life);
        SetUp();
        CEnemy* boss = SpawnBoss();
        RunToState(boss, 1);
        boss->m_life = c.life;
        ClearAdds();
        RunFrames(1);
        EXPECT_EQ(boss->m_alive, c.breaks ? 0 : 1);
        const std::vector<SpawnEntry> bursts = AddsTo(kListTask, kTaskExplosionBurst);
        ASSERT_EQ(bursts.size(), c.breaks ? 1u : 0u);
        if (c.breaks) {
            EXPECT_EQ(bursts[0].param, 120u);
            EXPECT_EQ(bursts[0].x, boss->m_x);
            EXPECT_EQ(bursts[0].y, boss->m_y);
        }
    }
    // Through the judge: only while hittable.
    SetUp();
    CEnemy* boss = SpawnBoss();
    AimShot(boss, 255);
    RunFrames(1);
    EXPECT_EQ(boss->m_life, 16000);
    RunToState(boss, 1);
    // The shot aimed during state 0 took nothing; this one is the first to count, so exactly 255
    // is gone.
    AimShot(boss, 255);
    RunFrames(1);
    EXPECT_EQ(boss->m_life, 16000 - 255);
}

// Plays one fight from a fresh world and returns a digest for each frame. It uses EXPECT and not
// ASSERT, because ASSERT can't be used in a function that returns a value.
std::vector<u64> RunUntilBrokenUp(bool withScreen) {
    MakeFreshWorld();
    if (withScreen) {
        EXPECT_TRUE(theWorld.m_screen.InitWindowed(nullptr));
        EXPECT_TRUE(theWorld.m_screen.CreateSlot(2, 240, 240));
    }
    EnemyTest::SetShip(100, 240);
    EnemyTest::SetLevel(400);
    CEnemy* boss = EnemyTest::AddEnemy(380, 240, kEnemyZoomInBoss);
    const u32 handle = boss->Handle();
    std::vector<u64> digests;
    for (int frame = 0; frame < 6000; ++frame) {
        // The handle is resolved before the pointer is used in each round, since the boss may be
        // gone after any frame.
        const CGameObject* o = ResolveObject(handle);
        if (o == nullptr || o->m_alive == 0) break;
        // Ship and shots depend on the frame number alone, so each run gets the same input. Going
        // from 16000 to below 10000 at 11 a hit takes 546 hits, at most one every fifth frame,
        // which is why over 2000 digests are expected.
        EnemyTest::SetShip(60 + (frame / 3) % 300, 100 + (frame * 7 / 5) % 300);
        if (frame % 5 == 0) EnemyTest::AimShot(boss, 11);
        EnemyTest::RunFrames(1);
        digests.push_back(WorldDigest());
    }
    // The extra frames take the break-up into the comparison and give the boss time to leave the
    // object table, as checked next.
    for (int frame = 0; frame < 200; ++frame) {
        EnemyTest::RunFrames(1);
        digests.push_back(WorldDigest());
    }
    EXPECT_EQ(ResolveObject(handle), nullptr);
    theWorld.m_screen.Shutdown();
    return digests;
}

TEST_F(ZoomInBossTest, RunsTheSameTwiceAndWithOrWithoutAScreen) {
    const std::vector<u64> first = RunUntilBrokenUp(false);
    SetUp();
    const std::vector<u64> second = RunUntilBrokenUp(false);
    SetUp();
    const std::vector<u64> drawn = RunUntilBrokenUp(true);
    ASSERT_GT(first.size(), 2000u);
    ASSERT_EQ(first.size(), second.size());
    ASSERT_EQ(first.size(), drawn.size());
    // Comparing frame by frame names the first frame that differs. A difference in the drawn run
    // alone would mean that drawing had changed the world or used a random number.
    for (size_t k = 0; k < first.size(); ++k) {
        ASSERT_EQ(first[k], second[k]) << k;
        ASSERT_EQ(first[k], drawn[k]) << k;
    }
}

}  // namespace
