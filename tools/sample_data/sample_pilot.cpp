#include "tools/sample_data/sample_pilot.h"

#include <map>
#include <vector>

#include "engine/app/game_world.h"
#include "flow/overlays/overlay_family51.h"
#include "tools/sample_data/sample_data.h"

namespace sample_data {

namespace {

// The set is made once for the whole program: the archive's entries, and
// every file but the archive.
struct SampleSet {
    Entries entries;
    FileSet files;
};

const SampleSet& TheSet() {
    static const SampleSet set = [] {
        SampleSet s;
        s.entries = BuildEntries();
        s.files = BuildSampleSet();
        s.files.erase("resource.rom");
        return s;
    }();
    return set;
}

}  // namespace

std::unique_ptr<fixtures::GameModeRig> MakeSampleRig() {
    const SampleSet& set = TheSet();
    auto rig = std::make_unique<fixtures::GameModeRig>(
        std::map<u16, std::vector<u8>>(set.entries.begin(), set.entries.end()));
    for (const auto& [name, bytes] : set.files) rig->Folder().Write(name, bytes);
    return rig;
}

void ScriptPilot(fixtures::GameModeRig& rig, int frames) {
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

void FollowNameEntry(fixtures::GameModeRig& rig) {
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

}  // namespace sample_data
