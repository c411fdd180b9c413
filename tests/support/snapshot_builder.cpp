/*
 * Serialises the builder's ids, bands and sprites into one little-endian blob. The chained setters
 * only edit the public lists and words, and Build reads them without changing them, so a test can
 * edit, build and edit again. The constructor supplies the default ids and band.
 */
#include "tests/support/snapshot_builder.h"

namespace {

void Put32(std::vector<u8>& b, u32 v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<u8>(v >> (8 * i)));
}

}  // namespace

SnapshotBuilder::SnapshotBuilder() : m_ids(14, 0), m_bands{{180, 0, 512}} {}

SnapshotBuilder& SnapshotBuilder::Slot(int slot, u32 pictureId) {
    // A slot outside m_ids, a negative one included once cast, makes at() throw instead of growing
    // the list.
    m_ids.at(static_cast<std::size_t>(slot)) = pictureId;
    return *this;
}

SnapshotBuilder& SnapshotBuilder::Bands(std::vector<SnapshotBandRecord> bands, u32 current,
                                        u32 offset) {
    m_bands = std::move(bands);
    m_currentBand = current;
    m_bandOffset = offset;
    return *this;
}

SnapshotBuilder& SnapshotBuilder::Add(const SnapshotSpriteRecord& sprite) {
    m_sprites.push_back(sprite);
    return *this;
}

std::vector<u8> SnapshotBuilder::Build() const {
    // A sprite takes 32 bytes: seven words, visible and three reserved bytes. The defaults give 24
    // + 4 * 14 + 4 = 84.
    const u32 size =
        static_cast<u32>(24 + 4 * m_ids.size() + 4 * m_bands.size() + 32 * m_sprites.size());
    std::vector<u8> b;
    // An override changes its header word alone; the lists below are still written in full.
    Put32(b, m_size.value_or(size));
    Put32(b, m_slotCount.value_or(static_cast<u32>(m_ids.size())));
    Put32(b, m_bandCount.value_or(static_cast<u32>(m_bands.size())));
    Put32(b, m_spriteCount.value_or(static_cast<u32>(m_sprites.size())));
    Put32(b, m_currentBand);
    Put32(b, m_bandOffset);
    for (u32 id : m_ids) Put32(b, id);
    for (const SnapshotBandRecord& band : m_bands) {
        b.push_back(band.colour);
        b.push_back(band.spare);
        // Going through u16 keeps a negative height's two's complement bytes: -2 becomes FE FF.
        b.push_back(static_cast<u8>(static_cast<u16>(band.height)));
        b.push_back(static_cast<u8>(static_cast<u16>(band.height) >> 8));
    }
    for (const SnapshotSpriteRecord& s : m_sprites) {
        Put32(b, s.slot);
        Put32(b, static_cast<u32>(s.left));
        Put32(b, static_cast<u32>(s.top));
        Put32(b, static_cast<u32>(s.right));
        Put32(b, static_cast<u32>(s.bottom));
        Put32(b, static_cast<u32>(s.destX));
        Put32(b, static_cast<u32>(s.destY));
        b.push_back(s.visible);
        for (u8 r : s.reserved) b.push_back(r);
    }
    return b;
}
