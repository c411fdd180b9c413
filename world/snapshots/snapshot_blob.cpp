/*
 * Decodes and checks snapshot blobs. IsValid matches the header's counts against the real length
 * through BlobLength before it walks the sprite records, which keeps that walk inside the blob.
 */
#include "world/snapshots/snapshot_blob.h"

namespace snapshot_blob {

u32 ReadU32(const u8* p) {
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

u64 BlobLength(u64 slotCount, u64 bandCount, u64 spriteCount) {
    // The 64-bit counts keep large products whole: 0x40000002 bands give 0x100000008 bytes, not 8.
    return kHeaderBytes + 4 * slotCount + kBandBytes * bandCount + kSpriteBytes * spriteCount;
}

bool IsValid(const u8* blob, u64 length) {
    if (blob == nullptr || length < kHeaderBytes) return false;
    if (ReadU32(blob + kSizeOffset) != length) return false;
    const u32 slots = ReadU32(blob + kSlotCountOffset);
    const u32 bands = ReadU32(blob + kBandCountOffset);
    const u32 sprites = ReadU32(blob + kSpriteCountOffset);
    if (slots != kSlotCount) return false;
    if (BlobLength(slots, bands, sprites) != length) return false;
    const u8* record = blob + kHeaderBytes + 4 * static_cast<u64>(slots) + kBandBytes * static_cast<u64>(bands);
    for (u32 i = 0; i < sprites; ++i, record += kSpriteBytes)
        if (ReadU32(record + kSpriteSlot) >= kSlotCount) return false;
    return true;
}

}  // namespace snapshot_blob
