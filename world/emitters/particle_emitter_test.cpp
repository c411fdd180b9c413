// Tracks, the spawn schedule, particle births and steps, morphs and the bank.
#include "world/emitters/particle_emitter.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/game_world.h"
#include "engine/base/random.h"
#include "engine/platform/screen.h"
#include "tests/support/fresh_world.h"
#include "world/emitters/emitter_bank.h"
#include "world/objects/world_digest.h"

namespace {

using P = EmitterParams;

// Words not listed stay 0, so a case names only what it depends on.
EmitterParams Params(std::initializer_list<std::pair<int, i32>> values) {
    EmitterParams p;
    for (const auto& [index, value] : values) p[index] = value;
    return p;
}

// A straight track along x from (x0, 100) with size class 24, every particle
// of kind 0 with no spread, shown everywhere.
EmitterParams Straight(i32 trackCount, i32 speed, i32 period) {
    // A step of 64 with no growth moves one pixel a point, so point i has x = i, which lets later
    // tests read positions straight from the index. The upper visibility limit lies far beyond any
    // index used here.
    return Params({{P::kX0, 0},
                   {P::kY0, 100 * 64},
                   {P::kSize0, 24 * 64},
                   {P::kVx, 64},
                   {P::kTrackCount, trackCount},
                   {P::kVisibleFrom, 0},
                   {P::kVisibleTo, 1 << 30},
                   {P::kSpawnPeriod, period},
                   {P::kSpeed, speed},
                   {P::kWeight0, 1},
                   {P::kVisible, 1}});
}
constexpr u32 kAllBuilds = kTrackBuildX | kTrackBuildY | kTrackBuildSizes;

// Reads stored points whether or not they are in use, so untouched ones can be checked as well.
std::vector<i32> Column(const CParticleEmitter& e, i32 TrackPoint::*field, int n) {
    std::vector<i32> out;
    for (int i = 0; i < n; ++i) out.push_back(e.m_track[i].*field);
    return out;
}

// Both helpers go through the global world on every call, so they still reach the right objects
// after a test has called MakeFreshWorld.
class EmitterTest : public FreshWorldTest {
  protected:
    CEmitterBank& Bank() { return theWorld.m_emitters; }
    CParticleEmitter& E(int i) { return theWorld.m_emitters.m_emitters[i]; }
};

TEST_F(EmitterTest, BuildTrackTable) {
    // The member pointer selects which column of the track a case compares, so one table covers x,
    // y and sizes.
    struct Case {
        const char* what;
        EmitterParams params;
        u32 flags;
        i32 TrackPoint::*field;
        std::vector<i32> expected;
    };
    // In the shrinking case the positions are 640, 768, 832, 864 and the steps 128, 64, 32; 864 /
    // 64 is 13.5, which is why 13 appears twice. The doubling sizes run 384, 768, 1536, 3072,
    // 6144, 12288, and each falls to the largest class not above it.
    const Case cases[] = {
        {"x grows its step by ax/64 a point",
         Params({{P::kX0, 6400}, {P::kVx, 64}, {P::kAx, 64}, {P::kTrackCount, 5}}),
         kTrackBuildX,
         &TrackPoint::x,
         {100, 101, 103, 107, 115}},
        {"negative positions shift arithmetically",
         Params({{P::kVx, -65}, {P::kTrackCount, 3}}),
         kTrackBuildX,
         &TrackPoint::x,
         {0, -2, -3}},
        {"a shrinking step",
         Params({{P::kX0, 640}, {P::kVx, 128}, {P::kAx, -32}, {P::kTrackCount, 4}}),
         kTrackBuildX,
         &TrackPoint::x,
         {10, 12, 13, 13}},
        {"y alike",
         Params({{P::kY0, 6400}, {P::kVy, 64}, {P::kAy, 64}, {P::kTrackCount, 5}}),
         kTrackBuildY,
         &TrackPoint::y,
         {100, 101, 103, 107, 115}},
        {"positions wrap at 32 bits",
         Params({{P::kX0, 0x7FFFFFC0}, {P::kVx, 64}, {P::kTrackCount, 2}}),
         kTrackBuildX,
         &TrackPoint::x,
         {0x1FFFFFF, -0x2000000}},
        {"size thresholds",
         Params({{P::kSize0, 383}, {P::kTrackCount, 1}}),
         kTrackBuildSizes,
         &TrackPoint::size,
         {0}},
        {"384 is the smallest class",
         Params({{P::kSize0, 384}, {P::kTrackCount, 1}}),
         kTrackBuildSizes,
         &TrackPoint::size,
         {6}},
        {"just below 10",
         Params({{P::kSize0, 639}, {P::kTrackCount, 1}}),
         kTrackBuildSizes,
         &TrackPoint::size,
         {6}},
        {"15359 is still 160",
         Params({{P::kSize0, 15359}, {P::kTrackCount, 1}}),
         kTrackBuildSizes,
         &TrackPoint::size,
         {160}},
        {"15360 and above are 240",
         Params({{P::kSize0, 15360}, {P::kTrackCount, 1}}),
         kTrackBuildSizes,
         &TrackPoint::size,
         {240}},
        {"far above stays 240",
         Params({{P::kSize0, 0x7FFFFFFF}, {P::kTrackCount, 1}}),
         kTrackBuildSizes,
         &TrackPoint::size,
         {240}},
        {"sizes double with vsize 64",
         Params({{P::kSize0, 384}, {P::kVsize, 64}, {P::kTrackCount, 6}}),
         kTrackBuildSizes,
         &TrackPoint::size,
         {6, 10, 24, 48, 72, 160}},
        {"shrinking sizes fall to 0",
         Params({{P::kSize0, 1024}, {P::kVsize, -32}, {P::kTrackCount, 3}}),
         kTrackBuildSizes,
         &TrackPoint::size,
         {16, 6, 0}},
        {"no flag builds nothing",
         Params({{P::kX0, 6400}, {P::kVx, 64}, {P::kTrackCount, 3}}),
         0,
         &TrackPoint::x,
         {0, 0, 0}},
        {"a count of 0 touches nothing",
         Params({{P::kX0, 6400}, {P::kTrackCount, 0}}),
         kTrackBuildX,
         &TrackPoint::x,
         {0}},
        {"a negative count touches nothing",
         Params({{P::kX0, 6400}, {P::kTrackCount, -5}}),
         kTrackBuildX,
         &TrackPoint::x,
         {0}},
    };
    for (const Case& c : cases) {
        // The cases that build nothing expect zeros, so the track must not carry points over from
        // the case before.
        MakeFreshWorld();
        Bank().Start(0, c.params, c.flags);
        // The length of the expected list decides how many points are compared; the counts of 0
        // and -5 still look at point 0.
        EXPECT_EQ(Column(E(0), c.field, static_cast<int>(c.expected.size())), c.expected) << c.what;
    }
}

TEST_F(EmitterTest, BuildStopsAtThePointsInUseAndAtTheStoredPoints) {
    // With no step every built point is 64 / 64 = 1, so the first 0 marks where the build stopped.
    Bank().Start(0, Params({{P::kX0, 64}, {P::kTrackCount, 3}}), kTrackBuildX);
    EXPECT_EQ(E(0).m_track[2].x, 1);
    EXPECT_EQ(E(0).m_track[3].x, 0);
    Bank().Start(1, Params({{P::kX0, 64}, {P::kVx, 64}, {P::kTrackCount, 5000}}), kTrackBuildX);
    // Point i is 1 + i here, so the last stored point, 889, holds 890. The count of 5000 was cut
    // to the size of the array.
    EXPECT_EQ(E(1).m_track[kTrackPoints - 1].x, kTrackPoints);
    // The emitter after it in the bank is untouched.
    EXPECT_EQ(E(2).m_track[0].x, 0);
}

TEST_F(EmitterTest, ShiftMovesTheFinishedCurveToANewStart) {
    Bank().Start(0,
                 Params({{P::kX0, 6400},
                         {P::kVx, 64},
                         {P::kAx, 64},
                         {P::kY0, 640},
                         {P::kVy, -64},
                         {P::kTrackCount, 5}}),
                 kTrackBuildX | kTrackBuildY);
    // Starts from the live parameters so that only the words changed below differ.
    EmitterParams moved = E(0).m_params;
    moved[P::kX0] = 12800;
    moved[P::kY0] = -6400;
    moved[P::kAx] = 0;  // a shift alone does not recompute the curve
    Bank().Start(0, moved, kTrackShiftX | kTrackShiftY);
    // The x curve began at 100, so the shift adds 100 throughout. A rebuild with growth 0 would
    // give 200, 201, 202, 203, 204; the gaps of 1, 2, 4, 8 show that the old curve was only moved.
    EXPECT_EQ(Column(E(0), &TrackPoint::x, 5), (std::vector<i32>{200, 201, 203, 207, 215}));
    // y began at 10 and must begin at -100, so every point moves by -110.
    EXPECT_EQ(Column(E(0), &TrackPoint::y, 5), (std::vector<i32>{-100, -101, -102, -103, -104}));

    // Build after shift in one pass: the build wins.
    moved[P::kX0] = 0;
    moved[P::kVx] = 64;
    // The third point tells the two apart: the shift alone would leave 0, 1, 3, while the build
    // with growth 0 gives 0, 1, 2.
    Bank().Start(0, moved, kTrackShiftX | kTrackBuildX);
    EXPECT_EQ(Column(E(0), &TrackPoint::x, 3), (std::vector<i32>{0, 1, 2}));
}

// Births: update number (1-based) -> track index of the new particle and the
// accumulator after it.
TEST_F(EmitterTest, SpawnScheduleTable) {
    struct Birth {
        int update;
        i32 index;
        i32 accumulator;
    };
    struct Case {
        const char* what;
        i32 speed, period, trackCount;
        int updates;
        std::vector<Birth> births;
    };
    // Speed 5 with period 16 reaches 20 at update 4 and keeps 4, then reaches 19 at update 7 and
    // keeps 3. Speed -3 with period 10 reaches -12 at update 4 and keeps -2, so the index is 99 -
    // 2 = 97. With speed 40 and period 10 the accumulator goes 40 to 30, then 70 to 60, with one
    // birth each time.
    const Case cases[] = {
        {"speed 4, period 16", 4, 16, 100, 9, {{4, 0, 0}, {8, 0, 0}}},
        {"speed 5, period 16 keeps the remainder", 5, 16, 100, 8, {{4, 4, 4}, {7, 3, 3}}},
        {"backwards from the end", -3, 10, 100, 8, {{4, 97, -2}, {7, 98, -1}}},
        {"period 0 births every update", 5, 0, 100, 3, {{1, 5, 5}, {2, 10, 10}, {3, 15, 15}}},
        {"speed 0, period 0", 0, 0, 100, 2, {{1, 0, 0}, {2, 0, 0}}},
        {"one birth per update however far the accumulator runs",
         40,
         10,
         100,
         2,
         {{1, 30, 30}, {2, 60, 60}}},
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        Bank().Start(3, Straight(c.trackCount, c.speed, c.period), kAllBuilds);
        std::vector<Birth> seen;
        for (int u = 1; u <= c.updates; ++u) {
            // Newborns are appended at the tail, so a changed tail means a birth. This holds
            // because no particle in these cases runs off its track within the updates given.
            const CParticle* before = E(3).m_tail;
            Bank().Update();
            if (E(3).m_tail != before && E(3).m_tail != nullptr)
                seen.push_back({u, E(3).m_tail->m_trackIndex, E(3).m_spawnAccumulator});
        }
        // Has to be an ASSERT: the loop below indexes c.births by the length of seen.
        ASSERT_EQ(seen.size(), c.births.size()) << c.what;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].update, c.births[i].update) << c.what << " birth " << i;
            EXPECT_EQ(seen[i].index, c.births[i].index) << c.what << " birth " << i;
            EXPECT_EQ(seen[i].accumulator, c.births[i].accumulator) << c.what << " birth " << i;
        }
    }
}

