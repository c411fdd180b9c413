// The pod-ring boss and its pods: the fades, the waves and their patterns,
// lost pods and the weakness threshold, the last stand and the death, pods
// whose boss has gone, and the whole family in one scene run twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "enemies/collision_judge.h"
#include "enemies/stage3/enemy_family25.h"
#include "engine/app/game_world.h"
#include "engine/base/wrap.h"
#include "engine/platform/sprite_list.h"
#include "flow/script/stage_devices.h"
#include "flow/tasks/task_family61.h"
#include "tests/support/enemy_fixture.h"
#include "world/effects/effect_family41.h"
#include "world/objects/world_digest.h"

namespace {

using namespace ringboss;

constexpr i32 kAlways = 1600;
constexpr i32 kNever = -2000;
constexpr TypeId kBullet = 0x31000006;
constexpr TypeId kAltBullet = 0x31000008;

struct FadeRecorder : StageDevices {
    void SetFadeLevel(i32 level, i32 contrast) override { fades.emplace_back(level, contrast); }
    std::vector<std::pair<i32, i32>> fades;
};

class PodRingBossTest : public EnemyTest {
  protected:
    void SetUp() override {
        EnemyTest::SetUp();
        recorder.fades.clear();
        SetStageDevices(&recorder);
    }
    void TearDown() override {
        SetStageDevices(nullptr);
        EnemyTest::TearDown();
    }

    // The fade set in the last frame (one call a frame in the states that fade).
    std::pair<i32, i32> LastFade() const {
        return recorder.fades.empty() ? std::pair<i32, i32>{0, 0} : recorder.fades.back();
    }

    CEnemy* SpawnBoss() {
        SetShip(100, 240);
        return AddEnemy(560, 240, kEnemyPodRingBoss);
    }

    // Runs until the boss's state is s at the end of a frame; false if it never is.
    static bool RunToState(CEnemy* boss, i32 s, int limit = 40000) {
        for (int k = 0; k < limit && boss->m_alive != 0; ++k) {
            if (boss->m_work[kState] == s) return true;
            RunFrames(1);
        }
        return boss->m_alive != 0 && boss->m_work[kState] == s;
    }

    static std::vector<CEnemy*> Pods() {
        std::vector<CEnemy*> out;
        for (const CGameObject* o : LivingOf(theWorld.m_enemyList, kEnemyRingPod)) {
            out.push_back(const_cast<CEnemy*>(static_cast<const CEnemy*>(o)));
        }
        return out;
    }

