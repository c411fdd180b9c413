/*
 * Checks the signal, clock, event and environment behaviour of the host without a window. The
 * virtual clock makes tick times exact, so they are compared for equality. Signal handlers and
 * environment variables belong to the whole process, so the tests that change them restore or
 * remove them at the end.
 */
#include "engine/host/host.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "engine/host/headless_host.h"

namespace {

// Activations and CD ends are kept as lists so that their order and values can be checked; a close
// carries no data, so a count is enough.
class CountingHandler : public host::EventHandler {
public:
    void OnClose() override { ++closes; }
    void OnActivate(bool active) override { activations.push_back(active); }
    void OnCdTrackEnd(u32 token) override { cdEnds.push_back(token); }
    int closes = 0;
    std::vector<bool> activations;
    std::vector<u32> cdEnds;
};

TEST(HostSignals, TerminationSignalsBecomeCloseRequests) {
    struct sigaction oldInt {}, oldTerm {};
    // With a null new action sigaction only reports the current one, which is kept to be put back
    // below.
    sigaction(SIGINT, nullptr, &oldInt);
    sigaction(SIGTERM, nullptr, &oldTerm);
    host::InstallCloseSignals();
    // raise returns after the handler has run, so both signals are counted before the first pump.
    std::raise(SIGTERM);
    std::raise(SIGINT);
    host::HeadlessHost headless;
    CountingHandler handler;
    headless.PumpEvents(handler);
    headless.PumpEvents(handler);
    // Each earlier pump took one signal; this one must find none.
    headless.PumpEvents(handler);
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    EXPECT_EQ(handler.closes, 2);  // one per signal, none made up
    EXPECT_FALSE(host::TakeCloseSignal());
}

TEST(HeadlessHost, VirtualClockRunsTicksOnTimeAndEventsInOrder) {
    host::HeadlessHost headless;
    std::vector<u64> tickTimes;
    ASSERT_TRUE(headless.StartTick(4, [&] { tickTimes.push_back(headless.NowMicros()); }));
    // 10 ms covers the ticks at 4 and 8 ms and leaves the clock between two ticks, so Spin has 2
    // ms to go.
    headless.SleepMicros(10000);
    headless.Spin();  // on to the next tick at 12 ms
    EXPECT_EQ(tickTimes, (std::vector<u64>{4000, 8000, 12000}));
    EXPECT_EQ(headless.NowMicros(), 12000u);
    // A sleep through to a tick ends on it; one that has come ends at once.
    EXPECT_TRUE(headless.SleepUntilTick(headless.TickCount() + 3));
    EXPECT_EQ(headless.NowMicros(), 24000u);
    EXPECT_EQ(headless.TickCount(), 6u);
    EXPECT_TRUE(headless.SleepUntilTick(2));
    EXPECT_EQ(headless.NowMicros(), 24000u);
    ASSERT_TRUE(headless.StopTick());
    // With the tick stopped the count cannot grow, so the wait must refuse instead of looping.
    EXPECT_FALSE(headless.SleepUntilTick(headless.TickCount() + 1));
    headless.SleepMicros(20000);
    EXPECT_EQ(tickTimes.size(), 6u);
    EXPECT_EQ(headless.TickCount(), 6u);

    headless.m_pendingActivations = {false, true};
    headless.PostCdTrackEnd(5);
    headless.m_pendingClose = true;
    CountingHandler handler;
    headless.PumpEvents(handler);
    EXPECT_EQ(handler.activations, (std::vector<bool>{false, true}));
    EXPECT_EQ(handler.cdEnds, std::vector<u32>{5});
    EXPECT_EQ(handler.closes, 1);
    headless.PumpEvents(handler);
    EXPECT_EQ(handler.closes, 1);
}

TEST(HostEnvironment, CountsFromTheEnvironment) {
    struct Case {
        const char* value;
        u64 count;
    };
    const Case cases[] = {{"600", 600}, {"", 0}, {"12x", 0}, {"-3", 0}, {"0", 0}};
    for (const Case& c : cases) {
        setenv("KOLVAREN_TEST_COUNT", c.value, 1);
        EXPECT_EQ(host::EnvironmentCount("KOLVAREN_TEST_COUNT"), c.count) << c.value;
    }
    unsetenv("KOLVAREN_TEST_COUNT");
    EXPECT_EQ(host::EnvironmentCount("KOLVAREN_TEST_COUNT"), 0u);
}

}  // namespace
