// The timedemo: a recorded game of the sample set's busiest run (the final
// boss's practice run with the scripted player: its waves and the boss, the
// ship firing and locking on all the way) played back through the playback
// mode as fast as the headless host allows, drawn and presented every frame,
// and logic only; and the program's start-up on the set up to its first
// presented frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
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

// Practice index of the busiest run: of the eight practice runs with the
// scripted player, the one whose frames take longest, drawn or not (see the
// survey below).
constexpr i32 kBusiestStage = 7;
// The run ends well within this many frames.
constexpr int kFrameCap = 30000;

struct Recording {
    std::unique_ptr<fixtures::GameModeRig> rig;  // the replay loaded
    int frames = 0;
    u64 last = 0;  // the world digest after the game's last frame
};

// Plays the stage with the scripted player and loads its replay; no rig when
// the recording failed.
Recording RecordGame(i32 stage) {
    Recording r;
    auto rig = sample_data::MakeSampleRig();
    CGameWorld& w = theWorld;
    w.m_options.Set(kOptPractice);
    w.m_selection = static_cast<u32>(stage);
    sample_data::ScriptPilot(*rig, kFrameCap);
    sample_data::FollowNameEntry(*rig);
    if (!rig->Enter(kModeGame)) return r;
    r.frames = rig->Run(kFrameCap);
    r.last = WorldDigest();
    if (!rig->Ended()) w.m_requests.Set(kReqBack);
    rig->Leave();
    // The playbacks run without the player's input and without a digest
    // after every frame.
    CMainFrame& frame = rig->Frame();
    frame.m_onFrameWaited = nullptr;
    frame.m_onLogicFrame = nullptr;
    for (int b = 0; b < 4; ++b) rig->Input().SetMouseButton(b, false);
    if (!w.m_replay.Load(kLastReplaySlot, true, false)) return r;
    r.rig = std::move(rig);
    return r;
}

// Arguments: the practice index and the play speed (1: every frame drawn
// and presented; a huge one: logic only).
void BM_Timedemo(benchmark::State& state) {
    Recording game = RecordGame(static_cast<i32>(state.range(0)));
    if (!game.rig || game.frames < 1000) {
        state.SkipWithError("the game could not be recorded");
        return;
    }
    const i32 speed = static_cast<i32>(state.range(1));
    u64 played = 0;
    u32 presents = 0;
    bool same = true;
    for (auto _ : state) {
        const u32 before = theWorld.m_screen.m_presentCount;
        if (!game.rig->Enter(kModeReplay)) {
            state.SkipWithError("the playback did not start");
            break;
        }
        game.rig->Frame().m_playSpeed = speed;
        played += static_cast<u64>(game.rig->Run(game.frames));
        same = same && WorldDigest() == game.last;
        presents += theWorld.m_screen.m_presentCount - before;
        theWorld.m_requests.Set(kReqBack);
        state.PauseTiming();
        game.rig->Leave();
        state.ResumeTiming();
    }
    if (!same) state.SkipWithError("a playback ended in another world");
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(played), benchmark::Counter::kIsRate);
    state.counters["presented"] =
        benchmark::Counter(static_cast<double>(presents), benchmark::Counter::kAvgIterations);
    state.counters["frames"] = game.frames;
}
BENCHMARK(BM_Timedemo)
    ->Args({kBusiestStage, 1})
    ->ArgNames({"stage", "drawn"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_Timedemo)
    ->Args({kBusiestStage, 1 << 30})
    ->ArgNames({"stage", "logic_only"})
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
    // KOLVAREN_TIMEDEMO_SURVEY=1: every stage's run as well, for finding the
    // busiest.
    if (std::getenv("KOLVAREN_TIMEDEMO_SURVEY") != nullptr)
        benchmark::RegisterBenchmark("Survey", BM_Timedemo)
            ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {1, 1 << 30}})
            ->ArgNames({"stage", "speed"})
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
