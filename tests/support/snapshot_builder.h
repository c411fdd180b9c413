#pragma once
// Builds screen snapshot blobs byte by byte for golden and damaged cases.
// Every header word can be overridden; left alone, each follows from the
// ids, bands and sprites given. Defaults: 14 ids of 0, one band of colour
// 180 and 512 lines, band 0 at offset 0, no sprites.
#include <optional>
#include <vector>

#include "engine/base/types.h"

struct SnapshotSpriteRecord {
    u32 slot = 0;
    i32 left = 0, top = 0, right = 0, bottom = 0;
    i32 destX = 0, destY = 0;
    u8 visible = 1;
    u8 reserved[3] = {0, 0, 0};
};

struct SnapshotBandRecord {
    u8 colour = 0;
    u8 spare = 0;
    i16 height = 0;
};

class SnapshotBuilder {
  public:
    SnapshotBuilder();

    SnapshotBuilder& Slot(int slot, u32 pictureId);
    SnapshotBuilder& Bands(std::vector<SnapshotBandRecord> bands, u32 current = 0, u32 offset = 0);
    SnapshotBuilder& Add(const SnapshotSpriteRecord& sprite);

    // The blob: header, every id in m_ids, every band, every sprite.
    std::vector<u8> Build() const;

    std::vector<u32> m_ids;  // written as given, however many
    std::vector<SnapshotBandRecord> m_bands;
    std::vector<SnapshotSpriteRecord> m_sprites;
    u32 m_currentBand = 0;
    u32 m_bandOffset = 0;
    // Header words written in place of the true ones.
    std::optional<u32> m_size, m_slotCount, m_bandCount, m_spriteCount;
};
