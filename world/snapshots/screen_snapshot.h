#pragma once
// A screen snapshot: a flat record of what the world shows at one moment
// (the picture id of each of the 14 slots, the colour bands and every sprite
// node of the emitters and of the six drawn lists, hidden ones included).
// The blob layout is in snapshot_blob.h; blobs are kept in the record file
// and one ships in the resource archive.
#include <vector>

#include "engine/base/types.h"
#include "world/objects/type_id.h"

class CSpriteList;

class CScreenSnapshot {
  public:
    CScreenSnapshot() = default;
    virtual ~CScreenSnapshot() = default;

    // Counts slots, bands and sprites and returns the blob's size.
    u32 Measure();
    // Measures and writes the whole blob into a buffer of its own.
    std::vector<u8> Write();
    // One 32-byte record per node of list, first to last, from out[at] on;
    // returns the bytes written. Stops at the end of out rather than run past it.
    static u32 WriteSprites(std::vector<u8>& out, std::size_t at, const CSpriteList& list);
    // Shows the moment of the blob again: the slots' pictures, the bands and
    // the visible sprites (slot 13 aside) as still effects of effectTypeId.
    // An invalid blob restores nothing and gives false; a picture that cannot
    // be loaded raises kReqPictureFailed, stops the restore and gives false.
    static bool Restore(const u8* blob, u64 length, TypeId effectTypeId);

    // Taking a snapshot of the world as it stands.
    static std::vector<u8> Take() {
        CScreenSnapshot snapshot;
        return snapshot.Write();
    }

    u32 m_size = 0;
    u32 m_slotCount = 0;
    u32 m_bandCount = 0;
    u32 m_spriteCount = 0;
};
