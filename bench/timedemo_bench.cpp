// The timedemo: a recorded game on the sample data set (the special run that
// brings its own ship, firing all the way, its explosions and drifting specks)
// played back through the playback mode as fast as the headless host allows,
// drawn and presented every frame, and logic only; and the program's start-up
// on the set up to its first presented frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/app/frame_devices.h"
#include "engine/app/game_world.h"
#include "engine/app/main_frame.h"
#include "engine/base/math_tables.h"
#include "engine/host/headless_host.h"
#include "flow/modes/game_mode.h"
#include "tests/support/scratch_folder.h"
#include "tools/sample_data/sample_data.h"
#include "tools/sample_data/sample_pilot.h"
#include "world/objects/world_digest.h"

namespace {

constexpr int kRecordedFrames = 1800;
// The special run of stage index 8, sub-option 0.
constexpr u32 kSpecialRun0 = 8;

// The rig with the recorded game loaded into the recorder, its frames and
// the world digest after its last frame; null when the recording failed.
std::unique_ptr<fixtures::GameModeRig> RecordGame(int& frames, u64& last) {
    auto rig = sample_data::MakeSampleRig();
    CGameWorld& w = theWorld;
    w.m_options.SetTo(kOptPractice, 1);
    w.m_selection = kSpecialRun0;
    if (!rig->Enter(kModeGame)) return nullptr;
    const u64 from = rig->Frame().FramesWaited();
    for (int f = 1; f < kRecordedFrames; ++f) {
        const u64 at = from + static_cast<u64>(f);
        if (f % 5 == 1) rig->MouseAt(at, (f / 60) % 2 == 0 ? 3 : -3, ((f / 25) % 3) - 1);
        if (f % 7 == 3) rig->TapButton(at, 0);
    }
    frames = rig->Run(kRecordedFrames);
    last = WorldDigest();
    if (!rig->Ended()) w.m_requests.Set(kReqBack);
    rig->Leave();
    if (!w.m_replay.Load(kLastReplaySlot, true, false)) return nullptr;
    return rig;
}

// Argument: the play speed (1: every frame drawn and presented; a huge one:
// logic only).
void BM_Timedemo(benchmark::State& state) {
    int frames = 0;
    u64 recorded = 0;
    auto rig = RecordGame(frames, recorded);
    if (!rig || frames < kRecordedFrames / 2) {
        state.SkipWithError("the game could not be recorded");
        return;
    }
    const i32 speed = static_cast<i32>(state.range(0));
    u64 played = 0;
    u32 presents = 0;
    bool same = true;
    for (auto _ : state) {
        const u32 before = theWorld.m_screen.m_presentCount;
        if (!rig->Enter(kModeReplay)) {
            state.SkipWithError("the playback did not start");
            break;
        }
        rig->Frame().m_playSpeed = speed;
        played += static_cast<u64>(rig->Run(frames));
        same = same && WorldDigest() == recorded;
        presents += theWorld.m_screen.m_presentCount - before;
        theWorld.m_requests.Set(kReqBack);
        state.PauseTiming();
        rig->Leave();
        state.ResumeTiming();
    }
    if (!same) state.SkipWithError("a playback ended in another world");
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(played), benchmark::Counter::kIsRate);
    state.counters["presented"] =
        benchmark::Counter(static_cast<double>(presents), benchmark::Counter::kAvgIterations);
    state.counters["frames"] = frames;
}
BENCHMARK(BM_Timedemo)->Arg(1)->ArgName("drawn")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Timedemo)
    ->Arg(1 << 30)
    ->ArgName("logic_only")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The program's start-up on the sample set, to its first presented frame.
void BM_StartUpOnTheSetToFirstFrame(benchmark::State& state) {
    ScratchFolder folder;
    const std::string set = folder.File("set");
    if (!sample_data::WriteSampleSet(sample_data::BuildSampleSet(), set)) {
        state.SkipWithError("cannot write the set");
        return;
    }
    ProcessInfo info;
    info.programPath = folder.File("kolvaren");
    info.argument = set + "/environment.txt";
    info.currentFolder = folder.Path().string();
    SetProcessInfo(info);
    int presented = 0;
    for (auto _ : state) {
        host::SetHost(std::make_unique<host::HeadlessHost>());
        auto& video = static_cast<host::HeadlessHost&>(host::GetHost()).m_video;
        const auto start = std::chrono::steady_clock::now();
        auto shown = start;
        {
            CMainFrame frame;
            if (!frame.CreateMainWindow("bench") || frame.StartUp() == 0) {
                state.SkipWithError("the start-up failed");
                break;
            }
            // The modes run inside the dispatch: the first wait after a
            // presented frame notes the time and closes the program.
            bool seen = false;
            frame.m_onFrameWaited = [&](u64) {
                if (seen || video.m_presentCount == 0) return;
                seen = true;
                shown = std::chrono::steady_clock::now();
                frame.OnClose();
            };
            while (!seen && !frame.IsDestroyed()) {
                if (!frame.DispatchPosted()) host::GetHost().PumpEvents(frame);
            }
            if (!seen) shown = std::chrono::steady_clock::now();
            if (video.m_presentCount > 0) ++presented;
            state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
            frame.DestroyWindow();
        }
        host::SetHost(nullptr);
    }
    state.counters["presented"] = presented;
}
BENCHMARK(BM_StartUpOnTheSetToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(1);

}  // namespace

int main(int argc, char** argv) {
    host::SetHost(std::make_unique<host::HeadlessHost>());
    BuildMathTables();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
