// The game and the replay playback on the headless host: the next-mode rule,
// the start values, Enter, the play step and its speeds, the playback input
// and speed line, the pause, the continue question, the script's end, Leave
// and exact replays.
#include "flow/modes/game_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/game_world.h"
#include "engine/platform/input_device.h"
#include "flow/replay/replay_recorder.h"
#include "tests/support/game_mode_fixture.h"
#include "tests/support/mode_rig_test.h"
#include "tests/support/script_writer.h"
#include "world/effects/effect_family41.h"
#include "world/objects/call_trace.h"
#include "world/objects/world_digest.h"

namespace {

using fixtures::GameModeRig;
using scriptfile::ScriptWriter;

// Button numbers as SetMouseButton and TapButton take them: number 0 arrives in the pad as button1
// and pressed1, number 1 as button2.
constexpr u8 kScanMouseButton1 = 0;
constexpr u8 kScanMouseButton2 = 1;

// Script ids of the sequences used here.
constexpr u16 kFirstStageScript = 45;
constexpr u16 kFinalBossScript = 60;

// W() and the file-level helpers' theWorld reach the same world, so a helper can load a recording
// that the test then plays. MakeRig replaces the rig inside a test when a case needs an untouched
// one.
class GameModeTest : public fixtures::ModeRigTest {
  protected:
    // The trace entries of the play step itself (not those of the world's parts).
    std::vector<std::string> StepCalls() const {
        // The recorder and the bands are named by full call, so that their other traced calls
        // don't show up in the expected order. The remaining prefixes let through each call of
        // their group.
        return CallsStartingWith({"frame.", "game.", "input.", "replay.RecordFrame",
                                  "replay.PlayFrame", "host.", "bands.Draw", "judge.", "world."});
    }
};

// ---- next mode ----

TEST_F(GameModeTest, NextModeByTheLowestRequestBit) {
    // One row is the full input of the rule: besides the mode and the request bits, the next mode
    // depends on the replaying flag, the practice option and the practice selection.
    struct Case {
        i32 mode;
        u32 requests;
        u8 replaying;
        u32 options;
        u32 selection;
        i32 next;
    };
    // 255 comes out both for a failed request and for a mode or request without a rule, such as
    // kReqRecords in mode 4. The three mode 12 rows with kReqDone differ in one half of the
    // selection each: only stage 8 with sub-option 2 (0x20008) leads to mode 15, while 0x10008 and
    // 0x20007 start a game.
    const Case cases[] = {
        {1, kReqClose, 0, 0, 0, 0},
        {1, kReqBack, 0, 0, 0, 0},
        {1, kReqDone, 0, 0, 0, 2},
        {1, 0, 0, 0, 0, 255},
        {1, kReqDemo, 0, 0, 0, 255},
        {2, kReqClose, 0, 0, 0, 0},
        {2, kReqBack, 0, 0, 0, 0},
        {2, kReqDone, 0, 0, 0, 3},
        {3, kReqClose, 0, 0, 0, 0},
        {3, kReqBack, 0, 0, 0, 0},
        {3, kReqDone, 0, 0, 0, 255},
        {3, kReqPlayerSelect, 0, 0, 0, 13},
        {3, kReqRecords, 0, 0, 0, 5},
        {3, kReqOptions, 0, 0, 0, 6},
        {3, kReqQuit, 0, 0, 0, 0},
        {3, kReqDemo, 0, 0, 0, 14},
        {4, kReqClose, 0, 0, 0, 0},
        {4, kReqBack, 0, 0, 0, 3},
        {4, kReqBack, 0, kOptPractice, 0, 12},
        {11, kReqBack, 1, kOptPractice, 0, 5},
        {4, kReqDone, 0, 0, 0, 3},
        {4, kReqDone, 0, kOptPractice, 0, 12},
        {11, kReqDone, 1, 0, 0, 5},
        {4, kReqEnding, 0, 0, 0, 8},
        {11, kReqFinalEnding, 1, 0, 0, 9},
        {4, kReqExtraEnding, 0, 0, 0, 10},
        {4, kReqRecords, 0, 0, 0, 255},
        {4, 0, 0, 0, 0, 255},
        {5, kReqClose, 0, 0, 0, 0},
        {5, kReqBack, 0, 0, 0, 3},
        {5, kReqDone, 0, 0, 0, 3},
        {5, kReqPlayReplay, 0, 0, 0, 11},
        {6, kReqBack, 0, 0, 0, 3},
        {6, kReqDone, 0, 0, 0, 3},
        {6, kReqQuit, 0, 0, 0, 255},
        {8, kReqClose, 0, 0, 0, 0},
        {8, kReqBack, 1, 0, 0, 3},
        {9, kReqDone, 0, 0, 0, 3},
        {10, kReqDone, 1, 0, 0, 5},
        {12, kReqBack, 0, 0, 0, 3},
        {12, kReqDone, 0, 0, 0x20008, 15},
        {12, kReqDone, 0, 0, 0x10008, 4},
        {12, kReqDone, 0, 0, 0x20007, 4},
        {13, kReqBack, 0, 0, 0, 3},
        {13, kReqDone, 0, 0, 0, 4},
        {13, kReqDone, 0, kOptPractice, 0, 12},
        {14, kReqBack, 0, 0, 0, 3},
        {14, kReqDone, 0, 0, 0, 2},
        {15, kReqBack, 0, 0, 0, 3},
        {15, kReqDone, 0, 0, 0, 3},
        {7, kReqDone, 0, 0, 0, 255},
        {16, kReqClose, 0, 0, 0, 255},
        // Priorities: a failure, then a close, then a back, then a done.
        {4, kReqPictureFailed | kReqClose, 0, 0, 0, 255},
        {3, kReqSoundFailed | kReqQuit, 0, 0, 0, 255},
        {4, kReqTimerFailed | kReqEnding, 0, 0, 0, 255},
        {5, kReqClose | kReqBack | kReqPlayReplay, 0, 0, 0, 0},
        {3, kReqBack | kReqPlayerSelect, 0, 0, 0, 0},
        {13, kReqBack | kReqDone, 0, kOptPractice, 0, 3},
        {5, kReqDone | kReqPlayReplay, 0, 0, 0, 3},
        {4, kReqEnding | kReqFinalEnding, 0, 0, 0, 8},
    };
    // The rows share one world, so each row assigns all four words anew; a bit left from the row
    // before would outrank or add to the row's own request.
    for (const Case& c : cases) {
        W().m_requests.Assign(c.requests);
        W().m_replaying = c.replaying;
        W().m_options.Assign(c.options);
        W().m_selection = c.selection;
        EXPECT_EQ(CMainFrame::NextModeAfter(c.mode), c.next)
            << "mode " << c.mode << " requests " << std::hex << c.requests;
    }
}

// ---- start values ----

TEST(GameStartValues, NormalGameAndEveryPracticeChoice) {
    // The stage and sub-option are packed into the selection; the other fields are what the header
    // must hold afterwards.
    struct Case {
        bool practice;
        i32 stage;
        i32 sub;
        u16 sequence;
        i16 level;
        i16 bonusCount;
        u16 bonusLevel;
        i8 lives;
        i8 continues;
    };
    // The normal game gets stage 3 and sub-option 2 on purpose: with practice off the selection
    // must have no effect, so sequence and level stay 0.
    std::vector<Case> cases = {{false, 3, 2, 0, 0, 0, 0, 6, 100}};
    // Practice stage index i with sub-options 0 to 3: level, bonus count, bonus level.
    const i16 level[4][8] = {{0, 20, 50, 80, 110, 140, 180, 220},
                             {15, 40, 90, 120, 180, 250, 350, 450},
                             {30, 70, 180, 250, 430, 570, 760, 950},
                             {1300, 1400, 1500, 1600, 1700, 1800, 1900, 2000}};
    // These tables are indexed by sub-option first, then by stage. Stage index 3 with sub-option 1
    // reads level 120, bonus count 40 and bonus level 5.
    const i16 bonus[4][8] = {{0, 5, 20, 25, 40, 55, 70, 80},
                             {0, 10, 30, 40, 60, 80, 100, 130},
                             {0, 15, 40, 60, 100, 140, 180, 220},
                             {110, 130, 150, 170, 190, 210, 230, 250}};
    const u16 bonusLevel[4][8] = {{0, 0, 2, 3, 5, 7, 10, 11},
                                  {0, 1, 4, 5, 8, 11, 12, 12},
                                  {0, 2, 5, 8, 12, 12, 12, 12},
                                  {12, 12, 12, 12, 12, 12, 12, 12}};
    // The sequence depends on the stage alone for sub-options 0 to 3, in steps of 4: stage index 3
    // gives 11 + 3 * 4 = 23. Sub-option 4 takes its sequence from the second row, 56 + 3 * 4 = 68.
    const u16 sequence[8] = {11, 15, 19, 23, 27, 31, 35, 39};
    const u16 extraSequence[8] = {56, 60, 64, 68, 72, 76, 80, 84};
    for (i32 i = 0; i < 8; ++i) {
        for (i32 s = 0; s < 4; ++s)
            cases.push_back(
                {true, i, s, sequence[i], level[s][i], bonus[s][i], bonusLevel[s][i], -1, 0});
        // With sub-option 4 the stage changes only the sequence; level, bonus count and bonus
        // level are the same for all eight stages.
        cases.push_back({true, i, 4, extraSequence[i], 800, 100, 12, -1, 0});
    }
    // Stage index 8 follows no table: it has its own lives (10 or 40 instead of -1) and knows only
    // sub-options 0, 1 and 3. Sub-option 2 is refused below, as that choice goes to mode 15 and
    // starts no game.
    cases.push_back({true, 8, 0, 43, 400, 50, 0, 10, 0});
    cases.push_back({true, 8, 1, 46, 800, 100, 10, 40, 0});
    cases.push_back({true, 8, 3, 88, 350, 50, 0, 10, 0});
    for (const Case& c : cases) {
        ReplayHeader h{};
        // Packs the stage into the low and the sub-option into the high half, so 8/3 becomes
        // 0x30008. Both are non-negative here, so neither half spills into the other.
        const u32 selection = static_cast<u32>(c.stage) | (static_cast<u32>(c.sub) << 16);
        ASSERT_TRUE(FillGameStartValues(h, c.practice, selection)) << c.stage << "/" << c.sub;
        EXPECT_EQ(h.sequence, c.sequence) << c.stage << "/" << c.sub;
        EXPECT_EQ(h.level, c.level) << c.stage << "/" << c.sub;
        EXPECT_EQ(h.bonusCount, c.bonusCount) << c.stage << "/" << c.sub;
        EXPECT_EQ(h.bonusLevel, c.bonusLevel) << c.stage << "/" << c.sub;
        EXPECT_EQ(h.lives, c.lives) << c.stage << "/" << c.sub;
        EXPECT_EQ(h.continues, c.continues) << c.stage << "/" << c.sub;
    }
    // Choices no menu offers.
    for (const u32 selection : {0x20008u, 0x40008u, 0x00009u, 0x50000u, 0xFFFF0000u, 0x0000FFFFu}) {
        ReplayHeader h{};
        // A marker that no refused call may overwrite. The refused values cover a wrong sub-option
        // of stage 8, a stage and a sub-option one past the end, and halves of 0xFFFF, which read
        // as -1 because both are taken as signed 16-bit numbers.
        h.level = 77;
        EXPECT_FALSE(FillGameStartValues(h, true, selection)) << std::hex << selection;
        EXPECT_EQ(h.level, 77);
    }
}

TEST_F(GameModeTest, ALiveGameRecordsItsOptionsAndAPlaybackTakesTheHeaders) {
    // The character number is a field starting at bit 14, so 2u << 14 selects character 2.
    W().m_options.Assign(kDefaultOptions | kOptCaptureShield | kOptPractice | kOptKeyControl |
                         (2u << 14));
    W().m_selection = 0x00010003;  // stage index 3, sub-option 1
    ASSERT_TRUE(rig->Enter(kModeGame));
    ReplayHeader h{};
    W().m_replay.GetHeader(h);
    EXPECT_EQ(h.captureShield, 1);
    EXPECT_EQ(h.practice, 1);
    EXPECT_EQ(h.keyControl, 1);
    EXPECT_EQ(h.character, 2);
    EXPECT_EQ(h.sequence, 23);
    EXPECT_EQ(h.level, 120);
    // The level takes two steps: the start values go into the header, and the header's level into
    // the world. Both must agree, or a playback would start from another level than the live game.
    EXPECT_EQ(W().m_level, 120);
    EXPECT_EQ(W().m_script.Sequence(), 23);
    // Exactly four characters are compared, so the check doesn't depend on a terminator after
    // them.
    EXPECT_EQ(std::string(h.version, 4), "106A");
    rig->Leave();

    // The zeroed header has the shield, practice and key control flags off, while the options
    // below have them on. Only a playback that takes the header's flags can end with them clear.
    ReplayHeader played{};
    played.sequence = 0;
    played.character = 1;
    played.lives = 6;
    played.continues = 100;
    W().m_replay.SetHeader(played);
    W().m_options.Assign(kDefaultOptions | kOptCaptureShield | kOptPractice | kOptKeyControl);
    ASSERT_TRUE(rig->Enter(kModeReplay));
    EXPECT_FALSE(W().m_options.Test(kOptCaptureShield));
    EXPECT_FALSE(W().m_options.Test(kOptPractice));
    EXPECT_FALSE(W().m_options.Test(kOptKeyControl));
    EXPECT_EQ(W().m_options.GetField(kOptCharacter), 1u);
    EXPECT_EQ(W().m_lives.GetLives(), 6);
    EXPECT_EQ(W().m_lives.GetContinuesLeft(), 100);
}

// ---- enter ----

TEST_F(GameModeTest, EnterSetsTheGameUp) {
    // A live laser of the last scene counts itself off as the list is cleared.
    W().m_effectList.Add(MakeSpawnRecord(0, 0, kEffectLockOnLaser, 0));
    // The laser was added first and the count then put to 0, so its count-off takes the count
    // below zero. Enter has to clear the list before it zeroes the counts, or this wrapped value
    // would stay.
    W().m_liveLasers = 0;
    W().m_laserHits = 5;
    W().m_frameCount = 99;
    W().m_sightVisible = 0;
    W().m_speedRatio = 40;
    W().m_progress.Assign(kProgStageHold);
    W().m_timer.SetClock(12345);
    ASSERT_TRUE(rig->Enter(kModeGame));
    EXPECT_EQ(W().m_effectList.Count(), 0u);
    EXPECT_EQ(W().m_liveLasers, 0u);
    EXPECT_EQ(W().m_lasersFired, 0u);
    EXPECT_EQ(W().m_lasersPending, 0u);
    EXPECT_EQ(W().m_laserHits, 0u);
    // The frame count is still 0 although the script has already taken its first step inside
    // Enter: script frames run one ahead of logic frames from here on.
    EXPECT_EQ(W().m_frameCount, 0u);
    EXPECT_EQ(W().m_tickCount, 0u);
    EXPECT_EQ(W().m_replaying, 0);
    EXPECT_EQ(W().m_sightVisible, 1);
    EXPECT_EQ(W().m_progress.m_bits, 0u);
    // A bound instead of 0, because the timer is already running when Enter returns and the clock
    // may have moved on. The old 12345 would still be caught.
    EXPECT_LT(W().m_timer.GetClock(), 100u);
    EXPECT_EQ(W().m_speedRatio, 0u);
    EXPECT_EQ(rig->Frame().m_playSpeed, 1);
    EXPECT_EQ(W().m_screen.m_fadeLevel, -255);
    EXPECT_TRUE(W().m_timer.Running());
    // The first script step has run.
    EXPECT_EQ(W().m_script.m_frame, 1u);
    EXPECT_EQ(W().m_script.m_holds.m_bits, 0u);
}

TEST_F(GameModeTest, WhatIsHeldIntoEnter) {
    // A key held from the screen before gives no key code; a held button
    // gives its press on frame 0, as a playback of the game does.
    W().m_input.Poll(&W().m_pad, nullptr, nullptr);
    // The poll before this one saw nothing held, so the next poll reports the P key as newly
    // pressed. This proves the key would act if Enter did not swallow it.
    rig->Input().SetMouseButton(kScanMouseButton1, true);
    rig->Input().SetKey(kScanP, true);
    W().m_input.Poll(&W().m_pad, nullptr, nullptr);
    ASSERT_EQ(W().m_pad.key, kKeyPause);
    ASSERT_TRUE(rig->Enter(kModeGame));
    rig->Run(1);
    EXPECT_EQ(W().m_pad.key, kKeyNone);
    EXPECT_EQ(W().m_frameCount, 1u);
    EXPECT_EQ(W().m_pad.button1, 1);
    // The press edge has to appear on frame 0 in the live game because a playback starts with no
    // earlier button state and makes an edge from the first recorded frame. Otherwise the two
    // would differ on their first frame.
    EXPECT_EQ(W().m_pad.pressed1, 1);
    rig->Run(40);  // enough frames for the file to pack
    W().m_requests.Set(kReqBack);
    rig->Leave();

    ASSERT_TRUE(W().m_replay.Load(kLastReplaySlot, false, false));
    // With nothing held live, the button seen on the playback's first frame can only come from the
    // recording.
    rig->Input().ReleaseAll();
    ASSERT_TRUE(rig->Enter(kModeReplay));
    rig->Run(1);
    EXPECT_EQ(W().m_pad.button1, 1);
    EXPECT_EQ(W().m_pad.pressed1, 1);
}

TEST_F(GameModeTest, AMissingSampleEndsTheModeInTheFatalMode) {
    // Entry 39 without any bytes makes the sample load fail, which Enter reports as
    // kReqSoundFailed.
    MakeRig({{39, {}}});
    Trace();
    EXPECT_FALSE(rig->Enter(kModeGame));
    EXPECT_TRUE(W().m_requests.Test(kReqSoundFailed));
    // Run returns the number of logic frames it ran; a mode whose Enter failed gets none.
    EXPECT_EQ(rig->Run(5), 0);
    // Not even the script step that belongs to Enter may run after the failure.
    EXPECT_EQ(Count("game.StepGameScript"), 0);
    // Leave is called after a failed Enter too, since it is Leave that turns the request bits into
    // the next mode.
    rig->Leave();
    EXPECT_EQ(rig->Frame().m_mode, kModeFatal);
}

TEST_F(GameModeTest, ARefusedStartEndsWithBackBeforeTheWorldIsTouched) {
    // A practice choice no menu offers.
    W().m_options.Set(kOptPractice);
    W().m_selection = 0x40008;
    // A marker: a refused start has to return before it writes the level or anything else of the
    // play state.
    W().m_level = 33;
    EXPECT_FALSE(rig->Enter(kModeGame));
    EXPECT_EQ(W().m_requests.m_bits, kReqBack);
    EXPECT_EQ(W().m_level, 33);
    rig->Leave();
    // kReqBack leads to the practice menu here because kOptPractice is still set; without it the
    // same request would give the title.
    EXPECT_EQ(rig->Frame().m_mode, kModePracticeSelect);
    EXPECT_FALSE(rig->Folder().Has("rp_last.dat"));

    // A loaded header no game starts from.
    ReplayHeader bad{};
    bad.sequence = 10;  // the 0 that ends a run
    W().m_replay.SetHeader(bad);
    // The playback flag starts wrong and must be 1 even after a refused start. Leave reads it:
    // with the flag set kReqBack leads to the records, without it to the title or the practice
    // menu.
    W().m_replaying = 0;
    EXPECT_FALSE(rig->Enter(kModeReplay));
    EXPECT_EQ(W().m_replaying, 1);
    EXPECT_EQ(W().m_requests.m_bits, kReqBack);
    rig->Leave();
    EXPECT_EQ(rig->Frame().m_mode, kModeRecords);
    EXPECT_FALSE(rig->Folder().Has("rp_last.dat"));
}

// ---- the play step ----

TEST_F(GameModeTest, CallOrderOfAShownAndOfAnUnshownFrame) {
    ASSERT_TRUE(rig->Enter(kModeGame));
    // Set after Enter, which puts the speed back to 1. At speed 2, frame 0 is shown (0 % 2 is 0)
    // and frame 1 is not.
    rig->Frame().m_playSpeed = 2;
    Trace();
    rig->Run(1);  // frame 0: shown
    // The present comes at the start and the world is drawn at the end, so a picture drawn in one
    // shown frame reaches the screen in the next. The sweeps come before UpdateWorld, so hits are
    // judged on the positions from before this frame's moves.
    const std::vector<std::string> shown = {
        "frame.WaitFrame",
        "frame.PresentFrame",
        "game.StepGameScript",
        "input.Poll",
        "replay.RecordFrame",
        "host.PutCursorBack",
        "bands.Draw",
        "judge.SweepPlayerSideVsEnemies",
        "judge.SweepPlayerShotsVsEnemies",
        "judge.SweepPlayerSideVsEnemyShots",
        "world.UpdateWorld",
        "world.DrawWorld",
    };
    EXPECT_EQ(StepCalls(), shown);
    Trace();
    rig->Run(1);  // frame 1: not shown
    // Just the wait, the present and the two draws drop out. Input, recording, sweeps and the
    // update must stay on each frame, or the play speed would change the course of the game.
    const std::vector<std::string> unshown = {
        "game.StepGameScript",
        "input.Poll",
        "replay.RecordFrame",
        "host.PutCursorBack",
        "judge.SweepPlayerSideVsEnemies",
        "judge.SweepPlayerShotsVsEnemies",
        "judge.SweepPlayerSideVsEnemyShots",
        "world.UpdateWorld",
    };
    EXPECT_EQ(StepCalls(), unshown);
}

TEST_F(GameModeTest, ThePlaySpeedDecidesWaitsPresentsDrawsAndTicks) {
    // The expected counts for 16 logic frames. Speed 5 shows frames 0, 5, 10 and 15, so 4 waits
    // and 4 draws; speed 0 shows all 16 with four waits each, so 64 waits but only 16 presents.
    struct Case {
        i32 speed;
        u64 waits;
        u32 presents;
        int draws;
        u32 ticks;
    };
    // Sixteen logic frames each.
    const Case cases[] = {
        {1, 16, 16, 16, 16}, {8, 2, 2, 2, 2}, {0, 64, 16, 16, 64}, {5, 4, 4, 4, 4}};
    for (const Case& c : cases) {
        MakeRig();
        ASSERT_TRUE(rig->Enter(kModeGame));
        rig->Frame().m_playSpeed = c.speed;
        // Waits, presents and cursor put-backs are counted on from before the run, so they are
        // compared as differences. The frame and tick counts are zeroed by Enter and can be
        // compared directly.
        const u64 waits = rig->Frame().FramesWaited();
        const u32 presents = W().m_screen.m_presentCount;
        const u64 putBacks = rig->Host().m_cursorPutBacks;
        Trace();
        EXPECT_EQ(rig->Run(16), 16);
        EXPECT_EQ(rig->Frame().FramesWaited() - waits, c.waits) << c.speed;
        EXPECT_EQ(W().m_screen.m_presentCount - presents, c.presents) << c.speed;
        EXPECT_EQ(Count("world.DrawWorld"), c.draws) << c.speed;
        EXPECT_EQ(Count("bands.Draw"), c.draws) << c.speed;
        // Ticks follow the waits and not the logic frames: 64 at speed 0, only 2 at speed 8.
        EXPECT_EQ(W().m_tickCount, c.ticks) << c.speed;
        EXPECT_EQ(W().m_frameCount, 16u) << c.speed;
        EXPECT_EQ(Count("world.UpdateWorld"), 16) << c.speed;
        EXPECT_EQ(rig->Host().m_cursorPutBacks - putBacks, 16u) << c.speed;
        EXPECT_EQ(W().m_replay.m_position, 16u) << c.speed;
    }
}

// A live game of `frames` logic frames with moves and shots, saved as
// "rp_last.dat" by its Leave after Esc.
void RecordGame(GameModeRig& rig, int frames) {
    // A failed ASSERT in this helper leaves only the helper, not the test that called it, so the
    // caller still has to check that the file exists.
    ASSERT_TRUE(rig.Enter(kModeGame));
    theWorld.m_input.SetMode(8, 320, 240, false);
    // The event times are wait numbers, which match logic frames as long as the speed is 1. The
    // moves run from -1 to 1 across and from -2 to 2 down: f = 1 gives (0, -1), f = 8 gives (1,
    // 1).
    for (int f = 1; f < frames; f += 7) rig.MouseAt(static_cast<u64>(f), (f % 3) - 1, (f % 5) - 2);
    for (int f = 3; f < frames; f += 11) rig.TapButton(static_cast<u64>(f), 0);
    // The second button is held over several frames, unlike the taps, so the recording also has a
    // long press.
    rig.ButtonAt(20, 1, true);
    rig.ButtonAt(25, 1, false);
    // All frames must have run; a mode that ended early would leave a shorter recording than the
    // callers play back.
    ASSERT_EQ(rig.Run(frames), frames);
    theWorld.m_requests.Set(kReqBack);
    rig.Leave();
}

TEST_F(GameModeTest, AReplayAtSpeedEightEndsInTheSameDigestAsAtSpeedOne) {
    constexpr int kFrames = 80;
    RecordGame(*rig, kFrames);
    ASSERT_TRUE(rig->Folder().Has("rp_last.dat"));
    u64 ends[2] = {};
    for (int run = 0; run < 2; ++run) {
        // The file is loaded again for the second run, so both runs start from the same recorder
        // state.
        ASSERT_TRUE(W().m_replay.Load(kLastReplaySlot, false, false));
        ASSERT_TRUE(rig->Enter(kModeReplay));
        rig->Frame().m_playSpeed = run == 0 ? 1 : 8;
        // Run counts logic frames, not shown ones: the second run also takes 80 steps, though only
        // 10 of them are shown.
        ASSERT_EQ(rig->Run(kFrames), kFrames);
        ends[run] = WorldDigest();
        // The recorded shots must not be taken for the viewer's speed buttons, or the speed would
        // have changed by now.
        EXPECT_EQ(rig->Frame().m_playSpeed, run == 0 ? 1 : 8);
        W().m_requests.Set(kReqBack);
        rig->Leave();
    }
    EXPECT_EQ(ends[0], ends[1]);
}

// ---- playback input ----

// A playable header in the recorder and these recorded frames (button 1 held
// in the frames listed).
void LoadRecording(const std::vector<int>& button1Frames, int frames) {
    // The zeroed header stands for a normal game from sequence 0; lives and continues are filled
    // in to match what such a game starts with.
    ReplayHeader h{};
    h.lives = 6;
    h.continues = 100;
    theWorld.m_replay.SetHeader(h);
    for (int f = 0; f < frames; ++f) {
        const bool held =
            std::find(button1Frames.begin(), button1Frames.end(), f) != button1Frames.end();
        // The horizontal move cycles through -1, 0, 1 and 2, so a playback that is one frame off
        // shows up in dx at once.
        theWorld.m_replay.PutFrame(static_cast<u32>(f), f % 4 - 1, 0, held ? 1 : 0, 0);
    }
}

TEST_F(GameModeTest, PlaybackSpeedKeysAndTheRecordsButtons) {
    LoadRecording({2, 3, 4}, 40);
    ASSERT_TRUE(rig->Enter(kModeReplay));
    host::HeadlessInput& in = rig->Input();
    struct Step {
        int button;  // live button pressed for this frame (-1 none)
        u8 scan;     // key down for this frame (0 none)
        i32 speed;   // the speed after the frame
    };
    // Button 0 raises the speed by one, from 1 to 2 and 3; button 1 takes it from 3 to 0. Tab
    // gives 1 from 0, then switches between 8 and 1. The empty steps release everything, so that
    // the next step is a new press.
    const Step steps[] = {
        {0, 0, 2},         {-1, 0, 2}, {0, 0, 3},         {-1, 0, 3}, {1, 0, 0},         {-1, 0, 0},
        {-1, kScanTab, 1}, {-1, 0, 1}, {-1, kScanTab, 8}, {-1, 0, 8}, {-1, kScanTab, 1}, {-1, 0, 1},
    };
    int frame = 0;
    for (const Step& s : steps) {
        in.ReleaseAll();
        if (s.button >= 0) in.SetMouseButton(s.button, true);
        if (s.scan != 0) in.SetKey(s.scan, true);
        ASSERT_EQ(rig->Run(1), 1);
        EXPECT_EQ(rig->Frame().m_playSpeed, s.speed) << "frame " << frame;
        // The game sees the recorded buttons, not the live ones.
        const bool held = frame >= 2 && frame <= 4;
        EXPECT_EQ(W().m_pad.button1, held ? 1 : 0) << frame;
        // The edges come from comparing recorded frames: pressed at 2, released at 5. The live
        // presses on frames 0, 2 and 4 must add no edge of their own.
        EXPECT_EQ(W().m_pad.pressed1, frame == 2 ? 1 : 0) << frame;
        EXPECT_EQ(W().m_pad.released1, frame == 5 ? 1 : 0) << frame;
        EXPECT_EQ(W().m_pad.button2, 0) << frame;
        EXPECT_EQ(W().m_pad.dx, frame % 4 - 1) << frame;
        ++frame;
    }
    // Nothing is recorded over the loaded frames.
    ReplayFrame f;
    // On frame 3 no live button was down while the recording holds button 1, so a playback that
    // recorded its input would have left a 0 here.
    W().m_replay.GetFrame(f, 3);
    EXPECT_EQ(f.button1, 1);
}

TEST_F(GameModeTest, TheTabKeyAlsoSwitchesTheSpeedOfALiveGame) {
    ASSERT_TRUE(rig->Enter(kModeGame));
    rig->TapKey(1, kScanTab);
    rig->Run(2);
    EXPECT_EQ(rig->Frame().m_playSpeed, 8);
}

TEST_F(GameModeTest, TheSpeedLine) {
    // The input is the clock and the sync time; the expected results are the text and the stored
    // ratio, which is (sync - sync mark) * 100 / (clock - clock mark), at most 999.
    struct Case {
        u32 clock;
        u32 sync;
        const char* text;
        u32 ratio;
    };
    // From marks at 0: each case goes on from the one before.
    const Case cases[] = {
        {10000, 10000, "TM:00010 TS:00010 TA:100 ", 100},
        {12000, 10000, "TM:00012 TS:00010 TA:100 ", 100},  // sync unchanged: marks kept
        {15000, 15000, "TM:00015 TS:00015 TA:100 ", 100},  // 5000 over 5000
        {15000, 20000, "TM:00015 TS:00020 TA:100 ", 100},  // the clock stands: no division
        {15500, 25000, "TM:00015 TS:00025 TA:999 ", 999},  // 5000 * 100 / 500 = 1000: capped
        {25500, 30000, "TM:00025 TS:00030 TA:050 ", 50},
        {200000000, 40000000, "TM:99999 TS:40000 TA:019 ", 19},
        // (sync - mark) * 100 wraps at 32 bits: 1704982704 / 1000, capped.
        {200001000, 99999500, "TM:99999 TS:99999 TA:999 ", 999},
    };
    // The rows must run in this order, as each starts from the marks of the one before. Row two
    // keeps the clock mark at 10000, so row three gives 5000 * 100 / 5000 = 100; a mark moved to
    // 12000 would give 166. TM and TS are the times divided by 1000, rounded down and capped at
    // 99999.
    for (const Case& c : cases) {
        EXPECT_EQ(StepSpeedLine(c.clock, c.sync), c.text) << c.clock << " " << c.sync;
        EXPECT_EQ(W().m_speedRatio, c.ratio);
        // The sync mark moves even when the clock stands still and the ratio is kept; the fifth
        // row depends on it, counting 5000 from 20000 rather than 10000 from 15000.
        EXPECT_EQ(W().m_speedSyncMark, c.sync);
    }
    EXPECT_EQ(W().m_speedClockMark, 200001000u);
}

TEST_F(GameModeTest, TheSpeedLineIsDrawnOnlyInAPlaybackWithShowSpeed) {
    // The last pass is the playback with the line switched on, and the pixel check after the loops
    // reads the screen that pass leaves behind.
    for (const i32 mode : {kModeGame, kModeReplay}) {
        for (const u8 show : {0, 1}) {
            MakeRig();
            W().m_showSpeed = show;
            LoadRecording({}, 10);
            ASSERT_TRUE(rig->Enter(mode));
            Trace();
            rig->Run(3);
            EXPECT_EQ(Count("game.SpeedLine"), mode == kModeReplay && show != 0 ? 3 : 0)
                << mode << " " << +show;
        }
    }
    // On the bottom row: colour 180 behind the text.
    EXPECT_EQ(W().m_screen.BackBuffer()->Row(479)[639], 180);
}

// ---- pause ----

TEST_F(GameModeTest, APausePressedTwiceRunsNoLogicFrameAndRecordsNothing) {
    // The same game without a pause, for its digests.
    ASSERT_TRUE(rig->Enter(kModeGame));
    // Ten frames give the reference; the paused game below also comes to ten, as 4 + 1 + 5.
    rig->Run(10);
    const std::vector<u64> plain = rig->Digests();

    MakeRig();
    ASSERT_TRUE(rig->Enter(kModeGame));
    rig->Run(4);
    const u64 waits = rig->Frame().FramesWaited();
    // Waits are numbered from 0, so the current count is the number of the next wait, the one that
    // opens frame 4.
    rig->TapKey(waits, kScanP);      // the wait of frame 4 opens the pause
    rig->TapKey(waits + 5, kScanP);  // the pause's fifth wait ends it
    Trace();
    ASSERT_EQ(rig->Run(1), 1);
    // One wait of the frame itself and five inside the pause, all within a single logic frame. The
    // recorder moves on by one only, so a pause leaves no trace in a replay.
    EXPECT_EQ(rig->Frame().FramesWaited() - waits, 6u);
    EXPECT_EQ(W().m_frameCount, 5u);
    EXPECT_EQ(W().m_replay.m_position, 5u);
    EXPECT_EQ(Count("world.UpdateWorld"), 1);
    // Dimmed on the opening frame only, then back.
    EXPECT_EQ(Count("screen.SetPalette"), 2);
    EXPECT_EQ(W().m_screen.m_fadeLevel, 0);
    // The dimming may change only what is sent to the screen; the source palette must keep its
    // colours for the way back.
    EXPECT_EQ(W().m_screen.m_sourcePalette[254].red, 254);
    rig->Run(5);
    // Equal digests over all ten frames show that the pause changed nothing the game goes on from.
    EXPECT_EQ(rig->Digests(), plain);
}

TEST_F(GameModeTest, ACloseDuringThePauseEndsItAndTheMode) {
    ASSERT_TRUE(rig->Enter(kModeGame));
    rig->Run(2);
    const u64 waits = rig->Frame().FramesWaited();
    rig->TapKey(waits, kScanP);
    // The rig's own hook delivers the scheduled keys, so it is copied into the new one and called
    // first. Replacing it outright would lose the P key, and the pause would never open.
    rig->Frame().m_onFrameWaited = [this, inner = rig->Frame().m_onFrameWaited, waits](u64 wait) {
        inner(wait);
        if (wait == waits + 2) rig->Host().m_pendingClose = true;
    };
    Trace();
    // The close ends the pause at once, but the mode only after the frame the pause was opened in
    // has run to its end, hence 1 and not 0.
    EXPECT_EQ(rig->Run(10), 1);
    EXPECT_TRUE(rig->Ended());
    // The rest of the frame ran.
    EXPECT_EQ(W().m_frameCount, 3u);
    EXPECT_EQ(Count("world.UpdateWorld"), 1);
    EXPECT_EQ(Count("world.DrawWorld"), 1);
    EXPECT_EQ(W().m_requests.m_bits, kReqClose);
    rig->Leave();
    EXPECT_EQ(rig->Frame().m_mode, kModeExit);
}

// ---- continue question ----

class ContinueDialogTest : public GameModeTest {
  protected:
    // Opens the question as the end banner does, after `frames` frames.
    void Open() {
        // The lit choices (left half of the lower row) in colour 1, the
        // unlit ones in 2, the question in 3.
        ASSERT_TRUE(rig->WritePicture(14, 192, 160, [](int x, int y) -> u8 {
            // Each part of the picture gets its own colour, so single pixels of the back buffer
            // tell later which choice is drawn lit.
            if (y < 112) return 3;
            return x < 96 ? 1 : 2;
        }));
        // The question is drawn from slot 13, so the picture has to be there before the prompt
        // flag is set and the next frame runs.
        ASSERT_TRUE(W().m_screen.LoadSlot(13, 14));
        W().m_continuePrompt = 1;
    }
};

TEST_F(ContinueDialogTest, YesAndNoByCursorAndButton) {
    // The cursor starts at x = 320, and the answer is yes only left of it: -1 gives 319 and yes,
    // while 0 stays on 320 and means no.
    struct Case {
        i32 dx;
        bool yes;
    };
    for (const Case& c : {Case{-100, true}, Case{100, false}, Case{-1, true}, Case{0, false}}) {
        MakeRig();
        ASSERT_TRUE(rig->Enter(kModeGame));
        rig->Run(3);
        // A score other than 0 tells the answers apart: yes uses a continue and resets the score,
        // no leaves both alone.
        W().m_score.m_score = 1234;
        Open();
        const u64 waits = rig->Frame().FramesWaited();
        const u32 position = W().m_replay.m_position;
        rig->MouseAt(waits + 2, c.dx, 0);  // the dialog's first wait is waits + 1
        // The click comes on the dialog's fourth wait, two after the move, so the cursor is
        // already in place when the answer is taken.
        rig->TapButton(waits + 4, 0);
        Trace();
        ASSERT_EQ(rig->Run(1), 1);
        // The frame's own wait, then one per dialog frame: 4 of them.
        EXPECT_EQ(rig->Frame().FramesWaited() - waits, 5u) << c.dx;
        // Unlike a pause, the dialog records each of its frames: 1 + 4 = 5. A playback needs them
        // to give the same answer.
        EXPECT_EQ(W().m_replay.m_position - position, 5u) << c.dx;
        EXPECT_EQ(W().m_continuePrompt, 0);
        EXPECT_EQ(W().m_pad.cursorX, 320 + c.dx);
        EXPECT_EQ(W().m_lives.GetContinuesUsed(), c.yes ? 1u : 0u) << c.dx;
        EXPECT_EQ(W().m_score.GetScore(), c.yes ? 0u : 1234u) << c.dx;
        // The world is drawn again behind the question on each of the four dialog frames, plus
        // once for the frame itself.
        EXPECT_EQ(Count("world.DrawWorld"), 5);
        EXPECT_EQ(W().m_screen.m_fadeLevel, 0);
        // The lit choice stands where the cursor is.
        const CSurface* back = W().m_screen.BackBuffer();
        // The lit colour 1 has to be on the side of the answer and the unlit 2 on the other, so
        // the two checks swap together.
        EXPECT_EQ(back->Row(310)[220], c.yes ? 1 : 2) << c.dx;
        EXPECT_EQ(back->Row(310)[410], c.yes ? 2 : 1) << c.dx;
        EXPECT_EQ(back->Row(150)[300], 3);
    }
}

// ---- the script's end ----

struct ScriptEndCase {
    const char* what;
    bool practice;
    u32 selection;
    // Put into the world after Enter, together with the progress bits.
    u32 continuesUsed;
    u32 progress;
    int frames;         // frames run
    u32 requests;       // requests then
    i16 sequenceAfter;  // the script's sequence then
};

TEST_F(GameModeTest, TheEndOfASequence) {
    // Every script ends at once.
    std::map<u16, std::vector<u8>> entries;
    // The scripts end on their own frame 0, which Enter already runs, so the end rule applies from
    // the first play step.
    for (u16 id = 45; id <= 76; ++id) entries[id] = ScriptWriter().End(0).Bytes();
    // Without a continue the run goes to sequence 9 first, and a second frame then picks the
    // ending by the boss bit. With a continue the ending comes at once and the sequence stays 0.
    // Sequences 46 and 88 have endings of their own; other practice runs make no request, even
    // with the boss bit set and after 10 frames.
    const ScriptEndCase cases[] = {
        {"stages without a continue: the final boss", false, 0, 0, 0, 1, 0, 9},
        {"the final boss not beaten", false, 0, 0, 0, 2, kReqEnding, 9},
        {"the final boss beaten", false, 0, 0, kProgFinalBossBeaten, 2, kReqFinalEnding, 9},
        {"stages with a continue", false, 0, 1, 0, 1, kReqEnding, 0},
        {"special run 46", true, 0x10008, 0, 0, 1, kReqFinalEnding, 46},
        {"special run 88", true, 0x30008, 0, 0, 1, kReqExtraEnding, 88},
        {"another practice run", true, 0x10002, 0, kProgFinalBossBeaten, 10, 0, 19},
    };
    for (const ScriptEndCase& c : cases) {
        MakeRig(entries);
        W().m_options.SetTo(kOptPractice, c.practice ? 1 : 0);
        W().m_selection = c.selection;
        ASSERT_TRUE(rig->Enter(kModeGame)) << c.what;
        EXPECT_TRUE(W().m_script.Finished());
        // Both words are set only now because Enter starts them afresh; they must be in place
        // before the first Run, which reads them.
        W().m_lives.m_continuesTotal = c.continuesUsed;
        W().m_progress.Assign(c.progress);
        rig->Run(c.frames);
        EXPECT_EQ(W().m_requests.m_bits, c.requests) << c.what;
        EXPECT_EQ(W().m_script.Sequence(), c.sequenceAfter) << c.what;
    }
}

TEST_F(GameModeTest, AFailedPictureFinishesNoSequence) {
    // Only the first picture number is one that cannot be loaded, which is enough to fail the
    // whole load.
    std::array<u32, kScriptPictureSlots> ids{};
    ids.fill(5);
    ids[0] = 32;  // no such file in the folder
    MakeRig({{kFirstStageScript, ScriptWriter().LoadPictures(2, ids).End(3).Bytes()}});
    ASSERT_TRUE(rig->Enter(kModeGame));
    // Enter took script frame 0, so script frame 2 with the load falls in the second logic frame.
    // The mode stops there and the script's end at frame 3 is not reached.
    EXPECT_EQ(rig->Run(10), 2);
    EXPECT_EQ(W().m_requests.m_bits, kReqPictureFailed);
    EXPECT_EQ(W().m_script.Sequence(), 0);
    rig->Leave();
    EXPECT_EQ(rig->Frame().m_mode, kModeFatal);
}

// ---- leave ----

TEST_F(GameModeTest, AHandOverToAnEndingKeepsPicturesAndRecording) {
    // The two arrays go in pairs: the request at an index must lead to the mode at the same index.
    const u32 bits[] = {kReqEnding, kReqFinalEnding, kReqExtraEnding};
    const i32 modes[] = {kModeEnding, kModeFinalEnding, kModeExtraEnding};
    for (int i = 0; i < 3; ++i) {
        MakeRig();
        ASSERT_TRUE(rig->Enter(kModeGame));
        ASSERT_TRUE(rig->WritePicture(14, 192, 160, 9));
        ASSERT_TRUE(W().m_screen.LoadSlot(13, 14));
        rig->Run(6);
        W().m_requests.Set(bits[i]);
        const u32 presents = W().m_screen.m_presentCount;
        rig->Leave();
        EXPECT_EQ(rig->Frame().m_mode, modes[i]);
        // The ending takes over the recording still open, at position 6, so nothing is saved yet
        // and the pictures stay in their slots.
        EXPECT_FALSE(rig->Folder().Has("rp_last.dat"));
        EXPECT_EQ(W().m_screen.SlotPictureId(13), 14u);
        EXPECT_EQ(W().m_replay.m_position, 6u);
        // The timer is stopped even though the rest is handed over.
        EXPECT_FALSE(W().m_timer.Running());
        EXPECT_EQ(W().m_screen.m_presentCount, presents);
    }
}

TEST_F(GameModeTest, ANormalEndSavesTheLastReplayOutsidePlayback) {
    ASSERT_TRUE(rig->Enter(kModeGame));
    ASSERT_TRUE(rig->WritePicture(14, 192, 160, 9));
    ASSERT_TRUE(W().m_screen.LoadSlot(13, 14));
    // Wait 5 is the sixth, and its frame still runs to the end, so Run returns 6 and the saved
    // header counts 6 frames.
    rig->TapKey(5, kScanEscape);
    EXPECT_EQ(rig->Run(100), 6);
    // Set after the last frame, so the saved score shows that the header takes it at Leave and not
    // while playing.
    W().m_score.m_score = 4321;
    const u32 presents = W().m_screen.m_presentCount;
    rig->Leave();
    EXPECT_EQ(rig->Frame().m_mode, kModeTitle);
    // Unlike the hand-over to an ending, a normal end wipes the screen: two presents, and colour
    // 180 left in the back buffer.
    EXPECT_EQ(W().m_screen.m_presentCount - presents, 2u);
    EXPECT_EQ(W().m_screen.BackBuffer()->Row(100)[100], 180);
    EXPECT_EQ(W().m_screen.SlotPictureId(13), 0u);
    EXPECT_FALSE(W().m_timer.Running());
    ASSERT_TRUE(rig->Folder().Has("rp_last.dat"));
    ASSERT_TRUE(W().m_replay.Load(kLastReplaySlot, false, false));
    EXPECT_EQ(W().m_replay.m_header.score, 4321u);
    EXPECT_EQ(W().m_replay.m_header.frames, 6u);
    EXPECT_EQ(W().m_replay.m_header.lives, 6);
    EXPECT_EQ(W().m_replay.m_header.continues, 100);

    // A playback saves nothing.
    const std::vector<u8> saved = rig->Folder().Bytes("rp_last.dat");
    ASSERT_TRUE(rig->Enter(kModeReplay));
    rig->Run(3);
    W().m_requests.Set(kReqDone);
    rig->Leave();
    EXPECT_EQ(rig->Frame().m_mode, kModeRecords);
    EXPECT_EQ(rig->Folder().Bytes("rp_last.dat"), saved);
}

TEST_F(GameModeTest, AFailedTimerStopOutranksTheRequest) {
    ASSERT_TRUE(rig->Enter(kModeGame));
    rig->Run(2);
    W().m_requests.Set(kReqEnding);
    // The stop fails inside Leave, when an ending is already requested. Leave therefore has to
    // stop the timer before it picks the next mode, so that the failure bit can still win.
    rig->Host().m_failStopTick = true;
    rig->Leave();
    // Switched off again so that later stops of the timer succeed.
    rig->Host().m_failStopTick = false;
    EXPECT_TRUE(W().m_requests.Test(kReqTimerFailed));
    EXPECT_EQ(rig->Frame().m_mode, kModeFatal);
}

// ---- exact replay ----

TEST_F(GameModeTest, AReplayRepeatsTheGameFrameByFrame) {
    constexpr int kFrames = 120;
    constexpr int kDialogAfter = 60;
    const u32 player = kDefaultOptions | kOptBlink;
    // The game is played with other options than the player's: capture shield on and character 1.
    // The playback has to take these from the header, not from what is set when it starts.
    W().m_options.Assign(kDefaultOptions | kOptCaptureShield | (1u << 14));

    // The live game: moves, shots, a pause and the continue question at a fixed frame.
    ASSERT_TRUE(rig->Enter(kModeGame));
    W().m_input.SetMode(8, 320, 240, false);
    ScriptMovesAndShots(200);
    // The pause adds waits but no recorded frames, so the playback, which has no pause, must still
    // match frame by frame.
    rig->TapKey(30, kScanP);
    rig->TapKey(34, kScanP);
    ASSERT_EQ(rig->Run(kDialogAfter), kDialogAfter);
    ASSERT_TRUE(rig->WritePicture(14, 192, 160, 9));
    ASSERT_TRUE(W().m_screen.LoadSlot(13, 14));
    W().m_continuePrompt = 1;
    const u64 waits = rig->Frame().FramesWaited();
    rig->MouseAt(waits + 1, -150, 0);
    rig->TapButton(waits + 3, 0);
    ASSERT_EQ(rig->Run(kFrames - kDialogAfter), kFrames - kDialogAfter);
    EXPECT_EQ(W().m_lives.GetContinuesUsed(), 1u);
    const std::vector<u64> live = rig->Digests();
    // More than 120, since the frames of the continue question are recorded on top of the logic
    // frames.
    const u32 recorded = W().m_replay.m_position;
    W().m_requests.Set(kReqBack);
    rig->Leave();

    // The playback, from the saved file, with the player's own options.
    ASSERT_TRUE(W().m_replay.Load(kLastReplaySlot, false, false));
    EXPECT_EQ(W().m_replay.m_header.frames, recorded);
    W().m_options.Assign(player);
    // The rig goes on collecting digests in the same list, so the playback's part starts at this
    // index.
    const std::size_t before = rig->Digests().size();
    ASSERT_TRUE(rig->Enter(kModeReplay));
    EXPECT_EQ(W().m_options.GetField(kOptCharacter), 1u);
    EXPECT_TRUE(W().m_options.Test(kOptCaptureShield));
    W().m_input.SetMode(8, 320, 240, false);
    ASSERT_EQ(rig->Run(kDialogAfter), kDialogAfter);
    // The recording holds input only, not the prompt, so the question is opened again after the
    // same 60 frames. The answer then comes from the recorded cursor and click, with no live
    // input.
    W().m_continuePrompt = 1;
    ASSERT_EQ(rig->Run(kFrames - kDialogAfter), kFrames - kDialogAfter);
    EXPECT_EQ(W().m_lives.GetContinuesUsed(), 1u);
    // Ending on the same position shows that the dialog took as many recorded frames as in the
    // live game.
    EXPECT_EQ(W().m_replay.m_position, recorded);
    const std::vector<u64> played(rig->Digests().begin() + static_cast<std::ptrdiff_t>(before),
                                  rig->Digests().end());
    EXPECT_EQ(played, live);

    // F2 while watching: the music switch is the player's own choice.
    rig->TapKey(rig->Frame().FramesWaited(), kScanF1 + 1);
    rig->Run(2);
    W().m_requests.Set(kReqBack);
    rig->Leave();
    // Leave gives back the options from before the playback, without the header's shield and
    // character, but keeps the music switch made while watching. The exclusive or stands for that
    // single flipped bit.
    EXPECT_EQ(W().m_options.m_bits, player ^ kOptMusic);
}

}  // namespace
