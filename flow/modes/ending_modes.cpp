// The endings (modes 8, 9 and 10), the demonstration (14) and the trial
// stage (15). They reuse the pieces of the play step: the endings run on
// from the game that handed over to them, with its pictures, score and
// recording; the demonstration plays a built-in replay as if it were a game;
// the trial runs one system task over the player's lists.
#include <algorithm>

#include "enemies/collision_judge.h"
#include "engine/app/game_world.h"
#include "engine/app/main_frame.h"
#include "flow/modes/game_mode.h"
#include "flow/replay/replay_recorder.h"
#include "flow/tasks/trial_stage.h"
#include "world/objects/call_trace.h"
#include "world/world_frame.h"

namespace {

constexpr i16 kEndingSequence = 90;
constexpr i16 kFinalEndingSequence = 92;
constexpr i16 kExtraEndingSequence = 98;

constexpr u32 kHighScoreGrade = 30000000;
constexpr u32 kGradeNoContinue = 1;
constexpr u32 kGradeHighScore = 2;
constexpr u32 kGradeSpecialEnding = 3;

// The character a game ending in the final ending leaves selected.
constexpr u32 kCharacterAfterEnding = 3;

constexpr i32 kTrialInputRow = 23;
constexpr i32 kTrialSlots[] = {0, 1};
constexpr u32 kTrialPictures[] = {240, 241};

i16 EndingSequence(i32 mode) {
    switch (mode) {
        case kModeFinalEnding:
            return kFinalEndingSequence;
        case kModeExtraEnding:
            return kExtraEndingSequence;
        default:
            return kEndingSequence;
    }
}

// The clear grade is only ever raised.
void RaiseClearGrade(u32 grade) {
    CBitFlags& options = theWorld.m_options;
    options.SetField(kOptClearGrade, std::max(options.GetField(kOptClearGrade), grade));
}

// The next demonstration's character: 0, 1, 2 in turn; 3 goes back to 0.
u32 NextDemoCharacter(u32 character) { return character == 0 ? 1 : character == 1 ? 2 : 0; }

void StopMusic() {
    TraceCall("music.Stop");
    theWorld.m_music.Stop();
}

void DrawBands() {
    TraceCall("bands.Draw");
    theWorld.m_bands.Draw();
}

void StepWorld() {
    TraceCall("world.UpdateWorld");
    UpdateWorld();
}

// The three sweeps of the play step.
void RunJudge() {
    CGameWorld& w = theWorld;
    TraceCall("judge.SweepPlayerSideVsEnemies");
    CCollisionJudge::SweepPlayerSideVsEnemies(&w.m_playerList, &w.m_enemyList);
    TraceCall("judge.SweepPlayerShotsVsEnemies");
    CCollisionJudge::SweepPlayerShotsVsEnemies(&w.m_playerShotList, &w.m_enemyList);
    TraceCall("judge.SweepPlayerSideVsEnemyShots");
    CCollisionJudge::SweepPlayerSideVsEnemyShots(&w.m_playerList, &w.m_enemyShotList);
}

}  // namespace

// ---- endings ----

bool CMainFrame::EnterEnding() {
    CGameWorld& w = theWorld;
    // Pictures, score, lives, emitters, bands and the recording carry over
    // from the game.
    ClearObjectLists();
    TraceCall("script.Start");
    w.m_script.Start(EndingSequence(m_mode));
    if (m_mode == kModeExtraEnding) SetScenePalette(2, 255);
    w.m_script.m_holds.Assign(0);
    w.m_script.Step();
    w.m_frameCount = 0;

    // A watched replay unlocks nothing.
    if (w.m_replaying == 0) {
        CBitFlags& options = w.m_options;
        if (m_mode == kModeFinalEnding) {
            options.Set(kOptSoundTest);
            if (w.m_lives.GetContinuesUsed() == 0) RaiseClearGrade(kGradeNoContinue);
            if (w.m_score.GetScore() > kHighScoreGrade) RaiseClearGrade(kGradeHighScore);
        }
        if (w.m_progress.Test(kProgSpecialEnding)) RaiseClearGrade(kGradeSpecialEnding);
        if (w.m_progress.Test(kProgSpecialCapture)) options.Set(kOptFourthCharacter);
    }

    m_playSpeed = 1;
    StartFrameTimer();
    return w.m_requests.m_bits == 0;
}

