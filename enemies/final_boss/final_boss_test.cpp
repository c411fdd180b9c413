// The final boss and its parts: the set-up, the phase loop with its pauses
// and waits, the clock's rewind and the turn to phase 7, the break of phase
// 14, the final waves and the exit, the defeat, the drift, the parts' loss,
// rebuild and copies, the attack table, the barrel picture, the shrapnel,
// and a whole fight run twice.
#include "enemies/final_boss/final_boss.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "enemies/shot_family31.h"
#include "enemies/shot_family32.h"
#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/tasks/stage_controllers.h"
#include "flow/tasks/task_family61.h"
#include "player/player_shots.h"
#include "tests/support/enemy_fixture.h"
#include "world/effects/effect_family4a.h"
#include "world/objects/object_handles.h"
#include "world/objects/world_digest.h"

namespace {

using namespace finalboss;

constexpr TypeId kBullet = 0x31000001;
constexpr TypeId kAltBullet = 0x31000003;
// In the order of the rebuild timers, so one index serves this table, Part and WithTimer.
constexpr TypeId kPartKinds[3] = {kEnemyFinalBossUpper, kEnemyFinalBossGun, kEnemyFinalBossLower};

// Takes a handle because the object may have left its list by the time a test asks; an unresolved
// handle and an ended object both count as gone.
bool Alive(u32 handle) {
    const CGameObject* o = ResolveObject(handle);
    return o != nullptr && o->m_alive != 0;
}

// Does not mask t, so it must lie in 0 to 511, or it would run into the next part's timer.
i32 WithTimer(i32 parts, int i, i32 t) {
    return static_cast<i32>((static_cast<u32>(parts) & ~(0x1ffu << (9 * i))) |
                            (static_cast<u32>(t) << (9 * i)));
}

// Sets the boss's words by hand to reach a phase without playing up to it. The boss acts on those
// words on the next frame, so a test writes them first and then calls RunFrames.
class FinalBossTest : public EnemyTest {
  protected:
    // The boss at (560, 240) after its first frame: the parts added, the
    // first phase's pause begun.
    CEnemy* SpawnBoss() {
        // The ship is placed first because the boss's drift reads its position from the first
        // frame on.
        SetShip(100, 240);
        CEnemy* boss = AddEnemy(560, 240, kEnemyFinalBoss);
        RunFrames(1);
        return boss;
    }

    // Takes the last living part of the kind. Replacements are added to the list later than the
    // part they follow, so this is the newest one; it is nullptr when none lives.
    static CEnemy* Part(int i) {
        const std::vector<const CGameObject*> found = LivingOf(theWorld.m_enemyList, kPartKinds[i]);
        return found.empty() ? nullptr
                             : const_cast<CEnemy*>(static_cast<const CEnemy*>(found.back()));
    }

    // Puts the boss at the end of phase p's pause, so that f is 0 on the next frame.
    static void StartPhase(CEnemy* boss, i32 p) {
        // With f at -1 the phase neither ends nor pauses again: the boss asks whether the parts it
        // needs are present and then goes to 0.
        boss->m_work[kPhase] = p;
        boss->m_work[kFrames] = -1;
    }
};

TEST_F(FinalBossTest, SetUpByKind) {
    // The expected destination is the spawn place less the kind's sprite offset. The gun at (300,
    // 240) with an offset of 80, 80 gives (220, 160).
    struct Row {
        const char* name;
        TypeId kind;
        u32 param;
        i32 size;
        i32 life;
        u8 hittable;
        i32 slot;
        RECT src;
        POINT dest;
        u8 visible;
    };
    const Row rows[] = {
        {"boss", kEnemyFinalBoss, 0, 144, 200000, 1, 2, RECT{0, 0, 271, 319}, {164, 80}, 1},
        {"upper", kEnemyFinalBossUpper, 7, 24, 1600, 1, 2, RECT{272, 0, 367, 95}, {256, 190}, 1},
        {"gun", kEnemyFinalBossGun, 7, 24, 1600, 1, 2, RECT{480, 0, 639, 159}, {220, 160}, 1},
        {"lower", kEnemyFinalBossLower, 7, 24, 1600, 1, 2, RECT{368, 0, 479, 259}, {260, 40}, 1},
        {"shrapnel 0", kEnemyShrapnel, 0, 24, 10, 1, 3, RECT{0, 192, 47, 239}, {276, 216}, 1},
        {"shrapnel 4", kEnemyShrapnel, 4, 24, 10, 1, 3, RECT{0, 384, 47, 431}, {276, 216}, 1},
        {"zoom-in boss",
         kEnemyZoomInBoss,
         0,
         120,
         16000,
         0,
         2,
         RECT{0, 0, 239, 239},
         {180, 120},
         0},
    };
    SetShip(100, 240);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CEnemy* e = AddEnemy(300, 240, r.kind, r.param);
        // Shrapnel moves its id on by the parameter, so parameter 4 is found as 0x2a000009; the
        // other kinds keep theirs.
        EXPECT_EQ(e->m_typeId, r.kind + (r.kind == kEnemyShrapnel ? r.param : 0));
        EXPECT_EQ(e->m_size, r.size);
        EXPECT_EQ(e->m_life, r.life);
        EXPECT_EQ(e->m_hittable, r.hittable);
        EXPECT_EQ(e->m_shotValue, 0);
        EXPECT_EQ(e->m_sprite->slot, r.slot);
        EXPECT_EQ(e->m_sprite->src, r.src);
        EXPECT_EQ(e->m_sprite->destX, r.dest.x);
        EXPECT_EQ(e->m_sprite->destY, r.dest.y);
        EXPECT_EQ(e->m_sprite->visible, r.visible);
        // For the parts, word 0 is the boss's handle. The 7 is stored as it came, since no frame
        // has run that would resolve it.
        if (r.kind != kEnemyShrapnel && r.kind != kEnemyFinalBoss && r.kind != kEnemyZoomInBoss) {
            EXPECT_EQ(e->m_work[0], 7);
        }
    }
    // These ids belong to the family but match no case of the set-up, so they stay hidden and end
    // on the first update.
    for (TypeId none : {0x2a000000u, 0x2a000006u, 0x2a000009u, 0x2a00000bu, 0x2a000101u}) {
        CEnemy* e = AddEnemy(300, 200, none);
        EXPECT_EQ(e->m_sprite->visible, 0) << std::hex << none;
        RunFrames(1);
        EXPECT_EQ(e->m_alive, 0) << std::hex << none;
    }
    // A shrapnel param past 4 would name another kind: it gets no routine.
    CEnemy* odd = AddEnemy(300, 200, kEnemyShrapnel, 5);
    // The id is unchanged because the set-up returns before it adds the parameter.
    EXPECT_EQ(odd->m_typeId, kEnemyShrapnel);
    RunFrames(1);
    EXPECT_EQ(odd->m_alive, 0);
}

