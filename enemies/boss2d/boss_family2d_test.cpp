// The giant boss and its pieces: the set-up, the entry and the circle, the
// form changes, what each phase adds and when, the transformation, the ring
// targets, the segment cells, the pods, the laser arms, the spring arms, the
// end through the boss death, and a whole fight run twice.
#include "enemies/boss2d/boss_family2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "enemies/shot_family33.h"
#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/overlays/overlay_tasks.h"
#include "flow/tasks/task_family61.h"
#include "tests/support/enemy_fixture.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_family4a.h"
#include "world/objects/object_handles.h"
#include "world/objects/world_digest.h"

namespace {

using namespace giant;

// One Add made by the boss's own update, with the clock it was made at.
struct BossAdd {
    // The boss's clock as it stood before the update that made the add, so whatever the first
    // update of a phase adds is filed under clock 0.
    i32 clock = 0;
    u8 list = 0;
    TypeId kind = 0;
    // For the boss's chains and pieces this is the owner's handle, not a coordinate. The place
    // travels in y, often as two 16-bit halves in sixteenths of a pixel.
    i32 x = 0;
    i32 y = 0;
    u32 param = 0;
};

// The tests drive the boss in two ways. RunFrames moves the whole world, pieces included, while
// RunBossPhase calls the boss's own update alone, so the lists stay small and each add can be tied
// to a clock.
class GiantBossTest : public EnemyTest {
  protected:
    // The ship is placed first, so the boss is set up against a known target. The 0, 0 passed here
    // is not where it stands: SetUpByKind expects a start of 12800, 3840, which is (800, 240) in
    // sixteenths of a pixel.
    CEnemy* SpawnBoss() {
        SetShip(100, 240);
        return AddEnemy(0, 0, kEnemyGiantBoss);
    }

    // Runs the boss alone (its adds are made, never updated) through phase p
    // with loop count k, from clock 0 until it asks for another phase.
    std::vector<BossAdd> RunBossPhase(CEnemy* boss, i32 p, i32 k) {
        // Only the phase word is overwritten. Position, radius and life carry over from earlier
        // calls, which lets one boss be sent through several phases in any order.
        boss->m_work[kPhase] = PhaseWord(p, k, 0);
        std::vector<BossAdd> out;
        for (int n = 0; n < 2000; ++n) {
            // Read before the update, because the update moves the clock on and may replace the
            // whole phase word.
            const i32 c = ClockOf(boss->m_work[kPhase]);
            // Emptied before each update, so that what Adds() returns afterwards belongs to this
            // clock alone.
            ClearAdds();
            EXPECT_TRUE(boss->RunUpdate());
            for (const SpawnEntry& a : Adds())
                out.push_back({c, a.list, a.typeId, a.x, a.y, a.param});
            // Checked after the adds are gathered, so those of the phase's last update are kept. A
            // phase that never ends stops at 2000 updates, and the caller's check of the next
            // phase word then fails.
            if (PhaseOf(boss->m_work[kPhase]) != p) break;
        }
        return out;
    }

    // Gives one clock per add and keeps duplicates: four lanes made at clock 0 come back as 0, 0,
    // 0, 0. The expected lists are written the same way, so this checks the number of adds as well
    // as their times.
    static std::vector<i32> ClocksOf(const std::vector<BossAdd>& adds, TypeId kind) {
        std::vector<i32> clocks;
        for (const BossAdd& a : adds) {
            if (a.kind == kind) clocks.push_back(a.clock);
        }
        return clocks;
    }

    // Keeps the order of the enemy list, which the pod and spring arm tests rely on: they expect
    // the lead or the root at index 0 and its followers after it. The cast lets callers hand the
    // objects to AimShot.
    static std::vector<CGameObject*> Living(TypeId kind) {
        std::vector<CGameObject*> out;
        for (const CGameObject* o : LivingOf(theWorld.m_enemyList, kind)) {
            out.push_back(const_cast<CGameObject*>(o));
        }
        return out;
    }
};

// The first argument lands in the low half and the second in the high half, so x reads back with
// LowHalf and y with HighHalf.
i32 Packed(i32 x, i32 y) { return PackHalves(x, y); }

// True while the object a handle names is still alive (freed objects resolve to none).
bool Alive(u32 handle) {
    const CGameObject* o = ResolveObject(handle);
    return o != nullptr && o->m_alive != 0;
}

TEST_F(GiantBossTest, SetUpByKind) {
    CEnemy* boss = SpawnBoss();
    // Pieces receive their owner through the x argument, and each row below expects it in work
    // word 0.
    const i32 b = static_cast<i32>(boss->Handle());
    const i32 start = Packed(12800, 3840);
    struct Row {
        const char* name;
        TypeId kind;
        // Passed as the y argument, though no piece uses it as a plain coordinate. Pods and spring
        // arms keep it in word 1 as a link, with 0 for a lead or root; laser arms keep it in word
        // 3 as the packed offset they move to.
        i32 y;
        u32 param;
        i32 size;
        i32 life;
        u8 hittable;
        i32 w[6];
    };
    // In the laser rows the last word is the arm's clock. The upper root starts at 2 and the lower
    // at 0, which is why LaserArmRootBeamAndWave sees them live 251 and 253 updates. A life of -1
    // goes with pieces that take no damage, even though they are marked hittable.
    const Row rows[] = {
        {"lead pod", kEnemyOrbitPod, 0, 0, 32, 20, 1, {b, 0, start, 0, 0, 0}},
        {"small pod", kEnemyOrbitPod, 77, 3, 7, 5, 0, {b, 77, start, 0, 3, 0}},
        {"upper laser root",
         kEnemyLaserArm,
         Packed(1920, -2880),
         static_cast<u32>(Packed(0, -1800)),
         16,
         -1,
         1,
         {b, 0, 0, Packed(1920, -2880), Packed(0, -1800), 2}},
        {"lower laser root",
         kEnemyLaserArm,
         Packed(960, 1920),
         static_cast<u32>(Packed(0, 1800)),
         16,
         -1,
         1,
         {b, 0, 0, Packed(960, 1920), Packed(0, 1800), 0}},
        {"laser body", kEnemyLaserArm, 0, 0, 16, -1, 1, {b, 0, 0, 0, 0, 2}},
        {"sweeping root",
         kEnemySweepSpringArm,
         0,
         700,
         8,
         -1,
         1,
         {b, 0, start, Packed(700, 0), 0, 0}},
        {"flung joint",
         kEnemyFlingSpringArm,
         55,
         3,
         8,
         -1,
         1,
         {b, 55, start, Packed(1350, 0), 3, 0}},
    };
    EXPECT_EQ(boss->m_size, 120);
    EXPECT_EQ(boss->m_life, 28800);
    EXPECT_EQ(boss->m_hittable, 1);
    EXPECT_EQ(boss->m_shotValue, 0);
    // The third word holds the target radius 20 in its low half and the present radius 120 in its
    // high half. The fourth, -1800, is half a turn in tenths of a degree: it puts the boss to the
    // left of its circle's centre, at 440 - 120 = 320, where the glide ends.
    const i32 bossWords[6] = {0, start, Packed(20, 120), -1800, 0, 0};
    for (int n = 0; n < 6; ++n) EXPECT_EQ(boss->m_work[n], bossWords[n]) << n;
    EXPECT_EQ(boss->m_sprite->src, (RECT{0, 0, 239, 239}));
    EXPECT_EQ(boss->m_sprite->visible, 1);
    const std::vector<SpawnEntry> mirrors = AddsTo(kListOverlay, kOverlaySpriteMirror);
    ASSERT_EQ(mirrors.size(), 1u);
    EXPECT_EQ(mirrors[0].param, boss->Handle());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CEnemy* e = AddEnemy(b, r.y, r.kind, r.param);
        EXPECT_EQ(e->m_size, r.size);
        EXPECT_EQ(e->m_life, r.life);
        EXPECT_EQ(e->m_hittable, r.hittable);
        for (int n = 0; n < 6; ++n) EXPECT_EQ(e->m_work[n], r.w[n]) << n;
        // Pieces start visible but with an empty source rectangle, so nothing shows until a later
        // update picks a cell. A lead pod and a spring arm's root still have the empty one after
        // their first update.
        EXPECT_EQ(e->m_sprite->src, (RECT{0, 0, 0, 0}));
        EXPECT_EQ(e->m_sprite->slot, 2);
        EXPECT_EQ(e->m_sprite->visible, 1);
    }
    // Type ids that match no piece: creating one leaves its sprite hidden, and its first update
    // ends it.
    for (TypeId none : {0x2d000000u, 0x2d000017u, 0x2d00001du, 0x2d000118u}) {
        CEnemy* e = AddEnemy(300, 200, none);
        EXPECT_EQ(e->m_sprite->visible, 0) << std::hex << none;
        RunFrames(1);
        EXPECT_EQ(e->m_alive, 0) << std::hex << none;
    }
}

