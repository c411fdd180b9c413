// The built-in demonstrations (entries 90-97): practice runs of the set's own
// stages, recorded as the game records any game, by playing them in the game
// mode on the headless host with a scripted player, on the default record
// tables. Each run goes on to the end banner's own end: through the name
// entry to its end cell where the banner opens one. A player's records only
// ever rise above the defaults, so in a demonstration the banner asks for a
// name no more often than it did here, and every demonstration ends by
// itself. A practice run has endless lives and never meets the continue
// question; a run that loses its last life anyway, or that ends any other
// way than by itself, stops the generator.
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/game_world.h"
#include "flow/modes/game_mode.h"
#include "flow/overlays/overlay_family51.h"
#include "tests/support/fixture_failure.h"
#include "tests/support/game_mode_fixture.h"
#include "tests/support/replay_writer.h"
#include "tools/sample_data/sample_data.h"

namespace sample_data {
namespace {

// Entry, practice stage index (7 the final boss, 8 the special runs) and
// sub-option (4 the extra stages) of each demonstration; the character is
// the entry's place in its set of four. The idle title shows 90, 91 and 92
// in turn; 93 follows an ending and 94-97 take their places with the second
// set. The stage runs are the shortest stages of the set, since the tests
// play every demonstration with every frame drawn, some of them thrice.
struct DemoPlan {
    u16 entry;
    i32 stageIndex;
    i32 subOption;
};
// clang-format off
constexpr DemoPlan kDemoPlans[] = {
    {90, 3, 0},  // stage 4
    {91, 0, 0},  // stage 1
    {92, 3, 0},  // stage 4
    {93, 0, 4},  // the extra stage 1
    {94, 1, 4},  // the extra stage 2
    {95, 4, 4},  // the extra stage 5
    {96, 6, 4},  // the extra stage 7
    {97, 7, 4},  // the extra final boss
};
// clang-format on

// A run that has not ended by then never will.
constexpr int kMaxFrames = 40000;
// The game mode draws and waits only on every kUnshown-th frame: the
// recording runs its logic alone, and moves the host's clock on by a frame's
// length itself (the recording clock sets the replay's sync marks).
constexpr i32 kUnshown = 1 << 30;
constexpr u64 kMicrosPerSecond = 1000000;
constexpr u64 kFramesPerSecond = 60;
// How the name-entry follower moves: the cursor pushed to the far corner of
// the letter table (the end cell) and button 1 pressed every other frame.
constexpr i32 kNameEntryStep = 40;
bool NameEntryPress(int frame) { return frame % 2 == 0; }

bool NameEntryOpen() {
    for (const CGameObject* o = theWorld.m_overlayList.Head(); o != nullptr; o = o->m_next)
        if (o->m_typeId == kOverlayNameEntry) return true;
    return false;
}

// The scripted player of frame f: fire held from frame 2 and pressed anew
// every 30 frames (which also moves the end banner on), a lock-on volley
// every 150 frames (button 2 held 90 frames), and a path that sways up and
// down and back and forth, its phase set by the character.
void Steer(host::HeadlessInput& input, int f, int character) {
    if (NameEntryOpen()) {
        input.MoveMouse(kNameEntryStep, kNameEntryStep);
        input.SetMouseButton(0, NameEntryPress(f));
        input.SetMouseButton(1, false);
        return;
    }
    input.SetMouseButton(0, f >= 2 && f % 30 != 0);
    input.SetMouseButton(1, f % 150 >= 10 && f % 150 < 100);
    const int g = f + 60 * character;
    const int phase = g % 240, sweep = (g / 240) % 4;
    if (f >= 3) input.MoveMouse(sweep == 0 ? 1 : sweep == 2 ? -1 : 0, phase < 120 ? 3 : -3);
}

std::string Name(const DemoPlan& plan) { return "demonstration " + std::to_string(plan.entry); }

DemoRecording Record(fixtures::GameModeRig& rig, const DemoPlan& plan) {
    DemoRecording made;
    made.entry = plan.entry;
    made.character = plan.entry - (plan.entry >= kExtraDemoEntry ? kExtraDemoEntry : kDemoEntry);
    made.stageIndex = plan.stageIndex;
    made.subOption = plan.subOption;

    CGameWorld& w = theWorld;
    w.m_records.MakeDefaults();
    w.m_options.Assign(kDefaultOptions);
    w.m_options.Set(kOptPractice);
    w.m_options.SetField(kOptCharacter, static_cast<u32>(made.character));
    w.m_selection = static_cast<u32>(plan.stageIndex) | static_cast<u32>(plan.subOption) << 16;
    if (!rig.Enter(kModeGame)) {
        ReportFixtureFailure((Name(plan) + ": the practice run does not start").c_str());
        return made;
    }
    rig.Frame().m_playSpeed = kUnshown;
    const u64 start = rig.Host().m_now;
    int frames = 0;
    bool lost = false;
    while (!rig.Ended() && frames < kMaxFrames && !lost) {
        Steer(rig.Input(), frames, made.character);
        rig.Run(1);
        ++frames;
        const u64 due = start + static_cast<u64>(frames) * kMicrosPerSecond / kFramesPerSecond;
        if (due > rig.Host().m_now) rig.Host().Advance(due - rig.Host().m_now);
        made.nameEntry = made.nameEntry || NameEntryOpen();
        lost = w.m_lives.GetLives() == 0;
    }
    const u32 lowest = w.m_requests.LowestSetBit();
    ReplayHeader header{};
    w.m_replay.GetHeader(header);
    const u32 recorded = w.m_replay.m_position;
    fixtures::ReplayFileSpec spec;
    spec.header = header;
    for (u32 i = 0; i < recorded; ++i)
        spec.frames.push_back(w.m_replay.m_planes[0][i] | w.m_replay.m_planes[1][i] << 8 |
                              w.m_replay.m_planes[2][i] << 16);
    rig.Leave();

    if (lost) {
        ReportFixtureFailure((Name(plan) + ": the run lost its last life").c_str());
        return made;
    }
    if (!rig.Ended() || lowest != kReqDone) {
        ReportFixtureFailure((Name(plan) + ": the run did not end by itself").c_str());
        return made;
    }
    // The built-in form: the short header of the older versions.
    std::memcpy(spec.header.version, "100A", 4);
    made.frames = recorded;
    made.image = fixtures::MakeDemoEntry(spec);
    return made;
}

}  // namespace

std::vector<DemoRecording> RecordDemonstrations(const Entries& entries, const FileSet& files) {
    std::vector<DemoRecording> made;
    {
        // One rig for all: each run starts from its own world reset, as every
        // game does, so the runs before it change nothing of it.
        fixtures::GameModeRig rig(std::map<u16, std::vector<u8>>(entries.begin(), entries.end()));
        for (const auto& [name, bytes] : files) rig.Folder().Write(name, bytes);
        // Only the frames are wanted, not the digest the rig keeps of each.
        rig.Frame().m_onLogicFrame = nullptr;
        for (const DemoPlan& plan : kDemoPlans) {
            made.push_back(Record(rig, plan));
        }
    }
    // The rig took the host with it; the checks after this need one.
    host::SetHost(std::make_unique<host::HeadlessHost>());
    return made;
}

}  // namespace sample_data
