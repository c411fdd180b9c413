/*
 * Packs what the world currently shows into a byte buffer and puts such a buffer back. Write sizes
 * the buffer with Measure, then fills header, slot ids, bands and sprite records in one forward
 * pass, emitters before the drawn lists. Restore validates the blob and reads it in the same
 * order, but the sprites it keeps become still pieces in the effect list, whichever list they came
 * from. Measure and Write must walk the same sprites, or records are cut off or left as zeros.
 */
#include "world/snapshots/screen_snapshot.h"

#include <array>

#include "engine/app/app_flags.h"
#include "engine/app/game_world.h"
#include "engine/platform/sprite_list.h"
#include "world/bands/color_bands.h"
#include "world/effects/effect_family41.h"
#include "world/snapshots/snapshot_blob.h"

namespace {

// Low byte first, as ReadU32 expects. There is no bounds check, so b must reach at least to at +
// 4.
void PutU32(std::vector<u8>& b, std::size_t at, u32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<u8>(v >> (8 * i));
}

i32 ReadI32(const u8* p) { return static_cast<i32>(snapshot_blob::ReadU32(p)); }

// The six drawn lists in the order they are drawn.
std::array<const CObjectList*, 6> DrawnLists() {
    const CGameWorld& w = theWorld;
    return {&w.m_effectList, &w.m_enemyList,      &w.m_enemyShotList,
            &w.m_playerList, &w.m_playerShotList, &w.m_overlayList};
}

}  // namespace

u32 CScreenSnapshot::Measure() {
    m_slotCount = snapshot_blob::kSlotCount;
    m_bandCount = static_cast<u32>(theWorld.m_bands.Count());
    // Sprite nodes, not objects, so the count always matches the records.
    u32 sprites = static_cast<u32>(theWorld.m_emitters.SpriteCount());
    for (const CObjectList* list : DrawnLists())
        sprites += static_cast<u32>(list->Sprites().m_count);
    m_spriteCount = sprites;
    // Counted in 4-byte words plus the 24-byte header: one word per band and slot id, eight per
    // sprite. One band and no sprites give (1 + 0 + 14) * 4 + 24 = 84. The 14 must equal
    // kSlotCount, or IsValid refuses the blob.
    m_size = (m_bandCount + 8 * m_spriteCount + 14) * 4 + 24;
    return m_size;
}

u32 CScreenSnapshot::WriteSprites(std::vector<u8>& out, std::size_t at, const CSpriteList& list) {
    if (list.m_head == nullptr) return 0;
    std::size_t p = at;
    // The head and tail nodes are end markers that get no record, so the walk runs strictly
    // between them.
    for (const Sprite* s = list.m_head->next; s != nullptr && s != list.m_tail; s = s->next) {
        // p is compared first because the unsigned subtraction would wrap if p were past the end.
        if (p > out.size() || out.size() - p < snapshot_blob::kSpriteBytes) break;
        PutU32(out, p + snapshot_blob::kSpriteSlot, static_cast<u32>(s->slot));
        PutU32(out, p + snapshot_blob::kSpriteSource + 0, static_cast<u32>(s->src.left));
        PutU32(out, p + snapshot_blob::kSpriteSource + 4, static_cast<u32>(s->src.top));
        PutU32(out, p + snapshot_blob::kSpriteSource + 8, static_cast<u32>(s->src.right));
        PutU32(out, p + snapshot_blob::kSpriteSource + 12, static_cast<u32>(s->src.bottom));
        PutU32(out, p + snapshot_blob::kSpriteDestX, static_cast<u32>(s->destX));
        PutU32(out, p + snapshot_blob::kSpriteDestY, static_cast<u32>(s->destY));
        out[p + snapshot_blob::kSpriteVisible] = s->visible != 0 ? 1 : 0;
        out[p + 29] = 0;
        out[p + 30] = 0;
        out[p + 31] = 0;
        p += snapshot_blob::kSpriteBytes;
    }
    return static_cast<u32>(p - at);
}