TEST_F(GiantBossTest, GlidesInThenCirclesAboutItsCentre) {
    CEnemy* boss = SpawnBoss();
    std::vector<i32> xs;
    // The glide takes 101 updates, and the phase word still reads 0 after the last of them. Phase
    // 1 shows only after the 102nd.
    for (int n = 0; n < 101; ++n) {
        RunFrames(1);
        xs.push_back(boss->m_x);
        EXPECT_EQ(boss->m_y, 240);
        EXPECT_EQ(PhaseOf(boss->m_work[kPhase]), 0);
    }
    EXPECT_EQ(xs.front(), 957);
    EXPECT_EQ(xs.back(), 320);
    // Sorted when read backwards means x never grows from one frame to the next. Equal neighbours
    // are allowed, since the steps may round to nothing.
    EXPECT_TRUE(std::is_sorted(xs.rbegin(), xs.rend()));
    // The sprite is placed by its top left corner, the centre less the size of 120: 320 - 120 =
    // 200 and 240 - 120 = 120.
    EXPECT_EQ(boss->m_sprite->destX, 200);
    EXPECT_EQ(boss->m_sprite->destY, 120);
    // The first circling frame stands where the glide stopped.
    RunFrames(1);
    EXPECT_EQ(PhaseOf(boss->m_work[kPhase]), 1);
    EXPECT_EQ(boss->m_x, 320);
    EXPECT_EQ(boss->m_y, 240);
    // 0.4 degrees a frame: a quarter turn later it stands below the centre,
    // at its radius; the radius creeps one pixel every 16 frames to 20.
    std::vector<i32> radii;
    // The radius is read before each frame, so the last entry is the one in force just before the
    // final step. First and last entries are 224 frames apart, and 224 / 16 gives the 14 pixels
    // expected below.
    for (int n = 0; n < 225; ++n) {
        radii.push_back(HighHalf(boss->m_work[kRadius]));
        RunFrames(1);
    }
    EXPECT_EQ(boss->m_x, 440);
    EXPECT_NEAR(boss->m_y, 240 + radii.back(), 1);
    EXPECT_EQ(radii.front() - radii.back(), 14);
    boss->m_work[kPhase] = PhaseWord(3, 0, 0);  // keep it in short phases
    // From a radius of about 105 the remaining 85 pixels need some 1360 frames, so 2000 are
    // enough. They are also too few for the three further loops, each with a phase 1 of 811
    // frames, that would lead on to a form with another target radius.
    for (int n = 0; n < 2000; ++n) RunFrames(1);
    EXPECT_EQ(HighHalf(boss->m_work[kRadius]), 20);
    // On a circle of radius 20 the sum of the two distances runs from 20 on an axis to about 28.3
    // on a diagonal. Less 20, that is 8.3 at most, and 9 leaves room for rounding.
    EXPECT_LE(std::abs(std::abs(boss->m_x - 440) + std::abs(boss->m_y - 240) - 20), 9);
}

TEST_F(GiantBossTest, FormsChangeOnlyAtPhaseChanges) {
    struct Case {
        const char* name;
        i32 phase;
        i32 loops;
        i32 life;  // set on the phase's second frame
        i32 next;  // the phase word after the phase
        // Expected in the low half of the radius word. It becomes 80 only where phase 5 or 9 hands
        // over to phase 10. The rows that go from phase 13 to 10 still show the 20 of the set-up,
        // because looping within the third form does not touch it.
        i32 targetRadius;
    };
    // The damage limits sit at two thirds and one third of the 28800 life: 19199 is just below
    // 19200 and 9599 just below 9600. A first form below the lower limit still goes to phase 5,
    // and it is phase 5 that then picks 10 instead of 6. Without damage, a form ends when its last
    // phase finishes with a loop count of 3.
    const Case cases[] = {
        {"first form goes on", 1, 0, 28800, PhaseWord(2, 0, 0), 20},
        {"damaged lanes run out, then the second form", 1, 0, 19199, PhaseWord(5, 0, 0), 20},
        {"a fourth loop ends the first form", 4, 3, 28800, PhaseWord(5, 0, 0), 20},
        {"a third loop goes on", 4, 2, 28800, PhaseWord(1, 3, 0), 20},
        {"the transformation leads to the second form", 5, 0, 19199, PhaseWord(6, 0, 0), 20},
        {"badly damaged: on to the third form", 5, 0, 9599, PhaseWord(10, 0, 0), 80},
        {"the first form skips to the third at once", 2, 1, 9599, PhaseWord(5, 0, 0), 20},
        {"a fourth loop ends the second form", 9, 3, 28800, PhaseWord(10, 0, 0), 80},
        {"the second form's third loop", 9, 2, 28800, PhaseWord(6, 3, 0), 20},
        {"the third form counts to eight at most", 13, 8, 100, PhaseWord(10, 8, 0), 20},
        {"the third form loops", 13, 3, 100, PhaseWord(10, 4, 0), 20},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        // GoogleTest prepares the fixture once per test, not once per row, so each row asks for a
        // fresh world itself.
        SetUp();
        CEnemy* boss = SpawnBoss();
        boss->m_work[kPhase] = PhaseWord(t.phase, t.loops, 0);
        int frames = 0;
        do {
            EXPECT_TRUE(boss->RunUpdate());
            // The life is lowered after the first update, so the phase begins with a healthy boss
            // and the damage arrives in the middle of it. The change must then wait for the phase
            // to run out.
            if (++frames == 1) boss->m_life = t.life;
        } while (PhaseOf(boss->m_work[kPhase]) == t.phase && frames < 2000);
        EXPECT_EQ(boss->m_work[kPhase], t.next);
        EXPECT_EQ(LowHalf(boss->m_work[kRadius]), t.targetRadius);
        if (t.phase == 1) {
            // Holds for both phase 1 rows, healthy and damaged: losing life does not shorten the
            // phase.
            EXPECT_EQ(frames, 811);
        }
    }
}

