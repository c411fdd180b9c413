#pragma once
// The host without a window or sound device. Its clock is virtual: sleeping
// advances it at once, and the periodic tick runs on the calling thread for
// every period the clock passes. Message boxes are recorded.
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
    Video& GetVideo() override { return m_video; }
    Input& GetInput() override { return m_input; }
    Audio& GetAudio() override { return m_audio; }

    u64 NowMicros() override { return m_now; }
    void SleepMicros(u64 micros) override { Advance(micros); }
    u32 MinTickPeriod() const override { return m_minTickPeriod; }
    bool StartTick(u32 periodMs, std::function<void()> tick) override;
    void StopTick() override;

    void PumpEvents(EventHandler& handler) override;
    void PostCdTrackEnd(u32 token) override { m_pendingCdEnds.push_back(token); }
    void ShowMessage(const std::string& text) override { m_messages.push_back(text); }
    void ShowCursor(bool visible) override { m_cursorVisible = visible; }

    // Moves the virtual clock on, running every tick that falls due.
    void Advance(u64 micros);

    HeadlessVideo m_video;
    HeadlessInput m_input;
    HeadlessAudio m_audio;
    u64 m_now = 0;
    u32 m_minTickPeriod = 1;
    bool m_failTick = false;  // tests: make StartTick fail
    u32 m_tickPeriod = 0;     // ms; 0 while stopped
    u64 m_nextTick = 0;
    std::function<void()> m_tick;
    bool m_cursorVisible = true;
    std::vector<std::string> m_messages;
    // Events a test queues for the next PumpEvents.
    bool m_pendingClose = false;
    std::vector<bool> m_pendingActivations;
    std::vector<u32> m_pendingCdEnds;
};

}  // namespace host
