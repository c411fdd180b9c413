// The collision judge's three sweeps of one frame under a crowded field: a hundred player shots
// against a hundred enemies, and fifteen hundred enemy bullets against ten player units. Nothing
// touches, so every pair is tested (a hit would end a shot's walk early) and the field stays the
// same from frame to frame. Goal: 0.2 ms a frame on one core.
#include <benchmark/benchmark.h>

#include "bench/headless_main.h"
#include "enemies/collision_judge.h"
#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "player/player_units.h"
#include "tests/support/fresh_world.h"

namespace {

void Place(CGameObject* o, i32 x, i32 y, i32 size) {
    o->m_x = x;
    o->m_y = y;
    o->m_size = size;
    o->m_hittable = 1;
    o->m_life = 1;
}

void SetUpCrowdedField() {
    MakeFreshWorld();
    CGameWorld& w = theWorld;
    // Ten units on the left: the ship and nine hittable escorts.
    Place(w.m_playerList.Add(MakeSpawnRecord(60, 240, kShip, 0u)), 60, 240, 10);
    for (int k = 0; k < 9; ++k) {
        Place(w.m_playerList.Add(MakeSpawnRecord(0, 0, 0x0000007f, 0u)), 20 + 10 * k, 40 + 44 * k,
              16);
    }
    // A hundred enemies on the right, in a grid of 10 x 10.
    for (int k = 0; k < 100; ++k) {
        Place(w.m_enemyList.Add(MakeSpawnRecord(0, 0, 0x2f0000ff, 0u)), 400 + 24 * (k % 10),
              20 + 46 * (k / 10), 16);
    }
    // A hundred shots in between, and fifteen hundred bullets across the middle.
    for (int k = 0; k < 100; ++k) {
        Place(w.m_playerShotList.Add(MakeSpawnRecord(0, 0, 0x12010000, 0u)), 150 + 20 * (k % 10),
              20 + 46 * (k / 10), 8);
    }
    for (int k = 0; k < 1500; ++k) {
        CGameObject* b = w.m_enemyShotList.Add(MakeSpawnRecord(0, 0, 0x31000002, 0u));
        if (b != nullptr) Place(b, 160 + 6 * (k % 50), 5 + 16 * (k / 50), 4);
    }
}

void BM_ThreeSweepsOfACrowdedFrame(benchmark::State& state) {
    SetUpCrowdedField();
    CGameWorld& w = theWorld;
    for (auto _ : state) {
        w.m_frameCount += 1;
        RunPlaySweeps();
    }
    state.counters["shots"] = w.m_playerShotList.Count();
    state.counters["enemies"] = w.m_enemyList.Count();
    state.counters["bullets"] = w.m_enemyShotList.Count();
    state.counters["units"] = w.m_playerList.Count();
    MakeFreshWorld();
}
BENCHMARK(BM_ThreeSweepsOfACrowdedFrame)->Unit(benchmark::kMicrosecond);

bool SetUp() { return BuildMathTables(); }

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnHeadlessHost(argc, argv, &SetUp); }