TEST_F(GiantBossTest, WhatEachPhaseAddsAndWhen) {
    struct Case {
        const char* name;
        i32 phase;
        i32 loops;
        u8 list;
        TypeId kind;
        std::vector<i32> clocks;  // one entry per object added
        i32 next;
    };
    // Expands pairs of clock and count: {{0, 4}, {101, 6}} becomes four zeros followed by six
    // 101s.
    auto repeat = [](std::vector<std::pair<i32, int>> groups) {
        std::vector<i32> out;
        for (auto [c, n] : groups) out.insert(out.end(), static_cast<size_t>(n), c);
        return out;
    };
    // Steps from 0 up to and including last, with n entries per step. every(50, 400) gives 9
    // clocks, and every(3, 807, 2) gives 270 clocks and so 540 entries.
    auto every = [](i32 step, i32 last, int n = 1) {
        std::vector<i32> out;
        for (i32 c = 0; c <= last; c += step) out.insert(out.end(), static_cast<size_t>(n), c);
        return out;
    };
    // The loop count starts at 0, so "from the third loop" means loops of 2 or more. It passes
    // unchanged through the phases of a form and goes up only after the form's last phase: 4, 9 or
    // 13.
    const Case cases[] = {
        {"lanes", 1, 0, kListEnemyShot, kChainSeekingHead,
         repeat({{0, 4},
                 {101, 6},
                 {202, 4},
                 {304, 4},
                 {354, 6},
                 {405, 4},
                 {507, 4},
                 {557, 6},
                 {608, 4},
                 {709, 4},
                 {735, 4},
                 {760, 4},
                 {785, 4}}),
         PhaseWord(2, 0, 0)},
        {"dives", 2, 1, kListEnemyShot, kChainDivingHead, {0, 405}, PhaseWord(3, 1, 0)},
        {"flowers", 3, 1, kListEnemyShot, kChainFlower, {0, 202}, PhaseWord(4, 1, 0)},
        {"flowers from the third loop",
         3,
         2,
         kListEnemyShot,
         kChainFlower,
         {0, 101, 202, 303},
         PhaseWord(4, 2, 0)},
        {"laser arms", 4, 0, kListEnemy, kEnemyLaserArm,
         repeat({{0, 4}, {202, 4}, {405, 4}, {607, 4}}), PhaseWord(1, 1, 0)},
        {"laser arms from the third loop", 4, 2, kListEnemy, kEnemyLaserArm,
         repeat({{0, 4}, {101, 4}, {202, 4}, {303, 4}, {404, 4}, {505, 4}, {606, 4}}),
         PhaseWord(1, 3, 0)},
        {"seekers", 6, 0, kListEnemyShot, kChainSeekingHead, every(50, 800), PhaseWord(7, 0, 0)},
        {"seekers of the second loop", 6, 1, kListEnemyShot, kChainSeekingHead, every(50, 800, 2),
         PhaseWord(7, 1, 0)},
        {"pods", 7, 0, kListEnemy, kEnemyOrbitPod, every(50, 400), PhaseWord(8, 0, 0)},
        {"pods from the third loop", 7, 2, kListEnemy, kEnemyOrbitPod, every(25, 400),
         PhaseWord(8, 2, 0)},
        {"spiral", 8, 0, kListEnemyShot, kChainSpiral, {0}, PhaseWord(9, 0, 0)},
        {"six spring arms", 9, 0, kListEnemy, kEnemyFlingSpringArm, repeat({{0, 6}}),
         PhaseWord(6, 1, 0)},
        {"eight spring arms", 9, 2, kListEnemy, kEnemyFlingSpringArm, repeat({{0, 8}}),
         PhaseWord(6, 3, 0)},
        {"crossfire", 10, 0, kListEnemyShot, kChainSeekingHead, every(3, 807, 2),
         PhaseWord(11, 0, 0)},
        {"third-form dives", 11, 0, kListEnemyShot, kChainDivingHead, every(101, 404),
         PhaseWord(12, 0, 0)},
        {"rings", 12, 0, kListEnemyShot, kChainRing, every(101, 808), PhaseWord(13, 0, 0)},
        {"rings from the third loop", 12, 2, kListEnemyShot, kChainRing, every(50, 800),
         PhaseWord(13, 2, 0)},
        {"sweeping arms",
         13,
         0,
         kListEnemy,
         kEnemySweepSpringArm,
         {0, 25, 50, 76, 101, 126, 152, 177, 202, 228, 253, 278},
         PhaseWord(10, 1, 0)},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        SetUp();
        CEnemy* boss = SpawnBoss();
        const std::vector<BossAdd> adds = RunBossPhase(boss, t.phase, t.loops);
        EXPECT_EQ(ClocksOf(adds, t.kind), t.clocks);
        // Every add is checked, not just those of the expected kind, so a phase that makes
        // anything else fails here even when its clocks match.
        for (const BossAdd& a : adds) {
            EXPECT_EQ(a.list, t.list);
            EXPECT_EQ(a.kind, t.kind);
            // Chains and pieces alike carry the boss as their owner.
            EXPECT_EQ(a.x, static_cast<i32>(boss->Handle()));
        }
        EXPECT_EQ(boss->m_work[kPhase], t.next);
    }
}