TEST_F(EmitterTest, NewParticleIsHiddenUntilItsFirstStep) {
    Bank().Start(0, Straight(100, 4, 16), kAllBuilds);
    // The accumulator reaches 16 on the fourth update, and the particle is born after that
    // update's stepping pass, so it has not moved yet.
    for (int i = 0; i < 4; ++i) Bank().Update();
    ASSERT_EQ(E(0).ParticleCount(), 1);
    // The reference stays valid over the next update because the particle is still far from the
    // end of its track.
    const CParticle& p = *E(0).m_head;
    EXPECT_EQ(p.m_size, -1);
    EXPECT_EQ(p.m_sprite->visible, 0);
    EXPECT_EQ(p.m_sprite->slot, 0);
    EXPECT_EQ(p.m_sprite->src, (RECT{0, 0, 1, 1}));
    EXPECT_EQ(p.m_sprite->destY, 1);
    // The accumulator only reaches 4 here, so this update steps the particle without adding
    // another.
    Bank().Update();
    EXPECT_EQ(p.m_trackIndex, 4);
    EXPECT_EQ(p.m_sprite->visible, 1);
    EXPECT_EQ(p.m_sprite->slot, 6);  // size class 24
    // Right and bottom are size - 1, hence 23 and not 24.
    EXPECT_EQ(p.m_sprite->src, (RECT{0, 0, 23, 23}));
    // With no spread, the sprite stands at the track point less half its size.
    EXPECT_EQ(p.m_sprite->destX, 4 - 12);
    EXPECT_EQ(p.m_sprite->destY, 100 - 12);
}

