// One logic step and one draw of a world holding 2,000 plain objects spread
// over the seven lists, each with a visible 16x16 sprite; once steady, and
// once with a tenth of the objects dying and being replaced every frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "bench/headless_main.h"
#include "engine/app/game_world.h"
#include "engine/platform/screen.h"
#include "engine/platform/sprite_list.h"
#include "tests/support/fresh_world.h"
#include "world/world_frame.h"

namespace {

constexpr int kObjects = 2000;

bool Drift(CGameObject* o) {
    o->m_x = (o->m_x + 1) % 640;
    o->m_sprite->destX = o->m_x - 8;
    o->m_sprite->destY = o->m_y - 8;
    return true;
}

// Lives m_work[0] updates, then its list replaces it on the next spawn round.
bool DriftFor(CGameObject* o) {
    Drift(o);
    return --o->m_work[0] > 0;
}

CGameObject* AddTo(int list, const SpawnRecord& r) {
    CGameWorld& w = theWorld;
    switch (list) {
        case 0:
            return w.m_playerList.Add(r);
        case 1:
            return w.m_playerShotList.Add(r);
        case 2:
            return w.m_enemyList.Add(r);
        case 3:
            return w.m_enemyShotList.Add(r);
        case 4:
            return w.m_effectList.Add(r);
        case 5:
            return w.m_overlayList.Add(r);
        default:
            return w.m_taskList.Add(r);
    }
}

CGameObject* Spawn(int i, UpdateRoutine routine, i32 life) {
    const int list = i % 7;
    CGameObject* o = AddTo(list, MakeSpawnRecord((i * 37) % 640, (i * 53) % 480,
                                                 static_cast<u32>(list) << 28 | 0x0f000000u));
    o->m_update = routine;
    o->m_work[0] = life;
    o->m_sprite->slot = 1;
    o->m_sprite->src = RECT{0, 0, 16, 16};
    o->m_sprite->visible = 1;
    return o;
}

void SetUpWorld() {
    MakeFreshWorld();
    theWorld.m_screen.InitWindowed(nullptr);
    theWorld.m_screen.CreateSlot(1, 16, 16);
    CSurface* slot = theWorld.m_screen.Slot(1);
    std::fill(slot->pixels.begin(), slot->pixels.end(), static_cast<u8>(7));
}

void BM_WorldFrameSteady(benchmark::State& state) {
    SetUpWorld();
    for (int i = 0; i < kObjects; ++i) Spawn(i, &Drift, 0);
    for (auto _ : state) {
        UpdateWorld();
        DrawWorld(true);
    }
    state.counters["objects"] = kObjects;
    MakeFreshWorld();
}
BENCHMARK(BM_WorldFrameSteady)->Unit(benchmark::kMicrosecond);

// The logic step alone, without drawing.
void BM_WorldUpdateOnly(benchmark::State& state) {
    SetUpWorld();
    for (int i = 0; i < kObjects; ++i) Spawn(i, &Drift, 0);
    for (auto _ : state) UpdateWorld();
    state.counters["objects"] = kObjects;
    MakeFreshWorld();
}
BENCHMARK(BM_WorldUpdateOnly)->Unit(benchmark::kMicrosecond);

void BM_WorldFrameChurn(benchmark::State& state) {
    SetUpWorld();
    // Lives of 1..10 frames: about a tenth of the objects end each frame.
    for (int i = 0; i < kObjects; ++i) Spawn(i, &DriftFor, 1 + i % 10);
    int next = kObjects;
    for (auto _ : state) {
        UpdateWorld();
        DrawWorld(true);
        // Top every list back up to its share.
        const int missing =
            kObjects - (theWorld.m_playerList.Count() + theWorld.m_playerShotList.Count() +
                        theWorld.m_enemyList.Count() + theWorld.m_enemyShotList.Count() +
                        theWorld.m_effectList.Count() + theWorld.m_overlayList.Count() +
                        theWorld.m_taskList.Count());
        for (int k = 0; k < missing; ++k, ++next) Spawn(next, &DriftFor, 10);
    }
    state.counters["objects"] = kObjects;
    MakeFreshWorld();
}
BENCHMARK(BM_WorldFrameChurn)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnHeadlessHost(argc, argv); }