TEST_F(GiantBossTest, TargetsAndParamsOfTheChainsAndArms) {
    CEnemy* boss = SpawnBoss();
    SetShip(500, 300);  // the aimed lanes turn straight down: AngleOf(0, 0)
    auto at = [](const std::vector<BossAdd>& adds, i32 clock) {
        std::vector<BossAdd> out;
        for (const BossAdd& a : adds) {
            if (a.clock == clock) out.push_back(a);
        }
        return out;
    };
    std::vector<BossAdd> lanes = RunBossPhase(boss, 1, 2);
    // Speed is in sixteenths of a pixel, like the positions. In the chain's param it fills the
    // high half, with the heading in the low half.
    const u32 speed = 16 * 12;
    std::vector<i32> ys;
    // Six lanes at clock 101, all with x 9920 / 16 = 620. Dividing the high halves by 16 gives
    // their rows in pixels, 80 apart from the bottom up.
    for (const BossAdd& a : at(lanes, 101)) {
        EXPECT_EQ(LowHalf(a.y), 9920);
        EXPECT_EQ(a.param, static_cast<u32>(PackHalves(1800, speed)));
        ys.push_back(HighHalf(a.y) / 16);
    }
    EXPECT_EQ(ys, (std::vector<i32>{440, 360, 280, 200, 120, 40}));
    const std::vector<BossAdd> aimed = at(lanes, 405);
    ASSERT_EQ(aimed.size(), 4u);
    // The lane at y 300 has the ship on its line: heading 0.
    EXPECT_EQ(aimed[1].param, static_cast<u32>(PackHalves(0, speed)));
    EXPECT_EQ(aimed[0].param,
              static_cast<u32>(PackHalves(static_cast<i32>(AngleOf(-120, 0)), speed)));

    // Each call writes a fresh phase word, so it does not matter which phase the previous run
    // ended in. Only the first add is looked at.
    EXPECT_EQ(RunBossPhase(boss, 2, 3)[0].param, 36u);
    EXPECT_EQ(RunBossPhase(boss, 11, 3)[0].param, 28u);
    EXPECT_EQ(RunBossPhase(boss, 8, 3)[0].param, 7u);
    EXPECT_EQ(RunBossPhase(boss, 8, 3)[0].y, 0);

    const std::vector<BossAdd> arms = RunBossPhase(boss, 4, 0);
    // Offset from the boss in pixels, then the heading to turn to. The first four rows are the
    // volley at clock 0 and the last four the one at clock 202. Row 0 scales to (1920, -2880) with
    // -1800, the same upper root that SetUpByKind builds. Arms above the boss have negative
    // headings, those below positive ones.
    const i32 offsets[8][3] = {{120, -180, -1800}, {60, -120, -1800}, {60, 120, 1800},
                               {120, 180, 1800},   {60, -180, -1900}, {0, -120, -2006},
                               {0, 120, 2006},     {60, 180, 1900}};
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(arms[static_cast<size_t>(n)].y,
                  PackHalves(16 * offsets[n][0], 16 * offsets[n][1]))
            << n;
        EXPECT_EQ(arms[static_cast<size_t>(n)].param,
                  static_cast<u32>(PackHalves(0, offsets[n][2])))
            << n;
    }

    // The seekers' y is fixed at 7360 / 16 = 460. Their x varies, so only its range is checked: 0
    // up to, but not including, 10240 / 16 = 640.
    const std::vector<BossAdd> seekers = RunBossPhase(boss, 6, 0);
    for (const BossAdd& a : seekers) {
        EXPECT_EQ(HighHalf(a.y), 7360);
        EXPECT_GE(LowHalf(a.y), 0);
        EXPECT_LT(LowHalf(a.y), 10240);
        EXPECT_EQ(a.param, static_cast<u32>(PackHalves(2444, 224)));
    }

    std::vector<u32> springs;
    for (const BossAdd& a : RunBossPhase(boss, 9, 0)) springs.push_back(a.param);
    // Headings in tenths of a degree. Six arms share a full turn, so they stand 3600 / 6 = 600
    // apart, starting from 225.
    EXPECT_EQ(springs, (std::vector<u32>{225, 825, 1425, 2025, 2625, 3225}));

    // The crossfire's second heading keeps the sign of 3600 - n, in 16 bits.
    const std::vector<BossAdd> cross = RunBossPhase(boss, 10, 1);
    struct Pair {
        i32 clock;
        i32 first;
        i32 second;
    };
    // The numbers fit n = 38 * clock. At clock 3, n is 114 and 3600 - 114 = 3486. At clock 99, n
    // is 3762: the first heading is 3762 % 3600 = 162, and the second is 3600 - 3762 = -162. At
    // clock 807, n is 30666, giving 1866 and, since C++ remainders keep the sign, -27066 % 3600 =
    // -1866.
    for (const Pair& p :
         {Pair{0, 0, 0}, Pair{3, 114, 3486}, Pair{99, 162, -162}, Pair{807, 1866, -1866}}) {
        const std::vector<BossAdd> two = at(cross, p.clock);
        ASSERT_EQ(two.size(), 2u) << p.clock;
        EXPECT_EQ(two[0].y, PackHalves(11200, 960));
        EXPECT_EQ(two[1].y, PackHalves(11200, 6720));
        EXPECT_EQ(two[0].param, static_cast<u32>(PackHalves(p.first, 160))) << p.clock;
        EXPECT_EQ(two[1].param, static_cast<u32>(PackHalves(p.second, 160))) << p.clock;
        // A negative heading sits in the low half as two's complement, so -162 is stored as 0xff5e
        // and must not be carried into the speed above it.
        EXPECT_EQ(two[1].param & 0xffffu, static_cast<u32>(p.second) & 0xffffu);
    }
}