// Three draws per birth in this order: spread x, spread y, kind.
TEST_F(EmitterTest, BirthDrawsTable) {
    // The generator's first three numbers from seed 0.
    const i32 r1 = 1013904223, r2 = 1196435762, r3 = 1372387049;
    struct Case {
        const char* what;
        i32 spreadX, spreadY, w0, w1, w2, w3;
        i32 expectX, expectY, expectKind;
    };
    // With weights 1, 1, 1, 1 the running sums are 1, 2, 3, 4, so the remainder of the third draw
    // is itself the kind. A weight of 0 adds nothing to the sum, so its kind can't be picked:
    // weights 0, 0, 5, 0 give sums 0, 0, 5, 5 and always kind 2.
    const Case cases[] = {
        {"spreads and kind by the weights", 63, 99, 1, 1, 1, 1, r1 % 64, r2 % 100, r3 % 4},
        {"spread -1 gives 0", -1, -1, 1, 0, 0, 0, 0, 0, 0},
        {"spread 0 gives 0", 0, 0, 1, 0, 0, 0, 0, 0, 0},
        // The third draw gives 0, below none of the sums: the last kind.
        {"weights summing to 0 give kind 3", 5, 5, 0, 0, 0, 0, r1 % 6, r2 % 6, 3},
        {"only kind 1", 0, 0, 0, 3, 0, 0, 0, 0, 1},
        {"only kind 2", 0, 0, 0, 0, 5, 0, 0, 0, 2},
        {"only kind 3", 0, 0, 0, 0, 0, 7, 0, 0, 3},
        {"weights 1,2,3,4: the third draw % 10 = 9 is kind 3", 0, 0, 1, 2, 3, 4, 0, 0, 3},
        {"weights 10,0,0,0: kind 0", 0, 0, 10, 0, 0, 0, 0, 0, 0},
    };
    // Confirms the remainder that the 1, 2, 3, 4 case is built on: 9 is not below 1, 3 or 6, which
    // leaves kind 3.
    ASSERT_EQ(r3 % 10, 9);
    for (const Case& c : cases) {
        // Each case expects the same first three numbers, so the generator has to be back at its
        // start.
        MakeFreshWorld();
        // Speed 1 with period 1 gives a birth on the very first update.
        EmitterParams p = Straight(100, 1, 1);
        p[P::kSpreadX] = c.spreadX;
        p[P::kSpreadY] = c.spreadY;
        p[P::kWeight0] = c.w0;
        p[P::kWeight1] = c.w1;
        p[P::kWeight2] = c.w2;
        p[P::kWeight3] = c.w3;
        Bank().Start(0, p, kAllBuilds);
        const u64 draws = theRandomDraws;
        Bank().Update();
        // Three even where a spread has range 0: the number drawn does not depend on the
        // parameters, so later draws stay in the same sequence.
        EXPECT_EQ(theRandomDraws - draws, 3u) << c.what;
        ASSERT_EQ(E(0).ParticleCount(), 1) << c.what;
        EXPECT_EQ(E(0).m_head->m_spreadX, c.expectX) << c.what;
        EXPECT_EQ(E(0).m_head->m_spreadY, c.expectY) << c.what;
        EXPECT_EQ(E(0).m_head->m_kind, c.expectKind) << c.what;
    }
    // Steps draw nothing.
    const u64 draws = theRandomDraws;
    // Continues with the world of the last case. The long period keeps births, which would draw,
    // out of the five updates.
    E(0).m_params[P::kSpawnPeriod] = 1000;
    for (int i = 0; i < 5; ++i) Bank().Update();
    EXPECT_EQ(theRandomDraws, draws);
}