// Counts the paused and active frames of each phase over two rounds. The run stays far below clock
// 9471, so neither the rewind nor phase 7 can disturb the order.
TEST_F(FinalBossTest, PhasesOneToSixLoopWithTheirPauses) {
    CEnemy* boss = SpawnBoss();
    EXPECT_EQ(boss->m_work[kPhase], 1);
    EXPECT_EQ(boss->m_work[kFrames], -120);
    ASSERT_NE(Part(0), nullptr);
    ASSERT_NE(Part(1), nullptr);
    ASSERT_NE(Part(2), nullptr);
    struct Span {
        i32 phase;
        int paused;
        int active;
    };
    // The first span starts with one paused frame, since SpawnBoss has already run the frame with
    // f at -120.
    std::vector<Span> spans{{1, 1, 0}};
    // Two rounds of six pauses and the six lengths, 2 * (720 + 1740) = 4920 frames, and 400 more.
    // These cover the one extra frame of each phase and lead into the third round.
    for (int n = 0; n < 2 * (6 * 120 + 360 + 360 + 120 + 360 + 300 + 240) + 400; ++n) {
        RunFrames(1);
        const i32 p = boss->m_work[kPhase];
        if (p != spans.back().phase) spans.push_back({p, 0, 0});
        (boss->m_work[kFrames] < 0 ? spans.back().paused : spans.back().active) += 1;
    }
    const std::vector<i32> order{1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 1};
    ASSERT_GE(spans.size(), order.size());
    // The last entry only closes the span before it; its own counts may still be incomplete and
    // are not checked.
    for (size_t n = 0; n + 1 < order.size(); ++n) {
        EXPECT_EQ(spans[n].phase, order[n]) << n;
        EXPECT_EQ(spans[n].paused, 120) << n;
        // One more than the table says, because the limit is tested on the frame after it is
        // reached: 360 gives f 0 to 360, which is 361 frames.
        EXPECT_EQ(spans[n].active, kFinalBossPhaseFrames[order[n]] + 1) << n;
    }
}

