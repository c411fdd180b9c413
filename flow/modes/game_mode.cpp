// The game and the replay playback (modes 4 and 11). A game starts from the
// start values of a replay header, recorded live or read back from a loaded
// replay; every logic frame then runs the script, the input, the collision
// judge and the world's update, while the play speed decides which frames
// wait, draw and present. The pause and the continue question run their own
// frames inside a play frame.
#include "flow/modes/game_mode.h"

#include <algorithm>
#include <cstdio>

#include "enemies/collision_judge.h"
#include "engine/app/game_world.h"
#include "engine/app/main_frame.h"
#include "world/objects/call_trace.h"
#include "world/world_frame.h"

namespace {

// Start level L[s][i] and bonus count B[s][i] of practice stage index i with
// sub-option s.
constexpr i16 kPracticeLevel[4][8] = {
    {0, 20, 50, 80, 110, 140, 180, 220},
    {15, 40, 90, 120, 180, 250, 350, 450},
    {30, 70, 180, 250, 430, 570, 760, 950},
    {1300, 1400, 1500, 1600, 1700, 1800, 1900, 2000},
};
// Both tables are indexed by sub-option 0 to 3 and stage 0 to 7. FillGameStartValues sorts out
// stage 8 and sub-option 4 before it reads them.
constexpr i16 kPracticeBonus[4][8] = {
    {0, 5, 20, 25, 40, 55, 70, 80},
    {0, 10, 30, 40, 60, 80, 100, 130},
    {0, 15, 40, 60, 100, 140, 180, 220},
    {110, 130, 150, 170, 190, 210, 230, 250},
};

struct StartValues {
    u16 sequence;
    i16 level;
    i16 bonusCount;
    u16 bonusLevel;
    i8 lives;
    i8 continues;
};

constexpr StartValues kNormalGame = {0, 0, 0, 0, 6, 100};
// Stage index 8 by sub-option; sub-option 2 is the trial stage, never a game.
constexpr StartValues kSpecialRun0 = {43, 400, 50, 0, 10, 0};
// The sequences of this run and the next are the two whose finish StepGameScript turns into an
// ending in practice. Changing one here means changing its constant below as well.
constexpr StartValues kSpecialRun1 = {46, 800, 100, 10, 40, 0};
constexpr StartValues kSpecialRun3 = {88, 350, 50, 0, 10, 0};

// This is both the number of stages in the tables and the stage index of the special runs, which
// lies one past the last table column.
constexpr i32 kPracticeStages = 8;
constexpr i32 kExtraSubOption = 4;
constexpr u16 kFinalBossSequence = 9;
constexpr u16 kSpecialFinalSequence = 46;
constexpr u16 kSpecialExtraSequence = 88;

// Option bits the system keys change, which a playback leaves as the player
// set them while watching.
constexpr u32 kSystemKeyOptions = kOptMusic | kOptSoundMode | kOptPageFlip | kOptRemap | kOptBlink;

// The continue question in graphics slot 13: where its pieces stand and
// their sources.
constexpr i32 kDialogSlot = 13;
constexpr i32 kDialogInputRow = 5;
constexpr i32 kScreenMiddleX = 320;
// Right and bottom name the last pixel of a piece: one answer ends at 47 and the next begins at
// 48. The question is 192 wide and drawn at 224, which centres it on 320.
constexpr RECT kQuestionSource = {0, 64, 191, 111};
constexpr POINT kQuestionAt = {224, 136};
constexpr POINT kYesAt = {200, 296};
constexpr RECT kYesLit = {0, 112, 47, 159};
constexpr RECT kYesUnlit = {96, 112, 143, 159};
constexpr POINT kNoAt = {392, 296};
constexpr RECT kNoLit = {48, 112, 95, 159};
constexpr RECT kNoUnlit = {144, 112, 191, 159};

// The speed line of a playback: bottom left, 12 pixels high.
constexpr i32 kSpeedLineY = 468;
constexpr i32 kSpeedLineSize = 12;
constexpr i32 kSpeedLineColour = 217;
constexpr i32 kSpeedLineBackground = 180;
// Divided by 1000 this gives 99999, the most that the five digits of the speed line can hold.
constexpr u32 kSpeedTimeCap = 99999000;
constexpr u32 kSpeedRatioCap = 999;

constexpr i32 kSlowWaits = 4;

// Only the start values are written. The character and the option flags that EnterGame has already
// put into the header stay as they are.
void Put(ReplayHeader& header, const StartValues& v) {
    header.sequence = v.sequence;
    header.level = v.level;
    header.bonusCount = v.bonusCount;
    header.bonusLevel = v.bonusLevel;
    header.lives = v.lives;
    header.continues = v.continues;
}

void Draw(i32 slot, const POINT& at, const RECT& source) {
    theWorld.m_screen.DrawKeyed(&at, slot, &source);
}

}  // namespace

