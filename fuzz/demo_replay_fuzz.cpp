// Built-in demonstrations: an entry image read as the demonstration reads
// it; an accepted one is played back to its last frame.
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
    fixtures::ReplayFileSpec second = Spec(2, 120);
    second.header.character = 1;
    second.header.continues = 0;
    return {{"first", fixtures::MakeDemoEntry(Spec(1, 64))},
            {"second", fixtures::MakeDemoEntry(second)}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The image is held in a buffer of its exact length.
    const std::vector<u8> image(data, data + size);
    static const std::unique_ptr<CReplayRecorder> recorder = std::make_unique<CReplayRecorder>();
    if (!recorder->ReadDemoImage(image.data(), image.size())) return 0;
    ReplayHeader header;
    recorder->GetHeader(header);
    FUZZ_CHECK(header.frames <= kReplayFrames);
    recorder->Reset();
    PadState pad{};
    for (u32 i = 0; i < header.frames; ++i) recorder->PlayFrame(pad);
    return 0;
}
