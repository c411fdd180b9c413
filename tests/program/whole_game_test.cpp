// Whole games on the sample set, in process on the headless host through the
// real mode driver and menus, with the scripted pilot at the controls:
// - from the title through the character select into a normal game of every
//   stage (continuing whenever the lives run out) and on into its ending;
//   the last game's replay played back gives every frame's world digest;
// - a second game, ended at its first game over (the player gives up after
//   a while), whose score opens the name entry: from the title the record
//   browser plays that record back, frame by frame the same.
// By the rules a game that used a continue opens no name entry and makes no
// record, so the records are reached by the second game. Its ending's banner
// ends it live; a playback's banner opens the name entry whatever the game
// did, so the first game's playback parts from it on the banner's last
// frame, and its name entry, the recorded input run out, is left with Esc.
// A practice run without continues that makes a record and ends in the final
// ending shows the name entry live and in its playback alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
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
#include "flow/tasks/task_family61.h"
#include "tests/program/frame_log.h"
#include "tests/support/sanitized_build.h"
#include "tests/support/script_writer.h"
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
// A playback's name entry is left with the back key once the recorded
// input has run out this many frames before.
constexpr u32 kRunOutPatience = 300;
// The most frames a mode is run for when run alone.
constexpr int kRunModeFrames = 60000;
// Practice of stage index 8 with sub-option 1: the special run that ends in
// the final ending; its last stage is the eighth, whose record row is 7.
constexpr u32 kSpecialRunSelection = 0x10008;
constexpr i32 kSpecialRunRow = 7;
constexpr TypeId kSwooper = 0x23000002;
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
    int dialogFrames = 0;  // frames of the continue question
    bool nameEntry = false;
    // The first frames (indices into log) with the end banner in an ending
    // and with the name entry; -1: never.
    int bannerAt = -1;
    int nameEntryAt = -1;
    u32 requests = 0;  // of the last frame
    u32 score = 0;
    i32 nextMode = -1;  // where the last mode went
};

// What a play went through in the logic frame just run.
void NoteFrame(Play& play, i32 mode) {
    CGameWorld& w = theWorld;
    play.log.digests.push_back(WorldDigest());
    play.scripts.insert(w.m_script.m_scriptId);
    const int at = static_cast<int>(play.log.digests.size()) - 1;
    const bool ending = mode == kModeEnding || mode == kModeFinalEnding;
    if (ending) ++play.endingFrames;
    if (ending && play.bannerAt < 0 && HasOverlay(kOverlayEndBanner)) play.bannerAt = at;
    if (HasOverlay(kOverlayNameEntry)) {
        play.nameEntry = true;
        if (play.nameEntryAt < 0) play.nameEntryAt = at;
    }
    play.requests = w.m_requests.m_bits;
    play.score = w.m_score.GetScore();
}