std::vector<u8> CScreenSnapshot::Write() {
    Measure();
    std::vector<u8> blob(m_size, 0);
    const CColorBands& bands = theWorld.m_bands;
    PutU32(blob, snapshot_blob::kSizeOffset, m_size);
    PutU32(blob, snapshot_blob::kSlotCountOffset, m_slotCount);
    PutU32(blob, snapshot_blob::kBandCountOffset, m_bandCount);
    PutU32(blob, snapshot_blob::kSpriteCountOffset, m_spriteCount);
    PutU32(blob, snapshot_blob::kCurrentBandOffset, static_cast<u32>(bands.CurrentBand()));
    // A negative offset survives the cast: -7 is stored as 0xFFFFFFF9, and ReadI32 gives -7 again.
    PutU32(blob, snapshot_blob::kBandOffsetOffset, static_cast<u32>(bands.Offset()));
    std::size_t at = snapshot_blob::kHeaderBytes;
    for (u32 slot = 0; slot < m_slotCount; ++slot, at += 4)
        PutU32(blob, at, theWorld.m_screen.SlotPictureId(static_cast<i32>(slot)));
    const ColorBand* entries = bands.Entries();
    for (u32 i = 0; i < m_bandCount; ++i, at += snapshot_blob::kBandBytes) {
        blob[at] = entries[i].colour;
        blob[at + 1] = entries[i].spare;
        // Stored in 16 bits, low byte first: a height of 400 (0x0190) becomes 0x90, 0x01.
        const u16 h = static_cast<u16>(entries[i].height);
        blob[at + 2] = static_cast<u8>(h);
        blob[at + 3] = static_cast<u8>(h >> 8);
    }
    for (u32 e = 0; e < kEmitterCount; ++e)
        at += WriteSprites(blob, at, *theWorld.m_emitters.Sprites(e));
    for (const CObjectList* list : DrawnLists()) at += WriteSprites(blob, at, list->Sprites());
    return blob;
}

bool CScreenSnapshot::Restore(const u8* blob, u64 length, TypeId effectTypeId) {
    if (!snapshot_blob::IsValid(blob, length)) return false;
    CGameWorld& w = theWorld;
    const u32 slots = snapshot_blob::ReadU32(blob + snapshot_blob::kSlotCountOffset);
    const u32 bandCount = snapshot_blob::ReadU32(blob + snapshot_blob::kBandCountOffset);
    const u32 spriteCount = snapshot_blob::ReadU32(blob + snapshot_blob::kSpriteCountOffset);

    // The replay still kind leaves the slots filled so that a picture already in place can be
    // kept; the release makes the other kinds load each one anew. This must stay after the
    // validation, since a refused blob may not touch the slots.
    if (effectTypeId != kEffectReplayStill) w.m_screen.ReleaseAllSlots();
    const u8* ids = blob + snapshot_blob::kHeaderBytes;
    for (u32 slot = 0; slot < slots; ++slot) {
        const u32 id = snapshot_blob::ReadU32(ids + 4 * slot);
        // Slots before the failing one keep their new pictures, while bands and effects are still
        // untouched.
        if (!w.m_screen.LoadSlot(static_cast<i32>(slot), id)) {
            w.m_requests.Set(kReqPictureFailed);
            return false;
        }
        // Id 0 leaves the slot empty, so there is no surface to give a colour key.
        if (id != 0) w.m_screen.SetColorKey(static_cast<i32>(slot), 0);
    }

    const u8* bandBytes = ids + 4 * static_cast<u64>(slots);
    w.m_bands.SetBandsFromBytes(bandBytes, static_cast<i32>(bandCount),
                                ReadI32(blob + snapshot_blob::kCurrentBandOffset),
                                ReadI32(blob + snapshot_blob::kBandOffsetOffset));

    const u8* record = bandBytes + snapshot_blob::kBandBytes * static_cast<u64>(bandCount);
    // The record pointer advances in the loop header, so skipped records are stepped over too.
    for (u32 i = 0; i < spriteCount; ++i, record += snapshot_blob::kSpriteBytes) {
        const u32 slot = snapshot_blob::ReadU32(record + snapshot_blob::kSpriteSlot);
        if (record[snapshot_blob::kSpriteVisible] == 0 || slot == 13) continue;
        StillPiece piece;
        piece.source.left = ReadI32(record + snapshot_blob::kSpriteSource + 0);
        piece.source.top = ReadI32(record + snapshot_blob::kSpriteSource + 4);
        piece.source.right = ReadI32(record + snapshot_blob::kSpriteSource + 8);
        piece.source.bottom = ReadI32(record + snapshot_blob::kSpriteSource + 12);
        piece.destination.x = ReadI32(record + snapshot_blob::kSpriteDestX);
        piece.destination.y = ReadI32(record + snapshot_blob::kSpriteDestY);
        piece.slot = static_cast<i32>(slot);
        // Pieces join whatever the effect list already holds, in record order, which carries the
        // old drawing order over.
        w.m_effectList.Add(MakeStillPieceRecord(effectTypeId, &piece));
    }
    return true;
}