TEST_F(GiantBossTest, TheTransformationBlastsTwiceAFrameAndChangesThePicture) {
    CEnemy* boss = SpawnBoss();
    boss->m_work[kPhase] = PhaseWord(5, 0, 0);
    int frame = 0;
    for (i32 c = 0; c <= 50; ++c, ++frame) {
        // Looks at the coming random values without using them up, so the expected places can be
        // worked out beside the boss's own update.
        const std::vector<i32> draws = PeekDraws(6);
        const u64 before = Draws();
        // Taken before the update, because the blasts and the sound are placed by where the boss
        // stood then, not by where its circling takes it.
        const i32 x = boss->m_x;
        const i32 y = boss->m_y;
        ClearAdds();
        trace.clear();
        ASSERT_TRUE(boss->RunUpdate());
        const std::vector<SpawnEntry> debris = AddsTo(kListEffect, kEffectDebris);
        const std::vector<SpawnEntry> blasts = AddsTo(kListEffect, kEffectExplosion);
        const std::vector<SpawnEntry> tasks = AddsTo(kListTask, kTaskBrightnessFade);
        // Blasts come on clocks 0 to 25. After that the phase must leave the random sequence
        // untouched, since one extra draw would shift every later random choice in the game.
        if (c > 25) {
            EXPECT_TRUE(debris.empty()) << c;
            EXPECT_EQ(Draws(), before) << c;
        } else {
            ASSERT_EQ(debris.size(), 2u) << c;
            ASSERT_EQ(blasts.size(), 2u) << c;
            // Two draws a blast, and one more in each explosion's own set-up.
            EXPECT_EQ(Draws() - before, 6u) << c;
            // The order of the draws matters: the angle first, 0 to 3599 tenths, then the
            // distance, 0 to 119 pixels, which stays inside the boss's size of 120.
            const i32 a = draws[0] % 3600;
            const i32 r = draws[1] % 120;
            // The sine and cosine tables carry 8 fractional bits. Adding 127 before the shift
            // rounds to the nearest pixel, with an exact half going down: 128 gives 255 >> 8 = 0,
            // and 129 gives 256 >> 8 = 1.
            const i32 dx = (CosTenths(a) * r + 127) >> 8;
            const i32 dy = (SinTenths(a) * r + 127) >> 8;
            EXPECT_EQ(debris[0].x, x + dx) << c;
            EXPECT_EQ(debris[0].y, y + dy) << c;
            EXPECT_EQ(blasts[0].x, x + dx) << c;
            EXPECT_EQ(blasts[0].y, y + dy) << c;
        }
        // Two fades frame the change. The second swaps the ends of the first and reverses its
        // step, and it starts at clock 25, one update after the picture has changed.
        if (c == 0) {
            ASSERT_EQ(tasks.size(), 1u);
            EXPECT_EQ(tasks[0].x, 0);
            EXPECT_EQ(tasks[0].y, 255);
            EXPECT_EQ(tasks[0].param, 16u);
        } else if (c == 25) {
            ASSERT_EQ(tasks.size(), 1u);
            EXPECT_EQ(tasks[0].x, 255);
            EXPECT_EQ(tasks[0].y, 0);
            EXPECT_EQ(tasks[0].param, static_cast<u32>(-16));
            EXPECT_EQ(Sounds(),
                      (std::vector<std::string>{"sound 11 " + std::to_string((x - 320) * 16)}));
        } else {
            EXPECT_TRUE(tasks.empty()) << c;
            EXPECT_TRUE(Sounds().empty()) << c;
        }
        // The second form's picture lies directly below the first in the sheet, 240 lines down,
        // and is in use from clock 24 onward.
        EXPECT_EQ(boss->m_sprite->src.top, c < 24 ? 0 : 240) << c;
    }
    EXPECT_EQ(boss->m_work[kPhase], PhaseWord(6, 0, 0));
    EXPECT_EQ(boss->m_sprite->src, (RECT{0, 240, 239, 479}));
}

TEST_F(GiantBossTest, RingTargetsAreDrawnNearTheShip) {
    struct Case {
        const char* name;
        i32 shipX;
        i32 shipY;
        // Two draws are the least possible, one for x and one for y. When y can never fit, the
        // count is exactly 101 however many tries x needed, because both share one limit of 100
        // failures.
        u64 minDraws;
    };
    // x runs 60..259 and y 60..419: a ship at y 2000 never fits, nor one at x -1000.
    const Case cases[] = {
        {"near", 150, 240, 2},
        {"far in y", 150, 2000, 101},
        {"far in both", -1000, 2000, 101},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        SetUp();
        CEnemy* boss = SpawnBoss();
        SetShip(t.shipX, t.shipY);
        // The ring phase adds its first ring at clock 0, so a single update is enough.
        boss->m_work[kPhase] = PhaseWord(12, 0, 0);
        const std::vector<i32> draws = PeekDraws(200);
        const u64 before = Draws();
        ClearAdds();
        ASSERT_TRUE(boss->RunUpdate());
        const std::vector<SpawnEntry> rings = AddsTo(kListEnemyShot, kChainRing);
        ASSERT_EQ(rings.size(), 1u);
        const u64 used = Draws() - before;
        EXPECT_GE(used, t.minDraws);
        EXPECT_LE(used, 101u);
        // Replay the rule on the peeked draws.
        int failures = 0;
        size_t k = 0;
        i32 x = 0;
        for (;;) {
            x = 60 + draws[k++] % 200;
            // The ship's x counts as 300 at most. Since x never exceeds 259, a ship at 500 would
            // otherwise be out of reach of every draw; with the cap, draws from 220 to 259 fit.
            if (std::abs(std::min(t.shipX, 300) - x) <= 80 || ++failures >= 100) break;
        }
        i32 y = 0;
        for (;;) {
            // When x has already spent all 100 failures, the first y that misses ends the loop
            // too, so y still gets one draw.
            y = 60 + draws[k++] % 360;
            if (std::abs(t.shipY - y) <= 120 || ++failures >= 100) break;
        }
        EXPECT_EQ(used, k);
        EXPECT_EQ(rings[0].y, PackHalves(x, y));
        EXPECT_EQ(rings[0].param, 0u);
        if (t.shipX == -1000) {
            EXPECT_EQ(used, 101u);  // 100 failed x draws, one y draw
        }
    }
}

TEST_F(GiantBossTest, SweepingArmsUseTwelveOfThirtyTwoDraws) {
    CEnemy* boss = SpawnBoss();
    const std::vector<i32> draws = PeekDraws(32);
    const u64 before = Draws();
    const std::vector<BossAdd> adds = RunBossPhase(boss, 13, 0);
    // All 32 values are taken although only the first 12 reach an arm. The count is checked
    // because whatever draws next depends on it.
    EXPECT_EQ(Draws() - before, 32u);
    ASSERT_EQ(adds.size(), 12u);
    for (size_t n = 0; n < 12; ++n) {
        // Arm n uses draw n, giving a param from 150 to 749.
        EXPECT_EQ(adds[n].param, static_cast<u32>(draws[n] % 600 + 150)) << n;
        EXPECT_EQ(adds[n].y, 0);
    }
}