// Returns false for a selection without a game and leaves the header untouched in that case.
// Outside practice the selection is not looked at.
bool FillGameStartValues(ReplayHeader& header, bool practice, u32 selection) {
    if (!practice) {
        Put(header, kNormalGame);
        return true;
    }
    const i32 stage = SelectionStage(selection);
    const i32 sub = SelectionSubOption(selection);
    // This check lets through stage 8 and sub-option 4, neither of which exists in the tables, so
    // both must be dealt with before the table lookup further down.
    if (stage < 0 || stage > kPracticeStages || sub < 0 || sub > kExtraSubOption) return false;
    if (stage == kPracticeStages) {
        switch (sub) {
            case 0:
                Put(header, kSpecialRun0);
                return true;
            case 1:
                Put(header, kSpecialRun1);
                return true;
            case 3:
                Put(header, kSpecialRun3);
                return true;
            default:
                return false;
        }
    }
    // The sequences run from 56 for stage 0 to 84 for stage 7, four apart. The other practice runs
    // use 11 to 39 in the same way.
    if (sub == kExtraSubOption) {
        Put(header, {static_cast<u16>(56 + 4 * stage), 800, 100, 12, -1, 0});
        return true;
    }
    // The bonus level is a seventh of the bonus count, rounded down and held at 12. Sub-option 1
    // at stage 4 gives sequence 27, level 180, bonus 60 and bonus level 8; with a bonus of 220 the
    // quotient 31 becomes 12.
    const i16 bonus = kPracticeBonus[sub][stage];
    Put(header, {static_cast<u16>(11 + 4 * stage), kPracticeLevel[sub][stage], bonus,
                 static_cast<u16>(std::min(bonus / 7, 12)), -1, 0});
    return true;
}

// The ratio compares how far the two times have moved since the last change of sync, not since the
// start. An advance of 500 in sync against 400 on the clock shows as 125.
std::string StepSpeedLine(u32 clock, u32 sync) {
    CGameWorld& w = theWorld;
    if (sync != w.m_speedSyncMark) {
        // If the clock has not moved there is nothing to divide by, so the old ratio stays on
        // display. The marks below still move on to the new sync.
        if (clock != w.m_speedClockMark) {
            const u32 ratio = (sync - w.m_speedSyncMark) * 100u / (clock - w.m_speedClockMark);
            w.m_speedRatio = ratio >= 1000 ? kSpeedRatioCap : ratio;
        }
        w.m_speedClockMark = clock;
        w.m_speedSyncMark = sync;
    }
    char text[64];
    std::snprintf(text, sizeof text, "TM:%05d TS:%05d TA:%03d ",
                  static_cast<int>(std::min(clock, kSpeedTimeCap) / 1000),
                  static_cast<int>(std::min(sync, kSpeedTimeCap) / 1000),
                  static_cast<int>(w.m_speedRatio));
    return text;
}

