#include "engine/platform/frame_timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/error_box.h"
#include "engine/host/headless_host.h"
#include "tests/support/screen_fixture.h"

namespace {

class FrameTimerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto made = std::make_unique<host::HeadlessHost>();
        m_host = made.get();
        host::SetHost(std::move(made));
    }
    void TearDown() override {
        m_timer.Shutdown();
        host::SetHost(nullptr);
    }
    // Moves the virtual clock 1 ms at a time until the frame is due; the
    // clock time at which it was.
    u64 RunToNextFrame() {
        for (int guard = 0; guard < 100000; ++guard) {
            if (m_timer.Poll() == 2) return m_host->NowMicros() / 1000;
            m_host->Advance(1000);
        }
        ADD_FAILURE() << "no frame fell due";
        return 0;
    }

    host::HeadlessHost* m_host = nullptr;
    CFrameTimer m_timer;
    ErrorCapture m_errors;
    std::vector<std::string>& m_messages = m_errors.m_texts;
};

TEST_F(FrameTimerTest, DueTimesFollowTheExactFormula) {
    struct Case {
        u16 fps;
        std::vector<u64> due;
    };
    const Case cases[] = {
        {60, {16, 33, 50, 66, 83, 100, 116, 133}},
        {0, {16, 33, 50, 66, 83, 100, 116, 133}},  // 0 means 60
        {62, {16, 32, 48, 64, 80, 96, 112, 129}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        m_host->m_now = 0;
        ASSERT_TRUE(m_timer.Init(1));
        ASSERT_TRUE(m_timer.Start(c.fps));
        EXPECT_EQ(m_timer.Fps(), c.fps == 0 ? 60 : c.fps);
        for (std::size_t n = 0; n < c.due.size(); ++n) {
            EXPECT_EQ(m_timer.Due(), c.due[n]) << "frame " << n + 1;
            // With a 1 ms tick each frame falls due exactly at its due time.
            EXPECT_EQ(RunToNextFrame(), c.due[n]) << "frame " << n + 1;
        }
        ASSERT_TRUE(m_timer.Stop());
    }
}

TEST_F(FrameTimerTest, TickIsTheLongerOfPeriodAndDeviceMinimum) {
    struct Case {
        u32 minPeriod;
        u32 period;
        u16 tick;
    };
    const Case cases[] = {{1, 4, 4}, {10, 4, 10}, {4, 4, 4}, {1, 0x10005, 5}};
    for (const Case& c : cases) {
        m_host->m_minTickPeriod = c.minPeriod;
        ASSERT_TRUE(m_timer.Init(c.period));
        EXPECT_EQ(m_timer.Tick(), c.tick) << c.minPeriod << " " << c.period;
        ASSERT_TRUE(m_timer.Start(0));
        EXPECT_EQ(m_host->m_tickPeriod, c.tick);
        ASSERT_TRUE(m_timer.Stop());
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(FrameTimerTest, HostWithoutTimerFailsInitWithOneMessage) {
    m_host->m_minTickPeriod = 0;
    EXPECT_FALSE(m_timer.Init(4));
    EXPECT_EQ(m_messages, std::vector<std::string>{"Could not create Timer object!"});
    EXPECT_FALSE(m_timer.Start(0));
}

TEST_F(FrameTimerTest, GameTimeMovesInTicksAndStandsAtTheDueTime) {
    ASSERT_TRUE(m_timer.Init(4));
    ASSERT_TRUE(m_timer.Start(0));
    m_host->Advance(9000);
    EXPECT_EQ(m_timer.Elapsed(), 8u);
    EXPECT_EQ(m_timer.Poll(), 0u);  // 8 ms to go: more than one tick
    m_host->Advance(3000);
    EXPECT_EQ(m_timer.Poll(), 1u);  // 4 ms to go: within one tick
    // Game time reaches the due time 16 and stands there; the clock runs on.
    m_host->Advance(40000);
    EXPECT_EQ(m_timer.Elapsed(), 16u);
    EXPECT_EQ(m_timer.GetClock(), 52u);
    EXPECT_EQ(m_timer.Poll(), 2u);
    EXPECT_EQ(m_timer.Due(), 33u);
}

TEST_F(FrameTimerTest, LateMainThreadGetsOneFrameNotABurst) {
    ASSERT_TRUE(m_timer.Init(4));
    ASSERT_TRUE(m_timer.Start(0));
    EXPECT_EQ(RunToNextFrame(), 16u);
    // 100 ms late for frame 2 (due at 33).
    m_host->Advance(117000);
    EXPECT_EQ(m_timer.Poll(), 2u);
    EXPECT_NE(m_timer.Poll(), 2u);
    // Frame 3 falls due one frame time later than frame 2 was taken.
    const u64 taken = m_host->NowMicros() / 1000;
    const u64 next = RunToNextFrame();
    EXPECT_GE(next - taken, 13u);
    EXPECT_LE(next - taken, 20u);
}

TEST_F(FrameTimerTest, FramesTakenAfterTheirDueTimeAreCountedLate) {
    ASSERT_TRUE(m_timer.Init(1));
    ASSERT_TRUE(m_timer.Start(0));
    // Frames taken as they fall due are on time.
    for (int n = 0; n < 5; ++n) RunToNextFrame();
    EXPECT_EQ(m_timer.GetLateness().frames, 5u);
    EXPECT_EQ(m_timer.GetLateness().late, 0u);
    // Taken 3 ms after its due time (100): late, but within its frame time.
    m_host->Advance(20000);
    EXPECT_EQ(m_timer.Poll(), 2u);
    // 100 ms late (game time is 3 ms behind the clock now, so frame 7 falls
    // due at 119): one frame late by a whole frame time, not a burst.
    m_host->Advance(116000);
    EXPECT_EQ(m_timer.Poll(), 2u);
    EXPECT_NE(m_timer.Poll(), 2u);
    // Back on time.
    RunToNextFrame();
    CFrameTimer::Lateness l = m_timer.GetLateness();
    EXPECT_EQ(l.frames, 8u);
    EXPECT_EQ(l.late, 2u);
    EXPECT_EQ(l.missed, 1u);
    EXPECT_EQ(l.worstMs, 100u);
    // The count goes on across modes; ticks held before a stop are not
    // charged to the next mode's first frame.
    m_host->Advance(30000);
    ASSERT_TRUE(m_timer.Stop());
    ASSERT_TRUE(m_timer.Start(30));
    RunToNextFrame();
    l = m_timer.GetLateness();
    EXPECT_EQ(l.frames, 9u);
    EXPECT_EQ(l.late, 2u);
}

TEST_F(FrameTimerTest, StopWithoutEventAndFailedStop) {
    m_host->m_failStopTick = true;
    EXPECT_TRUE(m_timer.Stop());  // nothing runs: the host is not asked
    EXPECT_TRUE(m_messages.empty());
    ASSERT_TRUE(m_timer.Init(4));
    ASSERT_TRUE(m_timer.Start(0));
    EXPECT_FALSE(m_timer.Stop());
    EXPECT_TRUE(m_timer.Running());
    EXPECT_EQ(m_messages, std::vector<std::string>{"Could not kill Timer object!"});
    m_host->m_failStopTick = false;
    EXPECT_TRUE(m_timer.Stop());
    EXPECT_FALSE(m_timer.Running());
    // No tick runs after the stop.
    const u32 clock = m_timer.GetClock();
    m_host->Advance(50000);
    EXPECT_EQ(m_timer.GetClock(), clock);
}

TEST_F(FrameTimerTest, FailedTickStartIsReportedToTheCaller) {
    ASSERT_TRUE(m_timer.Init(4));
    m_host->m_failTick = true;
    EXPECT_FALSE(m_timer.Start(0));
    EXPECT_FALSE(m_timer.Running());
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(FrameTimerTest, ClockRunsAcrossModesAndCanBeSet) {
    ASSERT_TRUE(m_timer.Init(4));
    ASSERT_TRUE(m_timer.Start(0));
    m_host->Advance(20000);
    ASSERT_TRUE(m_timer.Stop());
    EXPECT_EQ(m_timer.GetClock(), 20u);
    ASSERT_TRUE(m_timer.Start(62));
    EXPECT_EQ(m_timer.Elapsed(), 0u);  // a new mode starts its game time at 0
    m_timer.SetClock(1000);
    m_host->Advance(8000);
    EXPECT_EQ(m_timer.GetClock(), 1008u);
}

TEST_F(FrameTimerTest, DueTimesDoNotWrapAfterTwentyHours) {
    // 20 hours at 60 frames a second is past the point where frame x 1000
    // leaves 32 bits.
    const u32 frame = 20u * 3600u * 60u;
    EXPECT_EQ(CFrameTimer::DueTime(frame, 60), 72000000u);
    EXPECT_EQ(CFrameTimer::DueTime(0xFFFFFFFFu, 62), 0xFFFFFFFFull * 1000u / 62u);
}

}  // namespace