TEST_F(GiantBossTest, SegmentCellsByDirectionAndDistance) {
    CEnemy* boss = AddKeptEnemy(300, 200);
    struct Case {
        const char* name;
        i32 dx;
        i32 dy;
        // The column the sprite already shows. 240 is the farthest one, and a segment that has
        // reached it keeps it whatever its distance becomes, as the last two rows show.
        i32 startLeft;
        RECT src;
        i32 destX;
    };
    // Cells are 32 pixels square, and farther segments use columns further left. The rows fit a
    // full turn split into 14: straight down is 90 degrees, 3.5 rows and so row 3 (top 96);
    // up-left is 225 degrees, 8.75 and so row 8 (top 256). destX is the segment's x less half a
    // cell, as in 340 - 16 = 324.
    const Case cases[] = {
        {"right, 40 px", 40, 0, 0, RECT{368, 0, 399, 31}, 324},
        {"right, 100 px", 100, 0, 0, RECT{304, 0, 335, 31}, 384},
        {"right, 150 px", 150, 0, 0, RECT{272, 0, 303, 31}, 434},
        {"right, 170 px: far", 170, 0, 0, RECT{240, 0, 271, 31}, 454},
        {"down, 70 px", 0, 70, 0, RECT{336, 96, 367, 127}, 284},
        {"up-left, 68 px", -48, -48, 0, RECT{336, 256, 367, 287}, 236},
        {"just above the right: the last row", 100, -1, 0, RECT{304, 416, 335, 447}, 384},
        {"near: off the field", 20, 10, 0, RECT{0, 0, 0, 0}, 800},
        {"far keeps its column", 40, 0, 240, RECT{240, 0, 271, 31}, 324},
        {"far keeps its column even near", 5, 0, 240, RECT{240, 0, 271, 31}, 289},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        CEnemy* e = AddEnemy(static_cast<i32>(boss->Handle()), 0, kEnemyLaserArm);
        e->m_x = 300 + t.dx;
        e->m_y = 200 + t.dy;
        e->m_sprite->src.left = t.startLeft;
        if (t.startLeft == 0) e->m_sprite->src.right = 0;
        SetSegmentLook(*e);
        EXPECT_EQ(e->m_sprite->src, t.src);
        EXPECT_EQ(e->m_sprite->destX, t.destX);
    }
    // A hidden segment is left alone: neither its source rectangle nor its destination is written.
    CEnemy* hidden = AddEnemy(static_cast<i32>(boss->Handle()), 0, kEnemyLaserArm);
    hidden->m_x = 400;
    hidden->m_sprite->visible = 0;
    SetSegmentLook(*hidden);
    EXPECT_EQ(hidden->m_sprite->src, (RECT{0, 0, 0, 0}));
    EXPECT_EQ(hidden->m_sprite->destX, 0);
}

TEST_F(GiantBossTest, TheLeadPodShieldsItsRingUntilItIsGone) {
    CEnemy* boss = AddKeptEnemy(440, 100);
    // The owner's position word is filled in by hand, in sixteenths of a pixel: 440 becomes 7040
    // and 100 becomes 1600.
    boss->m_work[kPosition] = PackHalves(440 * 16, 100 * 16);
    SetShip(100, 100);
    CEnemy* lead = AddEnemy(static_cast<i32>(boss->Handle()), 0, kEnemyOrbitPod);
    RunFrames(1);
    std::vector<CGameObject*> pods = Living(kEnemyOrbitPod);
    // The lead's first update adds ten small pods, which follow it in the enemy list.
    ASSERT_EQ(pods.size(), 11u);
    EXPECT_EQ(pods[0], lead);
    // Four pixels a frame down with a small drift; invisible but hittable.
    EXPECT_EQ(HighHalf(lead->m_work[3]), 64);
    EXPECT_EQ(lead->m_sprite->src, (RECT{0, 0, 0, 0}));
    for (size_t n = 1; n < pods.size(); ++n) {
        // Ten pods at 36 degrees each fill the circle. Shifting a table value with 8 fractional
        // bits right by 3 leaves a radius of about 32 pixels.
        const i32 a = 360 * static_cast<i32>(n);
        EXPECT_EQ(pods[n]->m_x, lead->m_x + (CosTenths(a) >> 3)) << n;
        EXPECT_EQ(pods[n]->m_y, lead->m_y + (SinTenths(a) >> 3)) << n;
        EXPECT_EQ(pods[n]->m_hittable, 0);
    }
    // The lead turns toward the ship at 4 pixels a frame from clock 50.
    RunFrames(61);
    const i32 vx = LowHalf(lead->m_work[3]);
    const i32 vy = HighHalf(lead->m_work[3]);
    // The ship stands to the left, so the sideways speed must be negative. The length is compared
    // in squares against 64, which is 4 pixels in sixteenths, with slack for rounded table values.
    EXPECT_LT(vx, 0);
    EXPECT_NEAR(vx * vx + vy * vy, 64 * 64, 200);
    // 20 hit points: the judge destroys it with damage 20, not 19.
    AimShot(lead, 19);
    RunFrames(1);
    EXPECT_EQ(lead->m_alive, 1);
    EXPECT_EQ(lead->m_life, 1);
    AimShot(lead, 1);
    RunFrames(1);
    EXPECT_EQ(lead->m_alive, 0);
    pods = Living(kEnemyOrbitPod);
    ASSERT_EQ(pods.size(), 10u);
    std::vector<POINT> before;
    // In the same frame that the lead dies, the ring lets go: each pod clears its link in word 1
    // and becomes hittable.
    for (CGameObject* p : pods) {
        EXPECT_EQ(p->m_hittable, 1);
        EXPECT_EQ(p->m_work[1], 0);
        before.push_back(POINT{p->m_x, p->m_y});
    }
    RunFrames(4);
    for (size_t n = 0; n < pods.size(); ++n) {
        // They fly outward from where the lead was.
        const i32 moved =
            std::abs(pods[n]->m_x - before[n].x) + std::abs(pods[n]->m_y - before[n].y);
        EXPECT_GE(moved, 12) << n;
    }
    CEnemy* small = static_cast<CEnemy*>(pods[0]);
    // A small pod has 5 hit points, so 4 leave it alive and one more ends it.
    AimShot(small, 4);
    RunFrames(1);
    EXPECT_EQ(small->m_alive, 1);
    AimShot(small, 1);
    RunFrames(1);
    EXPECT_EQ(small->m_alive, 0);
    // Time enough for the nine remaining pods to fly out and end by themselves.
    RunFrames(200);
    EXPECT_TRUE(Living(kEnemyOrbitPod).empty());
}

