// Replay files: an image read as a slot's file is read; an accepted replay
// is played back to its last frame.
#include <cstring>
#include <vector>

#include "fuzz/replay_fuzz.h"

std::vector<FuzzSeed> FuzzSeeds() {
    fixtures::ReplayFileSpec old = ReplaySeedSpec(3, 40);
    old.shortHeader = true;
    std::memcpy(old.header.version, "100A", 4);
    fixtures::ReplayFileSpec practice = ReplaySeedSpec(4, 90);
    practice.header.practice = 1;
    practice.header.character = 2;
    practice.header.lives = -1;
    return {{"game", fixtures::MakeReplayFile(ReplaySeedSpec(1, 64))},
            {"short-header", fixtures::MakeReplayFile(old)},
            {"practice", fixtures::MakeReplayFile(practice)}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The image is held in a buffer of its exact length.
    const std::vector<u8> image(data, data + size);
    CReplayRecorder& recorder = FuzzRecorder();
    if (!recorder.ReadImage(image.data(), image.size())) return 0;
    PlayAcceptedReplay(recorder);
    return 0;
}