// Covers both answers for phases that need parts, and phase 8 as one that starts without them.
TEST_F(FinalBossTest, APhaseWaitsForThePartsItNeeds) {
    struct Case {
        const char* name;
        i32 phase;
        std::vector<int> missing;  // parts being rebuilt
        bool waits;
    };
    const Case cases[] = {
        {"lanes need any part", 1, {0, 1}, false},
        {"lanes without parts", 1, {0, 1, 2}, true},
        {"shrapnel needs upper or lower", 2, {1, 2}, false},
        {"shrapnel without upper and lower", 2, {0, 2}, true},
        {"the gun's spray", 3, {0, 2}, false},
        {"the gun's spray without the gun", 3, {1}, true},
        {"the lunge without the gun", 6, {1}, true},
        {"the swing", 4, {1, 2}, false},
        {"the fan without upper and lower", 5, {0, 2}, true},
        {"phase 8 starts at once", 8, {0, 1, 2}, false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        // Run again for every row, so that no boss or timer from the row before remains.
        SetUp();
        CEnemy* boss = SpawnBoss();
        StartPhase(boss, t.phase);
        // The boss's timers stand in for lost parts: a part with a running timer counts as missing
        // although the object is still there.
        for (int i : t.missing) boss->m_work[kParts] = WithTimer(boss->m_work[kParts], i, 300);
        RunFrames(1);
        EXPECT_EQ(boss->m_work[kFrames], t.waits ? -1 : 0);
        if (!t.waits) continue;
        // It starts on the frame after the last missing part is back.
        int frames = 1;
        while (boss->m_work[kFrames] == -1 && frames < 400) {
            RunFrames(1);
            ++frames;
        }
        // 300 frames bring the timers to 0. The boss is updated before its parts, so it sees that
        // only on the frame after, number 301.
        EXPECT_EQ(frames, 301);
        EXPECT_EQ(boss->m_work[kFrames], 0);
    }
}

// Walks the clock over the loop point seven times. Phase 2 with f at 10 keeps the boss out of a
// pause; otherwise its sixth loop would send it to phase 7.
TEST_F(FinalBossTest, TheClockRewindsInStepWithTheSong) {
    CEnemy* boss = SpawnBoss();
    boss->m_work[kPhase] = 2;
    boss->m_work[kFrames] = 10;
    boss->m_work[kClock] = 9949;
    for (int loop = 1; loop <= 7; ++loop) {
        RunFrames(1);
        EXPECT_EQ(boss->m_work[kClock], 9950);
        RunFrames(1);
        // The boss finds 9950, goes back to 8573 and then counts this frame as well, which makes
        // 8574.
        EXPECT_EQ(boss->m_work[kClock], 8574);
        EXPECT_EQ(SongLoops(boss->m_work[kParts]), loop);
        // The loop count shares its word with the timers, so raising it must not leak into their
        // bits.
        EXPECT_EQ(PartTimer(boss->m_work[kParts], 0), 0);
        boss->m_work[kClock] = 9949;
        boss->m_work[kFrames] = 10;  // never in a pause
        boss->m_work[kPhase] = 2;
    }
}

// The rows stand on either side of each limit: clock 9470 and 9471, life 179999 and 180000, five
// loops and six. Each row that fails misses just one condition.
TEST_F(FinalBossTest, PhaseSevenComesOnlyInAPauseLateInTheSong) {
    struct Case {
        const char* name;
        i32 clock;
        i32 f;
        i32 life;
        i32 loops;
        bool seven;
    };
    const Case cases[] = {
        {"damaged, in a pause at 9471", 9471, -50, 179999, 0, true},
        {"damaged, in the wait at 9950", 9950, -1, 179999, 0, true},
        {"damaged but too early", 9470, -50, 179999, 0, false},
        {"damaged but not in a pause", 9600, 20, 179999, 0, false},
        {"undamaged", 9600, -50, 180000, 0, false},
        {"six loops", 9600, -50, 200000, 6, true},
        {"five loops", 9600, -50, 200000, 5, false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        SetUp();
        CEnemy* boss = SpawnBoss();
        boss->m_work[kPhase] = 3;
        boss->m_work[kFrames] = t.f;
        boss->m_work[kClock] = t.clock;
        boss->m_life = t.life;
        // Writing the whole word also clears the timers, so a row differs only in the loops it
        // names.
        boss->m_work[kParts] = static_cast<i32>(static_cast<u32>(t.loops) << 28);
        // Forgets what the first frame added, so the later counts cover this case alone.
        ClearAdds();
        RunFrames(1);
        EXPECT_EQ(boss->m_work[kPhase], t.seven ? 7 : 3);
        EXPECT_EQ(AddsTo(kListTask, kTaskMusicBarSync).size(), t.seven ? 1u : 0u);
        if (!t.seven) continue;
        EXPECT_EQ(boss->m_work[kFrames], -120);
        // Held at 160000 through the phase, up to clock 9951.
        int frames = 0;
        while (boss->m_work[kPhase] == 7 && frames < 600) {
            // A life this low would soon bring the boss near its defeat. It is written before each
            // frame to show that the phase restores it and does not merely limit the loss.
            boss->m_life = 50000;
            RunFrames(1);
            ++frames;
            if (boss->m_work[kPhase] == 7) {
                EXPECT_EQ(boss->m_life, 160000);
            }
        }
        EXPECT_EQ(boss->m_alive, 1);
        EXPECT_EQ(boss->m_work[kPhase], 8);
        // The frame that leaves phase 7 still sets the life, so phase 8 starts from the full
        // 160000.
        EXPECT_EQ(boss->m_life, 160000);
        // The change is made on finding 9951, and the same frame then counts one further.
        EXPECT_EQ(boss->m_work[kClock], 9952);
        EXPECT_EQ(boss->m_work[kFrames], -120);
        // The task is added on entry only, not again on each frame of the phase or at its end.
        EXPECT_EQ(AddsTo(kListTask, kTaskMusicBarSync).size(), 1u);
    }
}

// The break needs a life strictly between 120000 and 156000. The rows hit the edges: 155999 and
// 120001 break it, 156000 and 120000 do not, and 100000 has passed the range in one hit.
TEST_F(FinalBossTest, PhaseFourteenBreaksOpenOnce) {
    struct Case {
        const char* name;
        i32 lifeAtStart;  // before f = 0
        i32 lifeLater;    // set at f = 10
        bool breaks;
        i32 lifeAfter;
    };
    const Case cases[] = {
        {"taken to 156000, then hit", 140000, 155999, true, 120000},
        {"just above the break", 170000, 120001, true, 120000},
        {"a hit from 156000 to 120000", 140000, 120000, false, 120000},
        {"a hit from 156000 to below", 140000, 100000, false, 100000},
        {"not hit", 140000, 156000, false, 156000},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        SetUp();
        CEnemy* boss = SpawnBoss();
        StartPhase(boss, 14);
        boss->m_life = t.lifeAtStart;
        RunFrames(1);
        EXPECT_EQ(boss->m_work[kFrames], 0);
        // A boss that arrives with less is raised to 156000, while one with 170000 keeps it and
        // has to lose more before it breaks.
        EXPECT_EQ(boss->m_life, std::max(t.lifeAtStart, 156000));
        RunFrames(9);
        ClearAdds();
        // Nine more frames have brought f to 9, so this life is judged at f 10, well after the
        // raise at f 0.
        boss->m_life = t.lifeLater;
        RunFrames(1);
        EXPECT_EQ(boss->m_life, t.lifeAfter);
        const std::vector<SpawnEntry> bursts = AddsTo(kListTask, kTaskExplosionBurst);
        const std::vector<SpawnEntry> items = AddsTo(kListEnemyShot, kItemBarrier);
        EXPECT_EQ(items.size(), t.breaks ? 1u : 0u);
        EXPECT_EQ(bursts.size(), t.breaks ? 1u : 0u);
        if (t.breaks) {
            EXPECT_EQ(bursts[0].param, 16u);
            EXPECT_EQ(bursts[0].x, boss->m_x);
            EXPECT_EQ(items[0].y, boss->m_y);
        }
        ClearAdds();
        // After the break the life sits at 120000, just outside the range, so a second item would
        // show that the lower bound had become inclusive.
        RunFrames(20);
        EXPECT_TRUE(AddsTo(kListEnemyShot, kItemBarrier).empty());
    }
}

// Follows the boss from phase 15 through the waves of phase 16 to its exit in phase 17, once with
// the barrier flag and once without, which sets the length of the waves.
TEST_F(FinalBossTest, FinalWavesWhileTheShipHoldsTheBarrierThenTheExit) {
    struct Case {
        const char* name;
        bool barrier;
        int length;
    };
    for (const Case& t : {Case{"with the barrier", true, 600}, Case{"without", false, 300}}) {
        SCOPED_TRACE(t.name);
        SetUp();
        CEnemy* boss = SpawnBoss();
        const u32 bossHandle = boss->Handle();
        const u32 partHandles[3] = {Part(0)->Handle(), Part(1)->Handle(), Part(2)->Handle()};
        StartPhase(boss, 15);
        RunFrames(1);
        EXPECT_TRUE(theWorld.m_progress.Test(kProgBarrierExtra));
        // Puts f at the limit of 180, so the next frame enters phase 16 with f at 0 without
        // playing the phase out.
        boss->m_work[kFrames] = kFinalBossPhaseFrames[15];
        theWorld.m_progress.SetTo(kProgBarrier, t.barrier ? 1 : 0);
        const u32 scoreBefore = theWorld.m_score.GetScore();
        ClearAdds();
        int frames = 0;
        while (boss->m_work[kPhase] != 17 && frames < 1000) {
            RunFrames(1);
            ++frames;
            // Phase 15 set the flag on each of its frames; phase 16 has to have cleared it from
            // its first frame on.
            EXPECT_FALSE(theWorld.m_progress.Test(kProgBarrierExtra));
            boss->m_life = 200000;  // the waves must not beat it here
        }
        // One frame enters the phase at f 0, 600 more bring f to the limit, and one finds it
        // reached: 602. Without the barrier it is 302 in the same way.
        EXPECT_EQ(frames, t.length + 2);
        const std::vector<SpawnEntry> waves = AddsTo(kListPlayerShot, kFinalWave);
        // Even f from 0 to the limit itself.
        ASSERT_EQ(waves.size(), t.barrier ? 602u : 0u);
        for (size_t n = 0; n < waves.size(); n += 2) {
            // Two entries for each even f make the index equal to f: entries 2 and 3 belong to f
            // 2, with parameters 1 and 4.
            const u32 f = static_cast<u32>(n);  // two waves on each even f
            EXPECT_EQ(waves[n].param, f >> 1) << n;
            EXPECT_EQ(waves[n + 1].param, (f >> 3) + 4) << n;
            EXPECT_EQ(waves[n].x, theWorld.m_playerX);
        }
        // Phase 17: it leaves to the left ever faster and ends at x -240 unbeaten.
        EXPECT_EQ(boss->m_work[kFrames], 0);
        const u32 scoreAtExit = theWorld.m_score.GetScore();
        std::vector<i32> xs;
        while (Alive(bossHandle) && frames < 2000) {
            xs.push_back(boss->m_x);
            RunFrames(1);
            ++frames;
        }
        ASSERT_GE(xs.size(), 3u);
        // The exit test reads the position of the frame before, so exactly one recorded place lies
        // beyond -240, the last.
        EXPECT_LT(xs.back(), -240);
        EXPECT_GE(xs[xs.size() - 2], -240);
        // Two neighbouring steps are compared: the move to the left has to grow from frame to
        // frame.
        EXPECT_LT(xs[2] - xs[1], xs[1] - xs[0]);
        EXPECT_EQ(theWorld.m_score.GetScore(), scoreAtExit);
        // Only the row without waves can compare with the earlier score, since in the other one
        // the waves may have scored.
        if (!t.barrier) {
            EXPECT_EQ(theWorld.m_score.GetScore(), scoreBefore);
        }
        EXPECT_FALSE(theWorld.m_progress.Test(kProgFinalBossBeaten));
        EXPECT_TRUE(AddsTo(kListEffect, kEffectFinalBossDeath).empty());
        const std::vector<SpawnEntry> copies = AddsTo(kListEffect, kEffectFinalBossStill);
        ASSERT_EQ(copies.size(), 3u);
        // The parts end in list order, upper, gun, lower, and each copy names the part it stands
        // for.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(copies[static_cast<size_t>(i)].param, partHandles[i]);
        // With no ship in the player list the fade is not added.
        EXPECT_TRUE(AddsTo(kListTask, kTaskBrightnessFade).empty());
    }
}

// The limit is inclusive and compared as unsigned, so 40000 and 0 are a defeat while -1 and -40000
// are not. The phases vary to show that the test does not depend on them, even during the exit in
// phase 17.
TEST_F(FinalBossTest, BeatenAtFortyThousandInAnyPhase) {
    struct Case {
        i32 phase;
        i32 life;
        bool beaten;
    };
    const Case cases[] = {{1, 40000, true},  {1, 40001, false},  {3, 0, true},
                          {8, 39999, true},  {12, -1, false},    {16, 1, true},
                          {17, 40000, true}, {11, -40000, false}};
    for (const Case& t : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << t.phase << " life " << t.life);
        SetUp();
        CEnemy* boss = SpawnBoss();
        boss->m_work[kPhase] = t.phase;
        // Past the pause and before the end of each listed phase, so no change of phase gets in
        // the way.
        boss->m_work[kFrames] = 5;
        const u32 score = theWorld.m_score.GetScore();
        ClearAdds();
        boss->m_life = t.life;
        RunFrames(1);
        EXPECT_EQ(boss->m_alive, t.beaten ? 0 : 1);
        EXPECT_EQ(theWorld.m_progress.Test(kProgFinalBossBeaten), t.beaten);
        // The parts leave nothing to the score here, so the difference is exactly the boss's
        // million or nothing.
        EXPECT_EQ(theWorld.m_score.GetScore() - score, t.beaten ? 1000000u : 0u);
        const std::vector<SpawnEntry> deaths = AddsTo(kListEffect, kEffectFinalBossDeath);
        ASSERT_EQ(deaths.size(), t.beaten ? 1u : 0u);
        if (t.beaten) {
            EXPECT_EQ(deaths[0].param, boss->Handle());
            EXPECT_EQ(deaths[0].x, boss->m_x);
            // The boss is updated before its parts, so all three see its end and leave their
            // copies within the same frame.
            EXPECT_EQ(AddsTo(kListEffect, kEffectFinalBossStill).size(), 3u);
        }
    }
}

TEST_F(FinalBossTest, DriftsTowardAPointThatFollowsTheShip) {
    CEnemy* boss = SpawnBoss();
    SetShip(200, 300);  // toward (530, 270)
    // Long enough to settle: the step is 1/256 of the distance a frame and becomes very small near
    // the goal.
    for (int n = 0; n < 3000; ++n) RunFrames(1);
    // The range is 7 pixels wide because a remaining distance of 0 to 7, shifted down by 3, gives
    // no step. The boss may rest at 523 and need not reach 530.
    EXPECT_GE(boss->m_x, 523);
    EXPECT_LE(boss->m_x, 530);
    EXPECT_GE(boss->m_y, 263);
    EXPECT_LE(boss->m_y, 270);
    EXPECT_EQ(boss->m_sprite->destX, boss->m_x - 136);
    EXPECT_EQ(boss->m_sprite->destY, boss->m_y - 160);
    // 1/32-pixel halves of 16 bits: a spawn at x 1100 wraps into the negative.
    SetUp();
    SetShip(100, 240);
    CEnemy* far = AddEnemy(1100, 240, kEnemyFinalBoss);
    RunFrames(1);
    // 1100 * 32 = 35200 does not fit 16 bits and becomes -30336. The drift of (505 - 1100) >> 3 =
    // -75 is added to that, still measured from the spawn x, which gives -30411, or pixel -951.
    EXPECT_EQ(LowHalf(far->m_work[kPosition]), static_cast<i16>(1100 * 32) + ((505 - 1100) >> 3));
    EXPECT_LT(far->m_x, 0);
}

// Follows one loss from the shot to the return: the burst, the item and the replacement at once,
// then the cease-fire, the blinking and the wait for a pause.
TEST_F(FinalBossTest, ALostPartIsRebuiltAndSilencesTheOthers) {
    CEnemy* boss = SpawnBoss();
    StartPhase(boss, 1);
    RunFrames(60);  // f 59
    CEnemy* upper = Part(0);
    const POINT at{upper->m_x, upper->m_y};
    // One hit point and one shot of power 1 bring the life to exactly 0, the value the part tests
    // for.
    upper->m_life = 1;
    AimShot(upper, 1);
    ClearAdds();
    ClearShotAdds();
    RunFrames(1);
    EXPECT_EQ(upper->m_alive, 0);
    const std::vector<SpawnEntry> bursts = AddsTo(kListTask, kTaskExplosionBurst);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0].param, 72u);
    EXPECT_EQ(bursts[0].x, upper->m_x);
    const std::vector<SpawnEntry> items = AddsTo(kListEnemyShot, kItemGun3);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].x, upper->m_x);
    EXPECT_EQ(items[0].y, upper->m_y);
    const std::vector<SpawnEntry> rebuilt = AddsTo(kListEnemy, kEnemyFinalBossUpper);
    ASSERT_EQ(rebuilt.size(), 1u);
    EXPECT_EQ(rebuilt[0].x, 0);
    EXPECT_EQ(rebuilt[0].param, boss->Handle());
    EXPECT_EQ(boss->m_work[kCeaseFire], 120);
    (void)at;
    CEnemy* fresh = Part(0);
    // The lost part has ended and a new object takes its place, so a pointer kept from before
    // would describe the wrong one.
    ASSERT_NE(fresh, upper);
    EXPECT_EQ(PartTimer(boss->m_work[kParts], 0), 479);  // its first update counted
    // No part fires for 120 frames (f 60..179 holds the volleys at 64 and 128).
    for (int n = 0; n < 119; ++n) RunFrames(1);
    EXPECT_TRUE(ShotAddsOf(kBullet).empty());
    EXPECT_TRUE(ShotAddsOf(kBulletBeamHead).empty());
    EXPECT_EQ(boss->m_work[kCeaseFire], 1);
    RunFrames(13);  // f 192: the gun's volley
    EXPECT_FALSE(ShotAddsOf(kBullet).empty());
    // The replacement: hidden for 240 frames, then blinking, hittable for its
    // last 60, and back only at a pause of the boss.
    const u32 freshHandle = fresh->Handle();
    std::vector<int> visibleAt;
    std::vector<int> hittableAt;
    // Counts the frames since the loss; it serves for the limit of the loop below and to show that
    // the part came back at all.
    int frame = 1 + 120 + 13;
    int back = 0;
    while (Alive(freshHandle) && frame < 2000) {
        // Read after the frame, when the part has already counted down. Its visibility was decided
        // before that and its hittable flag after, which is why the two lists below have different
        // limits.
        const i32 t = PartTimer(boss->m_work[kParts], 0);
        if (t == 0) {
            back = frame;
            break;
        }
        if (fresh->m_sprite->visible != 0) visibleAt.push_back(t);
        if (fresh->m_hittable != 0) hittableAt.push_back(t);
        RunFrames(1);
        ++frame;
    }
    ASSERT_FALSE(visibleAt.empty());
    // Shown on odd t below 240, seen here after the count went down (t 1 waits).
    EXPECT_EQ(*std::max_element(visibleAt.begin(), visibleAt.end()), 238);
    for (i32 t : visibleAt) EXPECT_TRUE((t & 1) == 0 || t == 1) << t;
    ASSERT_FALSE(hittableAt.empty());
    EXPECT_EQ(*std::max_element(hittableAt.begin(), hittableAt.end()), 59);
    EXPECT_GT(back, 0);
    // The timer reaches 1 around f 57 of phase 2 and is held there. It drops to 0 in the first
    // paused frame before phase 3.
    EXPECT_LT(boss->m_work[kFrames], 0);  // it came back in a pause
    // The first update as a present part makes it visible without blinking.
    RunFrames(1);
    EXPECT_EQ(fresh->m_sprite->visible, 1);
    EXPECT_EQ(fresh->m_hittable, 1);
}

