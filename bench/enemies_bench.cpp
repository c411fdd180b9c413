// The stage enemies under the load of their largest fights: the first
// stage's tentacle boss with both pods, two unrolled tentacles of sixteen
// segments, its gun arm, missiles and bullets; a hundred second-stage fliers
// of nine kinds; the third stage's pod-ring boss in a wave of seven pods
// firing at random points beside a dart carrier and its darts; the fourth
// stage's swarm of 32, both snakes and a ring bomber's volley; the sixth
// stage's Lissajous boss in its ring volleys, and its splitting boss laying
// its walls among sixteen drones; the giant boss's spiral with four laser
// arms; the seventh stage's wave carrier with its first wave, a grid
// formation of 35 pieces with its task, and the arm boss turning its bar of
// eighteen; the serpent's 61-segment chain beside the pattern boss's
// projectile stream and a lattice in flight; the final boss's rings of
// phase 13; one frame's update of the enemy and enemy-shot lists (and the
// task list for the grid).
#include <benchmark/benchmark.h>

#include "bench/headless_main.h"
#include "enemies/boss2c/enemy_family2c.h"
#include "enemies/boss2d/boss_family2d.h"
#include "enemies/enemy_list.h"
#include "enemies/enemy_shot_list.h"
#include "enemies/final_boss/final_boss.h"
#include "enemies/stage1/enemy_family23.h"
#include "enemies/stage2/enemy_family24.h"
#include "enemies/stage3/enemy_family25.h"
#include "enemies/stage4/enemy_family26.h"
#include "enemies/stage6/enemy_family28.h"
#include "enemies/stage7/enemy_family29.h"
#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/base/wrap.h"
#include "tests/support/fresh_world.h"

