/*
 * Opens the devices in a fixed order, keeps the window's message queue and shuts everything down
 * once. StartUp merges the stored option and setting words with the settings text, hands the
 * results to the devices and, only when each fatal step has passed, sets the boot mode and posts
 * the mode driver. Closing goes two ways: while a mode runs it becomes a request bit in theWorld,
 * and with no mode it destroys the window, which saves both words and releases the devices.
 */
#include "engine/app/main_frame.h"

#include <cstdio>
#include <utility>

#include "engine/app/game_world.h"
#include "engine/base/error_box.h"
#include "engine/data/environment.h"

namespace {
constexpr const char* kTextMathTablesFailed = "数列関数定義エラー";
constexpr const char* kTextRomFailed = "ROM読み込みエラー";
constexpr const char* kTextNoSound = "サウンドデバイスに接続できませんでした\n音声は出力されません";
constexpr const char* kTextNoMidi = "ＭＩＤＩデバイスに接続できませんでした\n音楽は出力されません";
constexpr u32 kTimerPeriodMs = 4;
}  // namespace

// The devices are held by reference, so a set passed in must outlive the frame.
CMainFrame::CMainFrame(CFrameDevices* devices) : m_devices(devices != nullptr ? *devices : WorldDevices()) {
    InstallGameModes();
}

bool CMainFrame::CreateMainWindow(const std::string& title) {
    if (!host::GetHost().OpenWindow(title)) return false;
    m_windowCreated = true;
    return true;
}

void CMainFrame::LoadEnvironment() { m_devices.LoadEnvironment(m_environment); }

i32 CMainFrame::GetEnvironmentValue(const char* key, i32 defaultValue) const {
    return ::GetEnvironmentValue(m_environment, key, defaultValue);
}

// A fatal step returns before m_mode is set or anything is posted, so the caller only has to
// destroy the window. From the timer on, a failed device returns 0 without a message from here.
int CMainFrame::StartUp() {
    const void* window = this;

    if (!m_devices.BuildMathTables()) {
        ReportError(kTextMathTablesFailed);
        return 0;
    }
    LoadEnvironment();
    if (!m_devices.LoadRom()) {
        ReportError(kTextRomFailed);
        return 0;
    }

    RecordFileHeader header;
    // Both loads fill the same header, so what the second one writes there is what the two words
    // below receive.
    m_devices.LoadRecords(header, false);
    m_devices.LoadRecords(header, true);
    theWorld.m_options.Assign(header.options);
    theWorld.m_settings.Assign(header.settings);

    // The settings text overrides what the record file stored.
    CBitFlags& settings = theWorld.m_settings;
    if (GetEnvironmentValue(kEnvResetMidiPort.name, kEnvResetMidiPort.defaultValue) != 0)
        settings.SetField(kSetMusicPort, 0);
    // Comes after the reset to port 0, so with both keys set the CD wins.
    if (GetEnvironmentValue(kEnvPlayCdAudio.name, kEnvPlayCdAudio.defaultValue) != 0)
        settings.SetField(kSetMusicPort, kMusicPortCd);
    const std::pair<const EnvironmentKey*, u32> joyKeys[] = {
        {&kEnvJoy1, kSetJoyButton1}, {&kEnvJoy2, kSetJoyButton2}, {&kEnvJoy3, kSetJoyButton3}};
    for (const auto& [key, mask] : joyKeys) {
        const i32 button = GetEnvironmentValue(key->name, key->defaultValue);
        // Zero means the stored button stays: with 7 stored, JOY1=0 leaves 7 and JOY1=5 makes it
        // 5.
        if (button != 0) settings.SetField(mask, static_cast<u32>(button));
    }
    // This can only switch the cache on; another value leaves the stored bit alone. The bit goes
    // into the option word itself, so OnDestroy saves it.
    if (GetEnvironmentValue(kEnvOpeningMovie.name, kEnvOpeningMovie.defaultValue) == 0)
        theWorld.m_options.Set(kOptFileCache);
    m_devices.EnableCache(theWorld.m_options.Test(kOptFileCache));
    theWorld.m_sightVisible = GetEnvironmentValue(kEnvScopeVisible.name, kEnvScopeVisible.defaultValue) != 0;
    theWorld.m_showSpeed = GetEnvironmentValue(kEnvShowSpeed.name, kEnvShowSpeed.defaultValue) != 0;
    theWorld.m_showNetRecords = 0;

    if (!m_devices.InitTimer(kTimerPeriodMs)) return 0;

    if (!m_devices.CreateInput()) return 0;
    if (!m_devices.InitMouse(window, GetEnvironmentValue(kEnvMouse1.name, kEnvMouse1.defaultValue),
                             GetEnvironmentValue(kEnvMouse2.name, kEnvMouse2.defaultValue)))
        return 0;
    if (!m_devices.InitKeyboard(window)) return 0;
    if (!m_devices.InitJoystick(window)) return 0;
    m_devices.SetJoystickButtons(static_cast<i32>(settings.GetField(kSetJoyButton1)),
                                 static_cast<i32>(settings.GetField(kSetJoyButton2)),
                                 static_cast<i32>(settings.GetField(kSetJoyButton3)));
    for (int i = 0; i < 3; ++i) m_devices.PollInput();

    const bool soundWanted = GetEnvironmentValue(kEnvSound.name, kEnvSound.defaultValue) != 0;
    if (soundWanted && !m_devices.InitSound(window)) ReportError(kTextNoSound);
    m_devices.SetSoundSwitches(theWorld.m_options.Test(kOptStereo), theWorld.m_options.Test(kOptSoundOn));
    m_devices.ResetJingle();

    bool musicOpen = false;
    if (soundWanted) {
        musicOpen = m_devices.InitMusic(window);
        if (!musicOpen) ReportError(kTextNoMidi);
    }
    u32 port = settings.GetField(kSetMusicPort);
    // Valid ports run from 0 to count - 1, so a stored 4 with four ports falls back to 0. Without
    // sound the count is taken as 0 and any stored port becomes 0, but the CD is exempt.
    if (port != kMusicPortCd && port >= (soundWanted ? m_devices.MusicPortCount() : 0u)) {
        port = 0;
        settings.SetField(kSetMusicPort, 0);
    }
    // A music player that did not open has no port to select; its notice
    // has been shown already.
    if (musicOpen && !m_devices.SelectMusicPort(port)) ReportError(kTextNoMidi);
    m_devices.SetMusicEnabled(theWorld.m_options.Test(kOptMusic));

    u16 cdTracks[kCdTrackListSize] = {};
    // Song n goes to slot n - 1; the seventeenth slot stays 0.
    for (i32 n = 16; n >= 1; --n) cdTracks[n - 1] = static_cast<u16>(GetCdListValue(m_environment, n));
    m_devices.SetCdTrackList(cdTracks);

    const bool fullScreen = GetEnvironmentValue(kEnvChangeDisplay.name, kEnvChangeDisplay.defaultValue) != 0;
    if (!m_devices.InitScreen(window, fullScreen)) return 0;
    m_devices.SetPageFlip(theWorld.m_options.Test(kOptPageFlip));
    m_devices.SetRemap(theWorld.m_options.Test(kOptRemap));

    m_devices.ShowCursor(false);
    m_activeState = 0;
    m_mode = kModeBoot;
    PostMessage(kWmRunModes);
    return 1;
}

