#pragma once
// The world digest and its parts kept after every logic frame of a game-mode
// rig, and a report of the first frame where two runs' worlds part.
#include <string>
#include <vector>

#include "tests/support/game_mode_fixture.h"
#include "world/objects/world_digest.h"

namespace program_checks {

// The digests and parts of each logic frame a rig ran since it was made.
struct FrameLog {
    std::vector<u64> digests;
    std::vector<std::vector<DigestPart>> parts;
};
// Starts keeping the rig's frames in log (from now on).
void KeepFrames(fixtures::GameModeRig& rig, FrameLog& log, bool keepParts);

// Empty when the two runs give the same digest on every frame (and as many
// frames); else the first frame that differs and the parts (lists and
// objects by index and type) where the worlds part.
std::string FirstDifference(const FrameLog& want, const FrameLog& got);

}  // namespace program_checks
