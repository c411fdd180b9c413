// The character select's text screen: the bytes as archive entry 79 (the
// archive's last entry, so nothing follows them), drawn by the text
// scroller on the headless host, then scrolled to every character and back.
#include <vector>

#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "flow/tasks/front_end_scenes.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/fresh_world.h"
#include "tests/support/front_end_data.h"
#include "tests/support/record_writer.h"
#include "world/world_frame.h"

namespace {

// The order makes the scroller move both ways and past a neighbour: the targets are 240, 80, 0 and
// 160.
constexpr u32 kCharacters[] = {3, 1, 0, 2};
constexpr int kUpdatesEach = 40;

}  // namespace

std::vector<FuzzSeed> FuzzSeeds() {
    const std::vector<u8> whole = fixtures::FrontEndEntries().at(kTextScreenEntry);
    // The sample entry must hold at least 4801 bytes for these two ranges to be valid. With rows
    // of 320 bytes, the cut seed ends one byte into the sixteenth row.
    std::vector<u8> oneRow(whole.begin(), whole.begin() + 320);
    std::vector<u8> cut(whole.begin(), whole.begin() + 4801);
    return {{"four-screens", whole}, {"one-row", oneRow}, {"cut", cut}, {"empty", {}}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        FuzzFolder();
        return BuildMathTables();
    }();
    FUZZ_CHECK(ready);
    // Declared at function scope, so the entry stays in place through every update below.
    const fixtures::ScopedResourceEntries entries(
        {{kTextScreenEntry, std::vector<u8>(data, data + size)}});
    MakeFreshWorld();
    ResetWorld(0, 0, 0, 0);
    CScreen& screen = theWorld.m_screen;
    FUZZ_CHECK(screen.InitWindowed(nullptr));
    // Both slots and the option are set up before the task is added and first updated.
    FUZZ_CHECK(screen.CreateSlot(4, 256, 256));
    FUZZ_CHECK(screen.CreateSlot(5, 640, 480));
    theWorld.m_options.Set(kOptShowPictures);
    theWorld.m_taskList.Add(MakeSpawnRecord(0, 0, kTaskTextScroller, 0));
    theWorld.m_taskList.Update();
    for (const u32 character : kCharacters) {
        theWorld.m_options.SetField(kOptCharacter, character);
        for (int k = 0; k < kUpdatesEach; ++k) theWorld.m_taskList.Update();
        // The scroller must still be in the list, and the check guards the read of its work fields
        // below.
        FUZZ_CHECK(theWorld.m_taskList.Head() != nullptr);
        // The position must be exact after kUpdatesEach updates, so a slower scroll would fail
        // here; character 2 must rest at 160.
        FUZZ_CHECK(theWorld.m_taskList.Head()->m_work[1] == static_cast<i32>(character) * 80);
    }
    screen.Shutdown();
    return 0;
}
