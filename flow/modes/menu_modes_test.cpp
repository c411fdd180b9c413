// The front end's modes on the headless host with the front end's data:
// what each Enter sets up and each Leave tears down, the steps in call
// order, the boot screen's rate, the opening's skip and movie source, the
// options backdrop, the practice select's background, and a walk through
// the mode driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/game_world.h"
#include "engine/base/random.h"
#include "engine/base/version.h"
#include "flow/tasks/front_end_scenes.h"
#include "tests/support/front_end_data.h"
#include "tests/support/game_mode_fixture.h"
#include "tests/support/mode_rig_test.h"
#include "tests/support/random_peek.h"
#include "tests/support/screen_rle_encoder.h"
#include "tests/support/spawn_log.h"
#include "world/effects/effect_family41.h"
#include "world/effects/effect_family4f.h"
#include "world/objects/call_trace.h"

namespace {

using fixtures::GameModeRig;

// Used as a button number for TapButton, while the one below is a key's scan code for TapKey and
// SetKey.
constexpr u8 kScanMouseButton1 = 0;
constexpr u8 kScanEscape = 1;

// The fixture for the menu modes. Tests that go through a table call MakeRig again for each row,
// so that what one mode leaves behind doesn't reach the next row.
class MenuModeTest : public fixtures::ModeRigTest {
  protected:
    void SetUp() override { MakeRig(); }
    // A rig on the front end's data; the archive entries in `except` stay
    // as given.
    void MakeRig(const std::map<u16, std::vector<u8>>& except = {}) {
        // The base call has to come first, since the lines after it work on the rig it makes. The
        // default records give the practice select a snapshot to restore as its background.
        ModeRigTest::MakeRig();
        rig->UseFrontEndData(except);
        W().m_records.MakeDefaults();
    }
    // The trace cut down to the calls that make up a step, in their order. Calls with other
    // prefixes, such as "screen." or "music.", drop out, so the expected lists needn't name them.
    std::vector<std::string> StepCalls() const {
        return CallsStartingWith({"frame.", "input.", "host.", "bands.Draw", "judge.", "world."});
    }
    // An empty list gives 0, the same value a ModeRow uses for "no task" or "no overlay", so one
    // comparison covers both cases.
    static TypeId HeadOf(const CObjectList& list) {
        return list.Head() != nullptr ? list.Head()->m_typeId : 0;
    }
};

struct SlotSize {
    i32 slot;
    i32 width;
    i32 height;
};

// What one mode must look like after Enter, and how many frames its Leave must show.
struct ModeRow {
    i32 mode;
    // The last argument of the mode's palette call: 0 for the boot screen, -255 for the character
    // select, -256 for the others.
    i32 fadeLevel;
    // The full set of filled slots; a slot not listed here must be empty. Slots made blank have
    // the size from the mode's own table, loaded ones the size of their picture.
    std::vector<SlotSize> slots;
    // The position the mode hands to SetInputRow, for example 320, 240 in the practice select.
    i32 cursorX;
    i32 cursorY;
    TypeId task;     // the scene's task, or 0
    TypeId overlay;  // the scene's overlay, or 0
    // 60 where Enter starts the timer without a rate, 62 for the opening, which passes its own.
    u16 fps;
    // How far Leave moves the present count: 0 for the boot screen, which skips the black frames,
    // and 2 elsewhere.
    int blackFrames;
};

TEST_F(MenuModeTest, EachModeSetsUpItsSceneAndTearsItDown) {
    const ModeRow rows[] = {
        {kModeBoot, 0, {{13, 544, 240}, {2, 640, 480}}, 0, 0, kTaskBootScreen, 0, 60, 0},
        {kModeOpening,
         -256,
         {{3, 480, 180},
          {4, 256, 256},
          {5, 656, 496},
          {6, 656, 496},
          {7, 240, 240},
          {8, 240, 240},
          {9, 240, 240},
          {10, 240, 240},
          {11, 640, 480},
          {12, 640, 480},
          {13, 640, 480},
          {2, 640, 480},
          {0, 640, 480}},
         0,
         0,
         kTaskOpening,
         0,
         62,
         2},
        {kModeTitle, -256, {{13, 640, 480}}, 0, 0, 0, 0x5f000005, 60, 2},
        {kModeRecords, -256, {}, 320, 0, kTaskRecordBrowser, 0, 60, 2},
        {kModeOptions,
         -256,
         {{0, 640, 480}, {1, 512, 320}, {2, 384, 696}},
         0,
         0,
         kTaskOptionsMenu,
         0,
         60,
         2},
        // The practice select's background brings the slots of its snapshot.
        {kModePracticeSelect,
         -256,
         {{0, 640, 720}, {13, 576, 304}},
         320,
         240,
         0,
         0x5f000014,
         60,
         2},
        {kModePlayerSelect,
         -255,
         {{0, 640, 720}, {1, 640, 720}, {2, 640, 720}, {3, 240, 432}, {4, 256, 256}, {5, 640, 480}},
         0,
         0,
         kTaskPlayerSelect,
         0,
         60,
         2},
    };
    for (const ModeRow& row : rows) {
        SCOPED_TRACE(row.mode);
        MakeRig();
        // The lock and the net records flag start out set, so the checks below pass only if Enter
        // really clears them.
        W().m_input.SetLocked(true);
        W().m_showNetRecords = 1;
        ASSERT_TRUE(rig->Enter(row.mode));
        EXPECT_EQ(W().m_screen.m_fadeLevel, row.fadeLevel);
        // Goes through every slot and not just the listed ones, so a slot that a mode fills by
        // mistake fails the test too.
        for (i32 s = 0; s < kSlotCount; ++s) {
            const auto it = std::find_if(row.slots.begin(), row.slots.end(),
                                         [s](const SlotSize& z) { return z.slot == s; });
            const CSurface* surface = W().m_screen.Slot(s);
            if (it == row.slots.end()) {
                EXPECT_EQ(surface, nullptr) << "slot " << s;
                continue;
            }
            ASSERT_NE(surface, nullptr) << "slot " << s;
            EXPECT_EQ(surface->width, it->width) << "slot " << s;
            EXPECT_EQ(surface->height, it->height) << "slot " << s;
            EXPECT_EQ(surface->colorKey, 0) << "slot " << s;
        }
        EXPECT_EQ(W().m_input.m_cursorX, row.cursorX);
        EXPECT_EQ(W().m_input.m_cursorY, row.cursorY);
        EXPECT_EQ(W().m_input.m_locked, 0);
        EXPECT_EQ(HeadOf(W().m_taskList), row.task);
        EXPECT_EQ(HeadOf(W().m_overlayList), row.overlay);
        EXPECT_TRUE(W().m_timer.Running());
        EXPECT_EQ(W().m_timer.Fps(), row.fps);
        // Only the records mode resets this flag, in both Enter and Leave, so the other rows don't
        // check it.
        if (row.mode == kModeRecords) {
            EXPECT_EQ(W().m_showNetRecords, 0);
        }

        // Taken before Leave, so the difference counts Leave's own presents alone.
        const u32 presents = W().m_screen.m_presentCount;
        // The request that ends the mode. NextModeAfter runs at the end of Leave and chooses by
        // it, which the last check of the loop relies on.
        W().m_requests.Set(kReqBack);
        // Set again because Enter has just cleared it; otherwise the check after Leave would prove
        // nothing.
        W().m_showNetRecords = 1;
        rig->Leave();
        EXPECT_EQ(W().m_screen.m_presentCount - presents, static_cast<u32>(row.blackFrames));
        if (row.blackFrames != 0) {
            const std::vector<u8>& shown = rig->Host().m_video.m_frame;
            // The size is asserted first because all_of is true for an empty frame. 180 is the
            // colour the movie test below also fills its black frame with.
            ASSERT_EQ(shown.size(), 640u * 480u);
            EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](u8 c) { return c == 180; }));
        }
        EXPECT_FALSE(W().m_timer.Running());
        for (i32 s = 0; s < kSlotCount; ++s)
            EXPECT_EQ(W().m_screen.Slot(s), nullptr) << "slot " << s;
        if (row.mode == kModeRecords) {
            EXPECT_EQ(W().m_showNetRecords, 0);
        }
        // Relies on the mode numbers being in order: the boot screen, the opening and the title
        // count as at or below kModeTitle and go to the exit, while the later menus go back to the
        // title.
        EXPECT_EQ(rig->Frame().m_mode, row.mode <= kModeTitle ? kModeExit : kModeTitle);
    }
}