    FadeRecorder recorder;
};

TEST_F(PodRingBossTest, AppearsThroughTheFadeAndStartsItsFirstWave) {
    CEnemy* boss = SpawnBoss();
    for (int frame = 1; frame <= 98; ++frame) {
        recorder.fades.clear();
        RunFrames(1);
        ASSERT_EQ(recorder.fades.size(), 1u) << frame;
        // State 0 darkens by 8 a frame to -256, state 1 brightens by 4.
        const i32 level = frame <= 33 ? -8 * (frame - 1) : 4 * (frame - 34) - 256;
        EXPECT_EQ(LastFade(), (std::pair<i32, i32>{level, 0})) << frame;
        EXPECT_EQ(boss->m_sprite->visible, frame >= 33 ? 1 : 0) << frame;
        EXPECT_EQ(boss->m_hittable, frame >= 98 ? 1 : 0) << frame;
        EXPECT_EQ(boss->m_x, 560);
    }
    EXPECT_EQ(boss->m_work[kState], 2);
    // The first wave: one draw for the mirror flag, seven pods at (700, boss y)
    // in ring order, pod i showing cell i.
    ClearAdds();
    const u64 before = Draws();
    const i32 y = boss->m_y;
    RunFrames(1);
    EXPECT_EQ(Draws() - before, 1u);
    EXPECT_EQ(boss->m_work[kState], 3);
    EXPECT_EQ(boss->m_work[kWaves], 1);
    const std::vector<SpawnEntry> added = AddsTo(kListEnemy, kEnemyRingPod);
    ASSERT_EQ(added.size(), 7u);
    for (const SpawnEntry& a : added) {
        EXPECT_EQ(a.x, 700);
        EXPECT_EQ(a.y, y);
    }
    const std::vector<CEnemy*> pods = Pods();
    ASSERT_EQ(pods.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(pods[static_cast<size_t>(i)]->m_work[1], i);
        EXPECT_EQ(pods[static_cast<size_t>(i)]->m_sprite->src.top, 48 * i);
    }
}

TEST_F(PodRingBossTest, TheBossSwingsAboutTheMiddle) {
    CEnemy* boss = SpawnBoss();
    i32 low = 240;
    i32 high = 240;
    for (int k = 0; k < 2000; ++k) {
        RunFrames(1);
        low = std::min(low, boss->m_y);
        high = std::max(high, boss->m_y);
        EXPECT_EQ(boss->m_x, 560);
        EXPECT_EQ(boss->m_sprite->destY, boss->m_y - 72);
    }
    EXPECT_LT(low, 240);
    EXPECT_GT(high, 240);
}

// Each pattern in turn, chosen by the wave counter: what the pods post in
// the wave and the boss frame count at which pod i leaves, with every
// positive roll firing.
TEST_F(PodRingBossTest, EveryPatternPostsItsFireAndItsPodsLeave) {
    struct Case {
        i32 wave;  // the pattern is state wave + 3
        size_t bullets, altBullets, bombs;
        i32 leaves;  // pod i ends at boss frame count leaves + 13i
        i32 length;  // frames of the state
    };
    const Case cases[] = {
        {0, 0, 7, 0, 281, 370},    // a climb or dive, one second bullet each
        {1, 0, 0, 0, 221, 300},    // lunges
        {2, 42, 0, 0, 561, 640},   // circling the ship, six shots each at 576
        {3, 126, 0, 0, 401, 480},  // eighteen shots each at random points
        {4, 0, 0, 21, 401, 480},   // three bombs each
        {5, 0, 0, 0, 321, 400},    // the rolling ring
        {6, 59, 0, 0, 311, 390},   // the ellipse: 6 to 11 shots by the pod's place
    };
    for (const Case& c : cases) {
        MakeFreshWorld();
        SetUp();
        SetLevel(kAlways);
        SCOPED_TRACE(c.wave);
        CEnemy* boss = SpawnBoss();
        ASSERT_TRUE(RunToState(boss, 2));
        boss->m_work[kWaves] = c.wave;
        ClearShotAdds();
        ClearAdds();
        RunFrames(1);
        ASSERT_EQ(boss->m_work[kState], c.wave + 3);
        const u32 mirror = boss->m_work[kMirror] != 0 ? 1u : 0u;
        std::vector<CEnemy*> pods = Pods();
        ASSERT_EQ(pods.size(), 7u);
        std::vector<i32> leaves(7, 0);
        int frames = 0;
        while (boss->m_work[kState] == c.wave + 3 && frames < 1000) {
            RunFrames(1);
            ++frames;
            for (size_t i = 0; i < 7; ++i) {
                if (leaves[i] == 0 && pods[i]->m_alive == 0) leaves[i] = boss->m_work[kFrames];
            }
        }
        EXPECT_EQ(frames, c.length + 1);  // back to state 2 on the frame it reads the length
        for (size_t i = 0; i < 7; ++i)
            EXPECT_EQ(leaves[i], c.leaves + 13 * static_cast<i32>(i)) << i;
        EXPECT_EQ(ShotAddsOf(kBullet).size(), c.bullets);
        EXPECT_EQ(ShotAddsOf(kAltBullet).size(), c.altBullets);
        const std::vector<SpawnEntry> bombs = AddsTo(kListEnemy, kEnemyTumblingBomb);
        EXPECT_EQ(bombs.size(), c.bombs);
        for (const SpawnEntry& b : bombs) EXPECT_EQ(b.param, mirror);
        // None was lost: the boss's pod word is as it was.
        EXPECT_EQ(boss->m_work[kPods], 6000);
    }
}

TEST_F(PodRingBossTest, PodsArriveFromTheRightThirteenFramesApart) {
    SetLevel(kNever);
    CEnemy* boss = SpawnBoss();
    ASSERT_TRUE(RunToState(boss, 2));
    RunFrames(1);
    const std::vector<CEnemy*> pods = Pods();
    ASSERT_EQ(pods.size(), 7u);
    const i32 ry = boss->m_work[kMirror] != 0 ? -120 : 120;
    // Clock c = frames - 13i: flying in at (boss x + (30 - c) x 6, boss y - ry).
    for (int k = 0; k < 100; ++k) {
        const i32 f = boss->m_work[kFrames];
        for (size_t i = 0; i < 7; ++i) {
            const i32 c = f - 13 * static_cast<i32>(i);
            if (c < 30) {
                EXPECT_EQ(pods[i]->m_x, 560 + (30 - c) * 6) << f << " " << i;
                EXPECT_EQ(pods[i]->m_y, boss->m_y - ry) << f << " " << i;
            }
        }
        RunFrames(1);
    }
    // On the ring at 120 pixels, 52 degrees apart: pods 0 and 1 at frame 100.
    const i32 dx0 = pods[0]->m_x - boss->m_x;
    const i32 dy0 = pods[0]->m_y - boss->m_y;
    EXPECT_NEAR(dx0 * dx0 + dy0 * dy0, 120 * 120, 2 * 120 * 2);
}

// Undamaged: 28 waves, four of each pattern in order, then states 10, 11
// (its 1800 frames) and 12; one burst task, the end 64 frames after it.
TEST_F(PodRingBossTest, TwentyEightWavesThenTheLastStandAndTheEnd) {
    SetLevel(kNever);
    CEnemy* boss = SpawnBoss();
    std::vector<i32> states;
    i32 last = 0;
    int frames = 0;
    int burstFrame = 0;
    int endFrame = 0;
    int stateTwoFrames = 0;
    while (frames < 40000) {
        const size_t bursts = AddsTo(kListTask, kTaskExplosionBurst).size();
        RunFrames(1);
        ++frames;
        if (AddsTo(kListTask, kTaskExplosionBurst).size() != bursts) burstFrame = frames;
        if (boss->m_alive == 0) {
            endFrame = frames;
            break;
        }
        const i32 s = boss->m_work[kState];
        if (s == 2) ++stateTwoFrames;
        if (s != last && s >= 3) states.push_back(s);
        last = s;
        if (s == 10 && boss->m_work[kFrames] > 0) {
            EXPECT_EQ(LastFade(), (std::pair<i32, i32>{0, -2 * (boss->m_work[kFrames] - 1)}));
        }
    }
    std::vector<i32> expected;
    for (int round = 0; round < 4; ++round) {
        for (i32 s = 3; s <= 9; ++s) expected.push_back(s);
    }
    expected.push_back(10);
    expected.push_back(11);
    expected.push_back(12);
    EXPECT_EQ(states, expected);
    // It enters state 2 from 1 and after each wave: one frame each.
    EXPECT_EQ(stateTwoFrames, 29);
    EXPECT_EQ(AddsTo(kListTask, kTaskExplosionBurst).size(), 1u);
    EXPECT_EQ(AddsTo(kListTask, kTaskExplosionBurst)[0].param, 64u);
    EXPECT_EQ(endFrame - burstFrame, 64);
    EXPECT_EQ(LastFade(), (std::pair<i32, i32>{0, 0}));  // 2 x 64 - 128 on the last frame
}

TEST_F(PodRingBossTest, TheLastStandFiresAtRandomPointsInBursts) {
    SetLevel(kAlways);
    CEnemy* boss = SpawnBoss();
    ASSERT_TRUE(RunToState(boss, 2));
    boss->m_work[kWaves] = 28;
    ASSERT_TRUE(RunToState(boss, 11));
    ClearShotAdds();
    std::vector<i32> fired;
    for (int k = 0; k <= 1800; ++k) {
        const size_t n = ShotAdds().size();
        const i32 f = boss->m_work[kFrames];
        RunFrames(1);
        if (ShotAdds().size() != n) fired.push_back(f);
    }
    // Every 8th frame while bit 7 or 8 of the count is set.
    std::vector<i32> expected;
    for (i32 f = 0; f <= 1800; f += 8) {
        if ((f & 0x180) != 0) expected.push_back(f);
    }
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(boss->m_work[kState], 12);  // the count of 1800 ended it
    EXPECT_EQ(boss->m_life, -1);
}

TEST_F(PodRingBossTest, DestroyedInTheLastStandDiesOnce) {
    SetLevel(kNever);
    CEnemy* boss = SpawnBoss();
    ASSERT_TRUE(RunToState(boss, 2));
    boss->m_work[kWaves] = 28;
    ASSERT_TRUE(RunToState(boss, 11));
    RunFrames(100);
    AimShot(boss, 255);
    boss->m_life = 100;
    RunFrames(1);
    EXPECT_EQ(boss->m_work[kState], 12);
    EXPECT_EQ(boss->m_life, -1);
    EXPECT_EQ(boss->m_hittable, 0);
    EXPECT_TRUE(AddsTo(kListTask, kTaskExplosionBurst).empty());
    RunFrames(1);
    ASSERT_EQ(AddsTo(kListTask, kTaskExplosionBurst).size(), 1u);
    EXPECT_EQ(AddsTo(kListTask, kTaskExplosionBurst)[0].x, 560);
    EXPECT_EQ(LastFade(), (std::pair<i32, i32>{0, -128}));
    RunFrames(63);
    EXPECT_EQ(boss->m_alive, 1);
    AimShot(boss, 255);  // not hittable: nothing more
    RunFrames(1);
    EXPECT_EQ(boss->m_alive, 0);
    EXPECT_EQ(AddsTo(kListTask, kTaskExplosionBurst).size(), 1u);
}

// A lost pod sets its identity bit and lowers the threshold by 1200 while it
// is at least 1200; its waves are skipped at one frame each without a draw,
// and the other waves start without it.
TEST_F(PodRingBossTest, LostPodsLowerTheThresholdAndLoseTheirWaves) {
    SetLevel(kNever);
    CEnemy* boss = SpawnBoss();
    ASSERT_TRUE(RunToState(boss, 2));
    RunFrames(1);  // wave 0: pod i is pod i
    RunFrames(60);
    std::vector<CEnemy*> pods = Pods();
    ASSERT_EQ(pods.size(), 7u);
    AimShot(pods[2], 255);
    pods[2]->m_life = 200;
    RunFrames(1);
    EXPECT_EQ(pods[2]->m_alive, 0);
    EXPECT_EQ(boss->m_work[kPods], 4800 | (1 << 18));
    // Wave 1 (pattern r = 1) starts without pod 2: ring index 1 is skipped.
    ASSERT_TRUE(RunToState(boss, 2));
    RunFrames(1);
    ASSERT_EQ(boss->m_work[kState], 4);
    pods = Pods();
    ASSERT_EQ(pods.size(), 6u);
    std::vector<i32> identities;
    std::vector<i32> indices;
    for (const CEnemy* p : pods) {
        identities.push_back(p->m_sprite->src.top / 48);
        indices.push_back(p->m_work[1]);
    }
    EXPECT_EQ(identities, (std::vector<i32>{1, 3, 4, 5, 6, 0}));
    EXPECT_EQ(indices, (std::vector<i32>{0, 2, 3, 4, 5, 6}));
    // Wave 2 is pod 2's: skipped in one frame without a draw.
    ASSERT_TRUE(RunToState(boss, 2));
    const u64 before = Draws();
    ClearAdds();
    RunFrames(1);
    EXPECT_EQ(boss->m_work[kState], 2);
    EXPECT_EQ(boss->m_work[kWaves], 3);
    EXPECT_EQ(Draws(), before);
    EXPECT_TRUE(AddsTo(kListEnemy).empty());
    RunFrames(1);
    EXPECT_EQ(boss->m_work[kState], 6);
    EXPECT_EQ(Pods().size(), 6u);
    // Below 1200 the threshold stays; the bit is still set.
    boss->m_work[kPods] = 1000 | (1 << 18);
    pods = Pods();
    DestroyEnemy(*pods[0], 0x12ff0000);
    const i32 identity = pods[0]->m_sprite->src.top / 48;
    RunFrames(1);
    EXPECT_EQ(boss->m_work[kPods], 1000 | (1 << 18) | (1 << (16 + identity)));
}

TEST_F(PodRingBossTest, PodsTurnFragileBelowTheThresholdAndBack) {
    SetLevel(kNever);
    CEnemy* boss = SpawnBoss();
    ASSERT_TRUE(RunToState(boss, 2));
    RunFrames(40);
    const std::vector<CEnemy*> pods = Pods();
    ASSERT_EQ(pods.size(), 7u);
    boss->m_life = 5999;
    RunFrames(1);
    for (const CEnemy* p : pods) EXPECT_EQ(p->m_life, 1);
    boss->m_life = 6000;
    RunFrames(1);
    for (const CEnemy* p : pods) EXPECT_EQ(p->m_life, 380);
    // One shot of any damage destroys a fragile pod.
    boss->m_life = 5000;
    RunFrames(1);
    AimShot(pods[3], 1);
    RunFrames(1);
    EXPECT_EQ(pods[3]->m_alive, 0);
    EXPECT_EQ(boss->m_work[kPods], 4800 | (1 << 19));
}

// Life below 1200 or all seven pods lost: state 10, and every pod bursts in
// that same frame (an explosion and five debris each).
TEST_F(PodRingBossTest, WeakOrPodlessBossEndsTheWavesAndThePodsBurst) {
    for (const bool allLost : {false, true}) {
        MakeFreshWorld();
        SetUp();
        SetLevel(kNever);
        SCOPED_TRACE(allLost);
        CEnemy* boss = SpawnBoss();
        ASSERT_TRUE(RunToState(boss, 2));
        RunFrames(80);
        ASSERT_EQ(Pods().size(), 7u);
        if (allLost) {
            boss->m_work[kPods] |= static_cast<i32>(kLostPods);
        } else {
            boss->m_life = 1199;
        }
        ClearAdds();
        RunFrames(1);
        EXPECT_EQ(boss->m_work[kState], 10);
        EXPECT_EQ(boss->m_work[kFrames], 0);
        EXPECT_TRUE(Pods().empty());
        EXPECT_EQ(AddsTo(kListEffect, kEffectExplosion).size(), 7u);
        EXPECT_EQ(AddsTo(kListEffect, kEffectDebris).size(), 35u);
    }
    // Hit points -1 are not below 1200.
    MakeFreshWorld();
    SetUp();
    CEnemy* boss = SpawnBoss();
    ASSERT_TRUE(RunToState(boss, 2));
    boss->m_life = -1;
    RunFrames(1);
    EXPECT_EQ(boss->m_work[kState], 3);
}

// Pods whose boss is gone (freed, never there, or ended in this pass) burst
// at once and read nothing through the old handle.
TEST_F(PodRingBossTest, PodsOfABossThatHasGoneBurstAtOnce) {
    CEnemy* boss = AddKeptEnemy(560, 240);
    const u32 handle = boss->Handle();
    boss->m_life = 0;
    boss->m_update = &CGameObject::EndAtOnce;
    RunFrames(2);  // ended, then freed
    const RingPodParam freed{handle, 3};
    const RingPodParam none{0, 1};
    ClearAdds();
    CEnemy* a = theWorld.m_enemyList.Add(MakeSpawnRecord(700, 240, kEnemyRingPod, &freed));
    CEnemy* b = theWorld.m_enemyList.Add(MakeSpawnRecord(700, 240, kEnemyRingPod, &none));
    CEnemy* c = AddEnemy(700, 240, kEnemyRingPod, 12345);
    RunFrames(1);
    EXPECT_EQ(a->m_alive, 0);
    EXPECT_EQ(b->m_alive, 0);
    EXPECT_EQ(c->m_alive, 0);
    EXPECT_EQ(AddsTo(kListEffect, kEffectExplosion).size(), 3u);
    EXPECT_EQ(AddsTo(kListEffect, kEffectDebris).size(), 15u);
}

i32 DistanceSquared(const CEnemy* pod, i32 x, i32 y) {
    const i32 dx = pod->m_x - x;
    const i32 dy = pod->m_y - y;
    return dx * dx + dy * dy;
}

// The pattern's own moves carry over from frame to frame: the lunge goes out
// at the ship and comes back, the circling pods close on a circle of 240
// about the ship, the rolling ring travels at the ship at about 6 pixels a
// frame, and the ring patterns leave to the right at 6 a frame.
TEST_F(PodRingBossTest, PatternMovesCarryTheirPodsAway) {
    for (const i32 wave : {1, 2, 3, 5}) {
        MakeFreshWorld();
        SetUp();
        SetLevel(kNever);
        SCOPED_TRACE(wave);
        CEnemy* boss = SpawnBoss();
        ASSERT_TRUE(RunToState(boss, 2));
        boss->m_work[kWaves] = wave;
        RunFrames(1);
        const std::vector<CEnemy*> pods = Pods();
        ASSERT_EQ(pods.size(), 7u);
        const CEnemy* pod = pods[0];  // its clock is the boss's count
        auto runTo = [&](i32 f) {
            while (boss->m_work[kFrames] < f) RunFrames(1);
        };
        switch (wave) {
            case 1: {  // state 4: the lunge
                runTo(120);
                const i32 start = DistanceSquared(pod, 100, 240);
                runTo(150);
                const i32 out = DistanceSquared(pod, 100, 240);
                EXPECT_LT(out, start / 4);
                runTo(220);
                EXPECT_GT(DistanceSquared(pod, 100, 240), out);
                break;
            }
            case 2: {  // state 5: circling the ship
                runTo(400);
                const i32 d = DistanceSquared(pod, 100, 240);
                EXPECT_GT(d, 200 * 200);
                EXPECT_LT(d, 280 * 280);
                runTo(470);
                const i32 x = pod->m_x;
                runTo(480);
                EXPECT_EQ(pod->m_x, x + 100);
                break;
            }
            case 3: {  // state 6: on the ring, then off to the right
                runTo(345);
                const i32 x = pod->m_x;
                runTo(355);
                EXPECT_EQ(pod->m_x, x + 60);
                break;
            }
            case 5: {  // state 8: the whole ring rolls at the ship
                runTo(210);
                i32 cx = 0;
                for (const CEnemy* p : pods) cx += p->m_x;
                runTo(240);
                i32 cx2 = 0;
                for (const CEnemy* p : pods) cx2 += p->m_x;
                const i32 moved = (cx - cx2) / 7;  // toward the ship at x 100
                EXPECT_GT(moved, 30 * 5);
                EXPECT_LT(moved, 30 * 7);
                break;
            }
        }
        for (const CEnemy* p : pods) EXPECT_EQ(p->m_alive, 1);
    }
}

std::vector<u64> RunScene() {
    MakeFreshWorld();
    EnemyTest::SetShip(120, 300);
    EnemyTest::SetLevel(400);
    for (TypeId kind = 0x25000001; kind <= 0x2500000b; ++kind) {
        if (kind == kEnemyRingPod) continue;  // the boss makes them
        const i32 y = 40 + static_cast<i32>(kind & 0xff) * 36;
        EnemyTest::AddEnemy(kind == kEnemyPodRingBoss ? 560 : 600, y, kind,
                            kind <= kEnemyWarpArriver ? static_cast<u32>(PackHalves(-6, 2)) : 1u);
    }
    std::vector<u64> digests;
    for (int frame = 0; frame < 3000; ++frame) {
        EnemyTest::RunFrames(1);
        if (frame % 61 == 30) {
            for (CGameObject* e = theWorld.m_enemyList.Head(); e != nullptr; e = e->m_next) {
                if (e->m_typeId == kEnemyRingPod && e->m_life > 0) {
                    e->m_life = 0;  // as the judge leaves it
                    break;
                }
            }
        }
        if (frame % 250 == 100) {
            EnemyTest::AddEnemy(620, 100 + frame % 300, kEnemyDart);
            EnemyTest::AddEnemy(500, 300, kEnemyBlinkTurret);
        }
        digests.push_back(WorldDigest());
    }
    return digests;
}

TEST_F(PodRingBossTest, TheWholeFamilyInOneSceneRunsTheSameTwice) {
    const std::vector<u64> first = RunScene();
    SetUp();
    const std::vector<u64> second = RunScene();
    ASSERT_EQ(first.size(), second.size());
    for (size_t k = 0; k < first.size(); ++k) ASSERT_EQ(first[k], second[k]) << k;
}

}  // namespace
