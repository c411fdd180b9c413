// The frame's own cost per logic frame: the timer poll and a whole frame wait
// on the headless host (what whole-program runs and replay checks pay).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/app/game_world.h"
#include "engine/app/main_frame.h"
#include "engine/host/headless_host.h"
#include "engine/platform/frame_timer.h"
#include "tests/support/fake_frame_devices.h"

namespace {

void BM_FrameTimerPoll(benchmark::State& state) {
    host::SetHost(std::make_unique<host::HeadlessHost>());
    CFrameTimer timer;
    timer.Init(4);
    timer.Start(0);
    for (auto _ : state) benchmark::DoNotOptimize(timer.Poll());
    timer.Shutdown();
    host::SetHost(nullptr);
}
BENCHMARK(BM_FrameTimerPoll);

void BM_HeadlessFrameWait(benchmark::State& state) {
    host::SetHost(std::make_unique<host::HeadlessHost>());
    {
        FakeDevices devices;
        CMainFrame frame(&devices);
        frame.CreateMainWindow("bench");
        theWorld.m_timer.Init(4);
        theWorld.m_timer.Start(0);
        for (auto _ : state) frame.WaitFrame();
        theWorld.m_timer.Shutdown();
        state.SetItemsProcessed(state.iterations());
    }
    host::SetHost(nullptr);
}
BENCHMARK(BM_HeadlessFrameWait);

}  // namespace

BENCHMARK_MAIN();