TEST_F(MenuModeTest, TheBootScreenTakesThePreloadFlagAsItsParam) {
    for (const bool preload : {false, true}) {
        MakeRig();
        W().m_options.SetTo(kOptPreload, preload ? 1 : 0);
        ASSERT_TRUE(rig->Enter(kModeBoot));
        ASSERT_NE(W().m_taskList.Head(), nullptr);
        // The task keeps the param of its spawn record in m_work[2], so this follows the option
        // from EnterBoot through AddTask into the task.
        EXPECT_EQ(W().m_taskList.Head()->m_work[2], preload ? 1 : 0);
        rig->Leave();
    }
}

TEST_F(MenuModeTest, TheCharacterSelectStartsItsSongAndStage) {
    // A value other than 0, so that the reset of the count in Enter shows.
    W().m_frameCount = 77;
    Trace();
    ASSERT_TRUE(rig->Enter(kModePlayerSelect));
    EXPECT_EQ(W().m_frameCount, 0u);
    EXPECT_EQ(W().m_score.m_stage, 1);
    EXPECT_EQ(Count("music.PlaySong"), 1);
    // The song is set up before the reset, the stage after it.
    const auto song = std::find(trace.begin(), trace.end(), "music.PlaySong");
    const auto reset = std::find(trace.begin(), trace.end(), "world.ResetWorld");
    const auto stage = std::find(trace.begin(), trace.end(), "score.SetStage");
    EXPECT_LT(song, reset);
    EXPECT_LT(reset, stage);
    // Drops the calls made by Enter, so the count below covers only Leave.
    trace.clear();
    W().m_requests.Set(kReqBack);
    rig->Leave();
    EXPECT_EQ(Count("music.Stop"), 1);
}