bool CMainFrame::EnterGame() {
    CGameWorld& w = theWorld;
    const bool playback = m_mode == kModeReplay;
    // Stays false until ResetWorld has run. LeaveGame saves only when it is set, so a refused
    // start cannot overwrite the last replay.
    m_gameEntered = false;
    w.m_replaying = playback ? 1 : 0;

    // A refused start ends here, before the world is touched.
    ReplayHeader header{};
    if (playback) {
        // Kept before the header is checked, because LeaveGame restores these options on the way
        // out of a refused playback too.
        m_playbackOptions = w.m_options.m_bits;
        w.m_replay.GetHeader(header);
        if (!IsPlayableHeader(header)) {
            w.m_requests.Set(kReqBack);
            return false;
        }
    } else {
        header.captureShield = w.m_options.Test(kOptCaptureShield) ? 1 : 0;
        header.practice = w.m_options.Test(kOptPractice) ? 1 : 0;
        header.keyControl = w.m_options.Test(kOptKeyControl) ? 1 : 0;
        header.character = static_cast<i8>(w.m_options.GetField(kOptCharacter));
        if (!FillGameStartValues(header, header.practice != 0, w.m_selection)) {
            w.m_requests.Set(kReqBack);
            return false;
        }
        w.m_replay.SetHeader(header);
    }

    // The game plays as the header says.
    w.m_options.SetTo(kOptPractice, header.practice);
    w.m_options.SetTo(kOptKeyControl, header.keyControl);
    w.m_options.SetField(kOptCharacter, static_cast<u32>(header.character));
    w.m_options.SetTo(kOptCaptureShield, header.captureShield);

    // Must follow the option changes above, so that the world is set up with the character and
    // flags of the header and not with those of the player.
    ResetWorld(header.bonusLevel, header.bonusCount, header.lives, header.continues);
    m_gameEntered = true;

    // After the reset: the lasers cleared with the effect list have already
    // counted themselves off.
    ZeroPlayWords(header.level);

    SetScenePalette(1, -255);

    // A button held from the screen before gives no press on the first frame.
    w.m_input.SetLocked(true);
    w.m_input.SetCursor(0, 0);
    w.m_input.Poll(&w.m_pad, nullptr, nullptr);
    w.m_input.SetLocked(false);

    LoadModeSounds(m_mode);

    w.m_script.Start(header.sequence);
    w.m_script.m_holds.Assign(0);
    // The first script step is made here, before the first frame. A request it raises, such as a
    // failed picture, makes this function return false.
    w.m_script.Step();

    m_playSpeed = 1;
    StartFrameTimer();
    return w.m_requests.m_bits == 0;
}

// In a playback the recorded frame is fetched first, because Poll needs it. In a live game the pad
// is recorded after the poll, so the file holds what the game is about to act on.
void CMainFrame::ReadPlayInput() {
    CGameWorld& w = theWorld;
    const POINT anchor = {w.m_playerX, w.m_playerY};
    if (w.m_replaying != 0) {
        TraceCall("replay.PlayFrame");
        PadState record{};
        w.m_replay.PlayFrame(record);
        TraceCall("input.Poll");
        w.m_input.Poll(&w.m_pad, &anchor, &record);
        // The live buttons set the speed; the game sees the recorded ones.
        if (w.m_pad.pressed1 != 0) m_playSpeed += 1;
        // Checked after the first button, so pressing both together gives speed 0. From there the
        // first button leads back to 1, then 2 and so on.
        if (w.m_pad.pressed2 != 0) m_playSpeed = 0;
        // From here on the pad carries the recorded buttons. Without these lines the clicks that
        // set the speed would also act in the replayed game and send it off its course.
        w.m_pad.button1 = record.button1;
        w.m_pad.button2 = record.button2;
        w.m_pad.pressed1 = record.pressed1;
        w.m_pad.pressed2 = record.pressed2;
        w.m_pad.released1 = record.released1;
        w.m_pad.released2 = record.released2;
    } else {
        TraceCall("input.Poll");
        w.m_input.Poll(&w.m_pad, &anchor, nullptr);
        TraceCall("replay.RecordFrame");
        w.m_replay.RecordFrame(w.m_pad);
    }
}

void ZeroPlayWords(i16 level) {
    CGameWorld& w = theWorld;
    w.m_releaseLasers = 0;
    w.m_liveLasers = 0;
    w.m_lasersFired = 0;
    w.m_lasersPending = 0;
    w.m_laserHits = 0;
    // With the count at 0 the first frame is shown at every speed, since 0 leaves no remainder.
    w.m_frameCount = 0;
    w.m_tickCount = 0;
    w.m_level = level;
    w.m_shotsSuppressed = 0;
    w.m_podsRecall = 0;
    w.m_continuePrompt = 0;
    w.m_progress.Assign(0);
    w.m_sightVisible = 1;
    w.m_timer.SetClock(0);
    w.m_speedClockMark = 0;
    w.m_speedSyncMark = 0;
    w.m_speedRatio = 0;
}

