// Exact replays on the sample data set: games of every character, by mouse
// and by keys, normal and practice, with a pause and a continue, recorded
// live and played back from their saved files through the playback mode at
// every play speed (and with the speed changed while watching) give the
// recording's world digest on every frame; so do practice runs in which
// every character captures enemies, bringing every kind of pod controller
// between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/app/game_world.h"
#include "engine/platform/input_device.h"
#include "flow/modes/game_mode.h"
#include "flow/replay/replay_recorder.h"
#include "player/capture.h"
#include "player/player_units.h"
#include "tests/program/frame_log.h"
#include "tests/support/sanitized_build.h"
#include "tools/sample_data/sample_pilot.h"

namespace {

using fixtures::GameModeRig;
using program_checks::FirstDifference;
using program_checks::FrameLog;
using program_checks::KeepFrames;
using sample_data::MakeSampleRig;

using fixtures::kSanitized;

struct GameCase {
    const char* name;
    i32 character;
    bool keyControl;
    bool practice;
    u32 selection;  // the practice choice: stage, sub-option << 16
    int frames;
    int pauseAt;     // logic frame of a pause (0: none)
    int continueAt;  // logic frame of the continue question (0: none)
};

// The set's special runs (stage index 8, sub-options 0 and 3) bring the ship
// themselves; its normal game and the other practice runs play their scripts
// without it for now.
constexpr u32 kSpecialRun0 = 8;
constexpr u32 kSpecialRun3 = 8 | 3 << 16;
// clang-format off
const GameCase kGames[] = {
    {"first character by mouse, a special run with a pause",     0, false, true,  kSpecialRun0, 1300, 200, 0},
    {"second character by keys, a special run with a continue",  1, true,  true,  kSpecialRun3, 1300, 0,   700},
    {"third character by mouse, a special run",                  2, false, true,  kSpecialRun3, 1300, 300, 900},
    {"fourth character by keys, a special run with a continue",  3, true,  true,  kSpecialRun0, 1300, 150, 600},
    {"first character by mouse, a normal game",                  0, false, false, 0,            1500, 200, 0},
    {"third character by keys, an extra stage's practice",       2, true,  true,  1 | 4 << 16,  1000, 0,   0},
};
// clang-format on

// The input of a live game: steady movement with turns and shots, by mouse
// or by the arrow keys and the fire keys.
void ScriptLiveInput(GameModeRig& rig, const GameCase& c, u64 from) {
    for (int f = 1; f < c.frames; ++f) {
        const u64 w = from + static_cast<u64>(f);
        if (c.keyControl) {
            static const u8 kArrows[] = {kScanUp, kScanRight, kScanDown, kScanLeft};
            if (f % 40 == 1) rig.KeyAt(w, kArrows[(f / 40) % 4], true);
            if (f % 40 == 30) rig.KeyAt(w, kArrows[(f / 40) % 4], false);
            if (f % 13 == 2) rig.TapKey(w, kScanC);
            if (f % 150 == 60) rig.KeyAt(w, kScanX, true);
            if (f % 150 == 100) rig.KeyAt(w, kScanX, false);
            if (f % 333 == 20) rig.TapKey(w, kScanZ);
        } else {
            if (f % 5 == 1) rig.MouseAt(w, (f / 60) % 2 == 0 ? 3 : -3, ((f / 25) % 3) - 1);
            if (f % 11 == 3) rig.TapButton(w, 0);
            if (f % 170 == 80) rig.ButtonAt(w, 1, true);
            if (f % 170 == 130) rig.ButtonAt(w, 1, false);
        }
    }
}

// Runs up to `frames` logic frames of the entered mode, raising the
// continue question at `continueAt` (answered yes by the input) and
// pausing at `pauseAt` (live only: a playback replays the pause's effect).
int RunGame(GameModeRig& rig, const GameCase& c, bool live) {
    int done = 0;
    auto runTo = [&](int frame) {
        if (frame > done && !rig.Ended()) done += rig.Run(frame - done);
    };
    const int marks[] = {c.pauseAt, c.continueAt};
    for (int k = 0; k < 2; ++k) {
        const int at = marks[k];
        if (at == 0) continue;
        runTo(at);
        if (rig.Ended()) break;
        if (k == 0 && live) {
            const u64 waits = rig.Frame().FramesWaited();
            rig.TapKey(waits + 1, kScanP);
            rig.TapKey(waits + 5, kScanP);
        }
        if (k == 1) {
            theWorld.m_continuePrompt = 1;
            if (live) {
                const u64 waits = rig.Frame().FramesWaited();
                rig.MouseAt(waits + 1, -150, 0);
                rig.TapButton(waits + 3, 0);
            }
        }
    }
    runTo(c.frames);
    return done;
}

void SetUpGame(const GameCase& c) {
    CGameWorld& w = theWorld;
    w.m_options.SetField(kOptCharacter, static_cast<u32>(c.character));
    w.m_options.SetTo(kOptKeyControl, c.keyControl ? 1 : 0);
    w.m_options.SetTo(kOptPractice, c.practice ? 1 : 0);
    w.m_selection = c.selection;
}

enum class Speed { kOne, kEight, kSlow, kChanging };
const char* SpeedName(Speed s) {
    switch (s) {
        case Speed::kOne:
            return "speed 1";
        case Speed::kEight:
            return "speed 8";
        case Speed::kSlow:
            return "speed 0";
        default:
            return "speeds changed while watching";
    }
}

class ReplayExactness : public ::testing::Test {
  protected:
    void SetUp() override { rig = MakeSampleRig(); }
    void TearDown() override { rig.reset(); }

