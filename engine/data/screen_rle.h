#pragma once
// Run-length frames of one 640x480 8-bit picture (ending pictures, movie frames).
#include "engine/base/types.h"

// Decodes one frame of sourceLength bytes into the 640x480 area at
// destination (pitch >= 640 bytes a row). Returns the source bytes used,
// 0 when the source is short or damaged. Never writes outside the area.
i32 DecodeScreenRle(const u8* source, i32 sourceLength, u8* destination, i32 pitch);