TEST_F(MenuModeTest, LeavesThatStopTheMusic) {
    // The three modes marked true call StopMusic before the shared leave steps; the others leave
    // the music alone.
    const std::pair<i32, bool> cases[] = {{kModeBoot, false},       {kModeOpening, true},
                                          {kModeTitle, false},      {kModeRecords, false},
                                          {kModeOptions, true},     {kModePracticeSelect, false},
                                          {kModePlayerSelect, true}};
    for (const auto& [mode, stops] : cases) {
        SCOPED_TRACE(mode);
        MakeRig();
        rig->Enter(mode);
        W().m_requests.Set(kReqBack);
        // Tracing starts only after Enter, so a stop made while setting up the mode isn't counted.
        Trace();
        rig->Leave();
        EXPECT_EQ(Count("music.Stop"), stops ? 1 : 0);
    }
}

// Enter doesn't return at the first failure: it raises a request bit, carries on with its
// remaining steps and returns false at the end through NoRequest. The driver must then run no
// step, and Leave must still work and choose the fatal mode.
TEST_F(MenuModeTest, AFailureInEnterEndsInTheFatalModeWithoutAStep) {
    struct Case {
        i32 mode;
        // Archive entries that replace the front end's own; an empty one makes the sounds of the
        // mode fail to load.
        std::map<u16, std::vector<u8>> entries;
        // The picture to spoil, or 0 when the failure comes from the entries instead.
        u32 missingPicture;
        u32 failure;
    };
    // Picture 12 is the middle one of the three option slots and 180 is followed by a blank slot,
    // so these rows also show that a later slot which succeeds doesn't clear the failure.
    const Case cases[] = {
        {kModeBoot, {}, 9, kReqPictureFailed},
        {kModeTitle, {}, 10, kReqPictureFailed},
        {kModeTitle, {{36, {}}}, 0, kReqSoundFailed},
        {kModeRecords, {{36, {}}}, 0, kReqSoundFailed},
        {kModeOptions, {}, 12, kReqPictureFailed},
        {kModePracticeSelect, {}, 43, kReqPictureFailed},
        {kModePlayerSelect, {}, 180, kReqPictureFailed},
        {kModePlayerSelect, {{39, {}}}, 0, kReqSoundFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        MakeRig(c.entries);
        if (c.missingPicture != 0) rig->WritePicture(c.missingPicture, 0, 0, 0);
        Trace();
        EXPECT_FALSE(rig->Enter(c.mode));
        EXPECT_TRUE(W().m_requests.Test(c.failure));
        EXPECT_EQ(rig->Run(5), 0);
        // Run returning 0 says that no step was completed; this says that none was even begun, as
        // each step starts with a wait.
        EXPECT_EQ(Count("frame.WaitFrame"), 0);
        rig->Leave();
        EXPECT_EQ(rig->Frame().m_mode, kModeFatal);
    }
}

TEST_F(MenuModeTest, AFailedTimerStartEndsInTheFatalMode) {
    rig->Host().m_failTick = true;
    EXPECT_FALSE(rig->Enter(kModeTitle));
    // Put back at once, so that the second half of the test can start its timer on the same rig.
    rig->Host().m_failTick = false;
    EXPECT_TRUE(W().m_requests.Test(kReqTimerFailed));
    EXPECT_EQ(rig->Run(3), 0);
    rig->Leave();
    EXPECT_EQ(rig->Frame().m_mode, kModeFatal);
    // A failed stop in a Leave outranks the request that ended the mode.
    ASSERT_TRUE(rig->Enter(kModeRecords));
    W().m_requests.Set(kReqDone);
    // LeaveRecords stops the timer first and picks the next mode last, so the failure bit is
    // already there beside kReqDone when the choice is made.
    rig->Host().m_failStopTick = true;
    rig->Leave();
    rig->Host().m_failStopTick = false;
    EXPECT_EQ(rig->Frame().m_mode, kModeFatal);
}

TEST_F(MenuModeTest, StepsInCallOrder) {
    using Calls = std::vector<std::string>;
    // The order shared by the title, records and options. The opening matches it as well, since
    // its button check and frame count leave no trace entry.
    const Calls menu = {"frame.WaitFrame",      "frame.PresentFrame",    "input.Poll",
                        "host.PutCursorBack",   "world.HandleSystemKey", "bands.Draw",
                        "world.UpdateMenuWorld"};
    // The same step with a second wait in front, which halves the boot screen's rate.
    Calls boot = menu;
    boot.insert(boot.begin(), "frame.WaitFrame");
    // The bands are drawn before the input is polled here, and after the system key in the other
    // modes.
    const Calls practice = {"frame.WaitFrame",      "frame.PresentFrame", "bands.Draw",
                            "input.Poll",           "host.PutCursorBack", "world.HandleSystemKey",
                            "world.UpdateMenuWorld"};
    // The shots are judged before UpdateWorld moves things on, and this mode updates and draws the
    // world in place of the menu world.
    const Calls select = {"frame.WaitFrame",
                          "frame.PresentFrame",
                          "input.Poll",
                          "host.PutCursorBack",
                          "world.HandleSystemKey",
                          "bands.Draw",
                          "judge.SweepPlayerShotsVsEnemies",
                          "world.UpdateWorld",
                          "world.DrawWorld"};
    const std::pair<i32, Calls> cases[] = {
        {kModeBoot, boot},          {kModeOpening, menu}, {kModeTitle, menu},
        {kModeRecords, menu},       {kModeOptions, menu}, {kModePracticeSelect, practice},
        {kModePlayerSelect, select}};
    for (const auto& [mode, calls] : cases) {
        SCOPED_TRACE(mode);
        MakeRig();
        ASSERT_TRUE(rig->Enter(mode));
        Trace();
        ASSERT_EQ(rig->Run(1), 1);
        EXPECT_EQ(StepCalls(), calls);
        // Ends the trace before Leave, whose calls aren't part of the step.
        theCallTrace = nullptr;
        W().m_requests.Set(kReqBack);
        rig->Leave();
    }
}

TEST_F(MenuModeTest, TheBootScreenRunsThirtyStepsASecond) {
    ASSERT_TRUE(rig->Enter(kModeBoot));
    const u64 waited = rig->Frame().FramesWaited();
    ASSERT_EQ(rig->Run(30), 30);
    // Two waits to a step: 30 steps take 60 waits, which is one second on the 60 per second timer.
    // The task counts its own updates in m_work[0], one for each step.
    EXPECT_EQ(rig->Frame().FramesWaited() - waited, 60u);
    EXPECT_EQ(W().m_taskList.Head()->m_work[0], 30);
}

TEST_F(MenuModeTest, AButtonEndsTheOpeningInItsFrame) {
    for (const int button : {0, 1}) {
        SCOPED_TRACE(button);
        MakeRig();
        ASSERT_TRUE(rig->Enter(kModeOpening));
        const u64 at = rig->Frame().FramesWaited() + 4;
        rig->ButtonAt(at, button, true);
        // Frames 0..4 wait; the press is seen in the fifth step's poll.
        EXPECT_EQ(rig->Run(100), 5);
        EXPECT_TRUE(W().m_requests.Test(kReqDone));
        // The step that sees the press sets kReqDone but still runs to its end, so its frame is
        // counted too.
        EXPECT_EQ(W().m_frameCount, 5u);
        rig->Leave();
        EXPECT_EQ(rig->Frame().m_mode, kModeTitle);
    }
}

TEST_F(MenuModeTest, TheOpeningMovieSource) {
    struct Case {
        const char* environment;
        bool fromFile;
    };
    // The file is used only if CHANGEDISPLAY isn't 0 and OPMOVIE is 0. The last row leaves
    // CHANGEDISPLAY out and still expects the file, so its default must be other than 0.
    const Case cases[] = {
        {"", false},
        {"CHANGEDISPLAY=1 OPMOVIE=0", true},
        {"CHANGEDISPLAY=0 OPMOVIE=0", false},
        {"CHANGEDISPLAY=1 OPMOVIE=1", false},
        {"OPMOVIE=0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        MakeRig();
        // Written after MakeRig, since it goes into the new rig's frame, and before Enter, which
        // reads it.
        std::snprintf(rig->Frame().m_environment, sizeof rig->Frame().m_environment, "%s",
                      c.environment);
        Trace();
        rig->Enter(kModeOpening);
        EXPECT_EQ(Count("movie.OpenFile"), c.fromFile ? 1 : 0);
        EXPECT_EQ(Count("movie.OpenResource"), c.fromFile ? 0 : 1);
        // The reset comes before the movie opens: it would close it.
        const auto reset = std::find(trace.begin(), trace.end(), "world.ResetWorld");
        // Matches either source by the start of the name, so the order check serves all rows.
        const auto open = std::find_if(trace.begin(), trace.end(), [](const std::string& s) {
            return s.rfind("movie.Open", 0) == 0;
        });
        EXPECT_LT(reset, open);
        // There is no movie file here: only that source fails.
        EXPECT_EQ(W().m_requests.Test(kReqMovieFailed), c.fromFile);
        // Set in every row, so the rows with a failed movie also show that the failure wins over a
        // normal end.
        W().m_requests.Set(kReqDone);
        rig->Leave();
        EXPECT_EQ(rig->Frame().m_mode, c.fromFile ? kModeFatal : kModeTitle);
    }
}

TEST_F(MenuModeTest, TheOpeningsMovieFileIsStillOpenAtTheFirstFrame) {
    // "KMVD", the version, one chunk of one whole black frame.
    std::vector<u8> movie = {'K', 'M', 'V', 'D'};
    const u32 version = FourCC(kCurrentVersion);
    // The version goes in as four bytes, lowest first.
    for (int k = 0; k < 4; ++k) movie.push_back(static_cast<u8>(version >> (8 * k)));
    const std::vector<u8> black(640 * 480, 180);
    const std::vector<u8> frame = EncodeScreenRle(black.data());
    // The chunk's length takes three bytes, lowest first: a size of 1000 (0x3E8) would be written
    // as E8 03 00.
    for (int k = 0; k < 3; ++k) movie.push_back(static_cast<u8>(frame.size() >> (8 * k)));
    movie.insert(movie.end(), frame.begin(), frame.end());
    ASSERT_TRUE(rig->Folder().Write("opmovie.kmv", movie));
    std::snprintf(rig->Frame().m_environment, sizeof rig->Frame().m_environment, "OPMOVIE=0");
    ASSERT_TRUE(rig->Enter(kModeOpening));
    // Still open after Enter means that the world reset ran before the movie was opened; the check
    // after the step shows that the first frame doesn't close it either.
    EXPECT_TRUE(W().m_movie.m_file.IsOpen());
    ASSERT_EQ(rig->Run(1), 1);
    EXPECT_TRUE(W().m_movie.m_file.IsOpen());
    W().m_requests.Set(kReqDone);
    rig->Leave();
    EXPECT_EQ(rig->Frame().m_mode, kModeTitle);
}

TEST_F(MenuModeTest, TheOptionsBackdropIsOneVariantOnAGrid) {
    // Looked up before Enter, so it is the very draw that EnterOptions takes for its variant.
    const std::vector<i32> next = PeekRandomDraws(1);
    ScopedSpawnLog log;
    const u64 draws = theRandomDraws;
    ASSERT_TRUE(rig->Enter(kModeOptions));
    // One draw for the whole backdrop. A draw for each tile would let the tiles scroll in
    // different ways and would shift the random sequence for whatever draws next.
    EXPECT_EQ(theRandomDraws - draws, 1u);
    std::vector<SpawnEntry> tiles;
    for (const SpawnEntry& e : log.Entries())
        if (e.typeId == kEffectTileScroll) tiles.push_back(e);
    // 7 columns by 8 rows.
    ASSERT_EQ(tiles.size(), 56u);
    for (std::size_t k = 0; k < tiles.size(); ++k) {
        // The tiles are made column by column, so k / 8 is the column and k % 8 the row: tile 13
        // is in column 1, row 5, at 120, 400.
        EXPECT_EQ(tiles[k].x, static_cast<i32>(k / 8) * 120) << k;
        EXPECT_EQ(tiles[k].y, static_cast<i32>(k % 8) * 80) << k;
        // The low two bits of the draw give a variant from 0 to 3.
        EXPECT_EQ(tiles[k].param, static_cast<u32>(next[0]) & 3u) << k;
    }
    EXPECT_EQ(W().m_screen.m_fadeLevel, -256);
}

TEST_F(MenuModeTest, ThePracticeSelectShowsTheFirstPracticeRecord) {
    // Any value other than 0 will do; Enter must clear it.
    W().m_selection = 0x30002;
    W().m_options.Set(kOptPractice);
    // Made again because SetUp made the defaults before the practice option was set.
    W().m_records.MakeDefaults();
    ScopedSpawnLog log;
    ASSERT_TRUE(rig->Enter(kModePracticeSelect));
    EXPECT_EQ(W().m_selection, 0u);
    // The overlay comes first, then the default record's piece (entry 78).
    ASSERT_GE(log.Entries().size(), 2u);
    EXPECT_EQ(log.Entries()[0].typeId, 0x5f000014u);
    int pieces = 0;
    for (const SpawnEntry& e : log.Entries())
        if (e.typeId == kEffectStillPiece) ++pieces;
    // Only the first practice record is restored on Enter, which gives a single piece.
    EXPECT_EQ(pieces, 1);
    EXPECT_EQ(W().m_effectList.Count(), 1);
    // The snapshot's slot 13 picture replaces the mode's own.
    EXPECT_EQ(W().m_screen.SlotPictureId(13), 43u);
}

TEST_F(MenuModeTest, TheDriverWalksFromBootThroughTheOpeningToTheTitleAndOut) {
    // The opening has no movie source here; one that opens is the default
    // archive's entry 77 with a blank frame.
    MakeRig({{77, std::vector<u8>(2, 0)}});
    // Boot runs to its own end (290 steps, two waits each), the opening is
    // skipped with a press, Esc leaves the title.
    rig->TapButton(600, kScanMouseButton1);
    // The boot screen takes up about the first 580 waits, so the press at 600 falls in the opening
    // and Esc at 700 in the title.
    rig->TapKey(700, kScanEscape);
    std::vector<i32> modes;
    rig->Frame().m_mode = kModeBoot;
    rig->Frame().SetFrameLimit(4000);
    // The guard limits the walk to ten modes, so a wrong next mode that leads in circles fails the
    // comparison instead of hanging the test.
    for (int guard = 0;
         guard < 10 && rig->Frame().m_mode != kModeExit && rig->Frame().m_mode != kModeFatal;
         ++guard) {
        modes.push_back(rig->Frame().m_mode);
        rig->RunMode(rig->Frame().m_mode, 5000);
    }
    modes.push_back(rig->Frame().m_mode);
    EXPECT_EQ(modes, (std::vector<i32>{kModeBoot, kModeOpening, kModeTitle, kModeExit}));
}

TEST_F(MenuModeTest, TheDriverWalksThroughEveryMenuAndQuits) {
    MakeRig({{77, std::vector<u8>(2, 0)}});
    // What the player does, by mode and frame wait within that visit: put
    // the cursor somewhere, press a button, press a key.
    struct Act {
        i32 mode;
        int visit;  // 0 the first visit of the mode
        // Counted from the first wait seen in this visit, which is 0.
        u64 at;
        i32 cursorY;  // -1: leave the cursor
        int button;   // -1: none
        u8 key;       // 0: none
    };
    const Act acts[] = {
        {kModeOpening, 0, 5, -1, 0, 0},
        {kModeTitle, 0, 40, 150, 0, 0},   // records
        {kModeRecords, 0, 40, -1, 1, 0},  // back to the title
        {kModeTitle, 1, 40, 300, 0, 0},   // options
        {kModeOptions, 0, 10, -1, -1, kScanEscape},
        {kModeTitle, 2, 40, 10, 0, 0},         // start: the second page
        {kModeTitle, 2, 50, -1, 0, 0},         // a game with the mouse
        {kModePlayerSelect, 0, 40, -1, 1, 0},  // back to the title
        {kModeTitle, 3, 40, 400, 0, 0},        // quit
    };
    CMainFrame& frame = rig->Frame();
    std::vector<i32> modes;
    std::map<i32, int> visits;
    // Matches no mode, so the first wait of the boot screen is taken as a change of mode.
    i32 mode = -1;
    u64 start = 0;
    // Runs at each frame wait and plays the acts. A visit begins at the first wait with a new mode
    // number, so two visits in a row to the same mode would count as one.
    frame.m_onFrameWaited = [&](u64 wait) {
        host::HeadlessInput& input = rig->Input();
        if (frame.m_mode != mode) {
            mode = frame.m_mode;
            start = wait;
            modes.push_back(mode);
            visits[mode] += 1;
        }
        // Lets go of everything first, so a press lasts a single wait and the title's presses at
        // 40 and 50 arrive as two separate ones.
        input.ReleaseAll();
        for (const Act& a : acts) {
            // The visit has already been counted above, hence the minus 1: on the first visit the
            // count is 1 and matches visit 0.
            if (a.mode != mode || a.visit != visits[mode] - 1 || a.at != wait - start) continue;
            if (a.cursorY >= 0) W().m_input.SetCursor(0, a.cursorY);
            if (a.button >= 0) input.SetMouseButton(a.button, true);
            if (a.key != 0) input.SetKey(a.key, true);
        }
    };
    frame.m_mode = kModeBoot;
    frame.SetFrameLimit(20000);
    frame.OnRunModes(0, 0);
    EXPECT_EQ(frame.m_mode, kModeExit);
    // Shows that the walk ended through the title's quit and not by running into the frame limit.
    EXPECT_LT(frame.FramesWaited(), 20000u);
    // The exit mode isn't in the list, as modes are noted only on a frame wait; the check of
    // m_mode above covers it.
    EXPECT_EQ(modes,
              (std::vector<i32>{kModeBoot, kModeOpening, kModeTitle, kModeRecords, kModeTitle,
                                kModeOptions, kModeTitle, kModePlayerSelect, kModeTitle}));
}

}  // namespace
