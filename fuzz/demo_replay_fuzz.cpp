// Built-in demonstrations: an entry image read as the demonstration reads
// it; an accepted one is played back to its last frame.
#include <vector>

#include "fuzz/replay_fuzz.h"

std::vector<FuzzSeed> FuzzSeeds() {
    fixtures::ReplayFileSpec second = ReplaySeedSpec(2, 120);
    second.header.character = 1;
    second.header.continues = 0;
    return {{"first", fixtures::MakeDemoEntry(ReplaySeedSpec(1, 64))},
            {"second", fixtures::MakeDemoEntry(second)}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The image is held in a buffer of its exact length.
    const std::vector<u8> image(data, data + size);
    CReplayRecorder& recorder = FuzzRecorder();
    if (!recorder.ReadDemoImage(image.data(), image.size())) return 0;
    PlayAcceptedReplay(recorder);
    return 0;
}
