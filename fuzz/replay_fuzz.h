#pragma once
// Pieces shared by the replay fuzz targets: seed specs and the playback of an
// accepted replay to its last frame.
#include <memory>

#include "engine/platform/input_device.h"
#include "flow/replay/replay_recorder.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/replay_writer.h"

// A replay of a game that runs the given number of frames in run id.
inline fixtures::ReplayFileSpec ReplaySeedSpec(i32 id, u32 frames) {
    fixtures::ReplayFileSpec spec;
    spec.frames = fixtures::GameFrames(id, frames);
    return spec;
}

// The one recorder the targets read into, kept for the whole run.
inline CReplayRecorder& FuzzRecorder() {
    static const std::unique_ptr<CReplayRecorder> recorder = std::make_unique<CReplayRecorder>();
    return *recorder;
}

// Plays the recorder's accepted replay back to its last frame.
inline void PlayAcceptedReplay(CReplayRecorder& recorder) {
    ReplayHeader header;
    recorder.GetHeader(header);
    FUZZ_CHECK(header.frames <= kReplayFrames);
    recorder.Reset();
    PadState pad{};
    for (u32 i = 0; i < header.frames; ++i) recorder.PlayFrame(pad);
}