TEST_F(EmitterTest, ParticleLooksFollowKindSpreadAndSize) {
    // Sizes grow from 16 to 24 along the track; kind 2; spread x 32 and y 64.
    EmitterParams p = Straight(10, 1, 1000);
    // At point 1 the size is 1024 + 1024 * 20 / 64 = 1344, still class 16. At point 2 it is 1344 +
    // 420 = 1764, past 1536 and so class 24.
    p[P::kSize0] = 16 * 64;
    p[P::kVsize] = 20;  // 1024 -> 1344 (16) -> 1764 (24)
    p[P::kWeight0] = 0;
    p[P::kWeight2] = 1;
    Bank().Start(0, p, kAllBuilds);
    // One short of the period, so the next update makes the birth at index 0 and the following
    // ones make none.
    E(0).m_spawnAccumulator = 999;
    // Fixed spreads in place of the drawn ones.
    Bank().Update();
    ASSERT_EQ(E(0).ParticleCount(), 1);
    CParticle& part = *E(0).m_head;
    // Set before the first step, since offsets are worked out only when the size class changes.
    part.m_spreadX = 32;
    part.m_spreadY = 64;
    ASSERT_EQ(part.m_kind, 2);
    ASSERT_EQ(E(0).m_track[1].size, 16);
    ASSERT_EQ(E(0).m_track[2].size, 24);
    Bank().Update();  // index 1, size 16
    EXPECT_EQ(part.m_sprite->slot, 5);
    // Cells of one class are stacked by kind, so kind 2 at size 16 takes its top from 2 * 16 = 32
    // and its bottom from 3 * 16 - 1 = 47.
    EXPECT_EQ(part.m_sprite->src, (RECT{0, 32, 15, 47}));
    // Spread times size over 64: 32 * 16 / 64 = 8, and 64 * 16 / 64 = 16 for y.
    EXPECT_EQ(part.m_offsetX, 8);
    EXPECT_EQ(part.m_offsetY, 16);
    EXPECT_EQ(part.m_sprite->destX, 1 + 8 - 8);
    EXPECT_EQ(part.m_sprite->destY, 100 + 16 - 8);
    Bank().Update();  // index 2, size 24
    EXPECT_EQ(part.m_sprite->slot, 6);
    EXPECT_EQ(part.m_sprite->src, (RECT{0, 48, 23, 71}));
    // The same spreads give 32 * 24 / 64 = 12 and 64 * 24 / 64 = 24, so the particle drifts
    // outward as it grows.
    EXPECT_EQ(part.m_offsetX, 12);
    EXPECT_EQ(part.m_offsetY, 24);
    EXPECT_EQ(part.m_sprite->destX, 2 + 12 - 12);
    EXPECT_EQ(part.m_sprite->destY, 100 + 24 - 12);
}