bool CMainFrame::StepEnding() {
    CGameWorld& w = theWorld;
    const bool shown = WaitForShownFrame(*this);
    if (shown) {
        TraceCall("frame.PresentFrame");
        PresentFrame();
    }

    TraceCall("script.Step");
    const bool finished = w.m_script.Step();
    ReadPlayInput();
    PutCursorBack();
    // Only the speed switch and the way out act here.
    const u8 code = w.m_pad.key;
    if (code == kKeyTab) m_playSpeed = m_playSpeed == 1 ? 8 : 1;
    if (code == kKeyEscape) w.m_requests.Set(kReqBack);

    w.m_frameCount += 1;
    if (shown) DrawBands();
    StepWorld();
    if (shown) {
        TraceCall("world.DrawEnding");
        w.m_emitters.Draw();
        w.m_effectList.Draw();
        w.m_overlayList.Draw();
        if (finished && m_mode != kModeExtraEnding) {
            w.m_score.Draw();
            w.m_lives.Draw();
        }
    }
    // The other two endings end through their scenes' own objects.
    if (m_mode == kModeExtraEnding && finished) w.m_requests.Set(kReqDone);
    NoteLogicFrame();
    return w.m_requests.m_bits == 0;
}

void CMainFrame::LeaveEnding() {
    CGameWorld& w = theWorld;
    StopMusic();
    StopFrameTimer();
    const bool playback = w.m_replaying != 0;
    // The recording went on from the game: the file holds the game and its
    // ending.
    if (!playback) w.m_replay.Save(kLastReplaySlot, w.m_score.GetScore(), nullptr);
    m_gameEntered = false;
    ShowBlackFrames();
    ReleaseSlots();
    const bool done = w.m_requests.LowestSetBit() == kReqDone;
    m_mode = NextModeAfter(m_mode);
    if (playback) {
        RestorePlaybackOptions();
    } else if (done) {
        w.m_options.SetField(kOptCharacter, kCharacterAfterEnding);
    }
}

// ---- demonstration ----

bool CMainFrame::EnterDemo() {
    CGameWorld& w = theWorld;
    w.m_demoRunning = 1;
    w.m_selection = w.m_options.m_bits;
    // A refused entry would play whatever the recorder held: the
    // demonstration ends at once instead.
    TraceCall("replay.LoadDemo");
    if (!w.m_replay.LoadDemo()) {
        w.m_requests.Set(kReqDone);
        return false;
    }
    ReplayHeader header{};
    w.m_replay.GetHeader(header);
    w.m_options.SetTo(kOptPractice, header.practice);
    w.m_options.SetTo(kOptKeyControl, header.keyControl);
    w.m_options.SetTo(kOptCaptureShield, header.captureShield);
    w.m_options.SetField(kOptCharacter, static_cast<u32>(header.character));
    ZeroPlayWords(header.level);
    // The demonstration is not a playback for the rest of the system.
    w.m_replaying = 0;

    SetScenePalette(1, -255);
    w.m_input.SetLocked(false);
    LoadModeSounds(kModeDemo);
    // The replay's frames survive the reset.
    TraceCall("world.ResetWorld");
    ResetWorld(header.bonusLevel, header.bonusCount, header.lives, header.continues);

    w.m_script.Start(header.sequence);
    w.m_script.m_holds.Assign(0);
    w.m_script.Step();
    StartFrameTimer();
    return w.m_requests.m_bits == 0;
}

