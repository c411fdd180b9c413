// Replay files: an image read as a slot's file is read; an accepted replay
// is played back to its last frame.
#include <cstring>
#include <memory>
#include <vector>

#include "engine/platform/input_device.h"
#include "flow/replay/replay_recorder.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/replay_writer.h"

namespace {

fixtures::ReplayFileSpec Spec(i32 id, u32 frames) {
    fixtures::ReplayFileSpec spec;
    spec.frames = fixtures::GameFrames(id, frames);
    return spec;
}

}  // namespace

std::vector<FuzzSeed> FuzzSeeds() {
    fixtures::ReplayFileSpec old = Spec(3, 40);
    old.shortHeader = true;
    std::memcpy(old.header.version, "100A", 4);
    fixtures::ReplayFileSpec practice = Spec(4, 90);
    practice.header.practice = 1;
    practice.header.character = 2;
    practice.header.lives = -1;
    return {{"game", fixtures::MakeReplayFile(Spec(1, 64))},
            {"short-header", fixtures::MakeReplayFile(old)},
            {"practice", fixtures::MakeReplayFile(practice)}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The image is held in a buffer of its exact length.
    const std::vector<u8> image(data, data + size);
    static const std::unique_ptr<CReplayRecorder> recorder = std::make_unique<CReplayRecorder>();
    if (!recorder->ReadImage(image.data(), image.size())) return 0;
    ReplayHeader header;
    recorder->GetHeader(header);
    FUZZ_CHECK(header.frames <= kReplayFrames);
    recorder->Reset();
    PadState pad{};
    for (u32 i = 0; i < header.frames; ++i) recorder->PlayFrame(pad);
    return 0;
}