TEST_F(EmitterTest, VisibilityAndDeathAlongTheTrack) {
    // Track of 8 points; size 0 at points 5 and 6; shown from 2 to 6.
    EmitterParams p = Straight(8, 1, 1000);
    p[P::kVisibleFrom] = 2;
    p[P::kVisibleTo] = 6;
    Bank().Start(0, p, kAllBuilds);
    // Edited after Start, whose build would overwrite it. Without a morph, Update does not
    // rebuild, so the zeros last.
    E(0).m_track[5].size = 0;
    E(0).m_track[6].size = 0;
    E(0).m_spawnAccumulator = 999;
    Bank().Update();
    const CParticle* part = E(0).m_head;
    ASSERT_NE(part, nullptr);
    // Visible after each step, for indices 1..7; then death off the end.
    const u8 expected[] = {0, 1, 1, 1, 0, 0, 0};
    // Index 1 lies before the visible range, 5 and 6 have size 0, and 7 lies past the range. Being
    // hidden must not end the particle's life, so the count stays 1 throughout.
    for (int index = 1; index <= 7; ++index) {
        Bank().Update();
        ASSERT_EQ(E(0).ParticleCount(), 1) << index;
        EXPECT_EQ(part->m_sprite->visible, expected[index - 1]) << index;
    }
    // A hidden particle still holds its sprite.
    EXPECT_EQ(E(0).m_sprites.m_count, 1);
    // Index 8 equals the track count, so the step fails. This was the only particle, so unlinking
    // it must clear both ends of the list.
    Bank().Update();
    EXPECT_EQ(E(0).ParticleCount(), 0);
    EXPECT_EQ(E(0).m_sprites.m_count, 0);
    EXPECT_EQ(E(0).m_head, nullptr);
    EXPECT_EQ(E(0).m_tail, nullptr);

    // The visible word counts by its low byte only.
    MakeFreshWorld();
    p[P::kVisible] = 0x100;
    Bank().Start(0, p, kAllBuilds);
    E(0).m_spawnAccumulator = 999;
    // One birth and three steps bring the particle to index 3, inside the range and with a
    // drawable size, so only the low byte of 0x100 can be what hides it.
    for (int i = 0; i < 4; ++i) Bank().Update();
    ASSERT_EQ(E(0).ParticleCount(), 1);
    EXPECT_EQ(E(0).m_head->m_sprite->visible, 0);
}