TEST_F(GiantBossTest, LaserArmRootBeamAndWave) {
    CEnemy* boss = AddKeptEnemy(440, 240);
    boss->m_work[kPosition] = PackHalves(440 * 16, 240 * 16);
    const u32 bh = boss->Handle();
    // An upper root: target offset (120, -180), heading 0 toward -1800.
    CEnemy* root = AddEnemy(static_cast<i32>(bh), PackHalves(1920, -2880), kEnemyLaserArm,
                            static_cast<u32>(PackHalves(0, -1800)));
    std::vector<i32> headings;
    std::vector<POINT> places;
    std::vector<i32> offsets;
    size_t most = 0;
    bool stepsOf28 = true;
    int frames = 0;
    while (root->m_alive != 0 && frames < 400) {
        ClearShotAdds();
        RunFrames(1);
        ++frames;
        if (root->m_alive == 0) break;
        // Word 4 holds the present heading in its low half and the wanted one in its high half.
        // Word 2 is the root's offset from the boss in sixteenths of a pixel.
        headings.push_back(LowHalf(root->m_work[4]));
        offsets.push_back(root->m_work[2]);
        places.push_back(POINT{root->m_x - 440, root->m_y - 240});
        // Walk the beam: 28-pixel steps from the root.
        size_t n = 0;
        const CGameObject* prev = root;
        // Word 1 of the root and of each segment names the next one along. The walk stops at a
        // handle that no longer resolves or at the first hidden segment, so only the part of the
        // beam that shows is measured.
        for (const CGameObject* s = ResolveObject(static_cast<u32>(root->m_work[1])); s != nullptr;
             s = ResolveObject(static_cast<u32>(s->m_work[1]))) {
            if (s->m_sprite->visible == 0) break;
            const i32 d2 = (s->m_x - prev->m_x) * (s->m_x - prev->m_x) +
                           (s->m_y - prev->m_y) * (s->m_y - prev->m_y);
            // Compared as squares, with 2 pixels of slack either way, because both coordinates are
            // rounded to whole pixels.
            if (d2 < 26 * 26 || d2 > 30 * 30) stepsOf28 = false;
            prev = s;
            ++n;
        }
        most = std::max(most, n);
        // Word 5 is the arm's clock. The wave is added in the one frame after which it reads 203;
        // in all other frames no wave may appear.
        if (root->m_work[5] == 203) {
            const std::vector<ShotAdd> waves = ShotAddsOf(kChainWavingHead);
            ASSERT_EQ(waves.size(), 1u);
            EXPECT_EQ(waves[0].x, static_cast<i32>(bh));
            // The mask keeps x to 12 bits, so that after the shift it still fits a 16-bit half:
            // 4095 * 16 = 65520.
            EXPECT_EQ(waves[0].y, PackHalves((root->m_x & 0xfff) << 4, root->m_y << 4));
            EXPECT_EQ(waves[0].param, WavingHeadParam(-1800, 14, 16));
            // The same param spelled out: 16 goes in the upper byte of the high half and 14 in the
            // lower, 0x100e.
            EXPECT_EQ(waves[0].param, static_cast<u32>(PackHalves(-1800, 0x100e)));
        } else {
            EXPECT_TRUE(ShotAddsOf(kChainWavingHead).empty()) << frames;
        }
    }
    // From clock 2: it ends on its 251st update.
    EXPECT_EQ(frames, 251);
    EXPECT_TRUE(stepsOf28);
    // Twenty segments of 28 pixels make a beam 560 pixels long.
    EXPECT_EQ(most, 20u);
    // The heading moves at most 12 a frame; a half turn is taken as +1800,
    // so it turns through 0..1800, which points the way -1800 does.
    EXPECT_EQ(headings[0], 12);
    for (size_t n = 1; n < headings.size(); ++n)
        EXPECT_LE(std::abs(headings[n] - headings[n - 1]), 12);
    EXPECT_EQ(headings.back(), 1800);
    // The root moves 3 pixels (48/16) a frame until it is within 4 pixels of its target.
    for (size_t n = 0; n + 1 < offsets.size(); ++n) {
        const i32 dx = LowHalf(offsets[n + 1]) - LowHalf(offsets[n]);
        const i32 dy = HighHalf(offsets[n + 1]) - HighHalf(offsets[n]);
        const i32 d2 = dx * dx + dy * dy;
        if (offsets[n + 1] != PackHalves(1920, -2880)) {
            EXPECT_TRUE(d2 >= 46 * 46 && d2 <= 50 * 50) << n;
        } else {
            EXPECT_LE(d2, 64 * 64) << n;
        }
    }
    EXPECT_EQ(places.back().x, 120);
    EXPECT_EQ(places.back().y, -180);
    // Once the root is gone the segments die back: each ends on the third
    // update after its last refresh, which it had in its predecessor's last
    // update, so one goes every two frames.
    std::vector<int> counts;
    // Counted before each frame. The list should read 20, 20, 19, 19 and so on, reaching 0 at n =
    // 40.
    for (int n = 0; n < 50; ++n) {
        counts.push_back(static_cast<int>(Living(kEnemyLaserArm).size()));
        RunFrames(1);
    }
    for (int n = 0; n < 50; ++n)
        EXPECT_EQ(counts[static_cast<size_t>(n)], std::max(0, 20 - n / 2)) << n;

    // A lower root lives 253 frames.
    CEnemy* lower = AddEnemy(static_cast<i32>(bh), PackHalves(960, 1920), kEnemyLaserArm,
                             static_cast<u32>(PackHalves(0, 1800)));
    frames = 0;
    while (lower->m_alive != 0 && frames < 400) {
        RunFrames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 253);
}

TEST_F(GiantBossTest, ASegmentEndsThreeFramesAfterItsLastRefresh) {
    CEnemy* boss = AddKeptEnemy(440, 240);
    CEnemy* body = AddEnemy(static_cast<i32>(boss->Handle()), 0, kEnemyLaserArm);
    body->m_x = 500;
    body->m_y = 240;
    int frames = 0;
    while (body->m_alive != 0 && frames < 10) {
        RunFrames(1);
        ++frames;
    }
    // Nothing refreshes this segment, as it has no root or predecessor. It still gets its picture
    // placed while it lasts: 500 - 16 = 484.
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(body->m_sprite->destX, 484);
}

TEST_F(GiantBossTest, ASpringArmGrowsTenJointsAndReleasesThem) {
    struct Case {
        const char* name;
        TypeId kind;
        // A sweeping arm lets go from its tip inwards, 8 updates apart: joint 10 on update 326,
        // then back to joint 1 on 326 + 9 * 8 = 398. A flung arm releases all ten at once, and its
        // root ends one update later.
        std::vector<i32> releases;  // by joint index 1..10, the update on which it lets go
        int rootLife;
    };
    const Case cases[] = {
        {"sweeping", kEnemySweepSpringArm, {398, 390, 382, 374, 366, 358, 350, 342, 334, 326}, 405},
        {"flung", kEnemyFlingSpringArm, std::vector<i32>(10, 201), 202},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        SetUp();
        CEnemy* boss = AddKeptEnemy(440, 240);
        boss->m_work[kPosition] = PackHalves(440 * 16, 240 * 16);
        SetShip(100, 240);
        CEnemy* root = AddEnemy(static_cast<i32>(boss->Handle()), 0, t.kind, 900);
        RunFrames(1);
        std::vector<CGameObject*> all = Living(t.kind);
        ASSERT_EQ(all.size(), 11u);
        EXPECT_EQ(all[0], root);
        // Each joint is linked to the one before it through word 1 and keeps its index from the
        // root in word 4. While linked its life is -1, so it cannot be shot away.
        for (size_t n = 1; n < all.size(); ++n) {
            EXPECT_EQ(all[n]->m_work[1], static_cast<i32>(all[n - 1]->Handle())) << n;
            EXPECT_EQ(all[n]->m_work[4], static_cast<i32>(n));
            EXPECT_EQ(all[n]->m_life, -1);
        }
        EXPECT_EQ(root->m_x, 440);
        EXPECT_EQ(root->m_sprite->src, (RECT{0, 0, 0, 0}));
        // Handles are kept because joints end and may be freed during the long run below, after
        // which the plain pointers could no longer be read.
        std::vector<u32> handles;
        for (const CGameObject* o : all) handles.push_back(o->Handle());
        // Slot 0 belongs to the root, which is never released, so the comparison at the end skips
        // it.
        std::vector<i32> released(11, 0);
        int rootEnd = 0;
        // Starts at 2 because the update that grew the joints was the first. 420 goes past the
        // longest root life of 405.
        for (int frame = 2; frame <= 420; ++frame) {
            RunFrames(1);
            if (!Alive(handles[0]) && rootEnd == 0) rootEnd = frame;
            for (size_t n = 1; n < all.size(); ++n) {
                const CGameObject* j = Alive(handles[n]) ? ResolveObject(handles[n]) : nullptr;
                // A cleared link is the sign of release, and from then on the joint has 10 hit
                // points. Only the first such frame is recorded.
                if (released[n] == 0 && j != nullptr && j->m_work[1] == 0) {
                    released[n] = frame;
                    EXPECT_EQ(j->m_life, 10);
                    EXPECT_NE(j->m_work[4], 0);
                }
            }
        }
        EXPECT_EQ(rootEnd, t.rootLife);
        EXPECT_EQ(std::vector<i32>(released.begin() + 1, released.end()), t.releases);
    }
}

