#include "engine/host/sdl_host.h"

#include <SDL.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "engine/host/sdl_audio.h"
#include "engine/host/sdl_input.h"
#include "engine/host/sdl_video.h"

namespace host {

namespace {

using SteadyClock = std::chrono::steady_clock;

// One step of the busy wait while no tick runs.
constexpr int kSpinSleepMicros = 200;
// The window system is asked for new events at most this often: each look
// costs a round of system calls (a tenth of a core's time at every tick),
// and the frame wait pumps at every tick. Input is read once a frame, and a
// key or button pressed and let go between two reads still counts.
// Events queued by the program itself (a CD track's end) are taken at once.
constexpr u64 kPumpIntervalMicros = 8000;

u64 MonotonicNanos() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<u64>(t.tv_sec) * 1000000000u + static_cast<u64>(t.tv_nsec);
}

timespec ToTimespec(u64 nanos) {
    timespec t{};
    t.tv_sec = static_cast<time_t>(nanos / 1000000000u);
    t.tv_nsec = static_cast<long>(nanos % 1000000000u);
    return t;
}

// Runs a callback every period. Deadlines are absolute (start + n x
// period), so a late wake-up does not push the later ticks back, and each
// runs exactly once, under the lock.
//
// A tick thread runs them while the main thread works. While the main
// thread waits for a tick it runs them itself, waking at each deadline, and
// the tick thread's timer is disarmed: every wake-up costs, and one thread
// waking per tick instead of two (the tick thread, then the waiter it
// wakes) halves them.
class TickThread {
  public:
    ~TickThread() {
        Stop();
        if (m_timer >= 0) close(m_timer);
    }

    bool Start(u32 periodMs, std::function<void()> tick) {
        Stop();
        if (periodMs == 0 || !tick) return false;
        if (m_timer < 0) m_timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
        if (m_timer < 0) return false;
        m_stopping = false;
        m_waiterRuns = false;
        m_tick = std::move(tick);
        m_period = static_cast<u64>(periodMs) * 1000000u;
        m_next = MonotonicNanos() + m_period;
        Arm(m_next);
        try {
            m_thread = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            Arm(0);
            m_tick = nullptr;
            return false;
        }
        return true;
    }

    void Stop() {
        if (!m_thread.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
            Arm(1);  // long past: the thread wakes at once
        }
        m_thread.join();
        Arm(0);
        m_tick = nullptr;
    }

    // Waits until a tick comes after the one counted in seen (at once when
    // one came already) and counts it there; false when no tick runs.
    bool WaitForTickAfter(u64& seen) {
        return WaitRunningTicks([&] { return m_count != seen; }, [&] { return m_next; }, seen);
    }

    // Waits until the tick due at or after when (monotonic nanoseconds) has
    // come and counts it in seen; false (at once) when no tick runs or when
    // is a period or more away.
    bool WaitForTickAtOrAfter(u64 when, u64& seen) {
        if (when >= MonotonicNanos() + m_period) return false;
        return WaitRunningTicks([&] { return m_lastDeadline >= when; }, [&] { return m_next; },
                                seen);
    }

    // Waits until tick number count has run and counts it in seen, sleeping
    // through to that tick's deadline and running the ticks due on waking;
    // false (at once) when no tick runs.
    bool WaitForTickCount(u64 count, u64& seen) {
        return WaitRunningTicks([&] { return m_count >= count; },
                                [&] { return m_next + (count - m_count - 1) * m_period; }, seen);
    }

    u64 Count() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_count;
    }

  private:
    // 0 disarms the tick thread's timer.
    void Arm(u64 deadline) {
        itimerspec at{};
        at.it_value = ToTimespec(deadline);
        timerfd_settime(m_timer, TFD_TIMER_ABSTIME, &at, nullptr);
    }

    void RunDueLocked(u64 now) {
        while (m_next <= now) {
            m_tick();
            ++m_count;
            m_lastDeadline = m_next;
            m_next += m_period;
        }
    }

    // Sleeps until wakeAt (a deadline, asked while done is false) and runs
    // the ticks due then, until done.
    template <typename Done, typename WakeAt>
    bool WaitRunningTicks(Done done, WakeAt wakeAt, u64& seen) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_thread.joinable() || m_stopping) return false;
        m_waiterRuns = true;
        Arm(0);
        for (;;) {
            RunDueLocked(MonotonicNanos());
            if (done()) break;
            const timespec next = ToTimespec(wakeAt());
            lock.unlock();
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR) {
            }
            lock.lock();
        }
        seen = m_count;
        m_waiterRuns = false;
        Arm(m_next);
        return true;
    }

    void Run() {
        for (;;) {
            u64 expired = 0;
            const ssize_t got = read(m_timer, &expired, sizeof expired);
            if (got < 0 && errno != EINTR) {
                const timespec pause = ToTimespec(m_period);
                nanosleep(&pause, nullptr);
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping) return;
            // A waiting main thread runs the ticks; it arms the timer again
            // when it stops waiting.
            if (m_waiterRuns) continue;
            RunDueLocked(MonotonicNanos());
            Arm(m_next);
        }
    }

    std::thread m_thread;
    std::mutex m_mutex;
    int m_timer = -1;  // the tick thread's timer (a timerfd)
    u64 m_period = 1000000;
    u64 m_next = 0;          // the next tick's due time, monotonic nanoseconds
    u64 m_lastDeadline = 0;  // the last tick's due time
    u64 m_count = 0;         // ticks since the first start
    bool m_stopping = false;
    bool m_waiterRuns = false;  // the main thread waits and runs the ticks
    std::function<void()> m_tick;
};