// A replacement can be shot in its last 60 frames, but its loss is dealt with only once the timer
// is at 0. Until then it must be neither hittable nor give its item.
TEST_F(FinalBossTest, AReplacementShotDownWhileBlinkingIsRebuiltOnceItsTimerEnds) {
    CEnemy* boss = SpawnBoss();
    StartPhase(boss, 8);  // no pause needed to come back after phase 7
    CEnemy* gun = Part(1);
    // 30 lies in the hittable stretch, so one frame is enough to open the part to a shot.
    boss->m_work[kParts] = WithTimer(boss->m_work[kParts], 1, 30);
    RunFrames(1);
    ASSERT_EQ(gun->m_hittable, 1);
    gun->m_life = 1;
    AimShot(gun, 1);
    RunFrames(1);
    EXPECT_EQ(gun->m_life, 0);
    EXPECT_EQ(gun->m_hittable, 0);
    ClearAdds();
    // Not hittable again while it waits: further shots score nothing.
    for (int n = 0; n < 10; ++n) {
        AimShot(gun, 1);
        RunFrames(1);
        EXPECT_EQ(gun->m_hittable, 0);
    }
    // Twelve frames have passed and the timer stands at 18, yet the loss has brought no item so
    // far.
    EXPECT_TRUE(AddsTo(kListEnemyShot, kItemSpeed).empty());
    int frames = 0;
    while (AddsTo(kListEnemyShot, kItemSpeed).empty() && frames < 100) {
        RunFrames(1);
        ++frames;
    }
    EXPECT_EQ(frames, 19);  // t 18 down to 0, then the present part sees life 0
    // The loss starts a full rebuild again: 480, less the one frame the new replacement has
    // already counted.
    EXPECT_EQ(PartTimer(boss->m_work[kParts], 1), 479);
}

