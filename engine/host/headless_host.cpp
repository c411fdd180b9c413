/*
 * Time passes only when a caller asks for it: sleeps, spins and tick waits all go through Advance,
 * which calls the tick on the caller's thread. Events wait in member queues until PumpEvents hands
 * them over.
 */
#include "engine/host/headless_host.h"

#include <utility>

namespace host {

bool HeadlessHost::StartTick(u32 periodMs, std::function<void()> tick) {
    if (m_failTick || periodMs == 0) return false;
    m_tickPeriod = periodMs;
    m_tick = std::move(tick);
    // The clock counts microseconds: a 4 ms period started at 0 first falls due at 4000.
    m_nextTick = m_now + static_cast<u64>(periodMs) * 1000;
    return true;
}

bool HeadlessHost::StopTick() {
    if (m_failStopTick) return false;
    m_tickPeriod = 0;
    m_tick = nullptr;
    return true;
}

bool HeadlessHost::OpenWindow(const std::string& title) {
    if (m_failWindow) return false;
    m_title = title;
    m_windowOpen = true;
    return true;
}

void HeadlessHost::Spin() {
    if (m_tickPeriod != 0 && m_nextTick > m_now)
        Advance(m_nextTick - m_now);
    else
        Advance(1000);
}

bool HeadlessHost::SleepUntilTick(u64 count) {
    if (m_tickPeriod == 0) return false;
    while (m_tickPeriod != 0 && m_tickCount < count) Advance(m_nextTick - m_now);
    return true;
}

void HeadlessHost::Advance(u64 micros) {
    const u64 end = m_now + micros;
    while (m_tickPeriod != 0 && m_nextTick <= end) {
        // The clock stands at the tick's own due time during the call, not at the end of the
        // sleep.
        m_now = m_nextTick;
        m_nextTick += static_cast<u64>(m_tickPeriod) * 1000;
        ++m_tickCount;
        if (m_tick) m_tick();
    }
    m_now = end;
}

void HeadlessHost::PumpEvents(EventHandler& handler) {
    const auto activations = std::exchange(m_pendingActivations, {});
    for (bool active : activations) handler.OnActivate(active);
    const auto ends = std::exchange(m_pendingCdEnds, {});
    for (u32 token : ends) handler.OnCdTrackEnd(token);
    // Called on its own line because || would skip it when m_pendingClose is set.
    const bool signalled = TakeCloseSignal();
    if (std::exchange(m_pendingClose, false) || signalled) handler.OnClose();
}

}  // namespace host
