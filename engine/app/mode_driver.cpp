#include "engine/app/game_world.h"
#include "engine/app/main_frame.h"
#include "engine/base/error_box.h"

namespace {
constexpr const char* kTextFatal = "This program will be closed.";
constexpr u64 kInactiveSleepMicros = 50000;
constexpr u64 kWaitSleepMicros = 1000;
}  // namespace

i32 CMainFrame::OnRunModes(u32 wParam, u32 lParam) {
    (void)wParam;
    (void)lParam;
    while (m_mode != kModeExit) {
        theWorld.m_records.SetMode(theWorld.m_options.Test(kOptKeyControl) ? 1 : 0,
                                   theWorld.m_options.Test(kOptPractice) ? 1 : 0);
        theWorld.m_requests.Assign(0);
        RunMode();
    }
    PostMessage(kWmClose);
    return 0;
}

void CMainFrame::RunMode() {
    const bool known = m_mode > 0 && m_mode < static_cast<i32>(m_modes.size());
    const ModeHandlers* handlers = known ? &m_modes[static_cast<std::size_t>(m_mode)] : nullptr;
    // A number without handlers (the fatal mode, or one no mode uses) ends
    // the program instead of running nothing for ever.
    if (m_mode == kModeFatal || handlers == nullptr || !handlers->enter || !handlers->step || !handlers->leave) {
        ReportError(kTextFatal);
        m_mode = kModeExit;
        return;
    }
    if (handlers->enter(*this)) {
        while (handlers->step(*this)) {
        }
    }
    handlers->leave(*this);
}

void CMainFrame::WaitFrame() {
    host::Host& host = host::GetHost();
    for (;;) {
        host.PumpEvents(*this);
        if (m_activeState == 2) RestoreSurfaces();
        if (m_activeState != 0) {
            // A close request must end the wait even while frozen, so the
            // program can always be closed; the mode then ends by its bit.
            if (theWorld.m_requests.Test(kReqClose)) return;
            host.SleepMicros(kInactiveSleepMicros);
            continue;
        }
        // Counted before the poll: ticks that run between the two make the
        // sleep below end early, never late.
        const u64 ticksSeen = host.TickCount();
        const u32 state = theWorld.m_timer.Poll();
        if (state == 0) {
            // Nothing the wait looks at changes before the tick that brings
            // the frame due, so it sleeps through to that tick and wakes once
            // a frame; window events wait in their queue meanwhile.
            if (!host.SleepUntilTick(ticksSeen + theWorld.m_timer.TicksUntilDue()))
                host.SleepMicros(kWaitSleepMicros);
            continue;
        }
        if (state == 1) {
            while (theWorld.m_timer.Poll() == 1) host.Spin();
        }
        ++m_framesWaited;
        if (m_frameLimit != 0 && m_framesWaited == m_frameLimit) OnClose();
        if (m_onFrameWaited) m_onFrameWaited(m_framesWaited - 1);
        return;
    }
}