namespace {

void UpdateEnemies() {
    theWorld.m_frameCount += 1;
    theWorld.m_enemyList.Update();
    theWorld.m_enemyShotList.Update();
}

// The boss in state 10 at timer 150: both tentacles out; an arm and six
// missiles added beside them.
CEnemy* SetUpTentacleFight() {
    MakeFreshWorld();
    CGameWorld& w = theWorld;
    w.m_playerX = 100;
    w.m_playerY = 240;
    w.m_level = 1600;
    CEnemy* boss = w.m_enemyList.Add(MakeSpawnRecord(700, 240, kEnemyTentacleBoss, 0u));
    while (boss->m_work[boss23::kState] != 10 || LowHalf(boss->m_work[boss23::kTimer]) < 150) {
        UpdateEnemies();
    }
    w.m_enemyList.Add(MakeSpawnRecord(-24, 0, kEnemyBossGunArm, boss->Handle()));
    for (int k = 0; k < 6; ++k) {
        w.m_enemyList.Add(MakeSpawnRecord(400, 100 + 40 * k, kEnemyBossMissile, 72u));
    }
    return boss;
}

void BM_TentacleBossFight(benchmark::State& state) {
    CEnemy* boss = SetUpTentacleFight();
    int frames = 0;
    for (auto _ : state) {
        UpdateEnemies();
        if (++frames == 150) {  // before the tentacles roll up, start the scene again
            state.PauseTiming();
            boss = SetUpTentacleFight();
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.counters["enemies"] = theWorld.m_enemyList.Count();
    state.counters["bullets"] = theWorld.m_enemyShotList.Count();
    (void)boss;
    MakeFreshWorld();
}
BENCHMARK(BM_TentacleBossFight)->Unit(benchmark::kMicrosecond);

// A hundred fliers spread over the screen's right half and the ten columns
// beyond it, at level 0.
void SetUpStage2Fliers() {
    MakeFreshWorld();
    CGameWorld& w = theWorld;
    w.m_playerX = 100;
    w.m_playerY = 240;
    w.m_level = 0;
    constexpr TypeId kKinds[] = {0x24000001, 0x24000002, 0x24000005, 0x24000006, 0x24000007,
                                 0x24000008, 0x2400000d, 0x2400000f, 0x24000010};
    constexpr int kCount = sizeof(kKinds) / sizeof(kKinds[0]);
    for (int k = 0; k < 100; ++k) {
        const TypeId kind = kKinds[k % kCount];
        const i32 x = 320 + 32 * (k % 20);
        const i32 y = kind == 0x24000007 ? 480 : 48 + 40 * (k / 10);
        w.m_enemyList.Add(MakeSpawnRecord(x, y, kind, 1u));
    }
}

void BM_Stage2Fliers(benchmark::State& state) {
    SetUpStage2Fliers();
    int frames = 0;
    for (auto _ : state) {
        UpdateEnemies();
        if (++frames == 60) {  // before the first of them leave, start again
            state.PauseTiming();
            SetUpStage2Fliers();
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.counters["enemies"] = theWorld.m_enemyList.Count();
    state.counters["bullets"] = theWorld.m_enemyShotList.Count();
    MakeFreshWorld();
}
BENCHMARK(BM_Stage2Fliers)->Unit(benchmark::kMicrosecond);

// The boss at the start of its random-point wave (pattern 6), a carrier
// past its stop.
void SetUpPodRingFight() {
    MakeFreshWorld();
    CGameWorld& w = theWorld;
    w.m_playerX = 100;
    w.m_playerY = 240;
    w.m_level = 400;
    CEnemy* boss = w.m_enemyList.Add(MakeSpawnRecord(560, 240, kEnemyPodRingBoss, 0u));
    while (boss->m_work[ringboss::kState] != 2) UpdateEnemies();
    boss->m_work[ringboss::kWaves] = 3;
    w.m_enemyList.Add(MakeSpawnRecord(480, 120, kEnemyDartCarrier, 0u));
    for (int k = 0; k < 120; ++k) UpdateEnemies();  // the pods on their ring
}

void BM_PodRingBossWave(benchmark::State& state) {
    SetUpPodRingFight();
    int frames = 0;
    for (auto _ : state) {
        UpdateEnemies();
        if (++frames == 300) {  // before the pods leave, start the scene again
            state.PauseTiming();
            SetUpPodRingFight();
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.counters["enemies"] = theWorld.m_enemyList.Count();
    state.counters["bullets"] = theWorld.m_enemyShotList.Count();
    MakeFreshWorld();
}
BENCHMARK(BM_PodRingBossWave)->Unit(benchmark::kMicrosecond);

// The swarm and both snakes 240 frames in (the Lissajous snake's 30
// segments all out, the sine snake's trail across the field), and a ring
// bomber one frame before y 240.
void SetUpStage4Swarm() {
    MakeFreshWorld();
    CGameWorld& w = theWorld;
    w.m_playerX = 100;
    w.m_playerY = 240;
    w.m_level = 1600;
    w.m_enemyList.Add(MakeSpawnRecord(664, 240, kEnemySwarmMother, 0u));
    w.m_enemyList.Add(MakeSpawnRecord(0, 0, kEnemyLissajousSnake, 0u));
    w.m_enemyList.Add(MakeSpawnRecord(664, 240, kEnemySineSnake, 0u));
    for (int frame = 0; frame < 240; ++frame) UpdateEnemies();
    w.m_enemyList.Add(MakeSpawnRecord(400, 238, kEnemyRingBomber, 0u));
}

void BM_Stage4SwarmAndSnakes(benchmark::State& state) {
    SetUpStage4Swarm();
    int frames = 0;
    for (auto _ : state) {
        UpdateEnemies();
        if (++frames == 60) {
            state.PauseTiming();
            SetUpStage4Swarm();
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.counters["enemies"] = theWorld.m_enemyList.Count();
    state.counters["bullets"] = theWorld.m_enemyShotList.Count();
    MakeFreshWorld();
}
BENCHMARK(BM_Stage4SwarmAndSnakes)->Unit(benchmark::kMicrosecond);

// The Lissajous boss at the start of its state 3: its four rings of 24 go
// out in the first 97 frames.
void SetUpLissajousRings() {
    MakeFreshWorld();
    CGameWorld& w = theWorld;
    w.m_playerX = 100;
    w.m_playerY = 240;
    w.m_level = 1600;
    CEnemy* boss = w.m_enemyList.Add(MakeSpawnRecord(700, 0, kEnemyLissajousBoss, 0u));
    while (boss->m_work[lissajous::kState] != 3) UpdateEnemies();
}

void BM_LissajousRingVolleys(benchmark::State& state) {
    SetUpLissajousRings();
    int frames = 0;
    for (auto _ : state) {
        UpdateEnemies();
        if (++frames == 100) {  // the last ring still on the screen
            state.PauseTiming();
            SetUpLissajousRings();
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.counters["enemies"] = theWorld.m_enemyList.Count();
    state.counters["bullets"] = theWorld.m_enemyShotList.Count();
    MakeFreshWorld();
}
BENCHMARK(BM_LissajousRingVolleys)->Unit(benchmark::kMicrosecond);

// The splitting boss at the start of its wall sweep (state 8, f 121) with its
// satellite and sixteen drones still waiting.
void SetUpSplitterWalls() {
    MakeFreshWorld();
    CGameWorld& w = theWorld;
    w.m_playerX = 100;
    w.m_playerY = 240;
    w.m_level = 1600;
    CEnemy* boss = w.m_enemyList.Add(MakeSpawnRecord(560, 240, kEnemySplittingBoss, 0u));
    for (int frame = 0; frame < 91; ++frame) UpdateEnemies();
    for (int k = 0; k < 16; ++k) {
        w.m_enemyList.Add(MakeSpawnRecord(320 + 20 * k, 40 + 25 * k, kEnemySplitterDrone, 30u));
    }
    boss->m_work[splitter::kState] = 8;
    boss->m_work[splitter::kFrame] = 121;
}

void BM_SplittingBossWallsAndDrones(benchmark::State& state) {
    SetUpSplitterWalls();
    int frames = 0;
    for (auto _ : state) {
        UpdateEnemies();
        if (++frames == 268) {  // the sweep's end, before the drones dash
            state.PauseTiming();
            SetUpSplitterWalls();
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.counters["enemies"] = theWorld.m_enemyList.Count();
    state.counters["bullets"] = theWorld.m_enemyShotList.Count();
    MakeFreshWorld();
}
BENCHMARK(BM_SplittingBossWallsAndDrones)->Unit(benchmark::kMicrosecond);

// The giant boss in its spiral phase with the spiral grown (about 305
// pieces), and four laser arms beside it whose beams have reached their
// longest (up to twenty segments each, the left-over ones kept).
void SetUpGiantSpiral() {
    MakeFreshWorld();
    CGameWorld& w = theWorld;
    w.m_playerX = 100;
    w.m_playerY = 240;
    w.m_level = 400;
    CEnemy* boss = w.m_enemyList.Add(MakeSpawnRecord(0, 0, kEnemyGiantBoss, 0u));
    while (giant::PhaseOf(boss->m_work[giant::kPhase]) != 1) UpdateEnemies();
    boss->m_work[giant::kPhase] = giant::PhaseWord(8, 0, 0);
    for (int k = 0; k < 150; ++k) UpdateEnemies();
    const i32 b = static_cast<i32>(boss->Handle());
    const i32 arms[4][3] = {
        {120, -180, -1800}, {60, -180, -1900}, {60, 180, 1900}, {120, 180, 1800}};
    for (const auto& a : arms) {
        w.m_enemyList.Add(MakeSpawnRecord(b, PackHalves(16 * a[0], 16 * a[1]), kEnemyLaserArm,
                                          static_cast<u32>(PackHalves(0, a[2]))));
    }
    for (int k = 0; k < 100; ++k) UpdateEnemies();  // the arms reach their places
}

void BM_GiantBossSpiral(benchmark::State& state) {
    SetUpGiantSpiral();
    int frames = 0;
    for (auto _ : state) {
        UpdateEnemies();
        if (++frames == 90) {  // before the arms fire their waves, start again
            state.PauseTiming();
            SetUpGiantSpiral();
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.counters["enemies"] = theWorld.m_enemyList.Count();
    state.counters["chains"] = theWorld.m_enemyShotList.Count();
    MakeFreshWorld();
}
BENCHMARK(BM_GiantBossSpiral)->Unit(benchmark::kMicrosecond);

// The carrier's first wave of sixteen, the grid of 35 unfolding, and the arm
// boss 60 frames into its bar phase with the bar just out.
void UpdateEnemiesAndTasks() {
    UpdateEnemies();
    theWorld.m_taskList.Update();
}

void SetUpStage7Scene() {
    MakeFreshWorld();
    CGameWorld& w = theWorld;
    w.m_playerX = 100;
    w.m_playerY = 240;
    w.m_level = 1600;
    w.m_enemyList.Add(MakeSpawnRecord(700, 240, kEnemyWaveCarrier, 0u));
    w.m_taskList.Add(MakeSpawnRecord(560, 240, kTaskGridFormation, 0u));
    CEnemy* boss = w.m_enemyList.Add(MakeSpawnRecord(300, 240, kEnemyArmBoss, 0u));
    boss->m_work[armboss29::kPhaseWord] = 3;
    for (int frame = 0; frame < 62; ++frame) UpdateEnemiesAndTasks();
}

void BM_Stage7CarrierGridAndBar(benchmark::State& state) {
    SetUpStage7Scene();
    int frames = 0;
    for (auto _ : state) {
        UpdateEnemiesAndTasks();
        if (++frames == 150) {  // the grid still unfolding, the bar still turning
            state.PauseTiming();
            SetUpStage7Scene();
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.counters["enemies"] = theWorld.m_enemyList.Count();
    state.counters["bullets"] = theWorld.m_enemyShotList.Count();
    MakeFreshWorld();
}
BENCHMARK(BM_Stage7CarrierGridAndBar)->Unit(benchmark::kMicrosecond);

// The serpent hunting with its 61-segment chain beside the pattern boss in
// pattern 27 (a projectile every frame) with a lattice of 80 projectiles
// flying in.
void SetUpSerpentAndLattice() {
    MakeFreshWorld();
    CGameWorld& w = theWorld;
    w.m_playerX = 120;
    w.m_playerY = 260;
    w.m_level = 500;
    CEnemy* head = w.m_enemyList.Add(MakeSpawnRecord(740, 120, kEnemySerpentBoss, 0u));
    head->m_work[boss2c::serpent::kPhase] = 4;
    CEnemy* boss = w.m_enemyList.Add(MakeSpawnRecord(480, 240, kEnemyPatternBoss, 0u));
    boss->m_work[boss2c::pattern::kAge] = 100;
    boss->m_work[boss2c::pattern::kState] = 27;
    boss->m_work[boss2c::pattern::kEscorts] = boss2c::pattern::kEscortOut;
    // The lattice as pattern 25 adds it: ten rows of four pairs on the diagonals.
    for (i32 j = 0; j <= 9; ++j) {
        for (i32 m = 0; m <= 3; ++m) {
            const i32 x = 536 - 240 * j - 40 * m, a = 600 - 120 * j;
            w.m_enemyList.Add(MakeSpawnRecord(x, a - 664 - 40 * m, kEnemySmallProjectile,
                                              static_cast<u32>(PackHalves(2048, 2048))));
            w.m_enemyList.Add(MakeSpawnRecord(x, 24 + 40 * m - a + 1120, kEnemySmallProjectile,
                                              static_cast<u32>(PackHalves(2048, -2048))));
        }
    }
    for (int k = 0; k < 20; ++k) UpdateEnemies();  // the chain drawn out a little
}

void BM_SerpentChainAndLattice(benchmark::State& state) {
    SetUpSerpentAndLattice();
    int frames = 0;
    for (auto _ : state) {
        UpdateEnemies();
        if (++frames == 300) {  // before pattern 27 and the lattice end, start again
            state.PauseTiming();
            SetUpSerpentAndLattice();
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.counters["enemies"] = theWorld.m_enemyList.Count();
    state.counters["bullets"] = theWorld.m_enemyShotList.Count();
    MakeFreshWorld();
}
BENCHMARK(BM_SerpentChainAndLattice)->Unit(benchmark::kMicrosecond);

// The final boss in phase 13, its three parts throwing their rings of 36
// bullets every 32 frames, 180 frames in (the bench runs f 180 to 269).
void SetUpFinalBossRings() {
    MakeFreshWorld();
    CGameWorld& w = theWorld;
    w.m_playerX = 100;
    w.m_playerY = 240;
    w.m_level = 400;
    CEnemy* boss = w.m_enemyList.Add(MakeSpawnRecord(560, 240, kEnemyFinalBoss, 0u));
    UpdateEnemies();
    boss->m_work[finalboss::kPhase] = 13;
    boss->m_work[finalboss::kFrames] = -1;
    for (int k = 0; k < 180; ++k) UpdateEnemies();
}

void BM_FinalBossRings(benchmark::State& state) {
    SetUpFinalBossRings();
    int frames = 0;
    for (auto _ : state) {
        UpdateEnemies();
        if (++frames == 90) {  // before the phase ends, start again
            state.PauseTiming();
            SetUpFinalBossRings();
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.counters["enemies"] = theWorld.m_enemyList.Count();
    state.counters["bullets"] = theWorld.m_enemyShotList.Count();
    MakeFreshWorld();
}
BENCHMARK(BM_FinalBossRings)->Unit(benchmark::kMicrosecond);

bool SetUp() { return BuildMathTables(); }

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnHeadlessHost(argc, argv, &SetUp); }
