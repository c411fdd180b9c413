#pragma once
// The frame timer over the host's periodic tick. The tick thread advances two
// millisecond counters: a free-running clock and the game time, which stops
// at the due time of the next frame. The main thread polls: frame n of a mode
// falls due n x 1000 / fps ms of game time after Start, so frames never drift;
// a late main thread slows the game down and never gets a burst of frames.
// The timer also counts the frames the main thread took late: every tick at
// which game time already stood at the due time is a tick the frame waited
// to be taken (the previous frame was presented after this one's due
// time).
#include <atomic>

#include "engine/base/types.h"

class CFrameTimer {
  public:
    CFrameTimer() = default;
    virtual ~CFrameTimer();
    CFrameTimer(const CFrameTimer&) = delete;
    CFrameTimer& operator=(const CFrameTimer&) = delete;

    // Takes the host's minimum period; the tick is the larger of periodMs and
    // that minimum. False (after "Could not create Timer object!") when the
    // host has no timer.
    bool Init(u32 periodMs);
    // Starts the tick for a mode at fps frames a second (0: 60).
    bool Start(u16 fps);
    // Stops the tick; true at once when none runs. No tick runs after it.
    bool Stop();
    void Shutdown();
    // The tick's work: two additions and a comparison.
    static void TimerProc(CFrameTimer* timer);
    // 2: the frame is due (the next one is scheduled); 1: due within one
    // tick; 0: more than one tick to go.
    u32 Poll();
    // Ticks still to come before the frame is due (0 when it is).
    u32 TicksUntilDue() const;
    u32 GetClock() const { return m_clock.load(std::memory_order_relaxed); }
    void SetClock(u32 ms) { m_clock.store(ms, std::memory_order_relaxed); }

    u16 Tick() const { return m_tick; }
    u16 Fps() const { return m_fps; }
    u32 Frame() const { return m_frame; }
    u64 Due() const { return m_due.load(std::memory_order_relaxed); }
    u64 Elapsed() const { return m_elapsed.load(std::memory_order_relaxed); }
    bool Running() const { return m_timerId != 0; }

    // The due time of frame n at fps frames a second, in ms (64-bit, so it
    // never wraps in any real running time).
    static u64 DueTime(u32 frame, u16 fps) {
        return static_cast<u64>(frame) * 1000u / (fps != 0 ? fps : 60u);
    }

    // Frames taken since the program started (kept across modes): all of
    // them, those taken one tick or more after their due time, those taken a
    // whole frame time or more after it, and the most ms any one waited.
    struct Lateness {
        u64 frames = 0;
        u64 late = 0;
        u64 missed = 0;
        u64 worstMs = 0;
    };
    const Lateness& GetLateness() const { return m_lateness; }

  private:
    // Game time left until the frame is due, in ms (0 or less: due).
    i64 TimeToDue() const;

    u32 m_timerId = 0;
    u32 m_minPeriod = 0;
    u8 m_periodBegun = 0;
    u16 m_tick = 0;
    u16 m_fps = 1;
    // Game time and due time in ms; shared with the tick thread, each word
    // read and written whole.
    std::atomic<u64> m_elapsed{0};
    std::atomic<u64> m_due{0};
    u32 m_frame = 0;
    std::atomic<u32> m_clock{0};
    // Ticks at which game time stood at the due time, since the last frame
    // was taken.
    std::atomic<u32> m_heldTicks{0};
    Lateness m_lateness;
};
