// The pattern boss: its rise, the tiers and their sequences, what each
// pattern adds, the projectiles and drones, the escort, the give-up age and
// the whole fight run twice.
#include <gtest/gtest.h>

#include <vector>

#include "enemies/boss2c/enemy_family2c.h"
#include "enemies/collision_judge.h"
#include "enemies/shot_family32.h"
#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "tests/support/enemy_fixture.h"
#include "world/effects/effect_family41.h"
#include "world/objects/world_digest.h"

namespace {

using PatternBossTest = EnemyTest;
using namespace boss2c;

// Tests use this to write to an enemy that a list hands out as const. The static cast has no
// check, so the object must really be a CEnemy.
CEnemy* Mutable(const CGameObject* o) { return const_cast<CEnemy*>(static_cast<const CEnemy*>(o)); }

// A boss past its rise, in state s at clock c, with an escort counted out.
CEnemy* AddBossAt(i32 s, i32 c, i32 life = 9600) {
    // The fields are set after the add, replacing what the spawn set up. An age of 0 or more also
    // skips the rise, whose last frame would otherwise put the state back to 0.
    CEnemy* boss = EnemyTest::AddEnemy(480, 240, kEnemyPatternBoss);
    boss->m_work[pattern::kAge] = 100;
    boss->m_work[pattern::kState] = s;
    boss->m_work[pattern::kClock] = c;
    // With this bit set the boss adds no escort at an even state, so a test sees just the
    // pattern's own adds.
    boss->m_work[pattern::kEscorts] = pattern::kEscortOut;
    boss->m_life = life;
    return boss;
}

// The state sequence of a boss run for n frames (each state once per entry).
std::vector<i32> States(CEnemy* boss, int n) {
    // The starting state goes in first, so the list is never empty and back() is valid in the
    // loop.
    std::vector<i32> seen{boss->m_work[pattern::kState]};
    for (int k = 0; k < n && boss->m_alive != 0; ++k) {
        EnemyTest::RunFrames(1);
        // A long stay in one state gives one entry. Each frame changes the state at most once, so
        // looking after every single frame misses no step, not even a jump such as 0 to 24.
        if (boss->m_work[pattern::kState] != seen.back())
            seen.push_back(boss->m_work[pattern::kState]);
    }
    return seen;
}

// Both ends are included: 8 to 23 gives sixteen states, and the caller adds the state that the
// loop returns to.
std::vector<i32> Range(i32 from, i32 to) {
    std::vector<i32> v;
    for (i32 s = from; s <= to; ++s) v.push_back(s);
    return v;
}

TEST_F(PatternBossTest, RisesInAndStartsItsFirstPatternTwelveFramesLater) {
    SetShip(100, 240);
    CEnemy* boss = AddEnemy(480, 640, kEnemyPatternBoss);
    for (int f = 1; f <= 80; ++f) {
        RunFrames(1);
        // The update uses the age before it adds 1. Frame 1 works with -80, and 6400 >> 4 is 400,
        // so y is 640, the spawn height. Frame 80 works with -1, giving y = 240 and setting state
        // 0.
        const i32 age = -81 + f;
        EXPECT_EQ(boss->m_x, 480);
        EXPECT_EQ(boss->m_y, 240 + ((age * age) >> 4)) << f;
        EXPECT_EQ(boss->m_work[pattern::kState], f == 80 ? 0 : -1) << f;
    }
    // The clock also counts during the rise, because state -1 stays unchanged from frame to frame.
    // The frame that sets state 0 already runs the pause at clock 79, so clock 90 is reached 11
    // frames later and not after a full pause of 91.
    int frames = 0;
    while (boss->m_work[pattern::kState] == 0) {
        RunFrames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 11);  // the pattern's clock 0 is the 12th frame after the rise
    EXPECT_EQ(boss->m_work[pattern::kClock], 0);
    // Its escort came at the first even state.
    EXPECT_EQ(AddsTo(kListEnemy, kEnemyPatternEscort).size(), 1u);
}

TEST_F(PatternBossTest, TiersFollowHitPointsAndAge) {
    struct Case {
        const char* name;
        i32 life, age, start;
        int frames;
        std::vector<i32> states;
    };
    std::vector<i32> second = Range(8, 23);
    second.push_back(8);
    std::vector<i32> third = Range(24, 39);
    third.push_back(24);
    // One pause frame makes both jumps: 3199 is below 6400, so 0 becomes 8, then the second test
    // turns 8 into 24. State 8 is never stored, so it must not be listed.
    std::vector<i32> drop{0, 24};
    // The frame counts must cover the listed states. The first tier needs five pauses of 91 frames
    // and patterns of 512, 301, 288 and 320, in all 1876 of its 1900. The last case stops 100
    // frames into a pattern of 321, where no tier test is made.
    const Case cases[] = {
        {"first tier loops", 9600, 100, 0, 1900, {0, 1, 2, 3, 4, 5, 6, 7, 0, 1}},
        {"below 6400 at the next pause", 6399, 100, 0, 1, {0, 8}},
        {"below 3200 straight to the third", 3199, 100, 0, 1, drop},
        {"second tier", 6000, 100, 8, 6300, second},
        {"third tier", 3000, 100, 24, 5400, third},
        {"age 14400 ends the second tier", 6000, 14400, 8, 1, {8, 24}},
        {"a pattern runs on below the threshold", 3000, 100, 9, 100, {9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeFreshWorld();
        SetUp();
        SetShip(100, 240);
        CEnemy* boss = AddBossAt(c.start, 0, c.life);
        boss->m_work[pattern::kAge] = c.age;
        std::vector<i32> seen = States(boss, c.frames);
        // The longer runs go past the end of the expected list, so the surplus is cut. A run that
        // fell short keeps its smaller size and still fails the comparison.
        seen.resize(std::min(seen.size(), c.states.size()));
        EXPECT_EQ(seen, c.states);
        // Keep the boss at its hit points: the projectiles never touch it.
        boss->m_alive = 0;
    }
}

// One row of the pattern table. The first count, position and param describe the frame at clock 0;
// -1 in x or y leaves that coordinate unchecked, as for random positions.
struct PatternCase {
    i32 s;
    TypeId kind;
    size_t firstCount;
    i32 x, y;
    u32 param;      // 0: not checked
    size_t total;   // adds over the whole pattern
    i32 end, next;  // last clock and the state after
};

TEST_F(PatternBossTest, EachPatternAddsItsBulletsOnItsClock) {
    SetShip(100, 240);
    // Totals follow from the clock. Pattern 3 adds one at 0, 4, ... 300, which is 76. Pattern 7
    // adds seven drones at 0, 128 and 256 and six at 64 and 192, which is 33. The lattice is 10
    // rows of 4 pairs, 80 bullets, added twice.
    const PatternCase cases[] = {
        {1, kEnemySmallProjectile, 9, 864, 40, static_cast<u32>(PackHalves(-3840, 0)), 16 * 9, 511,
         2},
        {3, kEnemySmallProjectile, 1, 480, 240, 0, 76, 300, 4},
        {5, kEnemyLargeProjectile, 1, 700, -1, static_cast<u32>(PackHalves(-3072, 0)), 18, 287, 6},
        {7, kEnemyHomingDrone, 7, 480, 240, static_cast<u32>(PackHalves(-300, 120)), 33, 319, 0},
        {9, kEnemySmallProjectile, 6, 824, 440, static_cast<u32>(PackHalves(-3840, 0)), 24, 320,
         10},
        {17, kEnemySmallProjectile, 6, 824, 40, static_cast<u32>(PackHalves(-3840, 0)), 24, 320,
         18},
        {11, kEnemySmallProjectile, 1, 480, 240, 0, 226, 450, 12},
        {13, kEnemyLargeProjectile, 1, 700, 360, 0, 29, 450, 14},
        {15, kEnemyHomingDrone, 1, -1, 504, 0, 76, 300, 16},
        {23, kEnemyHomingDrone, 1, -1, 504, 0, 76, 300, 8},
        {25, kEnemySmallProjectile, 80, 536, -64, static_cast<u32>(PackHalves(2048, 2048)), 160,
         360, 26},
        {27, kEnemySmallProjectile, 1, 480, 240, 0, 391, 390, 28},
        {29, kEnemyLargeProjectile, 1, 830, 240, static_cast<u32>(PackHalves(-2040, 0)), 29, 450,
         30},
        {31, kEnemyHomingDrone, 2, 480, 240, static_cast<u32>(PackHalves(1350, 90)), 92, 360, 32},
        {39, kEnemyHomingDrone, 2, 480, 240, static_cast<u32>(PackHalves(1350, 90)), 92, 360, 24},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.s);
        MakeFreshWorld();
        SetUp();
        SetShip(100, 240);
        CEnemy* boss = AddBossAt(c.s, 0, 9000);
        boss->m_work[pattern::kAge] = 0;  // at (480, 240)
        ClearAdds();
        RunFrames(1);
        const std::vector<SpawnEntry> first = AddsTo(kListEnemy, c.kind);
        ASSERT_EQ(first.size(), c.firstCount);
        if (c.x >= 0) {
            EXPECT_EQ(first[0].x, c.x);
        }
        if (c.y >= 0) {
            EXPECT_EQ(first[0].y, c.y);
        }
        if (c.param != 0) {
            EXPECT_EQ(first[0].param, c.param);
        }
        size_t total = first.size();
        i32 ended = -1;
        // The limit ends the loop if a pattern never moves on; the longest one here takes 512
        // frames.
        for (int f = 1; f < 1000 && ended < 0; ++f) {
            // Read before the frame runs, because a state change sets the clock to 0 and the last
            // value would be lost.
            const i32 clock = boss->m_work[pattern::kClock];
            if (boss->m_work[pattern::kState] != c.s) {
                ended = f;
                break;
            }
            ClearAdds();
            // Each update adds 1 to the age, so it has to be put back before every frame or the
            // boss would start to weave and aimed patterns would fire from elsewhere.
            boss->m_work[pattern::kAge] = 0;  // the boss stays in place
            RunFrames(1);
            total += AddsTo(kListEnemy, c.kind).size();
            if (boss->m_work[pattern::kState] != c.s) {
                EXPECT_EQ(clock, c.end);
            }
        }
        EXPECT_EQ(total, c.total);
        EXPECT_EQ(boss->m_work[pattern::kState], c.next);
        boss->m_alive = 0;
    }
}

TEST_F(PatternBossTest, Pattern7AddsSevenThenSixDronesByClock) {
    SetShip(100, 240);
    CEnemy* boss = AddBossAt(7, 0);
    std::vector<size_t> counts;
    // 320 frames cover clocks 0 to 319. Bit 64 of the clock picks the fan: headings from -300 to
    // 3300 give seven drones, 0 to 3000 give six.
    for (int f = 0; f < 320; ++f) {
        ClearAdds();
        RunFrames(1);
        const size_t n = AddsTo(kListEnemy, kEnemyHomingDrone).size();
        if (n != 0) counts.push_back(n);
    }
    EXPECT_EQ(counts, (std::vector<size_t>{7, 6, 7, 6, 7}));
    EXPECT_EQ(boss->m_work[pattern::kState], 0);
}

TEST_F(PatternBossTest, ProjectilesFlyInHiddenShowOnEnteringAndEndOnLeaving) {
    // Speeds are in 256ths of a pixel, so 2048 moves it 8 pixels a frame. From -300 it passes x =
    // 639 after about 118 frames, well inside the limit of 200.
    CEnemy* in = AddEnemy(-300, 240, kEnemySmallProjectile, static_cast<u32>(PackHalves(2048, 0)));
    CEnemy* never = AddEnemy(-300, -300, kEnemyLargeProjectile, static_cast<u32>(PackHalves(0, 0)));
    bool shown = false;
    int frames = 0;
    while (in->m_alive != 0 && frames < 200) {
        RunFrames(1);
        ++frames;
        if (in->m_alive == 0) break;
        // The visible flag doubles as the memory of having entered: off the screen, a hidden
        // projectile flies on and a shown one ends. For a living one the flag therefore matches
        // the screen test after each update.
        EXPECT_EQ(in->m_sprite->visible != 0, in->IsSpriteOnScreen()) << frames;
        shown = shown || in->m_sprite->visible != 0;
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(in->m_alive, 0);
    EXPECT_GT(in->m_x, 639);
    EXPECT_EQ(never->m_alive, 1);  // never on the screen, never ended by it
    EXPECT_EQ(never->m_sprite->visible, 0);
}

TEST_F(PatternBossTest, DronesStopHomingOnTheirTimerOrOnceWithinReach) {
    struct Case {
        i32 timer;
        i32 x, y;
        bool reaches;
    };
    // A timer of 90 stops the homing in the frame that finds it at 1, after 90 homing frames. A
    // timer of 0 drops to -1 first and so passes by 1, leaving reach as what ends the homing.
    for (const Case& c : {Case{90, 900, -300, false}, Case{0, 600, 40, true}}) {
        SCOPED_TRACE(c.timer);
        MakeFreshWorld();
        SetUp();
        SetShip(100, 400);
        CEnemy* d = AddEnemy(c.x, c.y, kEnemyHomingDrone, static_cast<u32>(PackHalves(0, c.timer)));
        int homing = 0;
        i32 heading = d->m_work[1];
        for (int f = 0; f < 400 && d->m_alive != 0; ++f) {
            // Taken before the frame, since a drone still turns in the very frame that ends its
            // homing.
            const i32 state = d->m_work[2];
            RunFrames(1);
            i32 turn = d->m_work[1] - heading;
            // Headings wrap at 3600 tenths of a degree. A turn from 3590 to 10 reads as -3580 and
            // has to become 20 before it is held against the limit of 30.
            if (turn > 1800) turn -= 3600;
            if (turn < -1800) turn += 3600;
            EXPECT_LE(std::abs(turn), 30);
            if (state != 0) {
                EXPECT_EQ(turn, 0);
            }
            if (state == 0) ++homing;
            heading = d->m_work[1];
        }
        if (c.reaches) {
            EXPECT_GT(homing, 0);
            EXPECT_NE(d->m_work[2], 0);
        } else {
            EXPECT_EQ(homing, c.timer);  // the timer ran out first
        }
    }
}

TEST_F(PatternBossTest, EscortsComeOneAtATimeAndDropGun3AndGun2InTurn) {
    SetShip(100, 240);
    CEnemy* boss = AddBossAt(0, 0);
    // Clears the bit that AddBossAt set, so that the first frame adds an escort.
    boss->m_work[pattern::kEscorts] = 0;
    std::vector<TypeId> items;
    std::vector<i32> heights;
    for (int round = 0; round < 4; ++round) {
        ClearAdds();
        RunFrames(1);
        const std::vector<SpawnEntry> adds = AddsTo(kListEnemy, kEnemyPatternEscort);
        ASSERT_EQ(adds.size(), 1u) << round;
        EXPECT_EQ(adds[0].x, 712);
        heights.push_back(adds[0].y);
        EXPECT_EQ(adds[0].param, boss->Handle());
        CEnemy* escort = Mutable(LivingOf(theWorld.m_enemyList, kEnemyPatternEscort).back());
        std::vector<i32> steps;
        // The boss stays in its pause for these 70 frames, a round being 72 in all against 91, so
        // it is the escort bit alone that holds back a second one.
        for (int f = 0; f < 70; ++f) {
            ClearAdds();
            RunFrames(1);
            EXPECT_TRUE(AddsTo(kListEnemy, kEnemyPatternEscort).empty());
            steps.push_back(escort->m_work[3]);
        }
        EXPECT_EQ(steps.front(), 1984);  // its first update came in the frame it was added
        // The step loses 32 a frame while it is 128 or more: from 1984 it gets to 96 in the 60th
        // of these frames and stays there.
        EXPECT_EQ(steps.back(), 96);
        if (round == 3) {
            boss->m_alive = 0;  // gone: the escort still drops its item
        } else {
            escort->m_life = 2;
            AimShot(escort, 10);
        }
        ClearAdds();
        RunFrames(1);
        EXPECT_EQ(escort->m_alive, 0);
        const std::vector<SpawnEntry> wreck = AddsTo(kListEffect, kEffectFallingWreck);
        ASSERT_FALSE(wreck.empty());
        // The wreck's record carries the two numbers given to AddFallingWreck in x and y, not a
        // position; 16 marks the escort's.
        EXPECT_EQ(wreck.back().x, 16);
        for (const SpawnEntry& a : AddsTo(kListEnemyShot)) {
            if (a.typeId == kItemGun2 || a.typeId == kItemGun3) items.push_back(a.typeId);
        }
        if (round < 3) {
            // Cleared when it went: a new one at the next even state.
            boss->m_work[pattern::kState] = 0;
            boss->m_work[pattern::kClock] = 0;
        }
    }
    // A departing escort clears just its out bit. The alternate bit survives and flips at each
    // add, which gives 241 and 240 in turn.
    EXPECT_EQ(heights, (std::vector<i32>{241, 240, 241, 240}));
    EXPECT_EQ(items, (std::vector<TypeId>{kItemGun3, kItemGun2, kItemGun3, kItemGun2}));
}

TEST_F(PatternBossTest, AtAge16200ItFallsAwayWithNoPoints) {
    SetShip(100, 240);
    CEnemy* boss = AddBossAt(8, 0);
    // The age test comes at the top of the update. At 16199 the boss still runs a full frame and
    // leaves with 16200; the next frame ends it.
    boss->m_work[pattern::kAge] = pattern::kGiveUpAge - 1;
    RunFrames(1);
    EXPECT_EQ(boss->m_alive, 1);
    ClearAdds();
    RunFrames(1);
    EXPECT_EQ(boss->m_alive, 0);
    EXPECT_EQ(boss->m_life, 9600);
    const std::vector<SpawnEntry> wreck = AddsTo(kListEffect, kEffectFallingWreck);
    ASSERT_EQ(wreck.size(), 1u);
    EXPECT_EQ(wreck[0].x, 1);
    EXPECT_EQ(wreck[0].y, 2);
    EXPECT_EQ(wreck[0].param, boss->Handle());
}

// ---- the whole fight ----

std::vector<u64> RunPatternFight() {
    MakeFreshWorld();
    EnemyTest::SetShip(120, 260);
    EnemyTest::SetLevel(500);
    CEnemy* boss = EnemyTest::AddEnemy(480, 640, kEnemyPatternBoss);
    std::vector<u64> digests;
    for (int frame = 0; frame < 17000 && boss->m_alive != 0; ++frame) {
        EnemyTest::RunFrames(1);
        // Lower hit points take effect at the next pause, so the run passes through all three
        // tiers before age would force the third.
        if (frame == 3000) boss->m_life = 6000;
        if (frame == 9000) boss->m_life = 3000;
        digests.push_back(WorldDigest());
    }
    return digests;
}

TEST_F(PatternBossTest, TheFightRunsTheSameTwice) {
    const std::vector<u64> first = RunPatternFight();
    SetUp();
    const std::vector<u64> second = RunPatternFight();
    ASSERT_EQ(first.size(), second.size());
    // The rise takes 80 frames and the boss gives up in frame 16281, so a count this high shows
    // that the fight ran to the age limit.
    EXPECT_GT(first.size(), 16000u);
    // Stops at the first frame that differs and prints its index, since later digests would most
    // likely differ too.
    for (size_t k = 0; k < first.size(); ++k) ASSERT_EQ(first[k], second[k]) << k;
}

}  // namespace