u32 LowestRequest(const Play& p) { return p.requests & (0u - p.requests); }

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
    // The last game's replay as it stood when the first game had ended, and
    // the character then selected.
    std::vector<u8> firstGameReplay;
    i32 characterAfterFirstGame = -1;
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
        // Waits of the modes before (menus note no logic frames) are not
        // the continue question's.
        m_waitsSinceLogic = 0;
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
        if (m_mode == kModeTitle && plays.size() == 1 && firstGameReplay.empty()) {
            firstGameReplay = m_rig.Folder().Bytes("rp_last.dat");
            characterAfterFirstGame = static_cast<i32>(w.m_options.GetField(kOptCharacter));
        }
        m_rig.Input().ReleaseAll();
    }

    // In a game or an ending: the pilot flies the live games; the first
    // game continues whenever asked, the second does not; a playback's name
    // entry whose input has run out is left with the back key.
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
        if (ending && !live && m_waitsSinceLogic == 1) {
            const bool leave =
                play.endingLeftAt < 0 && HasOverlay(kOverlayNameEntry) &&
                w.m_replay.m_position >= w.m_replay.m_header.frames + kRunOutPatience;
            if (leave) play.endingLeftAt = play.endingFrames;
            input.SetKey(kScanEscape, leave);
        }
        if (!live) return;
        // The continue question: every wait after the frame's own one.
        if (m_waitsSinceLogic >= 2) {
            ++play.dialogFrames;
            if (m_waitsSinceLogic == 2) ++play.continues;
            const bool yes = plays.size() == 1;
            input.MoveMouse(yes ? -400 : 400, 0);
            input.SetMouseButton(0, m_waitsSinceLogic % 2 == 1);
        }
        // A banner waiting for a press gets one.
        if (HasOverlay(kOverlayEndBanner)) input.SetMouseButton(0, wait % 2 == 0);
    }

    void OnLogicFrame() {
        m_waitsSinceLogic = 0;
        if (PlayMode(m_frame.m_mode) && !plays.empty()) NoteFrame(plays.back(), m_frame.m_mode);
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
            "%d continues, score %u, banner at %d, name entry at %d\n",
            p.replaying ? "playback" : "game", p.character, p.log.digests.size(),
            Visited(p.modes).c_str(), scripts.c_str(), p.endingFrames, p.continues, p.score,
            p.bannerAt, p.nameEntryAt);
    }
    std::printf("[ modes ]%s\n", Visited(run.modes).c_str());
    ASSERT_EQ(plays.size(), 4u) << Visited(run.modes);
    const Play &first = plays[0], &second = plays[1], &browsed = plays[2], &last = plays[3];

    // The first game: every stage with continues, then the ending, which
    // its banner ends (no name entry after a continue); its file holds the
    // game, the continue questions and the ending.
    EXPECT_FALSE(first.replaying);
    EXPECT_EQ(first.character, 0);
    for (u16 script = 46; script <= 52; ++script)
        EXPECT_TRUE(first.scripts.count(script)) << "stage script " << script << " never ran";
    ASSERT_GT(first.continues, 0) << "the game was cleared without a continue";
    ASSERT_EQ(Visited(first.modes), Visited({kModeGame, kModeEnding}));
    EXPECT_TRUE(first.scripts.count(61)) << "the ending's script never ran";
    ASSERT_GE(first.bannerAt, 0) << "the ending opened no banner";
    EXPECT_FALSE(first.nameEntry);
    EXPECT_EQ(LowestRequest(first), kReqDone);
    EXPECT_EQ(run.characterAfterFirstGame, 3) << "a finished ending selects the fourth character";
    const std::size_t frames = first.log.digests.size();
    ReplayHeader saved{};
    ASSERT_GE(run.firstGameReplay.size(), sizeof saved);
    std::memcpy(&saved, run.firstGameReplay.data(), sizeof saved);
    EXPECT_EQ(saved.frames, frames + static_cast<std::size_t>(first.dialogFrames));
    EXPECT_EQ(saved.sequence, 0);
    EXPECT_EQ(saved.score, first.score);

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

    // The first game again from its file: the same world every frame up to
    // the banner's press, where the playback opens the name entry instead
    // of ending; with no input left it is left with Esc, back to the title.
    EXPECT_TRUE(last.replaying);
    EXPECT_EQ(Visited(last.modes), Visited({kModeReplay, kModeEnding}));
    ASSERT_GT(last.log.digests.size(), frames);
    const auto parted =
        std::mismatch(first.log.digests.begin(), first.log.digests.end(), last.log.digests.begin());
    EXPECT_EQ(parted.first - first.log.digests.begin(), static_cast<std::ptrdiff_t>(frames - 1))
        << program_checks::FirstDifference(first.log, last.log);
    EXPECT_EQ(last.bannerAt, first.bannerAt);
    EXPECT_EQ(last.nameEntryAt, static_cast<int>(frames - 1)) << "the playback's banner";
    EXPECT_GT(last.endingLeftAt, 0) << "the name entry was never left";
    EXPECT_EQ(LowestRequest(last), kReqBack);
    EXPECT_EQ(rig->Folder().Bytes("rp_last.dat"), run.firstGameReplay) << "a playback saved";
    // An ending left with Esc goes to the title, in a playback too.
    ASSERT_GE(run.modes.size(), 3u);
    EXPECT_EQ(Visited({run.modes.end() - 3, run.modes.end()}),
              Visited({kModeReplay, kModeEnding, kModeTitle}));
}

// A game or a playback run mode by mode (Enter, Steps, Leave) from mode on
// into the ending it hands over to.
Play RunThrough(GameModeRig& rig, i32 mode) {
    Play play;
    play.replaying = mode == kModeReplay;
    play.character = static_cast<i32>(theWorld.m_options.GetField(kOptCharacter));
    rig.Frame().m_onLogicFrame = [&play, &rig] { NoteFrame(play, rig.Frame().m_mode); };
    while (PlayMode(mode)) {
        play.modes.push_back(mode);
        mode = rig.RunMode(mode, kRunModeFrames);
    }
    play.nextMode = mode;
    rig.Frame().m_onLogicFrame = nullptr;
    return play;
}