bool WaitForShownFrame(CMainFrame& frame) {
    CGameWorld& w = theWorld;
    const i32 speed = frame.m_playSpeed;
    // The test for 0 and below comes first and also keeps the remainder from dividing by zero. At
    // speed 3, frames 0, 3, 6 and so on are shown.
    const bool shown = speed <= 0 || w.m_frameCount % static_cast<u32>(speed) == 0;
    if (!shown) return false;
    const i32 waits = speed == 0 ? kSlowWaits : 1;
    for (i32 i = 0; i < waits; ++i) {
        TraceCall("frame.WaitFrame");
        frame.WaitFrame();
        // Ticks count waits while m_frameCount counts logic frames. At speed 0 a frame adds 4
        // ticks, at speed 8 eight frames add 1.
        w.m_tickCount += 1;
    }
    return true;
}

bool CMainFrame::StepGame() {
    CGameWorld& w = theWorld;
    // Decided once, before m_frameCount moves on further down. The same answer must govern the
    // present at the start and the drawing at the end, or a picture would be presented half drawn.
    const bool shown = WaitForShownFrame(*this);

    if (shown) {
        if (w.m_showSpeed != 0 && w.m_replaying != 0) {
            TraceCall("game.SpeedLine");
            const std::string line = StepSpeedLine(w.m_timer.GetClock(), w.m_replay.SyncTime());
            w.m_screen.DrawText(0, 0, kSpeedLineY, line.c_str(), kSpeedLineSize, kSpeedLineColour,
                                kSpeedLineBackground);
        }
        TraceCall("frame.PresentFrame");
        // The world is drawn at the end of a frame, so this puts up the picture made by the last
        // shown frame, with the speed line on top.
        PresentFrame();
    }

    TraceCall("game.StepGameScript");
    StepGameScript();
    ReadPlayInput();
    PutCursorBack();

    const u8 code = w.m_pad.key;
    if (code != kKeyNone) {
        TraceCall("world.HandleSystemKey");
        HandleSystemKey(code);
        if (code == kKeyPause) {
            while (StepPause()) {
            }
        } else if (code == kKeyTab) {
            // Tab switches between 1 and 8. From any other speed, such as 0 or 3 in a playback, it
            // goes to 1 first.
            m_playSpeed = m_playSpeed == 1 ? 8 : 1;
        }
    }

    w.m_frameCount += 1;
    if (shown) {
        TraceCall("bands.Draw");
        w.m_bands.Draw();
    }

    TraceCall("judge.SweepPlayerSideVsEnemies");
    CCollisionJudge::SweepPlayerSideVsEnemies(&w.m_playerList, &w.m_enemyList);
    TraceCall("judge.SweepPlayerShotsVsEnemies");
    CCollisionJudge::SweepPlayerShotsVsEnemies(&w.m_playerShotList, &w.m_enemyList);
    TraceCall("judge.SweepPlayerSideVsEnemyShots");
    CCollisionJudge::SweepPlayerSideVsEnemyShots(&w.m_playerList, &w.m_enemyShotList);

    TraceCall("world.UpdateWorld");
    // The update runs on skipped frames too. Speed may change only what is shown, never what
    // happens, or a replay would depend on how it was watched.
    UpdateWorld();
    if (shown) {
        TraceCall("world.DrawWorld");
        DrawWorld(true);
    }

    // The question is asked after the world's update and holds this frame until it is answered or
    // a request ends the game.
    if (w.m_continuePrompt != 0) {
        while (StepContinueDialog()) {
        }
    }
    NoteLogicFrame();
    return w.m_requests.m_bits == 0;
}

void CMainFrame::StepGameScript() {
    CGameWorld& w = theWorld;
    if (!w.m_script.Step()) return;
    // A failed picture stops the script without finishing its sequence.
    if (!w.m_script.Finished() || w.m_requests.Test(kReqPictureFailed)) return;
    const i16 sequence = w.m_script.Sequence();
    if (!w.m_options.Test(kOptPractice)) {
        if (sequence == 0) {
            // Only a game without a continue goes on to the final boss. With one used it ends
            // here, with the clear bonus and the plain ending.
            if (w.m_lives.GetContinuesUsed() == 0) {
                w.m_script.Start(kFinalBossSequence);
                w.m_script.m_holds.Assign(0);
            } else {
                w.m_score.AddClearBonus();
                w.m_requests.Set(kReqEnding);
            }
        } else if (sequence == kFinalBossSequence) {
            w.m_score.AddClearBonus();
            w.m_requests.Set(w.m_progress.Test(kProgFinalBossBeaten) ? kReqFinalEnding
                                                                     : kReqEnding);
        }
        return;
    }
    // A practice run's own scripts end it through the end banner.
    if (sequence == kSpecialFinalSequence) w.m_requests.Set(kReqFinalEnding);
    if (sequence == kSpecialExtraSequence) w.m_requests.Set(kReqExtraEnding);
}