// Shows that the life is refilled each frame and not merely set once: a hit of 255 on a single hit
// point has no effect.
TEST_F(FinalBossTest, FromPhaseThirteenThePartsCannotBeDestroyed) {
    CEnemy* boss = SpawnBoss();
    StartPhase(boss, 13);
    RunFrames(1);
    for (int i = 0; i < 3; ++i) {
        CEnemy* p = Part(i);
        EXPECT_EQ(p->m_life, 100000);
        p->m_life = 1;
        AimShot(p, 255);
    }
    RunFrames(1);
    RunFrames(1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Part(i)->m_life, 100000) << i;
        EXPECT_EQ(Part(i)->m_alive, 1) << i;
    }
    // A lost part would have started a cease-fire of 120, so 0 confirms that none was lost even
    // for a moment.
    EXPECT_EQ(boss->m_work[kCeaseFire], 0);
}

TEST_F(FinalBossTest, ARebuildingPartEndsWithItsBossWithoutACopy) {
    CEnemy* boss = SpawnBoss();
    // Only the lower part is rebuilding, so it must end silently while the other two leave their
    // copies.
    boss->m_work[kParts] = WithTimer(boss->m_work[kParts], 2, 200);
    RunFrames(1);
    ClearAdds();
    boss->m_life = 0;
    RunFrames(1);
    const std::vector<SpawnEntry> copies = AddsTo(kListEffect, kEffectFinalBossStill);
    ASSERT_EQ(copies.size(), 2u);
    // The handle is kept past the end of the boss and then given to a new part, to test a boss
    // that no longer resolves.
    const u32 gone = boss->Handle();
    RunFrames(1);
    EXPECT_EQ(theWorld.m_enemyList.Count(), 0);
    // A part whose boss does not resolve makes its copy at once.
    CEnemy* orphan = AddEnemy(0, 0, kEnemyFinalBossLower, gone);
    ClearAdds();
    RunFrames(1);
    EXPECT_EQ(orphan->m_alive, 0);
    EXPECT_EQ(AddsTo(kListEffect, kEffectFinalBossStill).size(), 1u);
}

