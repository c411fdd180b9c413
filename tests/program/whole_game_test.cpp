// Whole games on the sample set, in process on the headless host through the
// real mode driver and menus, with the scripted pilot at the controls:
// - from the title through the character select into a normal game of every
//   stage (continuing whenever the lives run out) and on into its ending;
//   the last game's replay played back gives every frame's world digest;
// - a second game, ended at its first game over (the player gives up after
//   a while), whose score opens the name entry: from the title the record
//   browser plays that record back, frame by frame the same.
// By the rules a game that used a continue opens no name entry and makes no
// record, so the records are reached by the second game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/app/game_world.h"
#include "engine/platform/input_device.h"
#include "flow/modes/game_mode.h"
#include "flow/overlays/overlay_family51.h"
#include "flow/replay/replay_recorder.h"
#include "tests/program/frame_log.h"
#include "tests/support/sanitized_build.h"
#include "tools/sample_data/sample_pilot.h"
#include "world/objects/world_digest.h"

namespace {

using fixtures::GameModeRig;

using fixtures::kSanitized;

// Frame waits the pilot flies for, and the most the driver may run.
constexpr int kPilotFrames = 400000;
constexpr u64 kWaitLimit = 900000;
// Logic frames the pilot flies the second game for.
constexpr std::size_t kSecondGameFrames = 15000;
// An ending that has not ended by itself after this many frames is left
// with the back key (at the same frame in the playback).
constexpr int kEndingPatience = 3000;
// The browser's rows and the character select's columns, in pixels.
constexpr i32 kRowPitch = 49;
constexpr i32 kColumnWidth = 161;

bool PlayMode(i32 mode) {
    return mode == kModeGame || mode == kModeReplay || mode == kModeEnding ||
           mode == kModeFinalEnding;
}

bool HasOverlay(TypeId kind) {
    for (const CGameObject* o = theWorld.m_overlayList.Head(); o != nullptr; o = o->m_next)
        if (o->m_typeId == kind) return true;
    return false;
}

// Each play (a game or a playback, with the ending it hands over to): its
// world digest after every logic frame and what it went through.
struct Play {
    bool replaying = false;
    i32 character = -1;
    program_checks::FrameLog log;
    std::set<u16> scripts;
    std::vector<i32> modes;
    int endingFrames = 0;
    int endingLeftAt = -1;  // the ending frame the back key was pressed at
    int continues = 0;
    bool nameEntry = false;
    u32 score = 0;
};

// The player at the controls through the driver: what it does by mode, by
// visit of the mode and by frame wait within the visit.
class WholeGameRun {
  public:
    explicit WholeGameRun(GameModeRig& rig) : m_rig(rig), m_frame(rig.Frame()) {
        sample_data::FollowNameEntry(rig);
        sample_data::ScriptPilot(rig, kPilotFrames);
        m_pilot = m_frame.m_onFrameWaited;
        m_frame.m_onFrameWaited = [this](u64 wait) { OnWait(wait); };
        m_frame.m_onLogicFrame = [this] { OnLogicFrame(); };
    }

    // Runs the driver from mode until it exits.
    void RunFrom(i32 mode) {
        m_frame.m_mode = mode;
        m_frame.SetFrameLimit(kWaitLimit);
        m_frame.OnRunModes(0, 0);
    }

    std::vector<Play> plays;
    std::vector<i32> modes;
    // The last game's replay as it stood when the first game had ended.
    std::vector<u8> firstGameReplay;
    // The record the browser was asked to play (-1: none found).
    i32 chosenRow = -1;

  private:
    void OnWait(u64 wait) {
        CGameWorld& w = theWorld;
        host::HeadlessInput& input = m_rig.Input();
        if (m_frame.m_mode != m_mode) EnterMode(wait);
        const u64 at = wait - m_start;
        const int visit = m_visits[m_mode] - 1;
        ++m_waitsSinceLogic;
        switch (m_mode) {
            case kModeTitle:
                input.ReleaseAll();
                // The first page's first item opens the second page, whose
                // first item starts a game with the mouse; the first page's
                // second item opens the records, its last one quits.
                if (at == 40) {
                    const i32 y = visit < 2 ? 10 : visit == 2 ? 150 : 400;
                    w.m_input.SetCursor(0, y);
                    input.SetMouseButton(0, true);
                }
                if (at == 50 && visit < 2) input.SetMouseButton(0, true);
                break;
            case kModePlayerSelect: {
                input.ReleaseAll();
                // The first game the first character, the second the second.
                const i32 column = visit == 0 ? 0 : 1;
                if (at == 36) w.m_input.SetCursor(kColumnWidth * (column + 1) + 80, 240);
                if (at == 42) w.m_input.SetCursor(kColumnWidth * column + 80, 240);
                if (at == 50) input.SetMouseButton(0, true);
                break;
            }
            case kModeRecords:
                input.ReleaseAll();
                // The first visit plays the second game's record; the others
                // (and the first, when no row holds it) go back to the title.
                if (at == 60 && visit == 0 && plays.size() == 2) chosenRow = RowOf(plays[1].score);
                if (at == 60 && visit == 0 && chosenRow >= 0) {
                    w.m_input.SetCursor(320, kRowPitch * chosenRow + 24);
                } else if (at == 60) {
                    input.SetMouseButton(1, true);
                }
                if (at == 62 && visit == 0 && chosenRow >= 0) input.SetMouseButton(0, true);
                break;
            default:
                if (PlayMode(m_mode)) {
                    Steer(wait);
                } else {
                    input.ReleaseAll();
                }
                break;
        }
    }

