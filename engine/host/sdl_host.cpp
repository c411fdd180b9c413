#include "engine/host/sdl_host.h"

#include <SDL.h>

#include <chrono>
#include <condition_variable>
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
// costs a round of system calls, and the frame wait pumps every millisecond.
// Events queued by the program itself (a CD track's end) are taken at once.
constexpr u64 kPumpIntervalMicros = 4000;

// Runs a callback every period on a thread of its own. Deadlines are
// absolute (start + n x period), so a late wake-up does not push the later
// ticks back.
class TickThread {
  public:
    ~TickThread() { Stop(); }

    bool Start(u32 periodMs, std::function<void()> tick) {
        Stop();
        if (periodMs == 0 || !tick) return false;
        m_stopping = false;
        m_tick = std::move(tick);
        m_period = std::chrono::milliseconds(periodMs);
        const auto period = std::chrono::milliseconds(periodMs);
        try {
            m_thread = std::thread([this, period] { Run(period); });
        } catch (const std::system_error&) {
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
        }
        m_wake.notify_all();
        m_thread.join();
        m_tick = nullptr;
    }

    // Waits until a tick comes after the one counted in seen (at once when
    // one came already) and counts it there; false when no tick runs.
    bool WaitForTickAfter(u64& seen) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_thread.joinable() || m_stopping) return false;
        m_ticked.wait_for(lock, 2 * m_period, [&] { return m_count != seen || m_stopping; });
        seen = m_count;
        return true;
    }

    // Waits until the tick due at or after when has come and counts it in
    // seen; false (at once) when no tick runs or when is a period or more
    // away.
    bool WaitForTickAtOrAfter(SteadyClock::time_point when, u64& seen) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_thread.joinable() || m_stopping || when - SteadyClock::now() >= m_period)
            return false;
        m_ticked.wait_until(lock, when + 2 * m_period,
                            [&] { return m_lastDeadline >= when || m_stopping; });
        seen = m_count;
        return true;
    }

  private:
    void Run(std::chrono::milliseconds period) {
        auto deadline = SteadyClock::now() + period;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            if (m_wake.wait_until(lock, deadline, [this] { return m_stopping; })) return;
            lock.unlock();
            m_tick();
            lock.lock();
            ++m_count;
            m_lastDeadline = deadline;
            m_ticked.notify_all();
            deadline += period;
        }
    }

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_ticked;
    std::chrono::milliseconds m_period{1};
    u64 m_count = 0;  // ticks since the thread started
    SteadyClock::time_point m_lastDeadline;  // the last tick's due time
    bool m_stopping = false;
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
        const auto until = SteadyClock::now() + std::chrono::microseconds(micros);
        if (!m_ticks.WaitForTickAtOrAfter(until, m_seenTick)) std::this_thread::sleep_until(until);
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
