// Stage scripts: the bytes as the only script of a sequence, in a fresh
// world on the headless host, stepped until the sequence is over or for
// 10,000 frames. Two small pictures exist in the search folder; any other
// id's picture is missing. Spawned objects are created but not updated.
#include <vector>

#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/platform/picture_paths.h"
#include "flow/script/script_player.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/fresh_world.h"
#include "tests/support/kgd_writer.h"
#include "tests/support/script_writer.h"
#include "world/world_frame.h"

namespace {

using scriptfile::ScriptWriter;

constexpr u32 kPictures[] = {32, 42};
constexpr i32 kFrames = 10000;
// Sequence 90 is script 61 alone.
constexpr i32 kSequence = 90;
constexpr u16 kScript = 61;

void PutPictures() {
    for (u32 id : kPictures) {
        std::vector<u8> pixels(64, static_cast<u8>(id));
        std::string name = ResourceString(id);
        for (char& c : name)
            if (c == '\\') c = '/';
        WriteFuzzFile(name, MakeKgd(8, 8, pixels));
    }
}

EmitterParams Params() {
    EmitterParams p;
    p[EmitterParams::kTrackCount] = 3;
    p[EmitterParams::kSpawnPeriod] = 4;
    p[EmitterParams::kSpeed] = 2;
    return p;
}

std::array<u32, kScriptPictureSlots> Slots(u32 first, u32 second) {
    std::array<u32, kScriptPictureSlots> ids;
    ids.fill(kPictureNothing);
    ids[0] = first;
    ids[1] = second;
    return ids;
}

}  // namespace

std::vector<FuzzSeed> FuzzSeeds() {
    ScriptWriter every;
    every.SpawnPlayer(0, 100, 200, 0x01000001u, 0)
        .SpawnEnemy(1, 640, 240, 0x23000001u, 5)
        .SpawnEffect(1, 320, 240, 0x41000001u, 0)
        .SpawnOverlay(2, 0, 0, 0x51000001u, 0)
        .SpawnTask(2, 0, 0, 0x61000001u, 0)
        .StartEmitter(3, 0, Params(), 0x1)
        .MorphEmitter(4, 12, Params(), 0x1, 30)
        .StopEmitter(40, 255)
        .SetBands(5, 1, 10, {{180, 0, 100}, {12, 0, 200}})
        .ScrollBands(5, 2, 20)
        .LoadPictures(6, Slots(32, 42))
        .PlayMusic(7, 3)
        .SetStage(7, 2)
        .Nop(8)
        .End(50);
    ScriptWriter late;
    late.SpawnEnemy(0, 1, 2, 0x2F000001u, 0).SpawnEnemy(300, 3, 4, 0x2F000002u, 0).End(9999);
    ScriptWriter missingPicture;
    missingPicture.LoadPictures(0, Slots(32, 60)).End(1);
    ScriptWriter cut;
    cut.SpawnTask(2, 0, 0, 0x6F000001u, 1)
        .Head(kScriptSetBands, 3)
        .Word32(0)
        .Word32(0)
        .Word32(0x40000000u);
    return {{"every-opcode", every.Bytes()},
            {"late", late.Bytes()},
            {"missing-picture", missingPicture.Bytes()},
            {"cut", cut.Bytes()}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        FuzzFolder();
        PutPictures();
        return BuildMathTables();
    }();
    FUZZ_CHECK(ready);
    // The script is the archive's last entry, so nothing follows its bytes.
    const scriptfile::ScopedResourceEntries entries(
        {{kScript, std::vector<u8>(data, data + size)}});
    MakeFreshWorld();
    ResetWorld(0, 0, 0, 0);
    FUZZ_CHECK(theWorld.m_screen.InitWindowed(nullptr));
    CScriptPlayer& script = theWorld.m_script;
    script.Start(kSequence);
    script.m_holds.Assign(0);
    FUZZ_CHECK(script.Script().size() == size);
    for (i32 frame = 0; frame < kFrames; ++frame) {
        const bool over = script.Step();
        FUZZ_CHECK(script.CursorOffset() <= script.Script().size());
        if (over) {
            FUZZ_CHECK(script.Finished() || script.m_holds.Test(kHoldPictureFailed));
            break;
        }
    }
    MakeFreshWorld();
    return 0;
}