    void EnterMode(u64 wait) {
        CGameWorld& w = theWorld;
        m_mode = m_frame.m_mode;
        m_start = wait;
        modes.push_back(m_mode);
        m_visits[m_mode] += 1;
        if (m_mode == kModeGame || m_mode == kModeReplay) {
            plays.emplace_back();
            plays.back().replaying = m_mode == kModeReplay;
            plays.back().character = static_cast<i32>(w.m_options.GetField(kOptCharacter));
            if (m_firstGameWait == 0 && m_mode == kModeGame) m_firstGameWait = wait;
        }
        if (!plays.empty() && PlayMode(m_mode)) plays.back().modes.push_back(m_mode);
        // The title after the first game: its replay is kept aside.
        if (m_mode == kModeTitle && plays.size() == 1 && firstGameReplay.empty())
            firstGameReplay = m_rig.Folder().Bytes("rp_last.dat");
        m_rig.Input().ReleaseAll();
    }

    // In a game or an ending: the pilot flies the live games; the first
    // game continues whenever asked, the second does not; an ending that
    // does not end by itself is left with the back key at the same frame
    // live and in the playback.
    void Steer(u64 wait) {
        CGameWorld& w = theWorld;
        host::HeadlessInput& input = m_rig.Input();
        Play& play = plays.back();
        const bool ending = m_mode == kModeEnding || m_mode == kModeFinalEnding;
        const bool live = w.m_replaying == 0;
        if (live) m_pilot(wait - m_firstGameWait);
        // The second game's player gives up after a while (the ship stands
        // still and holds its fire), so that the game ends in a game over
        // however well the pilot flies; the name entry is still followed.
        if (live && plays.size() == 2 && play.log.digests.size() > kSecondGameFrames &&
            !HasOverlay(kOverlayNameEntry)) {
            input.SetMouseButton(0, false);
            input.SetMouseButton(1, false);
            input.m_mouseDx = 0;
            input.m_mouseDy = 0;
        }
        if (ending && m_waitsSinceLogic == 1) {
            const bool leave = play.replaying ? play.endingFrames == LiveOf(play).endingLeftAt
                                              : play.endingFrames == kEndingPatience;
            if (leave) {
                input.SetKey(kScanEscape, true);
                play.endingLeftAt = play.endingFrames;
            } else {
                input.SetKey(kScanEscape, false);
            }
        }
        if (!live) return;
        // The continue question: every wait after the frame's own one.
        if (m_waitsSinceLogic >= 2) {
            if (m_waitsSinceLogic == 2) ++play.continues;
            const bool yes = plays.size() == 1;
            input.MoveMouse(yes ? -400 : 400, 0);
            input.SetMouseButton(0, m_waitsSinceLogic % 2 == 1);
        }
        // A banner waiting for a press gets one.
        if (HasOverlay(kOverlayEndBanner)) input.SetMouseButton(0, wait % 2 == 0);
    }

    void OnLogicFrame() {
        CGameWorld& w = theWorld;
        m_waitsSinceLogic = 0;
        if (!PlayMode(m_frame.m_mode) || plays.empty()) return;
        Play& play = plays.back();
        play.log.digests.push_back(WorldDigest());
        play.scripts.insert(w.m_script.m_scriptId);
        if (m_frame.m_mode == kModeEnding || m_frame.m_mode == kModeFinalEnding)
            ++play.endingFrames;
        if (HasOverlay(kOverlayNameEntry)) play.nameEntry = true;
        play.score = w.m_score.GetScore();
    }

