// Screen snapshot blobs: validated, and an accepted blob restored into a
// fresh world on the headless host, stepped and drawn once. Three small
// pictures exist in the search folder; any other id's picture is missing.
#include <vector>

#include "engine/app/game_world.h"
#include "engine/base/math_tables.h"
#include "engine/platform/picture_paths.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/fresh_world.h"
#include "tests/support/kgd_writer.h"
#include "tests/support/record_writer.h"
#include "tests/support/snapshot_builder.h"
#include "world/effects/effect_family41.h"
#include "world/snapshots/screen_snapshot.h"
#include "world/snapshots/snapshot_blob.h"
#include "world/world_frame.h"

namespace {

constexpr u32 kPictures[] = {32, 42, 43};

void PutPictures() {
    for (u32 id : kPictures) {
        // The side follows from the id, so the pictures differ in size: 32 gives 13, 42 gives 14
        // and 43 gives 15.
        const int side = 8 + static_cast<int>(id % 9);
        std::vector<u8> pixels(static_cast<std::size_t>(side) * side);
        // Every fifth pixel is 0 and the others run from id to id + 6, so each picture mixes zero
        // and non-zero pixels.
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<u8>(i % 5 == 0 ? 0 : id + i % 7);
        std::string name = ResourceString(id);
        for (char& c : name)
            if (c == '\\') c = '/';
        WriteFuzzFile(name, MakeKgd(side, side, pixels));
    }
}

}  // namespace

std::vector<FuzzSeed> FuzzSeeds() {
    SnapshotBuilder pieces;
    pieces.Slot(1, 32).Slot(6, 42).Slot(13, 43).Slot(4, kPictureNothing);
    pieces.Bands({{180, 0, 200}, {12, 0, 100}, {13, 0, 300}}, 1, 30);
    pieces.Add({1, 0, 0, 8, 8, 100, 50, 1});
    pieces.Add({6, 2, 2, 10, 9, -4, 470, 1});
    pieces.Add({13, 0, 0, 4, 4, 10, 10, 1});
    // Its 40 by 40 extent is larger than picture 42 in slot 6, which is 14 pixels a side.
    pieces.Add({6, 0, 0, 40, 40, 0, 0, 1});
    pieces.Add({1, 0, 0, 8, 8, 5, 5, 0});
    SnapshotBuilder missing;
    // Picture 60 is not among those written by PutPictures, so this blob names a file that does
    // not exist.
    missing.Slot(2, 60).Add({2, 0, 0, 8, 8, 0, 0, 1});
    return {{"pieces", pieces.Build()},
            {"plain", SnapshotBuilder().Build()},
            {"missing-picture", missing.Build()},
            {"record-blob", fixtures::MakeSnapshotBlob(2, 3, 0)}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs once per process, on the first input; the pictures written here stay in place for all
    // later inputs.
    static const bool ready = [] {
        FuzzFolder();
        PutPictures();
        return BuildMathTables();
    }();
    FUZZ_CHECK(ready);
    // The blob is held in a buffer of its exact length.
    const std::vector<u8> blob(data, data + size);
    const bool valid = snapshot_blob::IsValid(blob.data(), blob.size());
    if (!valid) {
        // Restore has to refuse whatever IsValid refuses. Such an input ends here, before a new
        // world is built for it.
        FUZZ_CHECK(!CScreenSnapshot::Restore(blob.data(), blob.size(), kEffectStillPiece));
        return 0;
    }
    MakeFreshWorld();
    ResetWorld(0, 0, 0, 0);
    FUZZ_CHECK(theWorld.m_screen.InitWindowed(nullptr));
    // A false result is not a failure here: a blob can pass IsValid and still not be restored, and
    // then the world is neither stepped nor drawn.
    if (CScreenSnapshot::Restore(blob.data(), blob.size(), kEffectStillPiece)) {
        UpdateWorld();
        DrawWorld(false);
    }
    return 0;
}
