// The game on the sample set, in process on the headless host: each stage's
// practice run with a scripted player reaches its end within its frame
// budget, and every kind the stage's script and its parents spawn appears.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/app/game_world.h"
#include "flow/modes/game_mode.h"
#include "flow/overlays/overlay_family51.h"
#include "flow/tasks/stage_controllers.h"
#include "tests/support/game_mode_fixture.h"
#include "tools/sample_data/sample_data.h"

namespace {

using fixtures::GameModeRig;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The game mode rig on the sample set: its archive and every file of it in
// the rig's folder.
std::unique_ptr<GameModeRig> SampleRig() {
    const sample_data::Entries entries = sample_data::BuildEntries();
    auto rig = std::make_unique<GameModeRig>(
        std::map<u16, std::vector<u8>>(entries.begin(), entries.end()));
    for (const auto& [name, bytes] : sample_data::BuildSampleSet())
        if (name != "resource.rom") rig->Folder().Write(name, bytes);
    return rig;
}

// What a run saw: every TypeId of the enemy and task lists after some
// logic frame, and the enemies seen destroyed (life 0 between frames).
struct Sightings {
    std::set<TypeId> kinds;
    std::set<TypeId> destroyed;

    void Look() {
        for (const CGameObject* o = theWorld.m_enemyList.Head(); o != nullptr; o = o->m_next) {
            kinds.insert(o->m_typeId);
            if (o->m_life == 0) destroyed.insert(o->m_typeId);
        }
        for (const CGameObject* o = theWorld.m_taskList.Head(); o != nullptr; o = o->m_next)
            kinds.insert(o->m_typeId);
    }
    std::string Missing(const std::vector<TypeId>& wanted) const {
        std::string text;
        char word[16];
        for (const TypeId kind : wanted)
            if (!kinds.count(kind)) {
                std::snprintf(word, sizeof word, " %08x", kind);
                text += word;
            }
        return text;
    }
};

// The scripted player: fire held from the start and pressed anew every 30
// frames (which also moves a tally on), a lock-on volley every 150 frames
// (the button held 90 frames, then let go) and a path that sways up and down
// and back and forth across the left half of the field.
void ScriptPlayer(GameModeRig& rig, int frames) {
    rig.ButtonAt(2, 0, true);
    for (int f = 30; f < frames; f += 30) {
        rig.ButtonAt(static_cast<u64>(f), 0, false);
        rig.ButtonAt(static_cast<u64>(f + 1), 0, true);
    }
    for (int f = 10; f < frames; f += 150) {
        rig.ButtonAt(static_cast<u64>(f), 1, true);
        rig.ButtonAt(static_cast<u64>(f + 90), 1, false);
    }
    for (int f = 3; f < frames; ++f) {
        const int phase = f % 240, sweep = (f / 240) % 4;
        const i32 dy = phase < 120 ? 3 : -3;
        const i32 dx = sweep == 0 ? 1 : sweep == 2 ? -1 : 0;
        rig.MouseAt(static_cast<u64>(f), dx, dy);
    }
}

// Where the end banner opens the name entry, the player goes on through it:
// the cursor pushed to the far corner of the letter table, where the end
// cell is, and button 1 pressed every other frame.
void FollowNameEntry(GameModeRig& rig) {
    CMainFrame& frame = rig.Frame();
    frame.m_onFrameWaited = [&rig, script = frame.m_onFrameWaited](u64 wait) {
        script(wait);
        for (const CGameObject* o = theWorld.m_overlayList.Head(); o != nullptr; o = o->m_next)
            if (o->m_typeId == kOverlayNameEntry) {
                rig.Input().MoveMouse(40, 40);
                rig.Input().SetMouseButton(0, wait % 2 == 0);
                return;
            }
    };
}

struct StageRun {
    const char* name;
    i32 stageIndex;  // the practice choice
    u16 script;      // its stage script
    int budget;      // logic frames within which the run ends
    // Kinds their parents make, which must appear as well.
    std::vector<TypeId> children;
};

class SamplePracticeRun : public ::testing::TestWithParam<StageRun> {};

TEST_P(SamplePracticeRun, ReachesItsEndWithEveryKindSeen) {
    const StageRun& stage = GetParam();
    if (kSanitized && stage.stageIndex != 0)
        GTEST_SKIP() << "long runs are left to the normal build";
    auto rig = SampleRig();
    CGameWorld& w = theWorld;
    w.m_options.Set(kOptPractice);
    w.m_selection = static_cast<u32>(stage.stageIndex);
    Sightings seen;
    rig->Frame().m_onLogicFrame = [&seen] { seen.Look(); };
    FollowNameEntry(*rig);
    ScriptPlayer(*rig, stage.budget + 60);
    ASSERT_TRUE(rig->Enter(kModeGame));
    const int frames = rig->Run(stage.budget);
    const bool ended = rig->Ended();
    rig->Leave();
    std::printf("[ %s ] %d frames; seen:", stage.name, frames);
    for (const TypeId kind : seen.kinds) std::printf(" %08x", kind);
    std::printf("; destroyed:");
    for (const TypeId kind : seen.destroyed) std::printf(" %08x", kind);
    std::printf("\n");
    EXPECT_TRUE(ended) << "the run did not end within " << stage.budget << " frames";
    EXPECT_EQ(w.m_script.Sequence(), 11 + 4 * stage.stageIndex);
    const std::vector<TypeId> own = sample_data::StageScriptKinds(stage.script);
    EXPECT_FALSE(own.empty());
    EXPECT_EQ(seen.Missing(own), "") << "kinds of the script that never appeared";
    EXPECT_EQ(seen.Missing(stage.children), "") << "kinds of parents that never appeared";
}

// clang-format off
const StageRun kStageRuns[] = {
    {"stage1", 0, 46, 14000, {0x23000006, 0x23000009, 0x2300000c, 0x23000013, 0x23000014,
                              0x23000016, 0x23000017, 0x23000018}},
    {"stage2", 1, 47, 17000, {0x24000003, 0x24000004, 0x24000011}},
    {"stage3", 2, 48, 20000, {0x2500000a}},
    {"stage4", 3, 49, 11000, {0x26000001, 0x26000002, 0x26000003, 0x26000004, 0x26000005,
                              0x26000006, 0x26000007, 0x26000008, 0x26000009, 0x2600000a,
                              0x2600000b, 0x2600000c, 0x26000018, kTaskColumnSpawner}},
    {"stage5", 4, 50, 16000, {0x2700000a}},
    {"stage6", 5, 51, 21000, {0x28000016, 0x28000018}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Stages, SamplePracticeRun, ::testing::ValuesIn(kStageRuns),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
