#pragma once
// The host without a window or sound device. Its clock is virtual: sleeping
// advances it at once, and the periodic tick runs on the calling thread for
// every period the clock passes, so a frame wait returns at once in real
// time and moves the clock by the frame's length. Message boxes are recorded
// (ReportError has already written their text to standard error).
#include <functional>
#include <string>
#include <vector>

#include "engine/host/headless_audio.h"
#include "engine/host/headless_input.h"
#include "engine/host/headless_video.h"
#include "engine/host/host.h"

namespace host {

class HeadlessHost : public Host {
public:
    const char* Name() const override { return "headless"; }
    bool OpenWindow(const std::string& title) override;
    Video& GetVideo() override { return m_video; }
    Input& GetInput() override { return m_input; }
    Audio& GetAudio() override { return m_audio; }

    u64 NowMicros() override { return m_now; }
    void SleepMicros(u64 micros) override { Advance(micros); }
    // Moves the clock to the next tick (1 ms on when no tick runs).
    void Spin() override;
    u32 MinTickPeriod() const override { return m_minTickPeriod; }
    bool StartTick(u32 periodMs, std::function<void()> tick) override;
    bool StopTick() override;
    u64 TickCount() override { return m_tickCount; }
    // Moves the clock on to that tick.
    bool SleepUntilTick(u64 count) override;

    void PumpEvents(EventHandler& handler) override;
    void PostCdTrackEnd(u32 token) override { m_pendingCdEnds.push_back(token); }
    void ShowMessage(const std::string& text) override { m_messages.push_back(text); }
    void ShowCursor(bool visible) override { m_cursorVisible = visible; }
    void PutCursorBack(int, int) override { ++m_cursorPutBacks; }

    // Moves the virtual clock on, running every tick that falls due.
    void Advance(u64 micros);

    HeadlessVideo m_video;
    HeadlessInput m_input;
    HeadlessAudio m_audio;
    u64 m_now = 0;
    u32 m_minTickPeriod = 1;
    bool m_failTick = false;      // tests: make StartTick fail
    bool m_failStopTick = false;  // tests: make StopTick fail (the tick keeps running)
    bool m_failWindow = false;    // tests: make OpenWindow fail
    bool m_windowOpen = false;
    std::string m_title;
    u32 m_tickPeriod = 0;     // ms; 0 while stopped
    u64 m_nextTick = 0;
    u64 m_tickCount = 0;
    std::function<void()> m_tick;
    bool m_cursorVisible = true;
    u64 m_cursorPutBacks = 0;
    std::vector<std::string> m_messages;
    // Events a test queues for the next PumpEvents.
    bool m_pendingClose = false;
    std::vector<bool> m_pendingActivations;
    std::vector<u32> m_pendingCdEnds;
};

}  // namespace host
