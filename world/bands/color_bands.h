#pragma once
// The backdrop behind everything: a stack of full-width horizontal colour
// bands filled straight onto the back buffer, able to scroll vertically by a
// number of lines per frame for a number of frames.
#include <vector>

#include "engine/base/types.h"

// One band; also its 4-byte layout in snapshots and script commands.
struct ColorBand {
    u8 colour = 0;  // palette index
    u8 spare = 0;
    i16 height = 0;  // lines; below 0 counts as 0
};
static_assert(sizeof(ColorBand) == 4);

class CColorBands {
  public:
    CColorBands() = default;
    virtual ~CColorBands() = default;
    CColorBands(const CColorBands&) = delete;
    CColorBands& operator=(const CColorBands&) = delete;

    // One band of colour 180, 512 lines high, standing still.
    void Reset();
    // Replaces the bands by a copy of count entries (none for a count below
    // 1) and sets the band at the top and its offset; the motion goes on.
    // Returns the bytes the entries take (count x 4).
    i32 SetBands(const ColorBand* entries, i32 count, i32 current, i32 offset);
    // The same from count 4-byte entries as stored (u8 colour, u8 spare,
    // little-endian i16 height), at any alignment.
    i32 SetBandsFromBytes(const u8* bytes, i32 count, i32 current, i32 offset);
    void SetMotion(i32 speed, u32 steps);
    // One frame of the motion while frames are left.
    void Step();
    // Moves the bands up by lines (down for negative lines). The current band
    // stays within the entries: past the last band the offset keeps growing,
    // before the first it stays negative.
    void Scroll(i32 lines);
    // Fills the back buffer from line 0 to 480. The last band reaches down to
    // line 480 whatever its height; a negative offset makes the current band
    // taller.
    void Draw() const;

    i32 Count() const { return m_count; }
    i32 CurrentBand() const { return m_current; }
    i32 Offset() const { return m_offset; }
    u32 StepsLeft() const { return m_stepsLeft; }
    i32 Speed() const { return m_speed; }
    const ColorBand* Entries() const { return m_entries.data(); }
    // Copies the entries to out; returns the bytes copied (count x 4).
    i32 CopyBands(ColorBand* out) const;

  private:
    i32 Height(i32 band) const;

    i32 m_count = 0;
    i32 m_current = 0;
    i32 m_offset = 0;
    std::vector<ColorBand> m_entries;
    u32 m_stepsLeft = 0;
    i32 m_speed = 0;
};