    // Plays the game live, saved as the last replay; its frames in live.
    // The input is the case's own unless `input` scripts it (from the
    // first wait of the game on).
    int Record(const GameCase& c, FrameLog& live,
               const std::function<void(u64 from)>& input = nullptr, bool keepParts = true) {
        SetUpGame(c);
        KeepFrames(*rig, live, keepParts);
        EXPECT_TRUE(rig->Enter(kModeGame)) << c.name;
        if (input) {
            input(rig->Frame().FramesWaited());
        } else {
            ScriptLiveInput(*rig, c, rig->Frame().FramesWaited());
        }
        const int frames = RunGame(*rig, c, true);
        if (!rig->Ended()) theWorld.m_requests.Set(kReqBack);
        rig->Leave();
        // A game that ran into an ending hands its recording on unsaved.
        if (!rig->Folder().Has("rp_last.dat")) {
            EXPECT_TRUE(
                theWorld.m_replay.Save(kLastReplaySlot, theWorld.m_score.GetScore(), nullptr));
        }
        return frames;
    }

    // Plays the saved replay back at the speed; its frames in played.
    int Play(const GameCase& c, Speed speed, FrameLog& played, bool keepParts = true) {
        EXPECT_TRUE(theWorld.m_replay.Load(kLastReplaySlot, c.practice, c.keyControl));
        KeepFrames(*rig, played, keepParts);
        EXPECT_TRUE(rig->Enter(kModeReplay)) << c.name;
        rig->Frame().m_playSpeed = speed == Speed::kEight ? 8 : speed == Speed::kSlow ? 0 : 1;
        if (speed == Speed::kChanging) {
            // Button 1 speeds up, Tab goes back to 1, button 2 slows to 0,
            // Tab again to 8: by the watcher's own buttons and keys.
            const u64 w = rig->Frame().FramesWaited();
            rig->TapButton(w + 50, 0);
            rig->TapButton(w + 60, 0);
            rig->TapKey(w + 120, kScanTab);
            rig->TapButton(w + 160, 1);
            rig->TapKey(w + 400, kScanTab);
            rig->TapButton(w + 420, 0);
        }
        const int frames = RunGame(*rig, c, false);
        if (!rig->Ended()) theWorld.m_requests.Set(kReqBack);
        rig->Leave();
        return frames;
    }

