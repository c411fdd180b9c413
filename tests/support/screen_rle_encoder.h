#pragma once
// Encoder of 640x480 run-length frames, for tests and sample data.
#include <vector>

#include "engine/base/types.h"

// Encodes a 640x480 frame (pitch 640). Pixels equal to the matching pixel of
// previous (when given) or equal to 0 are skipped; the others must use at most
// 24 distinct colours, and the frame must come to fewer than 640x480 bytes
// (the most a frame may use when decoded at pitch 640), else the result is
// empty. The codes chosen are the shortest that hold each run.
std::vector<u8> EncodeScreenRle(const u8* frame, const u8* previous = nullptr);
