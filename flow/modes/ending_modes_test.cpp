// The endings, the demonstration and the trial stage's mode on the headless
// host: Enter, the frame, Leave, the unlocks, the demonstration's exact
// playback of a recorded game and what it leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/game_app.h"
#include "engine/app/game_world.h"
#include "engine/platform/input_device.h"
#include "flow/replay/replay_recorder.h"
#include "flow/tasks/trial_stage.h"
#include "tests/support/game_mode_fixture.h"
#include "tests/support/mode_rig_test.h"
#include "tests/support/replay_writer.h"
#include "tests/support/script_writer.h"
#include "world/effects/effect_family41.h"
#include "world/objects/call_trace.h"

namespace {

using fixtures::GameModeRig;
using fixtures::ReplayFileSpec;
using scriptfile::ScriptWriter;

// Script ids of the ending sequences 90, 92 and 98.
constexpr u16 kEndingScript = 61;
constexpr u16 kFinalEndingScript = 62;
constexpr u16 kExtraEndingScript = 76;

// Most tests use the rig the fixture hands over. Those that need their own scripts or
// demonstration entries, or a fresh world for each case, call MakeRig, and whatever they set in
// the old world must then be set again.
class EndingModesTest : public fixtures::ModeRigTest {
  protected:
    // A rig with the demonstration entries of every character and the front
    // end's data, its records loaded from the data's default snapshot.
    void MakeDemoRigWithRecords();
};

// ---- endings ----

TEST_F(EndingModesTest, EnterEmptiesTheListsAndKeepsTheRest) {
    struct Case {
        i32 mode;
        i16 sequence;
        int palettes;
    };
    const Case cases[] = {
        {kModeEnding, 90, 0}, {kModeFinalEnding, 92, 0}, {kModeExtraEnding, 98, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        MakeRig();
        ASSERT_TRUE(rig->WritePicture(14, 192, 160, 9));
        ASSERT_TRUE(W().m_screen.LoadSlot(13, 14));
        // One effect, one task, a score, a life count and a loaded picture are planted, so that
        // each check below can tell what Enter cleared from what it left alone.
        W().m_effectList.Add(MakeSpawnRecord(10, 10, kEffectExplosion, 0));
        W().m_taskList.Add(MakeSpawnRecord(0, 0, 0x6f0000ff, 0));
        W().m_score.m_score = 777;
        W().m_lives.Reset(4, 2);
        W().m_frameCount = 55;
        W().m_replay.Reset();
        // The position stands for 30 frames already recorded. An ending continues the recording of
        // the game before it, so an Enter that reset the recorder would lose those frames.
        W().m_replay.m_position = 30;
        Trace();
        ASSERT_TRUE(rig->Enter(c.mode));
        // Tracing stops before the checks, so that the palette count covers the calls made during
        // Enter and nothing later.
        theCallTrace = nullptr;
        EXPECT_EQ(W().m_effectList.Count(), 0);
        EXPECT_EQ(W().m_taskList.Count(), 0);
        EXPECT_EQ(W().m_score.GetScore(), 777u);
        EXPECT_EQ(W().m_lives.m_livesLeft, 4);
        EXPECT_EQ(W().m_screen.SlotPictureId(13), 14u);
        EXPECT_EQ(W().m_replay.m_position, 30u) << "the recording goes on";
        EXPECT_EQ(W().m_script.Sequence(), c.sequence);
        EXPECT_EQ(W().m_script.m_holds.m_bits, 0u);
        EXPECT_EQ(W().m_frameCount, 0u);
        EXPECT_EQ(Count("screen.SetPalette"), c.palettes);
        EXPECT_TRUE(W().m_timer.Running());
        EXPECT_EQ(rig->Frame().m_playSpeed, 1);
    }
}

// Each row enters one ending with a prepared world and checks the three options it may raise: the
// sound test, the clear grade and the fourth character. The unlocks happen in Enter itself, as no
// frame is run.
TEST_F(EndingModesTest, TheUnlocksOfAnEnding) {
    struct Case {
        const char* what;
        i32 mode;
        u32 continues;
        u32 score;
        u32 progress;
        // The grade stored before the ending. The row with 4 shows that a lower result, here grade
        // 1, does not replace it.
        u32 gradeBefore;
        u8 replaying;
        bool soundTest;
        u32 grade;
        bool fourth;
    };
    // In the final ending a score above 30000000 gives grade 2 even after a continue, while
    // exactly 30000000 gives none. The score 0x80000000 must also give 2, which it would not if
    // the comparison were signed, since it would then be negative. The plain ending earns no grade
    // even with 40000000.
    const Case cases[] = {
        {"ending with a continue", kModeEnding, 1, 40000000, 0, 0, 0, false, 0, false},
        {"ending without a continue", kModeEnding, 0, 40000000, 0, 0, 0, false, 0, false},
        {"final with a continue", kModeFinalEnding, 1, 100, 0, 0, 0, true, 0, false},
        {"final without a continue", kModeFinalEnding, 0, 100, 0, 0, 0, true, 1, false},
        {"final at the boundary", kModeFinalEnding, 1, 30000000, 0, 0, 0, true, 0, false},
        {"final above the boundary", kModeFinalEnding, 1, 30000001, 0, 0, 0, true, 2, false},
        {"final with the top bit", kModeFinalEnding, 1, 0x80000000, 0, 0, 0, true, 2, false},
        {"special ending", kModeExtraEnding, 1, 0, kProgSpecialEnding, 0, 0, false, 3, false},
        {"special capture", kModeEnding, 1, 0, kProgSpecialCapture, 0, 0, false, 0, true},
        {"a higher grade stays", kModeFinalEnding, 0, 100, 0, 4, 0, true, 4, false},
        {"a playback unlocks nothing", kModeFinalEnding, 0, 40000000,
         kProgSpecialEnding | kProgSpecialCapture, 0, 1, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeRig();
        W().m_options.SetField(kOptClearGrade, c.gradeBefore);
        W().m_lives.m_continuesTotal = c.continues;
        W().m_score.m_score = c.score;
        W().m_progress.Assign(c.progress);
        // The last row sets this to 1 together with both progress bits, no continue and a high
        // score. It would unlock nearly everything in a live game, so what stays unset is due to
        // the playback alone.
        W().m_replaying = c.replaying;
        ASSERT_TRUE(rig->Enter(c.mode));
        EXPECT_EQ(W().m_options.Test(kOptSoundTest), c.soundTest);
        EXPECT_EQ(W().m_options.GetField(kOptClearGrade), c.grade);
        EXPECT_EQ(W().m_options.Test(kOptFourthCharacter), c.fourth);
    }
}

TEST_F(EndingModesTest, SpeedsWaitsPresentsAndRecordedFrames) {
    struct Case {
        i32 speed;
        int frames;
        u32 waits;
        u32 presents;
    };
    // Speed 1 waits and presents on each of 16 frames. Speed 8 does so on frames 0 and 8, hence 2
    // and 2. Speed 0 waits four times a frame, so 4 frames make 16 waits but still 4 presents.
    const Case cases[] = {{1, 16, 16, 16}, {8, 16, 2, 2}, {0, 4, 16, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        MakeRig();
        W().m_replay.Reset();
        ASSERT_TRUE(rig->Enter(kModeEnding));
        rig->Frame().m_playSpeed = c.speed;
        // Both counters are read after Enter, so that waits or presents made while entering do not
        // count towards the expected numbers.
        const u64 waits = rig->Frame().FramesWaited();
        const u32 presents = W().m_screen.m_presentCount;
        ASSERT_EQ(rig->Run(c.frames), c.frames);
        EXPECT_EQ(rig->Frame().FramesWaited() - waits, c.waits);
        EXPECT_EQ(W().m_screen.m_presentCount - presents, c.presents);
        // The recording and the frame count advance with every logic frame, shown or not. If
        // skipped frames went unrecorded at speed 8, a replay would fall out of step.
        EXPECT_EQ(W().m_replay.m_position, static_cast<u32>(c.frames));
        EXPECT_EQ(W().m_frameCount, static_cast<u32>(c.frames));
    }
}

TEST_F(EndingModesTest, OnlyTabAndEscapeAct) {
    ASSERT_TRUE(rig->Enter(kModeEnding));
    // The first argument is the number of the wait at which the key arrives, not a logic frame. At
    // speed 1 the two run together, so these taps fall inside the 8 frames run below.
    rig->TapKey(2, kScanF12);
    rig->TapKey(4, kScanF1 + 1);
    rig->TapKey(6, kScanP);
    // The options and the folder listing are taken before the run, so that a key which acts would
    // show up as a changed bit or a new file.
    const u32 options = W().m_options.m_bits;
    const std::vector<std::string> files = rig->Folder().List();
    ASSERT_EQ(rig->Run(8), 8);
    EXPECT_EQ(W().m_options.m_bits, options);
    EXPECT_EQ(rig->Folder().List(), files) << "no screenshot";
    EXPECT_FALSE(rig->Ended()) << "no pause";
    // The current wait count is used so that the key arrives at the next wait, however many waits
    // have gone by already.
    rig->TapKey(rig->Frame().FramesWaited(), kScanTab);
    rig->Run(2);
    EXPECT_EQ(rig->Frame().m_playSpeed, 8);
    rig->TapKey(rig->Frame().FramesWaited() + 1, kScanEscape);
    // At speed 8 only one frame in eight waits, so a key due at a later wait needs many logic
    // frames to arrive. Thirty frames hold at least three waits, and Run stops early once the
    // ending ends.
    rig->Run(30);
    EXPECT_TRUE(rig->Ended());
    // The whole request word is compared, so a second request raised next to the way back would
    // fail here as well.
    EXPECT_EQ(W().m_requests.m_bits, kReqBack);
}

TEST_F(EndingModesTest, TheDisplaysAreDrawnOnceTheScriptHasFinished) {
    // The displays draw into the back buffer's top rows; a script of 3
    // frames finishes on the third Step.
    MakeRig({{kEndingScript, ScriptWriter().End(3).Bytes()},
             {kExtraEndingScript, ScriptWriter().End(3).Bytes()}});
    // Four frames are one more than the script needs, so the score display has a frame in which to
    // appear. The mode must still be running then.
    ASSERT_TRUE(rig->Enter(kModeEnding));
    Trace();
    rig->Run(4);
    theCallTrace = nullptr;
    EXPECT_FALSE(rig->Ended()) << "mode 8 waits for its scene's objects";
    EXPECT_GE(Count("score.Draw"), 1);

    ASSERT_TRUE(rig->Enter(kModeExtraEnding));
    Trace();
    // Run returns the number of frames it made. The extra ending stops by itself on the third of
    // the ten allowed, the frame its script finishes, and so never gets to draw the score.
    EXPECT_EQ(rig->Run(10), 3);
    theCallTrace = nullptr;
    EXPECT_EQ(W().m_requests.m_bits, kReqDone);
    EXPECT_EQ(Count("score.Draw"), 0);
}

TEST_F(EndingModesTest, LeaveSavesTheGameWithItsEndingOutsidePlayback) {
    // A game of 6 frames hands over to the ending, which runs 5 more.
    ASSERT_TRUE(rig->Enter(kModeGame));
    rig->Run(6);
    // The request is set by hand in place of a script that plays to its end. LeaveGame then only
    // changes the mode: it neither saves nor releases anything, and the same recording goes on
    // into the ending.
    W().m_requests.Set(kReqFinalEnding);
    rig->Leave();
    ASSERT_EQ(rig->Frame().m_mode, kModeFinalEnding);
    // A character other than 3 is chosen first, so that the 3 found after the final ending must
    // have been put there by leaving it.
    W().m_options.SetField(kOptCharacter, 1);
    ASSERT_TRUE(rig->Enter(kModeFinalEnding));
    rig->Run(5);
    // The score changes after the last frame, so the 99 read back from the file shows that it was
    // taken when the ending was left.
    W().m_score.m_score = 99;
    W().m_requests.Set(kReqDone);
    rig->Leave();
    EXPECT_EQ(rig->Frame().m_mode, kModeTitle);
    EXPECT_EQ(W().m_options.GetField(kOptCharacter), 3u);
    EXPECT_FALSE(W().m_timer.Running());
    ASSERT_TRUE(W().m_replay.Load(kLastReplaySlot, false, false));
    // 6 frames of the game and 5 of the ending make 11 in one file. A save at the handover would
    // have given 6, and a recorder reset by the ending 5.
    EXPECT_EQ(W().m_replay.m_header.frames, 11u);
    EXPECT_EQ(W().m_replay.m_header.score, 99u);

    // A way out by Esc saves too, and keeps the character.
    W().m_options.SetField(kOptCharacter, 2);
    ASSERT_TRUE(rig->Enter(kModeEnding));
    W().m_requests.Set(kReqBack);
    rig->Leave();
    EXPECT_EQ(rig->Frame().m_mode, kModeTitle);
    EXPECT_EQ(W().m_options.GetField(kOptCharacter), 2u);
}

TEST_F(EndingModesTest, APlaybacksEndingSavesNothingAndPutsTheOptionsBack) {
    // The character and the blink bit differ from what the header below brings, so a playback that
    // failed to put the player's options back would leave a different word.
    const u32 player = kDefaultOptions | (2u << 14) | kOptBlink;
    ReplayFileSpec spec;
    spec.header.character = 1;
    // EnterGame writes the header's character and capture shield into the options. Both differ
    // from the player's, which gives the restore something to undo.
    spec.header.captureShield = 1;
    spec.header.lives = 6;
    spec.frames = fixtures::GameFrames(5, 200);
    W().m_options.Assign(player);
    // Two equal images are built, one for the pointer and one for the size. Both temporaries live
    // until the end of the full expression, so the bytes are still there while ReadImage reads
    // them.
    ASSERT_TRUE(W().m_replay.ReadImage(fixtures::MakeReplayFile(spec).data(),
                                       fixtures::MakeReplayFile(spec).size()));
    ASSERT_TRUE(rig->Enter(kModeReplay));
    rig->Run(4);
    // LeaveGame does not restore the options on a request for an ending, since the playback still
    // goes on. That duty passes to the ending's own Leave, which is what the last check is about.
    W().m_requests.Set(kReqFinalEnding);
    rig->Leave();
    ASSERT_EQ(rig->Frame().m_mode, kModeFinalEnding);
    ASSERT_TRUE(rig->Enter(kModeFinalEnding));
    rig->Run(3);
    W().m_requests.Set(kReqDone);
    rig->Leave();
    EXPECT_EQ(rig->Frame().m_mode, kModeRecords);
    // Neither part of the run may write the last replay: the game leaves early for the ending, and
    // the ending knows it belongs to a playback.
    EXPECT_FALSE(rig->Folder().Has("rp_last.dat"));
    EXPECT_EQ(W().m_options.m_bits, player);
}

// ---- demonstration ----

// The recorder's frames as the 24-bit words of a replay.
std::vector<u32> RecordedFrames(const CReplayRecorder& recorder) {
    std::vector<u32> frames;
    for (u32 i = 0; i < recorder.m_position; ++i) {
        ReplayFrame f;
        recorder.GetFrame(f, i);
        frames.push_back(
            fixtures::ReplayBits(f.dx, f.dy, f.button1 != 0, f.button2 != 0, f.sync != 0));
    }
    return frames;
}

TEST_F(EndingModesTest, ADemonstrationRepeatsARecordedGame) {
    constexpr int kFrames = 150;
    // The game's sequence runs out soon after kFrames frames.
    std::map<u16, std::vector<u8>> scripts = {{45, ScriptWriter().End(kFrames).Bytes()}};
    // The scripts after 45 end after a single frame, so they add little to its 150. The
    // demonstration can then run out well within the 40 spare frames allowed below.
    for (u16 id = 46; id <= 52; ++id) scripts[id] = ScriptWriter().End(1).Bytes();
    MakeRig(scripts);
    // EnterGame copies the shield and character 2 into the recorded header. The demonstration's
    // player has no shield set, so finding it there later proves that it came from the header.
    W().m_options.Assign(kDefaultOptions | kOptCaptureShield | (2u << 14));
    ASSERT_TRUE(rig->Enter(kModeGame));
    // The same call is repeated after entering the demonstration, so that both runs start from the
    // same input settings. A difference here could send the worlds apart from the first frame.
    W().m_input.SetMode(8, 320, 240, false);
    ScriptMovesAndShots(200);
    // One frame fewer than the script's length, so the game is still running when its digests and
    // frames are taken.
    ASSERT_EQ(rig->Run(kFrames - 1), kFrames - 1);
    const std::vector<u64> live = rig->Digests();
    ReplayFileSpec spec;
    // The header and the frames are copied before Leave, because LeaveGame saves the recording and
    // may change its header on the way.
    spec.header = W().m_replay.m_header;
    spec.frames = RecordedFrames(W().m_replay);
    W().m_requests.Set(kReqBack);
    rig->Leave();

    std::map<u16, std::vector<u8>> entries = scripts;
    // The entry is chosen by the character in the options, so the recorded game goes into the
    // place of character 2, which the player has selected below.
    entries[kDemoEntry + 2] = fixtures::MakeDemoEntry(spec);
    // Drawn, and for a check without a display undrawn: the same world.
    for (const bool undrawn : {false, true}) {
        SCOPED_TRACE(undrawn ? "undrawn" : "drawn");
        MakeRig(entries);
        rig->Frame().m_demoUndrawn = undrawn;
        const u32 player = kDefaultOptions | (2u << 14);
        W().m_options.Assign(player);
        ASSERT_TRUE(rig->Enter(kModeDemo));
        // A demonstration has its own flag and does not count as a playback, so code that tests
        // m_replaying alone will not notice one.
        EXPECT_EQ(W().m_replaying, 0);
        EXPECT_EQ(W().m_demoRunning, 1);
        EXPECT_TRUE(W().m_options.Test(kOptCaptureShield));
        W().m_input.SetMode(8, 320, 240, false);
        const u32 presents = W().m_screen.m_presentCount;
        const u64 waits = rig->Frame().FramesWaited();
        // The limit is 40 frames above the script's length. Returning fewer shows that the
        // demonstration ended by itself and was not merely cut off by the limit.
        const int steps = rig->Run(kFrames + 40);
        EXPECT_GT(steps, kFrames);
        EXPECT_LT(steps, kFrames + 40);
        EXPECT_EQ(W().m_requests.m_bits, kReqDone);
        EXPECT_EQ(rig->Frame().FramesWaited() - waits, static_cast<u64>(steps));
        // Undrawn leaves out the presents but keeps one wait per step, so the timing is the same
        // with and without a picture.
        EXPECT_EQ(W().m_screen.m_presentCount - presents, undrawn ? 0u : static_cast<u32>(steps));
        const std::vector<u64> played = rig->Digests();
        ASSERT_GE(played.size(), live.size());
        // The demonstration runs on past the 149 frames of the live run, so only that common
        // beginning is compared. Equal digests mean that the drawn and the undrawn run both repeat
        // the recorded world.
        EXPECT_TRUE(std::equal(live.begin(), live.end(), played.begin()));
        rig->Leave();
        EXPECT_EQ(rig->Frame().m_mode, kModeOpening);
        EXPECT_EQ(W().m_demoRunning, 0);
        // The whole word is compared, so this also shows that the header's capture shield is gone
        // again.
        EXPECT_EQ(W().m_options.m_bits, kDefaultOptions) << "character 2 steps to 0";
    }
}

// Entries for every demonstration character: game id 10 + c, 300 frames.
std::map<u16, std::vector<u8>> DemoEntries() {
    std::map<u16, std::vector<u8>> entries;
    for (u16 c = 0; c < 4; ++c) {
        ReplayFileSpec spec;
        spec.header.character = static_cast<i8>(c);
        spec.header.lives = 3;
        spec.frames = fixtures::GameFrames(10 + c, 300);
        entries[kDemoEntry + c] = fixtures::MakeDemoEntry(spec);
    }
    return entries;
}

void EndingModesTest::MakeDemoRigWithRecords() {
    MakeRig(DemoEntries());
    // The entries are given again with the front end's data, so that the demonstrations are there
    // beside the default records.
    rig->UseFrontEndData(DemoEntries());
    RecordFileHeader loaded;
    // The loaded header is dropped. Tests assign the options themselves, and the ones stored with
    // the records play no part.
    W().m_records.Load(loaded, true);
}

TEST_F(EndingModesTest, TheOptionsAfterADemonstration) {
    // Scripts raise options; a banner would count an end; F2 is the player's.
    const u32 player = kDefaultOptions | kOptPractice | (1u << 14) | (3u << 16);
    struct Case {
        const char* what;
        u32 request;
        i32 next;
        u32 character;
    };
    // Running out or a button moves the character on from 1 to 2 for the next demonstration. A
    // close leaves it at 1, since no further demonstration follows.
    const Case cases[] = {{"ran out", kReqDone, kModeOpening, 2},
                          {"a button", kReqBack, kModeTitle, 2},
                          {"closed", kReqClose, kModeExit, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeRig(DemoEntries());
        W().m_options.Assign(player);
        ASSERT_TRUE(rig->Enter(kModeDemo));
        EXPECT_FALSE(W().m_options.Test(kOptPractice)) << "the header's";
        // The key arrives at the first wait, inside the 3 frames run below. Its change to the
        // music bit is the one thing from the demonstration that must outlast it.
        rig->TapKey(1, kScanF1 + 1);
        rig->Run(3);
        // These four changes stand for what a script or a banner does during the run. None of them
        // may be left in the options afterwards.
        W().m_options.SetField(kOptStageReached, 5);
        W().m_options.Set(kOptExtraSet);
        W().m_options.SetField(kOptEndCount, 9);
        W().m_options.Set(kOptCaptureShield);
        W().m_requests.Set(c.request);
        rig->Leave();
        EXPECT_EQ(rig->Frame().m_mode, c.next);
        CBitFlags expected;
        // The expected word is built from the player's options with the music bit flipped and the
        // character stepped, so any other bit left over from the run fails the comparison.
        expected.Assign(player ^ kOptMusic);
        expected.SetField(kOptCharacter, c.character);
        EXPECT_EQ(W().m_options.m_bits, expected.m_bits);
    }
}

TEST_F(EndingModesTest, AStateFileSavedAfterAClosedDemonstration) {
    // The program's own way out: the mode driver runs the demonstration
    // until a close, the application's loop then closes the window and its
    // shut-down saves "state.dat". The player presses F2 and F3 during the
    // run (those bits stay as pressed); a script and a banner raise options
    // (those come back from before it).
    enum class Close { kWindow, kFrameLimit };
    const u32 player = kDefaultOptions | (1u << 14) | kOptPractice;
    for (const Close close : {Close::kWindow, Close::kFrameLimit}) {
        SCOPED_TRACE(close == Close::kWindow ? "the window's close" : "the frame limit");
        MakeDemoRigWithRecords();
        W().m_options.Assign(player);
        CMainFrame& frame = rig->Frame();
        ASSERT_TRUE(frame.CreateMainWindow("demo"));
        rig->TapKey(1, kScanF1 + 1);
        rig->TapKey(3, kScanF1 + 2);
        constexpr u64 kCloseWait = 6;
        // The limit is set one wait beyond the close of the other case, so that both ways out end
        // after about the same number of frames.
        if (close == Close::kFrameLimit) frame.SetFrameLimit(kCloseWait + 1);
        // The rig's own hook is kept and called first from the new one. Replacing it outright
        // would drop what it does at each wait, such as delivering the scripted keys.
        const auto scripted = frame.m_onFrameWaited;
        frame.m_onFrameWaited = [&](u64 wait) {
            scripted(wait);
            // Wait 4 comes after both key taps, at 1 and 3, and before the close at 6, so keys and
            // scripted changes are mixed in the options when the close arrives.
            if (wait == 4) {
                W().m_options.SetField(kOptStageReached, 7);
                W().m_options.SetField(kOptEndCount, 9);
                W().m_options.Set(kOptExtraSet);
            }
            if (close == Close::kWindow && wait == kCloseWait) rig->Host().m_pendingClose = true;
        };
        std::vector<i32> modes;
        // The mode is noted on each logic frame. If the driver moved on to another mode after the
        // close instead of leaving, a different number would appear in the list.
        frame.m_onLogicFrame = [&] { modes.push_back(frame.m_mode); };
        frame.m_mode = kModeDemo;
        // The modes are started by a message and not by a direct call, so the test goes through
        // the same loop that later handles the close and the shut-down.
        frame.PostMessage(kWmRunModes);
        CGameApp::RunMessages(frame);

        EXPECT_TRUE(frame.IsDestroyed());
        EXPECT_EQ(frame.m_mode, kModeExit);
        // Closed during the run, a frame or two after the close came.
        EXPECT_GE(modes.size(), kCloseWait + 1);
        EXPECT_LE(modes.size(), kCloseWait + 2);
        EXPECT_EQ(std::count(modes.begin(), modes.end(), kModeDemo),
                  static_cast<std::ptrdiff_t>(modes.size()));
        ASSERT_TRUE(rig->Folder().Has("state.dat"));
        EXPECT_FALSE(rig->Folder().Has("state.dat.bad"));
        // A separate table reads the file back, so the check concerns what was written and not
        // what the world still holds in memory.
        CRecordTable stored;
        RecordFileHeader header;
        stored.Load(header, true);
        // F2 flipped the music bit and F3 the blink bit, and both stay. Practice and character 1
        // are the player's own again, and the values raised at wait 4 are gone.
        EXPECT_EQ(header.options, player ^ kOptMusic ^ kOptBlink);
    }
}

TEST_F(EndingModesTest, ADemonstrationWritesNothingToThePlayersFiles) {
    MakeDemoRigWithRecords();
    // The listing is taken before Enter and compared after Leave, so a file created at either end
    // of the demonstration would show as well.
    const std::vector<std::string> files = rig->Folder().List();
    ASSERT_TRUE(rig->Enter(kModeDemo));
    rig->Run(3);
    // What the tally, the cleared-run banner and the name entry do at the
    // end of a run the demonstration plays.
    W().m_score.m_score = 0x7FFFFFFF;
    // These calls are made while the demonstration still runs. Its score is the largest signed
    // value, so it would be sure to show in the table if the entry were accepted.
    W().m_score.FinishStage();
    W().m_score.WriteFinalResults(false);
    const u8 name[10] = {'D', 'E', 'M', 'O'};
    W().m_score.SubmitRecord(name);
    W().m_requests.Set(kReqDone);
    rig->Leave();
    EXPECT_EQ(rig->Folder().List(), files);
    ScoreRecord top;
    W().m_records.GetRecord(7, top);
    EXPECT_NE(top.score, 0x7FFFFFFFu);

    // The same after the demonstration is the player's own.
    W().m_score.WriteFinalResults(true);
    // The call does write its file once the demonstration is over, which shows that the unchanged
    // listing above was due to the demonstration.
    EXPECT_TRUE(rig->Folder().Has("result.txt"));
}

TEST_F(EndingModesTest, TheDemonstrationsRotate) {
    MakeRig(DemoEntries());
    // The characters rotate 0, 1, 2 and back to 0. Character 3 has an entry of its own and is
    // played when selected, but the rotation never leads to it and goes on from it to 0.
    const u32 order[][2] = {{0, 1}, {1, 2}, {2, 0}, {3, 0}};
    for (const auto& step : order) {
        W().m_options.SetField(kOptCharacter, step[0]);
        ASSERT_TRUE(rig->Enter(kModeDemo));
        EXPECT_EQ(fixtures::GameIdOf(W().m_replay), static_cast<i32>(10 + step[0]));
        rig->Run(2);
        // A button pressed while watching ends the demonstration as a way back, and the character
        // still moves on.
        rig->TapButton(rig->Frame().FramesWaited(), 0);
        rig->Run(5);
        EXPECT_EQ(W().m_requests.m_bits, kReqBack);
        rig->Leave();
        EXPECT_EQ(W().m_options.GetField(kOptCharacter), step[1]);
    }
}

TEST_F(EndingModesTest, ARefusedEntryEndsTheDemonstrationAtOnce) {
    // Each bad entry starts as a good one for character 1 with 40 frames and gets a single change,
    // so a refusal can only come from that change.
    auto entry = [](auto change) {
        ReplayFileSpec spec;
        spec.header.character = 1;
        spec.frames = fixtures::GameFrames(10, 40);
        change(spec);
        return fixtures::MakeDemoEntry(spec);
    };
    std::vector<u8> short31 = entry([](ReplayFileSpec&) {});
    short31.resize(31);
    struct Case {
        const char* what;
        std::vector<u8> bytes;
    };
    const Case cases[] = {
        {"missing", {}},
        {"31 bytes", short31},
        {"frames 0", entry([](ReplayFileSpec& s) { s.framesField = 0; })},
        {"frames 1", entry([](ReplayFileSpec& s) { s.framesField = 1; })},
        {"frames 216001", entry([](ReplayFileSpec& s) { s.framesField = 216001; })},
        {"packed size too large", entry([](ReplayFileSpec& s) { s.packedSizeField = 100000; })},
        {"bad body", entry([](ReplayFileSpec& s) { s.corruptCheck = true; })},
        {"sequence 1", entry([](ReplayFileSpec& s) { s.header.sequence = 1; })},
        {"character 4", entry([](ReplayFileSpec& s) { s.header.character = 4; })},
        {"lives -2", entry([](ReplayFileSpec& s) { s.header.lives = -2; })},
        {"bonus level 13", entry([](ReplayFileSpec& s) { s.header.bonusLevel = 13; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeRig({{kDemoEntry + 1, c.bytes}});
        const u32 player = kDefaultOptions | (1u << 14) | kOptPractice;
        W().m_options.Assign(player);
        // The effect serves as a marker. A normal Enter would empty the list, so finding it there
        // afterwards shows that the entry was refused before the world was reset.
        W().m_effectList.Add(MakeSpawnRecord(0, 0, kEffectExplosion, 0));
        EXPECT_FALSE(rig->Enter(kModeDemo));
        // A refusal asks for the same thing as a demonstration that ran out, so the program goes
        // on to the opening instead of stopping.
        EXPECT_EQ(W().m_requests.m_bits, kReqDone);
        EXPECT_EQ(W().m_effectList.Count(), 1) << "the world is not touched";
        EXPECT_FALSE(W().m_timer.Running());
        rig->Leave();
        EXPECT_EQ(rig->Frame().m_mode, kModeOpening);
        // The character moves from 1 to 2 although nothing was played. Without this step the same
        // bad entry would come up again at the next demonstration.
        EXPECT_EQ(W().m_options.m_bits, (player & ~kOptCharacter) | (2u << 14));
    }
}

// ---- trial stage ----

TEST_F(EndingModesTest, TheTrialModesFrame) {
    ASSERT_TRUE(rig->WritePicture(240, 64, 64, 3));
    ASSERT_TRUE(rig->WritePicture(241, 64, 64, 4));
    rig->SetEntries({{42, GameModeRig::Sample()}, {43, GameModeRig::Sample()}});
    W().m_effectList.Add(MakeSpawnRecord(0, 0, kEffectExplosion, 0));
    W().m_frameCount = 9;
    ASSERT_TRUE(rig->Enter(kModeTrial));
    EXPECT_EQ(W().m_frameCount, 0u);
    EXPECT_EQ(W().m_screen.SlotPictureId(0), 240u);
    EXPECT_EQ(W().m_screen.SlotPictureId(1), 241u);
    EXPECT_EQ(W().m_effectList.Count(), 0);
    ASSERT_EQ(W().m_taskList.Count(), 1);
    EXPECT_EQ(W().m_taskList.Head()->m_typeId, kTaskTrial);
    Trace();
    rig->Run(1);
    theCallTrace = nullptr;
    // The order matters: the frame is presented before the input is read, and the sweeps run
    // before the world is updated and drawn.
    const std::vector<std::string> want = {"frame.WaitFrame",
                                           "frame.PresentFrame",
                                           "input.Poll",
                                           "host.PutCursorBack",
                                           "world.HandleSystemKey",
                                           "bands.Draw",
                                           "judge.SweepPlayerSideVsEnemies",
                                           "judge.SweepPlayerShotsVsEnemies",
                                           "world.UpdateWorld",
                                           "world.DrawTrial"};
    std::vector<std::string> got;
    // Calls that are not in the list are dropped, so others may come in between. A listed call
    // that is missing, repeated or out of order still makes the comparison fail.
    for (const std::string& s : trace)
        if (std::find(want.begin(), want.end(), s) != want.end()) got.push_back(s);
    EXPECT_EQ(got, want);
    EXPECT_EQ(W().m_frameCount, 1u);
    rig->TapKey(rig->Frame().FramesWaited(), kScanEscape);
    rig->Run(5);
    EXPECT_EQ(W().m_requests.m_bits, kReqBack);
    rig->Leave();
    EXPECT_EQ(rig->Frame().m_mode, kModeTitle);
    // Leaving releases the slot, which then reports picture 0 instead of 240.
    EXPECT_EQ(W().m_screen.SlotPictureId(0), 0u);

    // A missing picture fails the Enter.
    MakeRig();
    // The fresh rig has no pictures 240 and 241, since the ones written above belonged to the old
    // rig.
    EXPECT_FALSE(rig->Enter(kModeTrial));
    EXPECT_TRUE(W().m_requests.Test(kReqPictureFailed));
}

}  // namespace
