#pragma once
// A 32-bit flag word: the option, settings, request and progress words and
// the script holds.
#include "engine/base/types.h"

class CBitFlags {
public:
    CBitFlags() = default;
    virtual ~CBitFlags() = default;

    void Assign(u32 value) { m_bits = value; }
    u32 Set(u32 mask) { return m_bits |= mask; }
    u32 Clear(u32 mask) { return m_bits &= ~mask; }
    u32 Toggle(u32 mask) { return m_bits ^= mask; }
    // The field under mask, shifted down to bit 0; 0 for mask 0.
    u32 GetField(u32 mask) const;
    // mask != 0: some bit of mask set. mask == 0: the whole word is 0.
    bool Test(u32 mask) const { return mask != 0 ? (m_bits & mask) != 0 : m_bits == 0; }
    bool TestNot(u32 mask) const { return !Test(mask); }
    u32 LowestSetBit() const { return m_bits & (0u - m_bits); }
    void SetTo(u32 mask, u8 on) { on ? Set(mask) : Clear(mask); }
    // Replaces the field under mask with value (cut to the field); mask 0 does nothing.
    void SetField(u32 mask, u32 value);

    u32 m_bits = 0;
};
