#pragma once
// Fixture writer for replay files and built-in replay entries: any header
// field, the long or the short (older) header, frames given as 24-bit words,
// and damaged variants through the overrides.
#include <optional>
#include <vector>

#include "engine/base/types.h"
#include "flow/replay/replay_recorder.h"

namespace fixtures {

// One frame's 24 bits.
u32 ReplayBits(i32 dx, i32 dy, bool button1, bool button2, bool sync = false);

struct ReplayFileSpec {
    ReplayHeader header = DefaultReplayHeader();
    std::vector<u32> frames;  // 24-bit words
    bool shortHeader = false;  // the 32-byte header of the older versions
    std::optional<u32> framesField;  // overrides of the header's words
    std::optional<u32> packedSizeField;
    bool corruptCheck = false;

    static ReplayHeader DefaultReplayHeader();
};
// A whole replay file image; the body is packed (the fixture fails loudly
// when it cannot be).
std::vector<u8> MakeReplayFile(const ReplayFileSpec& spec);
// A built-in entry: the 32-byte header with the body at offset 32.
std::vector<u8> MakeDemoEntry(const ReplayFileSpec& spec);
// Frames that name a game: frame 0 carries the id in dx, the rest vary.
std::vector<u32> GameFrames(i32 id, u32 count = 64);

}  // namespace fixtures

namespace fixtures {

// Records the frames of GameFrames(id) into the recorder under the header
// (which SetHeader stamps), from a reset.
void RecordGame(CReplayRecorder& recorder, const ReplayHeader& header, i32 id, u32 count = 64);
// The game id a recorder holds (dx of its frame 0).
i32 GameIdOf(const CReplayRecorder& recorder);

}  // namespace fixtures