// The special run that ends in the final ending, without continues and
// with a record score against the default tables: live and in its playback
// the ending's banner opens the name entry, which ends both by itself; the
// playback is the game to its last frame. Its extra stages are passed over,
// so the run goes from the first stage's preamble to the final boss's extra
// stage.
TEST(WholeGame, ARecordRunsEndingOpensTheNameEntryLiveAndInItsPlayback) {
    if (kSanitized) GTEST_SKIP() << "whole runs are left to the normal build";
    auto rig = sample_data::MakeSampleRig();
    std::map<u16, std::vector<u8>> passedOver;
    for (u16 id = 67; id <= 72; ++id) passedOver[id] = scriptfile::ScriptWriter().End(0).Bytes();
    // The first extra stage is a short one of its own on the preamble's
    // pictures: a row of swoopers, the field-clear wait and the tally, which
    // give the score its record.
    scriptfile::ScriptWriter first;
    for (u16 k = 0; k < 8; ++k)
        first.SpawnEnemy(static_cast<u16>(180 + 20 * k), 664, 100 + 40 * (k % 4), kSwooper, 1);
    first.SpawnTask(400, 0, 0, kTaskFieldClearWait, 0)
        .SpawnOverlay(401, 0, 0, kOverlayStageTally, 1)
        .End(402);
    passedOver[66] = first.Bytes();
    rig->SetEntries(passedOver);
    CGameWorld& w = theWorld;
    w.m_records.MakeDefaults();
    w.m_options.Set(kOptPractice);
    w.m_options.Clear(kOptKeyControl);
    w.m_options.SetField(kOptCharacter, 0);
    w.m_selection = kSpecialRunSelection;
    sample_data::ScriptPilot(*rig, kPilotFrames);
    sample_data::FollowNameEntry(*rig);
    const Play live = RunThrough(*rig, kModeGame);
    std::printf(
        "[ special run ] %zu frames, %d ending frames, banner at %d, name entry at %d, "
        "score %u\n",
        live.log.digests.size(), live.endingFrames, live.bannerAt, live.nameEntryAt, live.score);

    ASSERT_EQ(Visited(live.modes), Visited({kModeGame, kModeFinalEnding}));
    EXPECT_TRUE(live.scripts.count(73) && live.scripts.count(62));
    ASSERT_GE(live.bannerAt, 0) << "the ending opened no banner";
    ASSERT_GT(live.nameEntryAt, live.bannerAt) << "score " << live.score;
    EXPECT_EQ(LowestRequest(live), kReqDone);
    EXPECT_EQ(live.nextMode, kModeTitle);
    // The record of the run's last stage, with its replay file; the last
    // game's file holds the whole run and its ending.
    w.m_records.SetMode(0, 1);
    ScoreRecord record;
    w.m_records.GetRecord(kSpecialRunRow, record);
    EXPECT_EQ(record.score, live.score);
    EXPECT_FALSE(rig->Folder().Bytes(MakeReplayFileName(true, false, kSpecialRunRow, 0)).empty());
    const std::vector<u8> last = rig->Folder().Bytes("rp_last.dat");
    ReplayHeader saved{};
    ASSERT_GE(last.size(), sizeof saved);
    std::memcpy(&saved, last.data(), sizeof saved);
    EXPECT_EQ(saved.frames, live.log.digests.size());

    // The playback, with no live input at all.
    rig->Frame().m_onFrameWaited = [&rig](u64) { rig->Input().ReleaseAll(); };
    ASSERT_TRUE(w.m_replay.Load(kLastReplaySlot, true, false));
    const Play playback = RunThrough(*rig, kModeReplay);
    EXPECT_EQ(Visited(playback.modes), Visited({kModeReplay, kModeFinalEnding}));
    EXPECT_EQ(program_checks::FirstDifference(live.log, playback.log), "");
    EXPECT_EQ(playback.nameEntryAt, live.nameEntryAt);
    EXPECT_EQ(LowestRequest(playback), kReqDone);
    EXPECT_EQ(playback.nextMode, kModeRecords);
    // A playback's name entry enters nothing.
    w.m_records.SetMode(0, 1);
    ScoreRecord after;
    w.m_records.GetRecord(kSpecialRunRow, after);
    EXPECT_EQ(after.score, record.score);
    EXPECT_EQ(rig->Folder().Bytes("rp_last.dat"), last);
}

}  // namespace