class SdlHost : public Host {
  public:
    SdlHost(SDL_Window* window, u32 cdEndEvent)
        : m_window(window),
          m_cdEndEvent(cdEndEvent),
          m_video(std::make_unique<SdlVideo>(window)),
          m_input(std::make_unique<SdlInput>()),
          m_audio(std::make_unique<SdlAudio>()),
          m_start(SteadyClock::now()) {}

    ~SdlHost() override {
        m_ticks.Stop();
        // The parts let go of their SDL objects while SDL still runs.
        m_audio.reset();
        m_input.reset();
        m_video.reset();
        SDL_SetRelativeMouseMode(SDL_FALSE);
        SDL_DestroyWindow(m_window);
        SDL_Quit();
    }

    const char* Name() const override { return "sdl"; }

    bool OpenWindow(const std::string& title) override {
        SDL_SetWindowTitle(m_window, title.c_str());
        SDL_ShowWindow(m_window);
        SDL_RaiseWindow(m_window);
        return true;
    }

    Video& GetVideo() override { return *m_video; }
    Input& GetInput() override { return *m_input; }
    Audio& GetAudio() override { return *m_audio; }

    u64 NowMicros() override {
        return static_cast<u64>(
            std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - m_start)
                .count());
    }
    void SleepMicros(u64 micros) override {
        const u64 until = MonotonicNanos() + micros * 1000u;
        if (m_ticks.WaitForTickAtOrAfter(until, m_seenTick)) return;
        const timespec at = ToTimespec(until);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
        }
    }
    // Sleeps until the next tick, the only thing that can make a frame due:
    // the wait for a tick wakes once, not once per step of a busy loop.
    void Spin() override {
        if (!m_ticks.WaitForTickAfter(m_seenTick))
            std::this_thread::sleep_for(std::chrono::microseconds(kSpinSleepMicros));
    }
    u32 MinTickPeriod() const override { return 1; }
    bool StartTick(u32 periodMs, std::function<void()> tick) override {
        return m_ticks.Start(periodMs, std::move(tick));
    }
    bool StopTick() override {
        m_ticks.Stop();
        return true;
    }
    u64 TickCount() override { return m_ticks.Count(); }
    bool SleepUntilTick(u64 count) override { return m_ticks.WaitForTickCount(count, m_seenTick); }

    void PumpEvents(EventHandler& handler) override {
        const u64 now = NowMicros();
        if (!m_pumped || now - m_lastPump >= kPumpIntervalMicros) {
            SDL_PumpEvents();
            m_lastPump = now;
            m_pumped = true;
        }
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
            m_video->HandleEvent(event);
            m_input->HandleEvent(event);
            if (event.type == SDL_QUIT) {
                handler.OnClose();
            } else if (event.type == SDL_WINDOWEVENT) {
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        handler.OnClose();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        handler.OnActivate(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        handler.OnActivate(false);
                        break;
                    default:
                        break;
                }
            } else if (m_cdEndEvent != 0 && event.type == m_cdEndEvent) {
                handler.OnCdTrackEnd(static_cast<u32>(event.user.code));
            }
        }
        while (TakeCloseSignal()) handler.OnClose();
    }

    void PostCdTrackEnd(u32 token) override {
        if (m_cdEndEvent == 0) return;
        SDL_Event event{};
        event.type = m_cdEndEvent;
        event.user.code = static_cast<Sint32>(token);
        SDL_PushEvent(&event);
    }

    void ShowMessage(const std::string& text) override {
        const char* title = SDL_GetWindowTitle(m_window);
        // The text is on standard error already; a box that cannot be shown
        // (no window system) only says so there.
        if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title != nullptr ? title : "",
                                     text.c_str(), m_window) != 0)
            std::fprintf(stderr, "(message box not shown: %s)\n", SDL_GetError());
    }

    void ShowCursor(bool visible) override {
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
        SDL_SetRelativeMouseMode(visible ? SDL_FALSE : SDL_TRUE);
    }
    void PutCursorBack(int x, int y) override {
        if (SDL_GetRelativeMouseMode() == SDL_FALSE) SDL_WarpMouseInWindow(m_window, x, y);
    }

  private:
    SDL_Window* m_window;
    u32 m_cdEndEvent;
    std::unique_ptr<SdlVideo> m_video;
    std::unique_ptr<SdlInput> m_input;
    std::unique_ptr<SdlAudio> m_audio;
    SteadyClock::time_point m_start;
    TickThread m_ticks;
    u64 m_seenTick = 0;  // the last tick a wait saw
    u64 m_lastPump = 0;  // NowMicros of the last look at the window system
    bool m_pumped = false;
};

}  // namespace

std::unique_ptr<Host> MakeSdlHost() {
    // Close signals are the program's own (InstallCloseSignals).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "SDL could not start: %s\n", SDL_GetError());
        return nullptr;
    }
    // Audio and joysticks are optional: their parts report their absence.
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    SDL_Window* window = SDL_CreateWindow("", 0, 0, kScreenWidth, kScreenHeight, SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        std::fprintf(stderr, "SDL could not make the window: %s\n", SDL_GetError());
        SDL_Quit();
        return nullptr;
    }
    const Uint32 cdEnd = SDL_RegisterEvents(1);
    return std::make_unique<SdlHost>(window, cdEnd == static_cast<Uint32>(-1) ? 0u : cdEnd);
}

}  // namespace host