TEST_F(EmitterTest, IndexBeyondTheStoredPointsIsAHiddenLivePoint) {
    // Running backwards from the 1000th point of a track that stores 890.
    EmitterParams p = Straight(1000, -10, 10);
    Bank().Start(0, p, kAllBuilds);
    Bank().Update();
    ASSERT_EQ(E(0).ParticleCount(), 1);
    const CParticle* part = E(0).m_head;
    EXPECT_EQ(part->m_trackIndex, 999);
    // Eleven steps of -10 lead from 999 to 889, the last stored point, and add eleven more
    // particles to the first.
    for (int i = 0; i < 11; ++i) Bank().Update();  // index 889
    EXPECT_EQ(part->m_trackIndex, 889);
    EXPECT_EQ(part->m_sprite->visible, 1);
    EXPECT_EQ(E(0).ParticleCount(), 12);
    // The newer ones, stepped but still beyond the stored points, stay alive and hidden.
    int beyond = 0;
    // Leaves out the tail, which was born in the last update and still has m_size -1. The others
    // stand at 899, 909 and so on up to 989.
    for (const CParticle* q = part->m_next; q != E(0).m_tail; q = q->m_next) {
        EXPECT_GE(q->m_trackIndex, kTrackPoints);
        EXPECT_EQ(q->m_size, 0);
        EXPECT_EQ(q->m_sprite->visible, 0);
        ++beyond;
    }
    // Twelve particles less the first, which is visible, and the unstepped tail.
    EXPECT_EQ(beyond, 10);
}

TEST_F(EmitterTest, MorphAddsDeltasCopiesVisibleAndRebuilds) {
    EmitterParams p = Straight(20, 1, 1000);
    p[P::kX0] = 640;
    Bank().Start(0, p, kAllBuilds);
    // Brings the birth to the first update below; the second steps the particle to index 1, where
    // it is visible before the morph starts.
    E(0).m_spawnAccumulator = 999;
    Bank().Update();
    Bank().Update();
    ASSERT_EQ(E(0).m_head->m_sprite->visible, 1);

    EmitterParams delta;
    delta[P::kX0] = 64;      // one pixel a frame
    delta[P::kSpeed] = 1;    // speed 1 -> 2 -> 3
    delta[P::kVisible] = 0;  // copied, so hidden at the first morph step
    // These flags replace the build flags from Start, so each morph step only shifts x and leaves
    // y and the sizes alone.
    Bank().Morph(0, delta, kTrackShiftX, 2);
    EXPECT_EQ(E(0).m_morphFramesLeft, 2);
    Bank().Update();
    EXPECT_EQ(E(0).m_params[P::kX0], 704);
    EXPECT_EQ(E(0).m_params[P::kSpeed], 2);
    EXPECT_EQ(E(0).m_params[P::kVisible], 0);
    EXPECT_EQ(E(0).m_track[0].x, 11);
    // From index 1 to 3: the morph raises the speed to 2 before the particles step, so the new
    // speed counts in the same update.
    EXPECT_EQ(E(0).m_head->m_trackIndex, 3);
    EXPECT_EQ(E(0).m_head->m_sprite->visible, 0);
    Bank().Update();
    // The second of these updates falls after the morph has ended, so the values below also show
    // that no third delta is added.
    Bank().Update();
    EXPECT_EQ(E(0).m_morphFramesLeft, 0);
    EXPECT_EQ(E(0).m_params[P::kX0], 768);
    EXPECT_EQ(E(0).m_params[P::kSpeed], 3);
    EXPECT_EQ(E(0).m_track[0].x, 12);

    // A morph of an inactive emitter does nothing.
    Bank().Morph(5, delta, kTrackShiftX, 4);
    // Morph returns before it stores anything, so flags and deltas stay 0 as well as the frame
    // count.
    EXPECT_EQ(E(5).m_morphFramesLeft, 0);
    EXPECT_EQ(E(5).m_trackFlags, 0u);
    EXPECT_EQ(E(5).m_morphDelta[P::kX0], 0);
    Bank().Update();
    EXPECT_EQ(E(5).m_params[P::kX0], 0);
}

