// The effect list under the loads of play: a large explosion burst running
// out, a boss death (an explosion step every frame) at its steady state with
// drawing, and a volley of lock-on lasers homing on their enemies.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "bench/headless_main.h"
#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/platform/screen.h"
#include "tests/support/fresh_world.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_list.h"

namespace {

void SetUpWorld(bool withScreen) {
    MakeFreshWorld();
    if (!withScreen) return;
    theWorld.m_screen.InitWindowed(nullptr);
    for (int slot = 0; slot < 2; ++slot) {
        theWorld.m_screen.CreateSlot(slot, 640, 480);
        CSurface* s = theWorld.m_screen.Slot(slot);
        std::fill(s->pixels.begin(), s->pixels.end(), static_cast<u8>(9));
    }
}

// Thirty explosions added at once, then updated until the last has gone.
void BM_ExplosionBurstToTheEnd(benchmark::State& state) {
    SetUpWorld(false);
    i64 updates = 0;
    for (auto _ : state) {
        theWorld.m_effectList.SpawnExplosionBurst(320, 240, 240, false);
        while (theWorld.m_effectList.Count() != 0) {
            theWorld.m_effectList.Update();
            ++updates;
        }
    }
    state.counters["updates"] =
        benchmark::Counter(static_cast<double>(updates), benchmark::Counter::kAvgIterations);
    MakeFreshWorld();
}
BENCHMARK(BM_ExplosionBurstToTheEnd)->Unit(benchmark::kMicrosecond);

// One frame of a boss death at its steady state: a step of radius 48, the
// update of everything it has made so far and the draw.
void BM_ExplosionStepFrame(benchmark::State& state) {
    SetUpWorld(true);
    i32 frame = 0;
    for (int n = 0; n < 64; ++n) {
        theWorld.m_effectList.SpawnExplosionStep(320, 240, ++frame, 48, false);
        theWorld.m_effectList.Update();
    }
    for (auto _ : state) {
        theWorld.m_effectList.SpawnExplosionStep(320, 240, ++frame, 48, false);
        theWorld.m_effectList.Update();
        theWorld.m_effectList.Draw();
    }
    state.counters["effects"] = theWorld.m_effectList.Count();
    MakeFreshWorld();
}
BENCHMARK(BM_ExplosionStepFrame)->Unit(benchmark::kMicrosecond);

// 32 lasers on 8 enemies, released together, updated until the last is gone.
void BM_LaserVolley(benchmark::State& state) {
    SetUpWorld(false);
    CGameWorld& w = theWorld;
    CPlayerUnit* ship = w.m_playerList.Add(MakeSpawnRecord(100, 240, 0x0f000001));
    CPlayerShot* sight = w.m_playerShotList.Add(MakeSpawnRecord(100, 240, 0x1f000001));
    sight->m_work[2] = static_cast<i32>(ship->Handle());
    w.m_playerX = 100;
    w.m_playerY = 240;
    CEnemy* enemies[8];
    for (int i = 0; i < 8; ++i) {
        enemies[i] = w.m_enemyList.Add(MakeSpawnRecord(400 + 25 * i, 60 + 50 * i, 0x2f000001));
        enemies[i]->m_size = 16;
        enemies[i]->m_hittable = 1;
        enemies[i]->m_life = -1;  // never destroyed, so every volley finds them
    }
    i64 frames = 0;
    for (auto _ : state) {
        for (int n = 0; n < 32; ++n) {
            CEnemy* e = enemies[n % 8];
            w.m_effectList.Add(MakeSpawnRecord(0, static_cast<i32>(sight->Handle()),
                                               kEffectLockOnLaser, e->Handle()));
            e->m_lockCount += 1;
            w.m_liveLasers += 1;
            w.m_lasersPending += 1;
        }
        w.m_releaseLasers = 1;
        for (int guard = 0; w.m_liveLasers != 0 && guard < 5000; ++guard) {
            w.m_frameCount += 1;
            w.m_effectList.Update();
            w.m_releaseLasers = 0;
            ++frames;
        }
        w.m_effectList.Clear();
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    MakeFreshWorld();
}
BENCHMARK(BM_LaserVolley)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnHeadlessHost(argc, argv, &BuildMathTables); }
