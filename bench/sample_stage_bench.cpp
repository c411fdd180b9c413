// A whole busy stage of the sample set on the headless host: the sixth
// stage's practice run (its waves, then its two large enemies at once) with
// the scripted player, every frame drawn and presented, and again with no
// frame shown. One iteration is the whole run; the counter gives logic
// frames a second.
#include <benchmark/benchmark.h>

#include "bench/headless_main.h"
#include "engine/app/game_world.h"
#include "tools/sample_data/sample_pilot.h"

namespace {

constexpr i32 kBusyStage = 5;  // practice index of the sixth stage
constexpr int kFrameCap = 30000;

void RunStage(benchmark::State& state, bool shown) {
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = sample_data::MakeSampleRig();
        theWorld.m_options.Set(kOptPractice);
        theWorld.m_selection = static_cast<u32>(kBusyStage);
        sample_data::ScriptPilot(*rig, kFrameCap);
        sample_data::FollowNameEntry(*rig);
        state.ResumeTiming();
        rig->Enter(kModeGame);
        if (!shown) {
            // A play speed this large shows frame 0 alone; frames not shown
            // wait for nothing, so the player's input goes by logic frame.
            CMainFrame& frame = rig->Frame();
            frame.m_playSpeed = 1 << 30;
            frame.m_onLogicFrame = [input = frame.m_onFrameWaited, n = u64{1}]() mutable {
                input(n++);
            };
        }
        frames += rig->Run(kFrameCap);
        rig->Leave();
        state.PauseTiming();
        rig.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames / static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}

void BM_BusyStageDrawn(benchmark::State& state) { RunStage(state, true); }
void BM_BusyStageNotDrawn(benchmark::State& state) { RunStage(state, false); }
BENCHMARK(BM_BusyStageDrawn)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusyStageNotDrawn)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksOnHeadlessHost(argc, argv); }
