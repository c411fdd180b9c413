/*
 * Reads and writes a multi-bit field by shifting it by the position of the mask's lowest set bit.
 */
#include "engine/base/bit_flags.h"

namespace {
int LowestBitIndex(u32 mask) {
    int n = 0;
    // A zero mask would never leave this loop, so both callers return early for it.
    while ((mask & 1u) == 0) {
        mask >>= 1;
        ++n;
    }
    return n;
}
}  // namespace

u32 CBitFlags::GetField(u32 mask) const {
    if (mask == 0) return 0;
    return (m_bits & mask) >> LowestBitIndex(mask);
}

void CBitFlags::SetField(u32 mask, u32 value) {
    if (mask == 0) return;
    const u32 shifted = value << LowestBitIndex(mask);
    m_bits = (m_bits & ~mask) | (mask & shifted);
}
