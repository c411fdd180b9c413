#pragma once
// The program's table of resource strings: the paths of the palette and
// picture files by number (0..244, with gaps).
#include "engine/base/types.h"

inline constexpr u32 kResourceStringCount = 245;

// The string of id, or null when id is outside the table or in a gap.
const char* ResourceString(u32 id);
// Copies string id into buffer (at most size - 1 characters, always ended).
// False, with an empty buffer, when there is no such string.
bool LoadResourceString(u32 id, char* buffer, i32 size);