// Plays each phase with one part present and checks how many objects it adds, how fast the shots
// are and how many random draws they cost. The draws matter because one too many would shift
// whatever random choice comes next.
TEST_F(FinalBossTest, AttacksByPhaseAndPart) {
    struct Case {
        i32 phase;
        int part;
        u8 list;
        TypeId kind;
        int count;
        std::vector<i32> values;  // the fire values; the shots' speeds follow them
        int draws;                // -1: not counted (the shots draw themselves)
    };
    const Case cases[] = {
        {1, 0, kListEnemyShot, kBulletBeamHead, 6, {}, -1},
        {1, 1, kListEnemyShot, kBullet, 72, {704}, 72},
        {1, 2, kListEnemyShot, kBulletBeamHead, 6, {}, -1},
        {2, 0, kListEnemy, kEnemyShrapnel, 45, {}, 45},
        {2, 2, kListEnemy, kEnemyShrapnel, 45, {}, 45},
        {3, 1, kListEnemyShot, kBullet, 300, {-384, -512, -640, -768, -896}, 0},
        {4, 0, kListEnemyShot, kAltBullet, 30, {-1024}, 0},
        {4, 1, kListEnemyShot, kAltBullet, 30, {-1024}, 0},
        {4, 2, kListEnemyShot, kAltBullet, 30, {-1024}, 0},
        {5, 0, kListEnemyShot, kBullet, 416, {-512}, 0},
        {5, 2, kListEnemyShot, kBullet, 416, {-512}, 0},
        {6, 1, kListEnemyShot, kBullet, 45, {640}, 45},
        {8, 0, kListEnemyShot, kBullet, 52, {-3584}, 0},
        {8, 2, kListEnemyShot, kBullet, 52, {-3584}, 0},
        {9, 1, kListEnemyShot, kBullet, 480, {-576}, 0},
        {10, 0, kListEnemyShot, kBullet, 45, {256, 512, 768, 1024, 1280, 1536}, 45},
        {10, 1, kListEnemyShot, kBullet, 45, {256, 512, 768, 1024, 1280, 1536}, 45},
        {11, 0, kListEnemyShot, kBulletBeamHead, 7, {}, -1},
        {11, 1, kListEnemyShot, kBullet, 24, {768}, 24},
        {11, 2, kListEnemyShot, kBulletBeamHead, 7, {}, -1},
        {12, 0, kListEnemyShot, kBullet, 177, {-896}, 0},
        {12, 1, kListEnemyShot, kBullet, 296, {-896}, 0},
        {12, 2, kListEnemyShot, kBullet, 132, {-896}, 0},
        {13, 0, kListEnemyShot, kBullet, 360, {448}, 360},
        {13, 2, kListEnemyShot, kBullet, 360, {448}, 360},
        {14, 1, kListEnemyShot, kItemRingEmitter, 3, {}, -1},
    };
    // At this level a shot with a positive value costs one draw and leaves every time; the rows
    // with negative values cost none. So 72 shots of 704 take 72 draws, and 300 sprayed ones take
    // 0.
    constexpr i32 kLevel = 1600;  // every positive value fires: its roll is below 1280
    for (const Case& t : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << t.phase << " part " << t.part);
        SetUp();
        SetLevel(kLevel);
        CEnemy* boss = SpawnBoss();
        StartPhase(boss, t.phase);
        // Keeps the clock far from the rewind and from the turn to phase 7.
        boss->m_work[kClock] = 100;
        for (int i = 0; i < 3; ++i) {
            // Silences the other two. 511 is the greatest value the field holds and outlasts the
            // 450 frames of phase 9; in phase 14, which is longer, their last emitters would be
            // due by f 205.
            if (i != t.part) boss->m_work[kParts] = WithTimer(boss->m_work[kParts], i, 511);
        }
        ClearAdds();
        ClearShotAdds();
        const u64 before = Draws();
        const i32 length = kFinalBossPhaseFrames[t.phase];
        // Runs f from 0 to one below the limit, so the extra frame at the limit itself is left out
        // of the counts: phase 1 gives six volleys, at f 0 to 320.
        for (i32 f = 0; f < length; ++f) {
            RunFrames(1);
            // Stops at once if the boss leaves the phase or waits, as every later count would then
            // be meaningless.
            ASSERT_EQ(boss->m_work[kFrames], f);
        }
        const std::vector<SpawnEntry> adds = AddsTo(t.list, t.kind);
        EXPECT_EQ(static_cast<int>(adds.size()), t.count);
        if (t.draws >= 0) {
            EXPECT_EQ(static_cast<int>(Draws() - before), t.draws);
        }
        if (t.values.empty()) continue;
        for (const ShotAdd& a : ShotAddsOf(t.kind)) {
            const double speed = std::hypot(a.velocity.x, a.velocity.y);
            // In 1/256 pixel a frame, within the rounding of the inverse
            // length: coarse for the long aims at the field's edges.
            bool matches = false;
            // A row with several values accepts a match with any of them. The sign only decides
            // about the draw, so -384 at this level means a speed of 1600 + 384 = 1984, give or
            // take a sixth.
            for (i32 v : t.values) {
                const double want = kLevel + std::abs(v);
                matches = matches || std::abs(speed - want) <= want / 6;
            }
            EXPECT_TRUE(matches) << speed;
        }
    }
}

