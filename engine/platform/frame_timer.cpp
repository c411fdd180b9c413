/*
 * Turns the host's periodic callback into frame deadlines. Init has to succeed before Start can
 * run a tick; after that TimerProc moves game time towards m_due, while Poll takes the due frame
 * and sets the next deadline. The two sides share the atomic counters, and Start resets all of
 * them but m_clock before the callback begins.
 */
#include "engine/platform/frame_timer.h"

#include "engine/base/error_box.h"
#include "engine/host/host.h"

CFrameTimer::~CFrameTimer() = default;

bool CFrameTimer::Init(u32 periodMs) {
    const u32 minPeriod = host::GetHost().MinTickPeriod();
    if (minPeriod == 0) {
        ReportError("Could not create Timer object!");
        return false;
    }
    m_minPeriod = minPeriod;
    // Only the low 16 bits of the period count: 0x10005 is taken as 5.
    const u32 wanted = periodMs & 0xFFFFu;
    m_tick = static_cast<u16>(wanted > m_minPeriod ? wanted : m_minPeriod);
    m_periodBegun = 1;
    return true;
}

bool CFrameTimer::Start(u16 fps) {
    if (m_timerId != 0) Stop();
    m_fps = fps != 0 ? fps : 60;
    m_elapsed.store(0, std::memory_order_relaxed);
    m_due.store(DueTime(1, m_fps), std::memory_order_relaxed);
    m_heldTicks.store(0, std::memory_order_relaxed);
    m_frame = 1;
    if (m_tick == 0) return false;  // never initialised
    if (!host::GetHost().StartTick(m_tick, [this] { TimerProc(this); })) return false;
    m_timerId = 1;
    return true;
}

bool CFrameTimer::Stop() {
    if (m_timerId == 0) return true;
    if (!host::GetHost().StopTick()) {
        ReportError("Could not kill Timer object!");
        return false;
    }
    m_timerId = 0;
    return true;
}

void CFrameTimer::Shutdown() {
    if (m_timerId != 0) Stop();
    m_periodBegun = 0;
}

void CFrameTimer::TimerProc(CFrameTimer* timer) {
    timer->m_clock.fetch_add(timer->m_tick, std::memory_order_relaxed);
    const u64 elapsed = timer->m_elapsed.load(std::memory_order_relaxed);
    // Game time can pass the due time by part of a tick. With a 4 ms tick and a due time of 33 it
    // stands at 36, and the 3 ms count towards the next frame.
    if (elapsed < timer->m_due.load(std::memory_order_relaxed))
        timer->m_elapsed.store(elapsed + timer->m_tick, std::memory_order_relaxed);
    else
        timer->m_heldTicks.fetch_add(1, std::memory_order_relaxed);
}

i64 CFrameTimer::TimeToDue() const {
    return static_cast<i64>(m_due.load(std::memory_order_relaxed) -
                            m_elapsed.load(std::memory_order_relaxed));
}

u32 CFrameTimer::Poll() {
    const i64 d = TimeToDue();
    if (d > 0) return d <= static_cast<i64>(m_tick) ? 1u : 0u;
    ++m_frame;
    m_due.store(DueTime(m_frame, m_fps), std::memory_order_relaxed);
    // Taken after the next due time is set, so no held tick of this frame is
    // left over for the next.
    const u64 waitedMs =
        static_cast<u64>(m_heldTicks.exchange(0, std::memory_order_relaxed)) * m_tick;
    ++m_lateness.frames;
    if (waitedMs != 0) {
        ++m_lateness.late;
        // At 60 frames a second 1000 / 60 is 16, so four held ticks of 4 ms make a missed frame.
        if (waitedMs >= 1000u / m_fps) ++m_lateness.missed;
        if (waitedMs > m_lateness.worstMs) m_lateness.worstMs = waitedMs;
    }
    return 2;
}

u32 CFrameTimer::TicksUntilDue() const {
    const i64 d = TimeToDue();
    if (d <= 0 || m_tick == 0) return 0;
    // Rounds up: 9 ms left at a 4 ms tick takes 3 ticks.
    return static_cast<u32>((d + m_tick - 1) / m_tick);
}