    std::unique_ptr<GameModeRig> rig;
};

TEST_F(ReplayExactness, EveryGameReplaysFrameByFrameAtEverySpeed) {
    const Speed speeds[] = {Speed::kOne, Speed::kEight, Speed::kSlow, Speed::kChanging};
    const int games = kSanitized ? 1 : static_cast<int>(std::size(kGames));
    for (int g = 0; g < games; ++g) {
        GameCase c = kGames[g];
        // The sanitizer build replays one short game.
        if (kSanitized) c.frames = 400, c.pauseAt = 100, c.continueAt = 250;
        SCOPED_TRACE(c.name);
        rig.reset();
        rig = MakeSampleRig();
        FrameLog live;
        const int frames = Record(c, live);
        ASSERT_GT(frames, c.frames / 2);
        ASSERT_EQ(live.digests.size(), static_cast<std::size_t>(frames));
        for (const Speed speed : speeds) {
            FrameLog played;
            const int replayed = Play(c, speed, played);
            EXPECT_EQ(replayed, frames) << SpeedName(speed);
            const std::string difference = FirstDifference(live, played);
            EXPECT_TRUE(difference.empty()) << SpeedName(speed) << ": " << difference;
        }
        if (c.continueAt != 0 && frames > c.continueAt) {
            EXPECT_EQ(theWorld.m_lives.GetContinuesUsed(), 1u);
        }
    }
}

TEST_F(ReplayExactness, TheReportNamesTheFirstFrameAndTheListWhereWorldsPart) {
    // A recording and its playback with one recorded frame changed (the
    // ship is in play by then): the report names that frame and a part.
    const GameCase c = {"short", 0, false, true, kSpecialRun0, 900, 0, 0};
    FrameLog live;
    const int frames = Record(c, live);
    ASSERT_EQ(frames, 900);
    ASSERT_TRUE(theWorld.m_replay.Load(kLastReplaySlot, true, false));
    ReplayFrame f;
    theWorld.m_replay.GetFrame(f, 600);
    theWorld.m_replay.PutFrame(600, f.dx + 40, f.dy, f.button1, f.button2);
    FrameLog played;
    KeepFrames(*rig, played, true);
    ASSERT_TRUE(rig->Enter(kModeReplay));
    ASSERT_EQ(rig->Run(frames), frames);
    const std::string report = FirstDifference(live, played);
    EXPECT_NE(report.find("the worlds part at frame 600"), std::string::npos) << report;
    EXPECT_NE(report.find("\n  in the "), std::string::npos) << report;
    EXPECT_TRUE(FirstDifference(live, live).empty());
}

// Captures on top of a live game's mouse input (a ship that is often hit,
// and so often finds its capture gauge full again): while the ship is idle
// with the gauge full it is steered level with the enemy ahead whose capture
// would bring the most pod controllers not seen yet, and both buttons
// pressed in one frame fire the capture beam (the fourth character's volley)
// once that enemy is in line. A held enemy is let go the same way (it
// detonates) once it has flown kHoldFrames and the gauge is full again. The
// pod controllers each wait finds are kept in pods.
constexpr int kHoldFrames = 150;
constexpr i32 kInLine = 16;
constexpr i32 kSteer = 12;

// The pod controllers a capture of these kinds brings.
std::vector<TypeId> PodsOf(i32 kinds) {
    std::vector<TypeId> pods = {kPodControllerBase + static_cast<u32>(CaptureMovement(kinds))};
    if (CaptureAim(kinds) != 0)
        pods.push_back(kPodControllerBase + (static_cast<u32>(CaptureAim(kinds)) << 4));
    if (CaptureFire(kinds) != 0)
        pods.push_back(kPodControllerBase + (static_cast<u32>(CaptureFire(kinds)) << 8));
    return pods;
}

// The enemy ahead of the ship whose capture brings the most pod controllers
// not in pods, the nearest to the ship's line among those; null when none
// brings one.
const CGameObject* NewPodsAhead(const CGameObject& ship, const std::set<TypeId>& pods) {
    CGameWorld& w = theWorld;
    const CGameObject* best = nullptr;
    int bestCount = 0;
    for (const CGameObject* e = w.m_enemyList.Head(); e != nullptr; e = e->m_next) {
        if (e->m_life == 0 || e->m_x <= ship.m_x + 16 || e->m_x >= 620 || e->m_y < 8 ||
            e->m_y > 472)
            continue;
        const u16 kinds = w.m_score.GetCaptureKinds(e->m_typeId);
        if (kinds == 0) continue;
        int count = 0;
        for (const TypeId pod : PodsOf(kinds)) count += pods.count(pod) == 0 ? 1 : 0;
        const bool nearer =
            best != nullptr && std::abs(e->m_y - ship.m_y) < std::abs(best->m_y - ship.m_y);
        if (count > bestCount || (count == bestCount && count > 0 && nearer)) {
            best = e;
            bestCount = count;
        }
    }
    return best;
}

void ScriptCaptures(GameModeRig& rig, const GameCase& c, u64 from, std::set<TypeId>& pods) {
    ScriptLiveInput(rig, c, from);
    sample_data::FollowNameEntry(rig);
    struct Presses {
        u64 pressAt = 0;
        int held = 0;
    };
    auto presses = std::make_shared<Presses>();
    CMainFrame& frame = rig.Frame();
    frame.m_onFrameWaited = [&rig, &pods, presses, pilot = frame.m_onFrameWaited](u64 wait) {
        pilot(wait);
        CGameWorld& w = theWorld;
        for (const CGameObject* o = w.m_taskList.Head(); o != nullptr; o = o->m_next)
            if ((o->m_typeId & 0xff000000u) == kPodControllerBase) pods.insert(o->m_typeId);
        host::HeadlessInput& input = rig.Input();
        if (presses->pressAt != 0) {
            if (wait == presses->pressAt) {
                input.SetMouseButton(0, true);
                input.SetMouseButton(1, true);
            } else {
                input.SetMouseButton(1, false);
                presses->pressAt = 0;
            }
            return;
        }
        CGameObject* ship = w.m_playerList.Head();
        while (ship != nullptr && ship->m_typeId != kShip) ship = ship->m_next;
        if (ship == nullptr || ship->m_alive == 0) return;
        const i32 state = ShipWork(*ship).m_captureState;
        const bool holding = state == kCaptureHolding || state == kCaptureShielded;
        const bool ready = state == kCaptureIdle && w.m_score.IsGaugeFull();
        presses->held = holding ? presses->held + 1 : 0;
        bool capture = false;
        if (ready) {
            if (const CGameObject* target = NewPodsAhead(*ship, pods)) {
                const i32 dy = target->m_y - ship->m_y;
                input.m_mouseDy = std::clamp(dy, -kSteer, kSteer);
                capture = std::abs(dy) < kInLine;
            }
        }
        const bool letGo = presses->held >= kHoldFrames && w.m_score.IsGaugeFull();
        if (capture || letGo) {
            input.SetMouseButton(0, false);
            input.SetMouseButton(1, false);
            presses->pressAt = wait + 1;
            presses->held = 0;
        }
    };
}

struct CaptureCase {
    const char* name;
    i32 character;
    u32 stage;  // the practice run's stage index
    int frames;
};

// Each character's capture on the stages whose kinds carry the pod
// controllers between them (movements 1-8, aims 1-7, fires 1-6; aim 7 only
// in the fifth stage, movement 6 most in the fourth).
// clang-format off
const CaptureCase kCaptureCases[] = {
    {"first_character_stage5",  0, 4, 16000},
    {"second_character_stage7", 1, 6, 23000},
    {"third_character_stage6",  2, 5, 21000},
    {"fourth_character_stage2", 3, 1, 17000},
    {"first_character_stage1",  0, 0, 14000},
    {"second_character_stage3", 1, 2, 20000},
    {"third_character_stage4",  2, 3, 11000},
    {"second_character_stage5", 1, 4, 16000},
    {"fourth_character_stage5", 3, 4, 16000},
    {"third_character_stage7",  2, 6, 23000},
};
// clang-format on

class CaptureReplay : public ReplayExactness, public ::testing::WithParamInterface<CaptureCase> {
  protected:
    // Skipped before the set is made, which takes long under the sanitizers.
    void SetUp() override {
        if (kSanitized) GTEST_SKIP() << "whole stages are left to the normal build";
        ReplayExactness::SetUp();
    }
};

TEST_P(CaptureReplay, GamesWithCapturesReplayFrameByFrame) {
    const CaptureCase& cc = GetParam();
    const GameCase c = {cc.name, cc.character, false, true, cc.stage, cc.frames, 0, 0};
    std::set<TypeId> pods;
    FrameLog live;
    const int frames = Record(
        c, live, [&](u64 from) { ScriptCaptures(*rig, c, from, pods); }, false);
    ASSERT_GT(frames, 0);
    std::string seen;
    for (const TypeId kind : pods) {
        char word[16];
        std::snprintf(word, sizeof word, " %08x", kind);
        seen += word;
    }
    std::printf("[ %s ] %d frames, %zu pod controller kinds:%s\n", cc.name, frames, pods.size(),
                seen.c_str());
    EXPECT_FALSE(pods.empty()) << "nothing was captured";
    FrameLog played;
    EXPECT_EQ(Play(c, Speed::kOne, played, false), frames);
    const std::string difference = FirstDifference(live, played);
    EXPECT_TRUE(difference.empty()) << difference;
}

INSTANTIATE_TEST_SUITE_P(Captures, CaptureReplay, ::testing::ValuesIn(kCaptureCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