TEST_F(FinalBossTest, ShrapnelTakesItsKindFromTheFifthOfThePhase) {
    CEnemy* boss = SpawnBoss();
    StartPhase(boss, 2);
    ClearAdds();
    for (int n = 0; n < 360; ++n) RunFrames(1);
    std::vector<u32> params;
    for (const SpawnEntry& a : AddsTo(kListEnemy, kEnemyShrapnel)) params.push_back(a.param);
    // 45 from each of the two parts. The frame of entry n is 4n, so entry 20 falls on f 80 and is
    // the first with parameter 1.
    ASSERT_EQ(params.size(), 90u);
    // Lower at f = 0, 8, ...; upper at 4, 12, ...: one every four frames.
    for (size_t n = 0; n < params.size(); ++n)
        EXPECT_EQ(params[n], static_cast<u32>(4 * n / 80)) << n;
    // The last ones, of the fifth fifth, fly as kind 0x2a000009.
    EXPECT_FALSE(LivingOf(theWorld.m_enemyList, kEnemyShrapnel + 4).empty());
}

TEST_F(FinalBossTest, ShrapnelFliesAtTheShipWithinASpreadAndAlternatesItsCells) {
    SetShip(100, 300);
    for (u32 p = 0; p < 5; ++p) {
        SCOPED_TRACE(p);
        // Looks at the coming draw without using it, so the expected angle can be worked out
        // before the piece is made.
        const std::vector<i32> draws = PeekDraws(1);
        const u64 before = Draws();
        CEnemy* s = AddEnemy(400, 300, kEnemyShrapnel, p);
        EXPECT_EQ(Draws() - before, 1u);
        EXPECT_EQ(s->m_typeId, kEnemyShrapnel + p);
        // The ship is 300 pixels to the left at the same height, hence the arguments 0 and -300.
        // Without the spread the piece would fly level.
        const i32 a = static_cast<i32>(AngleOf(0, -300)) + (draws[0] & 511) - 255;
        EXPECT_EQ(s->m_work[1], (CosTenths(a) * 3) >> 3);
        EXPECT_EQ(s->m_work[2], (SinTenths(a) * 3) >> 3);
        std::vector<i32> lefts;
        for (int n = 0; n < 10; ++n) {
            RunFrames(1);
            lefts.push_back(s->m_sprite->src.left);
        }
        // The cell moves before it is seen, so the list starts at 48. Four steps up and four down
        // bring it to 0 on the eighth frame.
        EXPECT_EQ(lefts, (std::vector<i32>{48, 96, 144, 192, 144, 96, 48, 0, 48, 96}));
        // The fractions are kept in 1/16 pixel and dropped only at the end; adding rounded steps
        // would drift away from this value.
        EXPECT_EQ(s->m_x, (400 * 16 + 10 * s->m_work[1]) >> 4);
    }
    // It ends once it leaves the field, or at life 0.
    CEnemy* s = AddEnemy(400, 300, kEnemyShrapnel, 0);
    int frames = 0;
    while (s->m_alive != 0 && frames < 200) {
        RunFrames(1);
        ++frames;
    }
    // The spread is less than 26 degrees to either side of level, so the piece leaves by the left
    // edge.
    EXPECT_LT(s->m_x, -23);
    CEnemy* hit = AddEnemy(400, 300, kEnemyShrapnel, 0);
    // Takes exactly the ten hit points, and the piece ends in the same frame.
    AimShot(hit, 10);
    RunFrames(1);
    EXPECT_EQ(hit->m_alive, 0);
}

class GunPictureTest : public FinalBossTest {
  protected:
    // These tests may have set up the screen, so it is shut down before the world around it is
    // torn down.
    void TearDown() override {
        theWorld.m_screen.Shutdown();
        FinalBossTest::TearDown();
    }
};

