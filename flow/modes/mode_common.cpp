// The pieces every mode's Enter and Leave share: the next-mode rule, the
// palette of a scene, the frame timer, the black frames, the slots.
#include "engine/app/game_world.h"
#include "engine/app/main_frame.h"
#include "engine/host/host.h"
#include "world/objects/call_trace.h"

namespace {

constexpr i32 kBlackColour = 180;

// The next mode for a request bit; 255 for a bit the mode does not list.
i32 NextModeFor(i32 mode, u32 bit) {
    const CGameWorld& w = theWorld;
    // Playback is told by m_replaying, not by the mode number, so kModeGame and kModeReplay can
    // share one case below.
    const bool playback = w.m_replaying != 0;
    switch (mode) {
        case kModeBoot:
        case kModeOpening:
            if (bit == kReqClose || bit == kReqBack) return kModeExit;
            // The start-up chain advances on kReqDone: boot leads to the opening, and the opening
            // leads to the title.
            if (bit == kReqDone) return mode == kModeBoot ? kModeOpening : kModeTitle;
            break;
        case kModeTitle:
            switch (bit) {
                case kReqClose:
                case kReqBack:
                case kReqQuit:
                    return kModeExit;
                case kReqPlayerSelect:
                    return kModePlayerSelect;
                case kReqRecords:
                    return kModeRecords;
                case kReqOptions:
                    return kModeOptions;
                case kReqDemo:
                    return kModeDemo;
                default:
                    break;
            }
            break;
        case kModeGame:
        case kModeReplay:
            switch (bit) {
                case kReqClose:
                    return kModeExit;
                case kReqBack:
                case kReqDone:
                    // Playback is tested before the practice option, so the replay of a practice
                    // run returns to the records and not to the practice menu.
                    if (playback) return kModeRecords;
                    return w.m_options.Test(kOptPractice) ? kModePracticeSelect : kModeTitle;
                case kReqEnding:
                    return kModeEnding;
                case kReqFinalEnding:
                    return kModeFinalEnding;
                case kReqExtraEnding:
                    return kModeExtraEnding;
                default:
                    break;
            }
            break;
        case kModeRecords:
            if (bit == kReqClose) return kModeExit;
            if (bit == kReqBack || bit == kReqDone) return kModeTitle;
            if (bit == kReqPlayReplay) return kModeReplay;
            break;
        case kModeOptions:
        case kModeTrial:
            if (bit == kReqClose) return kModeExit;
            if (bit == kReqBack || bit == kReqDone) return kModeTitle;
            break;
        case kModeEnding:
        case kModeFinalEnding:
        case kModeExtraEnding:
            // The character change of a finished ending belongs to its own Leave.
            if (bit == kReqClose) return kModeExit;
            if (bit == kReqBack) return kModeTitle;
            // kReqDone respects playback here, while kReqBack above goes to the title whether a
            // replay is running or not.
            if (bit == kReqDone) return playback ? kModeRecords : kModeTitle;
            break;
        case kModePracticeSelect:
            if (bit == kReqClose) return kModeExit;
            if (bit == kReqBack) return kModeTitle;
            // The whole selection word is compared: one exact value opens the trial mode, and any
            // other starts the game.
            if (bit == kReqDone) return w.m_selection == 0x20008u ? kModeTrial : kModeGame;
            break;
        case kModePlayerSelect:
            if (bit == kReqClose) return kModeExit;
            if (bit == kReqBack) return kModeTitle;
            if (bit == kReqDone)
                return w.m_options.Test(kOptPractice) ? kModePracticeSelect : kModeGame;
            break;
        case kModeDemo:
            if (bit == kReqClose) return kModeExit;
            if (bit == kReqBack) return kModeTitle;
            if (bit == kReqDone) return kModeOpening;
            break;
        default:
            break;
    }
    // Each break above ends here, as does an unknown mode. For example, kReqRecords raised in
    // kModeOptions matches no test there and yields kModeFatal, so a new request bit must be
    // listed under every mode that may see it.
    return kModeFatal;
}

}  // namespace

// The lowest set bit alone picks the next mode. When several requests are pending together, the
// order of the bits is therefore their priority, and renumbering them would change which one wins.
i32 CMainFrame::NextModeAfter(i32 mode) {
    return NextModeFor(mode, theWorld.m_requests.LowestSetBit());
}

// A palette that cannot be set is reported twice: by the false result for the caller, and by
// kReqPictureFailed for the mode change that reads the requests.
bool CMainFrame::SetScenePalette(u32 palette, i32 level) {
    const CBitFlags& settings = theWorld.m_settings;
    // The stored fields are unsigned, so the offset gives them a sign: 0 becomes -200, 50 becomes
    // 0 and 100 becomes 200.
    const i32 brightness = static_cast<i32>(settings.GetField(kSetBrightness)) * 4 - 200;
    const i32 contrast = static_cast<i32>(settings.GetField(kSetContrast)) * 4 - 200;
    TraceCall("screen.SetPalette");
    if (theWorld.m_screen.SetPalette(palette, brightness, contrast, level)) return true;
    theWorld.m_requests.Set(kReqPictureFailed);
    return false;
}

// There is no result to test: a timer that fails to start shows up as kReqTimerFailed in the
// requests, and StopFrameTimer reports in the same way.
void CMainFrame::StartFrameTimer(u16 fps) {
    if (!theWorld.m_timer.Start(fps)) theWorld.m_requests.Set(kReqTimerFailed);
}

void CMainFrame::StopFrameTimer() {
    if (!theWorld.m_timer.Stop()) theWorld.m_requests.Set(kReqTimerFailed);
}

// The clear is repeated before each present, so the second frame does not depend on what the
// screen holds after the first one.
void CMainFrame::ShowBlackFrames() {
    for (int i = 0; i < 2; ++i) {
        theWorld.m_screen.Clear(kBlackColour);
        PresentFrame();
    }
}

void CMainFrame::ReleaseSlots() { theWorld.m_screen.ReleaseAllSlots(); }

void CMainFrame::LoadModeSounds(i32 mode) {
    if (!theWorld.m_sound.LoadSlotsForMode(static_cast<u32>(mode)))
        theWorld.m_requests.Set(kReqSoundFailed);
}

void CMainFrame::PutCursorBack() {
    TraceCall("host.PutCursorBack");
    host::GetHost().PutCursorBack(320, 240);
}

void CMainFrame::NoteLogicFrame() {
    // The hook is optional; while it is unset the call does nothing.
    if (m_onLogicFrame) m_onLogicFrame();
}