bool CMainFrame::StepDemo() {
    CGameWorld& w = theWorld;
    TraceCall("frame.WaitFrame");
    WaitFrame();
    const bool drawn = !m_demoUndrawn;
    if (drawn) {
        TraceCall("frame.PresentFrame");
        PresentFrame();
    }

    TraceCall("script.Step");
    if (w.m_script.Step() && w.m_script.Finished()) w.m_requests.Set(kReqDone);

    TraceCall("replay.PlayFrame");
    PadState record{};
    w.m_replay.PlayFrame(record);
    const POINT anchor = {w.m_playerX, w.m_playerY};
    TraceCall("input.Poll");
    w.m_input.Poll(&w.m_pad, &anchor, &record);
    // Any live press ends the demonstration; the game sees the recorded buttons.
    if (w.m_pad.pressed1 != 0 || w.m_pad.pressed2 != 0) w.m_requests.Set(kReqBack);
    w.m_pad.button1 = record.button1;
    w.m_pad.button2 = record.button2;
    w.m_pad.pressed1 = record.pressed1;
    w.m_pad.pressed2 = record.pressed2;
    w.m_pad.released1 = record.released1;
    w.m_pad.released2 = record.released2;

    PutCursorBack();
    // The pause key does not pause a demonstration.
    if (w.m_pad.key != kKeyNone) {
        TraceCall("world.HandleSystemKey");
        HandleSystemKey(w.m_pad.key);
    }

    w.m_frameCount += 1;
    if (drawn) DrawBands();
    RunJudge();
    StepWorld();
    if (drawn) {
        TraceCall("world.DrawWorld");
        DrawWorld(true);
    }
    NoteLogicFrame();
    return w.m_requests.m_bits == 0;
}

void CMainFrame::LeaveDemo() {
    CGameWorld& w = theWorld;
    StopMusic();
    StopFrameTimer();
    ShowBlackFrames();
    ReleaseSlots();
    // The scripts and banners of the run changed options the player never
    // chose: all come back from before it.
    const u32 kept = w.m_selection;
    RestoreOptionsExceptSystemKeys(kept);
    const u32 lowest = w.m_requests.LowestSetBit();
    if (lowest == kReqBack || lowest == kReqDone) {
        CBitFlags before;
        before.Assign(kept);
        w.m_options.SetField(kOptCharacter, NextDemoCharacter(before.GetField(kOptCharacter)));
    }
    w.m_demoRunning = 0;
    m_mode = NextModeAfter(m_mode);
}

// ---- trial stage ----

bool CMainFrame::EnterTrial() {
    CGameWorld& w = theWorld;
    w.m_frameCount = 0;
    SetScenePalette(1, 0);
    for (std::size_t i = 0; i < std::size(kTrialSlots); ++i) {
        TraceCall("screen.LoadSlot");
        if (!w.m_screen.LoadSlot(kTrialSlots[i], kTrialPictures[i]) ||
            !w.m_screen.SetColorKey(kTrialSlots[i], 0))
            w.m_requests.Set(kReqPictureFailed);
    }
    w.m_input.SetMode(kTrialInputRow, 0, 0, false);
    w.m_input.SetLocked(false);
    LoadModeSounds(kModeTrial);
    TraceCall("world.ResetWorld");
    ResetWorld(0, 0, 0, 0);
    w.m_taskList.Add(MakeSpawnRecord(0, 0, kTaskTrial, 0));
    StartFrameTimer();
    return w.m_requests.m_bits == 0;
}

bool CMainFrame::StepTrial() {
    CGameWorld& w = theWorld;
    TraceCall("frame.WaitFrame");
    WaitFrame();
    TraceCall("frame.PresentFrame");
    PresentFrame();
    const POINT anchor = {w.m_playerX, w.m_playerY};
    TraceCall("input.Poll");
    w.m_input.Poll(&w.m_pad, &anchor, nullptr);
    PutCursorBack();
    TraceCall("world.HandleSystemKey");
    HandleSystemKey(w.m_pad.key);

    w.m_frameCount += 1;
    DrawBands();
    TraceCall("judge.SweepPlayerSideVsEnemies");
    CCollisionJudge::SweepPlayerSideVsEnemies(&w.m_playerList, &w.m_enemyList);
    TraceCall("judge.SweepPlayerShotsVsEnemies");
    CCollisionJudge::SweepPlayerShotsVsEnemies(&w.m_playerShotList, &w.m_enemyList);
    StepWorld();
    // No emitters, enemy shots, overlays or displays.
    TraceCall("world.DrawTrial");
    w.m_effectList.Draw();
    w.m_enemyList.Draw();
    w.m_playerList.Draw();
    w.m_playerShotList.Draw();

    if (w.m_continuePrompt != 0) {
        while (StepContinueDialog()) {
        }
    }
    NoteLogicFrame();
    return w.m_requests.m_bits == 0;
}

void CMainFrame::LeaveTrial() {
    StopMusic();
    StopFrameTimer();
    ShowBlackFrames();
    ReleaseSlots();
    m_mode = NextModeAfter(m_mode);
}