TEST_F(EmitterTest, StartKeepsParticlesStopAndResetFreeThem) {
    Bank().Start(0, Straight(100, 1, 1), kAllBuilds);
    Bank().Start(1, Straight(100, 1, 1), kAllBuilds);
    // With speed 1 and period 1 both emitters give birth on each update, three particles apiece.
    for (int i = 0; i < 3; ++i) Bank().Update();
    EXPECT_EQ(Bank().SpriteCount(), 6);
    EXPECT_EQ(Bank().Sprites(1)->m_count, 3);
    EXPECT_EQ(Bank().Sprites(12), nullptr);

    EmitterParams slower = Straight(100, 1, 1000);
    // A second Start on a running emitter replaces the parameters under its particles but does not
    // free them.
    Bank().Start(0, slower, kAllBuilds);
    EXPECT_EQ(E(0).ParticleCount(), 3);
    EXPECT_EQ(E(0).m_params[P::kSpawnPeriod], 1000);

    // The first index past the end, one well past it, and the largest u32, which is what -1
    // becomes.
    for (u32 ignored : {12u, 100u, 0xFFFFFFFFu}) {
        Bank().Start(ignored, slower, kAllBuilds);
        Bank().Morph(ignored, slower, kAllBuilds, 3);
        Bank().Stop(ignored);
    }
    EXPECT_EQ(Bank().SpriteCount(), 6);

    Bank().Stop(1);
    EXPECT_EQ(E(1).m_active, 0);
    EXPECT_EQ(E(1).ParticleCount(), 0);
    EXPECT_EQ(E(1).m_sprites.m_count, 0);
    EXPECT_EQ(E(1).m_params[P::kSpeed], 0);
    // Held 5 before the Stop, so the 0 shows that the track was cleared too.
    EXPECT_EQ(E(1).m_track[5].x, 0);
    EXPECT_EQ(E(1).m_spawnAccumulator, 0);
    Bank().Update();  // inactive: no births
    EXPECT_EQ(E(1).ParticleCount(), 0);

    // Set by hand so that the check below can tell a reset from a count that was 0 all along.
    E(0).m_morphFramesLeft = 4;
    Bank().ResetAll();
    EXPECT_EQ(Bank().SpriteCount(), 0);
    EXPECT_EQ(E(0).m_active, 0);
    EXPECT_EQ(E(0).m_morphFramesLeft, 0);
    EXPECT_EQ(E(0).m_trackFlags, 0u);
}

