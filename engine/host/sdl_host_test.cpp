// The SDL host on a virtual X display: the window, the event pump, the tick
// thread and real-time frame pacing.
#include "engine/host/sdl_host.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>

#include "engine/app/game_world.h"
#include "engine/app/main_frame.h"
#include "engine/host/host.h"
#include "tests/support/fake_frame_devices.h"
#include "tests/support/virtual_display.h"

namespace {

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Times this thread gave the processor away (each sleep's wake-up).
long ThreadSleeps() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

TEST(SdlHost, SixtyFramesTakeAboutOneSecond) {
    VirtualDisplay display;
    if (!VirtualDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(display.Start());
    display.UseForSdl();

    std::unique_ptr<host::Host> made = host::MakeSdlHost();
    ASSERT_NE(made, nullptr);
    host::SetHost(std::move(made));
    {
        FakeDevices devices;
        CMainFrame frame(&devices);
        ASSERT_TRUE(frame.CreateMainWindow("kolvaren"));
        theWorld.m_requests.Assign(0);
        ASSERT_TRUE(theWorld.m_timer.Init(4));
        ASSERT_TRUE(theWorld.m_timer.Start(0));

        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuSeconds();
        const long sleepsStart = ThreadSleeps();
        for (int n = 0; n < 60; ++n) frame.WaitFrame();
        const long sleeps = ThreadSleeps() - sleepsStart;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = ThreadCpuSeconds() - cpuStart;
        EXPECT_TRUE(theWorld.m_timer.Stop());
        theWorld.m_timer.Shutdown();
        // 60 frames at 60 a second: one second, give or take the tick. Never
        // faster; a busy machine (sanitizers, tests in parallel) may make it
        // late, so the upper bound is wide.
        EXPECT_GT(seconds, 0.9);
        EXPECT_LT(seconds, 3.0);
        // Waiting gives the processor away: a tenth of the time at most on
        // this thread (a loop of yields within the last tick of every frame
        // keeps it busy a quarter of the time).
        EXPECT_LT(cpu, 0.1 * seconds) << cpu << " s of processor time in " << seconds << " s";
        // It sleeps through to the tick that brings each frame due: about one
        // wake-up a frame, where waking at every 4 ms tick takes four or more.
        EXPECT_LT(sleeps, 60 * 2) << sleeps << " sleeps for 60 frames";
        EXPECT_EQ(theWorld.m_requests.m_bits, 0u);
        // The clock ran for the whole second as well.
        EXPECT_GE(theWorld.m_timer.GetClock(), 900u);

        // The private event of a CD track's end comes back through the pump.
        host::GetHost().PostCdTrackEnd(11);
        host::GetHost().PumpEvents(frame);
        EXPECT_TRUE(devices.Logged("OnCdNotify 11"));
    }
    host::SetHost(nullptr);
}

TEST(SdlHost, SleepsShorterThanATickEndAtATick) {
    VirtualDisplay display;
    if (!VirtualDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(display.Start());
    display.UseForSdl();
    std::unique_ptr<host::Host> sdl = host::MakeSdlHost();
    ASSERT_NE(sdl, nullptr);

    // Without a tick a sleep lasts the time asked.
    u64 start = sdl->NowMicros();
    sdl->SleepMicros(3000);
    EXPECT_GE(sdl->NowMicros() - start, 3000u);

    // With a 4 ms tick every 1 ms sleep lasts at least its 1 ms and ends at
    // a tick (plain 1 ms sleeps would see one in about four).
    std::atomic<int> ticks{0};
    ASSERT_TRUE(sdl->StartTick(4, [&ticks] { ++ticks; }));
    int endedAtATick = 0;
    for (int n = 0; n < 40; ++n) {
        const int before = ticks;
        start = sdl->NowMicros();
        sdl->SleepMicros(1000);
        EXPECT_GE(sdl->NowMicros() - start, 1000u);
        endedAtATick += ticks != before;
    }
    EXPECT_EQ(endedAtATick, 40);
    // A sleep of a period or more does not wait for a tick.
    start = sdl->NowMicros();
    sdl->SleepMicros(9000);
    EXPECT_GE(sdl->NowMicros() - start, 9000u);
    EXPECT_TRUE(sdl->StopTick());
}

}  // namespace
