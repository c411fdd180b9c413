// One frame's input poll: the keyboard, mouse and joystick read and the
// cursor rules, on the headless host with keys, mouse and joystick active.
#include <benchmark/benchmark.h>

#include "engine/base/math_tables.h"
#include "engine/host/headless_host.h"
#include "engine/platform/input_device.h"

namespace {

void PollFrames(benchmark::State& state, int row, bool withAnchor) {
    BuildMathTables();
    // The device is created only once a host is installed. The reference to the host's input is
    // taken before ownership moves; moving the unique_ptr leaves the object at the same address,
    // so the loop can still change its keys and mouse through it.
    auto owned = std::make_unique<host::HeadlessHost>();
    host::HeadlessInput& in = owned->m_input;
    host::SetHost(std::move(owned));
    CInputDevice device;
    device.Create();
    device.InitMouse(0, 1);
    device.InitKeyboard();
    device.InitJoystick();
    device.SetMode(row, 320, 240, false);
    in.m_joystickPresent = true;
    in.m_joyX = 30000;
    in.SetKey(kScanUp, true);
    in.SetKey(kScanC, true);
    const POINT anchor{300, 240};
    PadState pad;
    i32 frame = 0;
    for (auto _ : state) {
        // The two low bits of the counter give (-70,-50), (70,-50), (-70,50), (70,50), which sum
        // to zero, so the mouse input has no net drift. Space changes every four frames.
        in.MoveMouse((frame & 1) ? 70 : -70, (frame & 2) ? 50 : -50);
        in.SetKey(kScanSpace, (frame & 4) != 0);
        device.Poll(&pad, withAnchor ? &anchor : nullptr, nullptr);
        benchmark::DoNotOptimize(pad);
        ++frame;
    }
    // The device shuts down while its host is still installed.
    device.Shutdown();
    host::SetHost(nullptr);
}

void BM_PollKeySteering(benchmark::State& state) { PollFrames(state, 15, false); }
void BM_PollMouseSteeringOnCircle(benchmark::State& state) { PollFrames(state, 7, true); }

BENCHMARK(BM_PollKeySteering);
BENCHMARK(BM_PollMouseSteeringOnCircle);

}  // namespace

BENCHMARK_MAIN();