// A particle cell painted in slot 6 (size class 24) shows where its sprite stands.
TEST_F(EmitterTest, DrawShowsTheActiveEmittersParticles) {
    CScreen& screen = theWorld.m_screen;
    ASSERT_TRUE(screen.InitWindowed(nullptr));
    // 96 rows hold four cells of 24, one for each kind.
    ASSERT_TRUE(screen.CreateSlot(6, 24, 96));
    CSurface* cells = screen.Slot(6);
    // Paints a different value into each cell, 10 to 13 for kinds 0 to 3, so a pixel on screen
    // tells which kind was drawn.
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 24; ++x) cells->Row(y)[x] = static_cast<u8>(10 + y / 24);
    EmitterParams p = Straight(500, 10, 1000);
    p[P::kX0] = 100 * 64;
    p[P::kWeight0] = 0;
    p[P::kWeight1] = 1;
    Bank().Start(7, p, kAllBuilds);
    // Speed 10 takes it to 1000, the period, so the first update gives the birth at index 0.
    E(7).m_spawnAccumulator = 990;
    Bank().Update();
    Bank().Update();  // index 10: x 110, y 100
    // Clearing to 0, a value no cell uses, lets the zeros below stand for pixels that were not
    // drawn.
    screen.Clear(0);
    Bank().Draw();
    const CSurface& back = *screen.BackBuffer();
    // The cell of kind 1 (rows 24..46, right and bottom exclusive) at (98, 88).
    EXPECT_EQ(back.Row(88)[98], 11);
    // The last pixel drawn: the cell is 24 wide, but the source rectangle ends at 23, so offsets 0
    // to 22 are copied. The four checks after it probe just outside each edge.
    EXPECT_EQ(back.Row(88 + 22)[98 + 22], 11);
    EXPECT_EQ(back.Row(88 + 23)[98], 0);
    EXPECT_EQ(back.Row(88)[98 + 23], 0);
    EXPECT_EQ(back.Row(87)[98], 0);
    EXPECT_EQ(back.Row(88)[97], 0);
}

}  // namespace

namespace {

// The world's digest follows the emitters and the bands, which decide later
// draws and pictures; sprite visibility alone changes nothing.
TEST_F(EmitterTest, WorldDigestSeesTheBackdrop) {
    Bank().Start(2, Straight(100, 3, 7), kAllBuilds);
    // Births fall on updates 3 and 5 (3, 6, 9 keeps 2, then 5, 8 keeps 1), so head and tail below
    // are two different particles.
    for (int i = 0; i < 5; ++i) Bank().Update();
    const ColorBand bands[] = {{1, 0, 300}, {2, 0, 300}};
    theWorld.m_bands.SetBands(bands, 2, 0, 0);
    const u64 reference = WorldDigest();
    // Asking twice shows that taking the digest does not itself change the world.
    EXPECT_EQ(WorldDigest(), reference);
    struct Change {
        const char* name;
        // A plain function pointer, so the lambdas capture nothing and reach the objects through
        // theWorld.
        void (*apply)();
        bool changes;
    };
    // The emitter started with zero parameters and no flags builds nothing, so it differs from an
    // idle one only in being active.
    const Change changes[] = {
        {"accumulator", [] { ++theWorld.m_emitters.m_emitters[2].m_spawnAccumulator; }, true},
        {"a parameter",
         [] { ++theWorld.m_emitters.m_emitters[2].m_params[EmitterParams::kWeight3]; }, true},
        {"a particle's kind", [] { theWorld.m_emitters.m_emitters[2].m_head->m_kind ^= 1; }, true},
        {"a particle's spot", [] { ++theWorld.m_emitters.m_emitters[2].m_tail->m_sprite->destX; },
         true},
        {"an emitter started", [] { theWorld.m_emitters.Start(5, EmitterParams{}, 0); }, true},
        {"the band offset", [] { theWorld.m_bands.Scroll(1); }, true},
        {"the band motion", [] { theWorld.m_bands.SetMotion(2, 3); }, true},
        {"a particle hidden",
         [] { theWorld.m_emitters.m_emitters[2].m_head->m_sprite->visible ^= 1; }, false},
    };
    for (const Change& c : changes) {
        MakeFreshWorld();
        Bank().Start(2, Straight(100, 3, 7), kAllBuilds);
        for (int i = 0; i < 5; ++i) Bank().Update();
        theWorld.m_bands.SetBands(bands, 2, 0, 0);
        // Shows that the rebuilt world equals the first one, so a difference found after apply
        // comes from that change alone.
        ASSERT_EQ(WorldDigest(), reference) << c.name;
        c.apply();
        // Compares against the flag so that the hidden sprite, which must leave the digest alone,
        // is tested by the same line.
        EXPECT_EQ(WorldDigest() != reference, c.changes) << c.name;
    }
}

}  // namespace
