// The heaviest thing a pod does to the frame: a captured enemy of fire kind 3 let go, whose fifteen
// shots that survive their circling are all hit at once and burst into fifteen children each,
// about 255 shots that each leave a trail spark every frame. One benchmark iteration is one frame
// of the player-shot and effect lists, updated and drawn, from the burst until the last shot has
// left the screen; the circling before the burst is set up untimed.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/headless_main.h"
#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/platform/screen.h"
#include "player/capture.h"
#include "player/player_shots.h"
#include "tests/support/fresh_world.h"

namespace {

// The detonation's thirty shots, as the captured enemy of fire kind 3 lets them go.
const TypeId kDetonationKind3 = DetonationShotKind(3);

void SetUpScreen() {
    theWorld.m_screen.InitWindowed(nullptr);
    for (int slot = 0; slot < 2; ++slot) {
        theWorld.m_screen.CreateSlot(slot, 640, 480);
        CSurface* s = theWorld.m_screen.Slot(slot);
        std::fill(s->pixels.begin(), s->pixels.end(), static_cast<u8>(9));
    }
}

void Frame() {
    CGameWorld& w = theWorld;
    w.m_frameCount += 1;
    w.m_playerShotList.Update();
    w.m_effectList.Update();
}

// The thirty shots flown through their circling, then every survivor hit.
void StartDetonation() {
    CGameWorld& w = theWorld;
    w.m_playerShotList.Clear();
    w.m_effectList.Clear();
    for (u32 i = 0; i < kDetonationShots; ++i) {
        w.m_playerShotList.Add(MakeSpawnRecord(320, 240, kDetonationKind3, 2 * i));
    }
    for (int n = 0; n < 62; ++n) Frame();
    for (CGameObject* o = w.m_playerShotList.Head(); o != nullptr; o = o->m_next) {
        if (o->m_alive != 0 && o->m_typeId == kDetonationKind3) {
            o->m_life = 0;
            o->m_hittable = 0;
        }
    }
}

void BM_DetonationBurstFrame(benchmark::State& state) {
    MakeFreshWorld();
    SetUpScreen();
    i64 frames = 0;
    i64 shots = 0;
    i64 effects = 0;
    StartDetonation();
    for (auto _ : state) {
        if (theWorld.m_playerShotList.Count() == 0) {
            state.PauseTiming();
            StartDetonation();
            state.ResumeTiming();
        }
        Frame();
        if (state.range(0) != 0) {
            theWorld.m_effectList.Draw();
            theWorld.m_playerShotList.Draw();
        }
        shots += theWorld.m_playerShotList.Count();
        effects += theWorld.m_effectList.Count();
        ++frames;
    }
    state.counters["shots"] =
        benchmark::Counter(static_cast<double>(shots) / static_cast<double>(frames));
    state.counters["effects"] =
        benchmark::Counter(static_cast<double>(effects) / static_cast<double>(frames));
    MakeFreshWorld();
}
// Argument 1: updated and drawn; 0: updated only.
BENCHMARK(BM_DetonationBurstFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarksOnHeadlessHost(argc, argv, &BuildMathTables);
}