// Works on a real picture to follow the two half draws, the clearing and the swap. Distinct
// colours tell the barrel, its pivot and leftovers in the cells apart.
TEST_F(GunPictureTest, TheCellsAlternateAndTheShownOneIsCleared) {
    CScreen& screen = theWorld.m_screen;
    ASSERT_TRUE(screen.InitWindowed(nullptr));
    ASSERT_TRUE(screen.CreateSlot(2, 640, 480));
    CSurface& slot = *screen.Slot(2);
    // The barrel's block at (312, 152): colour 7, the 2x2 at its pivot (u 0, v 0) 9
    // (each pixel is written twice side by side, and later ones overwrite);
    // the two cells filled with 5.
    for (int y = 152; y < 152 + 95; ++y)
        for (int x = 312; x < 312 + 95; ++x) slot.Row(y)[x] = 7;
    for (int y = 160; y < 162; ++y)
        for (int x = 352; x < 354; ++x) slot.Row(y)[x] = 9;
    for (int y = 0; y < 320; ++y)
        for (int x = 480; x < 640; ++x) slot.Row(y)[x] = 5;
    // A cell as the sprite shows it: right and bottom exclusive.
    auto count = [&](int top, u8 colour) {
        int n = 0;
        for (int y = top; y < top + 159; ++y)
            for (int x = 480; x < 639; ++x) n += slot.Row(y)[x] == colour ? 1 : 0;
        return n;
    };
    CEnemy* gun = AddEnemy(0, 0, kEnemyFinalBossGun, 0);
    // Four draws at set-up: into the lower cell, then into the upper one,
    // which is shown; the lower one was cleared by the fourth.
    EXPECT_EQ(gun->m_work[5], 4);
    EXPECT_EQ(gun->m_sprite->src, (RECT{480, 0, 639, 159}));
    // None of the three colours is left: both the filling and the finished barrel in this cell
    // were wiped by the fourth draw.
    EXPECT_EQ(count(160, 5) + count(160, 7) + count(160, 9), 0);
    // The centre of the upper cell is the point the barrel turns about, so the pivot colour lies
    // there at any angle.
    EXPECT_EQ(slot.Row(80)[560], 9);
    // The block has 95 * 95 = 9025 pixels. The bound leaves room for those lost in turning, for
    // the pivot's own colour and for the cell's edge.
    EXPECT_GT(count(0, 7), 95 * 80);
    // The next odd draw clears the upper cell and shows the lower.
    RotateGunPicture(*gun, 0);
    // The fifth draw is an even step: it fills half of the hidden cell, so the shown one has to
    // stay untouched.
    EXPECT_EQ(gun->m_sprite->src, (RECT{480, 0, 639, 159}));
    EXPECT_GT(count(0, 7), 95 * 80);
    RotateGunPicture(*gun, 900);
    // The sixth draw completes the lower cell, shows it and clears the upper one.
    EXPECT_EQ(gun->m_sprite->src, (RECT{480, 160, 639, 319}));
    EXPECT_EQ(count(0, 5) + count(0, 7) + count(0, 9), 0);
    EXPECT_EQ(slot.Row(240)[560], 9);
    // The first half was drawn at angle 0 and the second at 900, so the two partly cover each
    // other and fewer pixels remain than in a barrel drawn at one angle.
    EXPECT_GT(count(160, 7), 95 * 45);
}

// With no screen set up the draws fail, but the count goes on. From 4 it passes 5 to 10, and bit 1
// of each gives the tops 0, 160, 160, 0, 0, 160.
TEST_F(GunPictureTest, WithoutThePictureOnlyTheCellsAlternate) {
    CEnemy* gun = AddEnemy(0, 0, kEnemyFinalBossGun, 0);
    EXPECT_EQ(gun->m_work[5], 4);
    std::vector<i32> tops;
    for (int n = 0; n < 6; ++n) {
        RotateGunPicture(*gun, 450);
        tops.push_back(gun->m_sprite->src.top);
    }
    EXPECT_EQ(tops, (std::vector<i32>{0, 160, 160, 0, 0, 160}));
}

// Plays a whole fight from a script that depends only on the frame number and the state of the
// world, and returns one digest a frame. Any difference between two runs must then come from the
// game itself.
std::vector<u64> FightToTheEnd(bool& beaten) {
    MakeFreshWorld();
    EnemyTest::SetShip(120, 300);
    EnemyTest::SetLevel(400);
    CEnemy* boss = EnemyTest::AddEnemy(560, 240, kEnemyFinalBoss);
    const u32 handle = boss->Handle();
    std::vector<u64> digests;
    std::vector<i32> phases;
    for (int frame = 0; frame < 20000 && Alive(handle); ++frame) {
        EnemyTest::SetShip(60 + (frame / 3) % 200, 100 + (frame * 7 / 5) % 300);
        // 12 points every fifth frame come to about 22700 by clock 9471 if every shot lands. That
        // is enough to fall below 180000 and open the way to phase 7 without waiting for six
        // loops.
        if (frame % 5 == 0 && boss->m_life > 0) EnemyTest::AimShot(boss, 12);
        // Now and then the gun is brought down, so the run also covers loss, cease-fire, rebuild
        // and the waits of the phases that need it.
        if (frame % 700 == 350) {
            for (CGameObject* o = theWorld.m_enemyList.Head(); o != nullptr; o = o->m_next) {
                if (o->m_typeId == kEnemyFinalBossGun && o->m_hittable != 0 && o->m_life > 0) {
                    o->m_life = 1;
                    EnemyTest::AimShot(static_cast<CEnemy*>(o), 1);
                }
            }
        }
        const i32 p = boss->m_work[kPhase];
        // Gives the ship the barrier in phase 16, so the final waves are part of the digests as
        // well.
        if (p == 16) theWorld.m_progress.Set(kProgBarrier);
        EnemyTest::RunFrames(1);
        digests.push_back(WorldDigest());
        // Notes a phase only when it differs from the last one noted. The boss may have ended in
        // this frame, so its words are read only while it is alive.
        if (Alive(handle) && (phases.empty() || phases.back() != boss->m_work[kPhase])) {
            phases.push_back(boss->m_work[kPhase]);
        }
    }
    EXPECT_FALSE(Alive(handle));
    beaten = theWorld.m_progress.Test(kProgFinalBossBeaten);
    // Runs on after the end, so that the effects, pieces and shots left behind are compared too.
    for (int frame = 0; frame < 300; ++frame) {
        EnemyTest::RunFrames(1);
        digests.push_back(WorldDigest());
    }
    EXPECT_EQ(theWorld.m_enemyList.Count(), 0);
    // It went through every phase from 1 to the end.
    for (i32 p = 1; p <= 16; ++p) {
        EXPECT_NE(std::find(phases.begin(), phases.end(), p), phases.end()) << p;
    }
    return digests;
}

TEST_F(FinalBossTest, AWholeFightRunsTheSameTwice) {
    bool beatenFirst = false;
    bool beatenSecond = false;
    const std::vector<u64> first = FightToTheEnd(beatenFirst);
    // Starts again from the set-up, so that nothing from the first fight carries over into the
    // second.
    SetUp();
    const std::vector<u64> second = FightToTheEnd(beatenSecond);
    EXPECT_EQ(beatenFirst, beatenSecond);
    // The lengths come first: a shorter second run would otherwise be read beyond its end.
    ASSERT_EQ(first.size(), second.size());
    // Stops at the first difference and names its index, the frame at which the runs part; later
    // digests would differ as a consequence and say nothing new.
    for (size_t k = 0; k < first.size(); ++k) ASSERT_EQ(first[k], second[k]) << k;
}

}  // namespace