// Also runs after a start-up that stopped halfway, so each shut-down call has to accept a device
// that was never opened.
void CMainFrame::OnDestroy() {
    RecordFileHeader header;
    CRecordTable::MakeDefaultHeader(header);
    header.options = theWorld.m_options.GetField(0xFFFFFFFFu);
    header.settings = theWorld.m_settings.GetField(0xFFFFFFFFu);
    m_devices.SaveRecords(header);
    m_devices.ShutdownTimer();
    m_devices.ShutdownMusic();
    m_devices.ShutdownScreen();
    m_devices.ShutdownSound();
    m_devices.ShutdownInput();
    m_devices.FreeCache();
    m_devices.FreeRom();
}

void CMainFrame::OnClose() {
    // With no mode running nobody would look at the request bit, so the window goes at once.
    if (m_mode == kModeExit) {
        DestroyWindow();
        return;
    }
    theWorld.m_requests.Set(kReqClose);
}

// Regained focus gives 2, not 0: the surfaces have to be restored first, and RestoreSurfaces sets
// the 0.
void CMainFrame::OnActivate(bool active) { m_activeState = active ? 2 : 1; }

void CMainFrame::OnMciNotify(u32 wParam, u32 lParam) {
    if (wParam == kMciNotifySuccessful) m_devices.OnCdNotify(lParam);
}

void CMainFrame::PresentFrame() {
    // The window has no client edge to make up for: the picture stands at
    // the client origin.
    m_devices.Present(0, 0);
}

bool CMainFrame::RestoreSurfaces() {
    if (!m_devices.RestoreSurfaces()) return false;
    m_activeState = 0;
    return true;
}

void CMainFrame::PostMessage(u32 message) { m_posted.push_back(message); }

bool CMainFrame::DispatchPosted() {
    if (m_posted.empty()) return false;
    const u32 message = m_posted.front();
    // Taken off before the handler runs, because a handler may post again or, through
    // DestroyWindow, clear the queue.
    m_posted.pop_front();
    switch (message) {
    case kWmRunModes:
        OnRunModes(0, 0);
        break;
    case kWmClose:
        OnClose();
        break;
    default:
        break;
    }
    return true;
}

void CMainFrame::DestroyWindow() {
    if (m_destroyed || !m_windowCreated) return;
    // Set before OnDestroy so that a nested or repeated call returns early.
    m_destroyed = true;
    m_posted.clear();
    OnDestroy();
}

void CMainFrame::SetModeHandlers(i32 mode, ModeHandlers handlers) {
    // A number outside the 256 entries is ignored without a sign to the caller.
    if (mode < 0 || mode >= static_cast<i32>(m_modes.size())) return;
    m_modes[static_cast<std::size_t>(mode)] = std::move(handlers);
}