// Returns true while the pause lasts. The key is polled anew on each call, so the press that
// opened the pause is replaced before the test for the press that closes it. A request, for
// example from a system key, ends the pause as well.
bool CMainFrame::StepPause() {
    CGameWorld& w = theWorld;
    // Dimmed once, on the frame that opened the pause.
    if (w.m_pad.key == kKeyPause) SetScenePalette(2, 0);
    TraceCall("frame.WaitFrame");
    WaitFrame();
    w.m_input.PollKeys(&w.m_pad);
    PutCursorBack();
    HandleSystemKey(w.m_pad.key);
    if (w.m_requests.m_bits == 0 && w.m_pad.key != kKeyPause) return true;
    SetScenePalette(1, 0);
    return false;
}

bool CMainFrame::StepContinueDialog() {
    CGameWorld& w = theWorld;
    if (w.m_continuePrompt != 0) {
        w.m_input.SetMode(kDialogInputRow, 320, 240, false);
        SetScenePalette(2, 0);
        // Cleared at once so that the input mode and the dimming are set on the first call only,
        // and StepGame does not ask again on the next frame.
        w.m_continuePrompt = 0;
    }
    TraceCall("frame.WaitFrame");
    WaitFrame();
    TraceCall("frame.PresentFrame");
    PresentFrame();
    // The answer is read through the same path as play, so these frames are recorded too and a
    // playback gives the recorded answer at the same point.
    ReadPlayInput();
    PutCursorBack();
    HandleSystemKey(w.m_pad.key);
    TraceCall("bands.Draw");
    w.m_bands.Draw();
    TraceCall("world.DrawWorld");
    DrawWorld(true);

    // The middle column itself belongs to No: a cursor at 319 lights Yes, one at 320 lights No.
    const bool yesSide = w.m_pad.cursorX < kScreenMiddleX;
    Draw(kDialogSlot, kQuestionAt, kQuestionSource);
    Draw(kDialogSlot, kYesAt, yesSide ? kYesLit : kYesUnlit);
    Draw(kDialogSlot, kNoAt, yesSide ? kNoUnlit : kNoLit);

    const bool chosen = w.m_pad.pressed1 != 0;
    if (w.m_requests.m_bits == 0 && !chosen) return true;
    SetScenePalette(1, 0);
    // A request closes the question without an answer, and then neither lives nor score change.
    // Choosing No changes nothing here either.
    if (chosen && yesSide) {
        w.m_lives.Continue();
        w.m_score.OnContinue();
    }
    return false;
}

void CMainFrame::LeaveGame() {
    CGameWorld& w = theWorld;
    w.m_music.Stop();
    // A failed stop outranks the request that ended the game.
    StopFrameTimer();
    // Compared as a single bit, so an ending is taken only if no lower request is set. A lower
    // one, such as a failure while stopping the timer, leads to the full way out below.
    const u32 lowest = w.m_requests.LowestSetBit();
    if (lowest == kReqEnding || lowest == kReqFinalEnding || lowest == kReqExtraEnding) {
        // The ending goes on with the pictures and the recording; it puts
        // back a playback's options itself.
        m_mode = NextModeAfter(m_mode);
        return;
    }
    if (m_gameEntered && w.m_replaying == 0)
        w.m_replay.Save(kLastReplaySlot, w.m_score.GetScore(), nullptr);
    m_gameEntered = false;
    ShowBlackFrames();
    ReleaseSlots();
    // Must come before the mode changes on the next line, as the test depends on the mode being
    // left.
    if (m_mode == kModeReplay) RestorePlaybackOptions();
    m_mode = NextModeAfter(m_mode);
}

void CMainFrame::RestorePlaybackOptions() { RestoreOptionsExceptSystemKeys(m_playbackOptions); }

void CMainFrame::RestoreOptionsExceptSystemKeys(u32 kept) {
    CBitFlags& options = theWorld.m_options;
    // If the player turned the music off while watching, it stays off, while the character and
    // practice bits come back from the kept word.
    options.Assign((kept & ~kSystemKeyOptions) | (options.m_bits & kSystemKeyOptions));
}