TEST_F(GiantBossTest, AReleasedJointTakesTenHitPoints) {
    CEnemy* boss = AddKeptEnemy(440, 240);
    boss->m_work[kPosition] = PackHalves(440 * 16, 240 * 16);
    const u32 rootHandle =
        AddEnemy(static_cast<i32>(boss->Handle()), 0, kEnemyFlingSpringArm, 1800)->Handle();
    RunFrames(1);
    std::vector<CGameObject*> joints = Living(kEnemyFlingSpringArm);
    CEnemy* joint = static_cast<CEnemy*>(joints[1]);
    // Linked, it takes no damage.
    AimShot(joint, 255);
    RunFrames(1);
    EXPECT_EQ(joint->m_alive, 1);
    EXPECT_EQ(joint->m_life, -1);
    // With the two frames already run this makes 201 updates, the one on which a flung arm
    // releases its joints.
    RunFrames(199);
    ASSERT_EQ(joint->m_life, 10);
    EXPECT_EQ(joint->m_work[1], 0);
    AimShot(joint, 9);
    RunFrames(1);
    EXPECT_EQ(joint->m_alive, 1);
    AimShot(joint, 1);
    RunFrames(1);
    EXPECT_EQ(joint->m_alive, 0);
    // By now 203 updates have passed, and the root ended on its 202nd.
    EXPECT_FALSE(Alive(rootHandle));
}

TEST_F(GiantBossTest, EverythingEndsWithTheBossThroughItsDeath) {
    CEnemy* boss = SpawnBoss();
    // Gets the boss through the 101 updates of the glide and into its circling.
    RunFrames(102);
    const u32 bh = boss->Handle();
    AddEnemy(static_cast<i32>(bh), 0, kEnemyOrbitPod);
    AddEnemy(static_cast<i32>(bh), PackHalves(1920, -2880), kEnemyLaserArm,
             static_cast<u32>(PackHalves(0, -1800)));
    AddEnemy(static_cast<i32>(bh), 0, kEnemySweepSpringArm, 300);
    AddEnemy(static_cast<i32>(bh), 0, kEnemyFlingSpringArm, 900);
    RunFrames(20);
    // One pod ring and two spring arms give 33 objects, and the boss and the laser arm bring it
    // higher still, so the emptying checked below is not trivial.
    EXPECT_GT(theWorld.m_enemyList.Count(), 30);
    ClearAdds();
    boss->m_life = 0;  // as the judge leaves it
    RunFrames(1);
    EXPECT_EQ(boss->m_alive, 0);
    // The boss ends on its next update and leaves exactly one death effect, at its own place and
    // with its handle as param.
    const std::vector<SpawnEntry> deaths = AddsTo(kListEffect, kEffectFinalBossDeath);
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0].param, bh);
    EXPECT_EQ(deaths[0].x, boss->m_x);
    EXPECT_EQ(deaths[0].y, boss->m_y);
    RunFrames(1);
    // The pieces take one more frame to go: they end once their owner is gone, whatever their own
    // clocks say.
    EXPECT_EQ(theWorld.m_enemyList.Count(), 0);
}

// Everything here depends on the frame number alone, so two runs get the same input, and any
// difference in the digests must come from the game itself.
std::vector<u64> FightToTheEnd() {
    MakeFreshWorld();
    EnemyTest::SetShip(120, 300);
    EnemyTest::SetLevel(400);
    CEnemy* boss = EnemyTest::AddEnemy(0, 0, kEnemyGiantBoss);
    std::vector<u64> digests;
    std::vector<i32> phases;
    // If every shot lands, 28800 / 23 takes 1253 hits, one every 7 frames, or about 8765 frames.
    // The limit of 12000 leaves room and stops a fight that never ends.
    for (int frame = 0; frame < 12000 && boss->m_alive != 0; ++frame) {
        EnemyTest::SetShip(120 + (frame / 3) % 200, 100 + (frame * 7 / 5) % 300);
        // No shot is aimed once the life is used up, so the boss is not hit again while its end is
        // still pending.
        if (frame % 7 == 0 && boss->m_life > 0) EnemyTest::AimShot(boss, 23);
        EnemyTest::RunFrames(1);
        digests.push_back(WorldDigest());
        const i32 p = PhaseOf(boss->m_work[kPhase]);
        if (phases.empty() || phases.back() != p) phases.push_back(p);
    }
    EXPECT_EQ(boss->m_alive, 0);
    // Every phase of the three forms came in turn.
    std::vector<i32> firsts;
    // Keeps the first appearance of each phase only, since the forms loop and phases come back.
    // The damage must be slow enough for every phase to be seen before its form ends.
    for (i32 p : phases) {
        if (std::find(firsts.begin(), firsts.end(), p) == firsts.end()) firsts.push_back(p);
    }
    EXPECT_EQ(firsts, (std::vector<i32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    // Runs on past the boss's end, so that what follows its death is part of the comparison too.
    for (int frame = 0; frame < 300; ++frame) {
        EnemyTest::RunFrames(1);
        digests.push_back(WorldDigest());
    }
    EXPECT_EQ(theWorld.m_enemyList.Count(), 0);
    return digests;
}

TEST_F(GiantBossTest, AWholeFightRunsTheSameTwice) {
    const std::vector<u64> first = FightToTheEnd();
    SetUp();
    const std::vector<u64> second = FightToTheEnd();
    ASSERT_EQ(first.size(), second.size());
    // Compared frame by frame and stopped at the first mismatch, so k names the frame where the
    // two runs part.
    for (size_t k = 0; k < first.size(); ++k) ASSERT_EQ(first[k], second[k]) << k;
}

}  // namespace
