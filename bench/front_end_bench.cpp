// The front end's heaviest frames on the headless host with the front end's
// data: the text scroller's first update (the whole 80 x 60 text screen
// drawn cell by cell) and one frame of the character select.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/headless_main.h"
#include "engine/app/game_world.h"
#include "flow/tasks/front_end_scenes.h"
#include "tests/support/game_mode_fixture.h"

namespace {

std::unique_ptr<fixtures::GameModeRig> CharacterSelect() {
    auto rig = std::make_unique<fixtures::GameModeRig>();
    rig->UseFrontEndData();
    theWorld.m_records.MakeDefaults();
    rig->Enter(kModePlayerSelect);
    return rig;
}

void BM_TextScrollerFirstUpdate(benchmark::State& state) {
    auto rig = CharacterSelect();
    CGameWorld& w = theWorld;
    w.m_options.Set(kOptShowPictures);
    for (auto _ : state) {
        state.PauseTiming();
        w.m_taskList.Clear();
        w.m_effectList.Clear();
        w.m_taskList.Add(MakeSpawnRecord(0, 0, kTaskTextScroller, 0));
        state.ResumeTiming();
        w.m_taskList.Update();
    }
}
BENCHMARK(BM_TextScrollerFirstUpdate)->Unit(benchmark::kMicrosecond);

void BM_CharacterSelectFrame(benchmark::State& state) {
    auto rig = CharacterSelect();
    CMainFrame& frame = rig->Frame();
    // Past the fade in, with the demonstration firing at its targets.
    rig->Run(400);
    for (auto _ : state) benchmark::DoNotOptimize(frame.StepPlayerSelect());
}
BENCHMARK(BM_CharacterSelectFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnHeadlessHost(argc, argv); }
