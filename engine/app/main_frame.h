#pragma once
// The program's one window: its start-up and shut-down, the handlers of its
// events, the mode driver and the frame wait.
#include <array>
#include <deque>
#include <functional>

#include "engine/app/app_flags.h"
#include "engine/app/frame_devices.h"
#include "engine/base/types.h"
#include "engine/host/host.h"

class CMainFrame;

// The three handlers of a game mode. A mode without Enter is treated as
// the fatal mode.
struct ModeHandlers {
    std::function<bool(CMainFrame&)> enter;
    std::function<bool(CMainFrame&)> step;
    std::function<void(CMainFrame&)> leave;
};

class CMainFrame : public host::EventHandler {
public:
    // devices: null for the program's own (WorldDevices()).
    explicit CMainFrame(CFrameDevices* devices = nullptr);
    ~CMainFrame() override = default;
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    // Shows the window with this title through the host.
    bool CreateMainWindow(const std::string& title);
    // Opens everything in order; 0 after a fatal failure (one message shown,
    // no later step run), 1 with mode 1 set and the mode driver posted.
    int StartUp();
    void LoadEnvironment();
    i32 GetEnvironmentValue(const char* key, i32 defaultValue) const;

    // Handlers.
    void OnClose() override;
    void OnDestroy();
    void OnActivate(bool active) override;
    void OnCdTrackEnd(u32 token) override { OnMciNotify(kMciNotifySuccessful, token); }
    void OnMciNotify(u32 wParam, u32 lParam);
    i32 OnRunModes(u32 wParam, u32 lParam);

    // Blocks until the next logic frame is due, pumping the window's events
    // and freezing while the window is inactive.
    void WaitFrame();
    void PresentFrame();
    bool RestoreSurfaces();

    // The window's own message queue: posted messages run in order from
    // the application's loop.
    void PostMessage(u32 message);
    // Runs the oldest posted message; false when none was waiting.
    bool DispatchPosted();
    // Destroys the window once: runs OnDestroy.
    void DestroyWindow();
    bool IsDestroyed() const { return m_destroyed; }

    void SetModeHandlers(i32 mode, ModeHandlers handlers);
    // The handlers of a mode; null for a number outside the table.
    const ModeHandlers* Handlers(i32 mode) const {
        return mode >= 0 && mode < static_cast<i32>(m_modes.size()) ? &m_modes[static_cast<std::size_t>(mode)]
                                                                   : nullptr;
    }
    // The game's own modes; installed by the constructor.
    void InstallGameModes();

    // ---- pieces every mode shares ----
    // The next mode after `mode` by the lowest set request bit (255 for a bit
    // the mode does not list, or none).
    static i32 NextModeAfter(i32 mode);
    // Palette file `palette` with the player's brightness and contrast at a
    // fade level; a failure raises kReqPictureFailed.
    bool SetScenePalette(u32 palette, i32 level);
    // The frame timer at fps frames a second (0: 60); failures raise kReqTimerFailed.
    void StartFrameTimer(u16 fps = 0);
    void StopFrameTimer();
    // Two frames of colour 180.
    void ShowBlackFrames();
    // Every graphics slot released.
    void ReleaseSlots();
    // The sound slots of a mode; a failure raises kReqSoundFailed.
    void LoadModeSounds(i32 mode);
    // Puts the hidden cursor back to the window's middle.
    void PutCursorBack();
    // The end of one logic frame of a play mode (for the frame observer).
    void NoteLogicFrame();

    // ---- the game and the replay playback (modes 4 and 11) ----
    bool EnterGame();
    bool StepGame();
    void LeaveGame();
    // The stage script of this frame; the end of a sequence becomes a request.
    void StepGameScript();
    // One frame of the pause; true while it goes on.
    bool StepPause();
    // One frame of the continue question; true while it stays open.
    bool StepContinueDialog();
    // The frame's input: from the live devices (recorded), or in playback
    // the movement and buttons of the record with the live speed buttons.
    void ReadPlayInput();
    // After a playback: the option word as it was before it, but for the bits
    // the system keys change.
    void RestorePlaybackOptions();
    // The option word as kept in `kept`, but for the bits the system keys
    // change (they keep what the player pressed since).
    static void RestoreOptionsExceptSystemKeys(u32 kept);

    // ---- the endings (modes 8, 9 and 10), the demonstration (14) and the
    // trial stage (15) ----
    bool EnterEnding();
    bool StepEnding();
    void LeaveEnding();
    bool EnterDemo();
    bool StepDemo();
    void LeaveDemo();
    bool EnterTrial();
    bool StepTrial();
    void LeaveTrial();

    // ---- the front end's menu modes (modes 1, 2, 3, 5, 6, 12 and 13) ----
    bool EnterBoot();
    bool StepBoot();
    void LeaveBoot();
    bool EnterOpening();
    bool StepOpening();
    void LeaveOpening();
    bool EnterTitle();
    bool StepTitle();
    void LeaveTitle();
    bool EnterRecords();
    bool StepRecords();
    void LeaveRecords();
    bool EnterOptions();
    bool StepOptions();
    void LeaveOptions();
    bool EnterPracticeSelect();
    bool StepPracticeSelect();
    void LeavePracticeSelect();
    bool EnterPlayerSelect();
    bool StepPlayerSelect();
    void LeavePlayerSelect();

    // After this many due frames the frame wait raises a close request
    // (0: never). For runs without a display.
    void SetFrameLimit(u64 frames) { m_frameLimit = frames; }
    u64 FramesWaited() const { return m_framesWaited; }

    char m_environment[kEnvironmentBytes] = {};
    i32 m_mode = 0;
    i32 m_activeState = 0;  // 0 active, 1 inactive (frozen), 2 re-activated
    i32 m_playSpeed = 0;
    // The player's option word while a replay plays back (the header's start
    // values replace some of its bits for the playback).
    u32 m_playbackOptions = 0;
    // The game's world was set up by its Enter (a refused start leaves it as
    // it was and saves no replay).
    bool m_gameEntered = false;

    // Instrumentation for runs without a display: called when a frame wait
    // returns (with the number of the wait, from 0) and after each logic
    // frame of a play mode.
    std::function<void(u64 wait)> m_onFrameWaited;
    std::function<void()> m_onLogicFrame;
    // For checks without a display: the demonstration draws and presents
    // nothing (its waits and its logic are as ever).
    bool m_demoUndrawn = false;

private:
    void RunMode();

    CFrameDevices& m_devices;
    std::array<ModeHandlers, 256> m_modes{};
    std::deque<u32> m_posted;
    bool m_windowCreated = false;
    bool m_destroyed = false;
    u64 m_frameLimit = 0;
    u64 m_framesWaited = 0;
};