    // The live play a playback repeats: the second game for the browser's,
    // the first for the last game's.
    const Play& LiveOf(const Play& playback) const {
        return &playback == &plays.back() && plays.size() == 3 ? plays[1] : plays[0];
    }

    // The game table's row (mouse control) holding a score; -1 if none.
    static i32 RowOf(u32 score) {
        CGameWorld& w = theWorld;
        w.m_records.SetMode(0, 0);
        for (i32 row = 0; row < CRecordTable::kGameRows; ++row) {
            ScoreRecord record;
            w.m_records.GetRecord(row, record);
            if (score != 0 && record.score == score) return row;
        }
        return -1;
    }

    GameModeRig& m_rig;
    CMainFrame& m_frame;
    std::function<void(u64)> m_pilot;
    i32 m_mode = -1;
    u64 m_start = 0;
    u64 m_firstGameWait = 0;
    std::map<i32, int> m_visits;
    int m_waitsSinceLogic = 0;
};

std::string Visited(const std::vector<i32>& modes) {
    std::string text;
    for (const i32 m : modes) text += " " + std::to_string(m);
    return text;
}

TEST(WholeGame, EveryStageAnEndingTheNameEntryAndThePlaybacksFromTheRecords) {
    if (kSanitized) GTEST_SKIP() << "whole games are left to the normal build";
    auto rig = sample_data::MakeSampleRig();
    CGameWorld& w = theWorld;
    WholeGameRun run(*rig);
    // Title, character select, the first game and its ending, the title,
    // the second game, the title, the records, the playback, the records,
    // the title and out.
    run.RunFrom(kModeTitle);
    // Then the first game's replay, played back from the last game's file.
    ASSERT_FALSE(run.firstGameReplay.empty()) << "the first game saved no replay";
    ASSERT_TRUE(rig->Folder().Write("rp_last.dat", run.firstGameReplay));
    ASSERT_TRUE(w.m_replay.Load(kLastReplaySlot, false, false));
    run.RunFrom(kModeReplay);

    const std::vector<Play>& plays = run.plays;
    for (const Play& p : plays) {
        std::string scripts;
        for (const u16 id : p.scripts) scripts += " " + std::to_string(id);
        std::printf(
            "[ %s ] character %d, %zu frames, modes%s, scripts%s, %d ending frames, "
            "%d continues, score %u%s\n",
            p.replaying ? "playback" : "game", p.character, p.log.digests.size(),
            Visited(p.modes).c_str(), scripts.c_str(), p.endingFrames, p.continues, p.score,
            p.nameEntry ? ", name entry" : "");
    }
    std::printf("[ modes ]%s\n", Visited(run.modes).c_str());
    ASSERT_EQ(plays.size(), 4u) << Visited(run.modes);
    const Play &first = plays[0], &second = plays[1], &browsed = plays[2], &last = plays[3];

    // The first game: every stage, then an ending (the seventh stage's
    // ending after a continue, else the final boss and its ending).
    EXPECT_FALSE(first.replaying);
    EXPECT_EQ(first.character, 0);
    for (u16 script = 46; script <= 52; ++script)
        EXPECT_TRUE(first.scripts.count(script)) << "stage script " << script << " never ran";
    ASSERT_GE(first.modes.size(), 2u);
    EXPECT_TRUE(first.modes[1] == kModeEnding || first.modes[1] == kModeFinalEnding);
    EXPECT_GT(first.endingFrames, 0);
    if (first.continues == 0) {
        EXPECT_TRUE(first.scripts.count(60)) << "no final boss";
    }

    // The second game: a game over without a continue, a record score, the
    // name entry; the browser found its row and played it back.
    EXPECT_FALSE(second.replaying);
    EXPECT_EQ(second.character, 1);
    EXPECT_EQ(second.continues, 1) << "asked once, answered no";
    EXPECT_TRUE(second.nameEntry);
    EXPECT_GE(run.chosenRow, 0) << "no record row holds the second game's score " << second.score;
    EXPECT_TRUE(browsed.replaying);
    EXPECT_EQ(program_checks::FirstDifference(second.log, browsed.log), "")
        << "the browser's playback";

    // The first game again from its replay, with its ending.
    EXPECT_TRUE(last.replaying);
    ASSERT_EQ(last.modes.size(), first.modes.size());
    EXPECT_EQ(last.modes[0], kModeReplay);
    EXPECT_TRUE(std::equal(last.modes.begin() + 1, last.modes.end(), first.modes.begin() + 1));
    EXPECT_EQ(program_checks::FirstDifference(first.log, last.log), "")
        << "the last game's playback";
    EXPECT_EQ(run.modes.back(), kModeTitle) << Visited(run.modes);
}

}  // namespace
