#pragma once
// The layout of a screen snapshot blob (stored in "state.dat" and in resource
// entry 78) and its one validation, used by every reader of blobs.
#include "engine/base/types.h"

namespace snapshot_blob {

inline constexpr u32 kHeaderBytes = 24;
inline constexpr u32 kSlotCount = 14;
inline constexpr u32 kBandBytes = 4;
inline constexpr u32 kSpriteBytes = 32;

// Header words, by byte offset.
inline constexpr u32 kSizeOffset = 0;
inline constexpr u32 kSlotCountOffset = 4;
inline constexpr u32 kBandCountOffset = 8;
inline constexpr u32 kSpriteCountOffset = 12;
inline constexpr u32 kCurrentBandOffset = 16;
inline constexpr u32 kBandOffsetOffset = 20;

// Sprite record fields, by byte offset within the 32-byte record.
inline constexpr u32 kSpriteSlot = 0;
inline constexpr u32 kSpriteSource = 4;
inline constexpr u32 kSpriteDestX = 20;
inline constexpr u32 kSpriteDestY = 24;
inline constexpr u32 kSpriteVisible = 28;

u32 ReadU32(const u8* p);

// The blob's length for these counts, in 64-bit arithmetic.
u64 BlobLength(u64 slotCount, u64 bandCount, u64 spriteCount);

// True when the blob of `length` bytes is whole: at least the header, its
// size word equal to length, 14 slot ids, the size equation holding, and
// every sprite record's slot within 0..13.
bool IsValid(const u8* blob, u64 length);

}  // namespace snapshot_blob
