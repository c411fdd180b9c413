#pragma once
// What presenting converts: the 8-bit frame on screen is kept, a new frame
// is compared with it row by row, and only the rows that changed go through
// the colour table again, in a few horizontal bands. Converting a band into
// a picture that already holds the rest of the frame gives the same pixels
// as converting the whole frame.
#include <array>
#include <vector>

#include "engine/base/types.h"
#include "engine/host/host.h"

namespace host {

// Rows first .. first + rows - 1 of the frame.
struct RowBand {
    int first = 0;
    int rows = 0;
};

class KeptFrame {
  public:
    // Bands a show converts at most: nearby bands are merged beyond it (each
    // band is one update of the window).
    static constexpr int kMaxBands = 8;
    using Bands = std::array<RowBand, kMaxBands>;

    KeptFrame();
    // Forgets the frame: the next Take finds every row changed.
    void Reset();
    // Copies in a 640x480 frame of pitch bytes a row; true when a row
    // differs from the kept one (always when none was kept).
    bool Take(const u8* pixels, int pitch);
    // Every row is to be converted again (new colours, a new picture to
    // convert into).
    void MarkAll();
    bool HasFrame() const { return m_have; }
    bool AllChanged() const { return m_all; }
    // The rows changed since the last Converted, as bands from the top;
    // returns how many (0 when nothing changed).
    int ChangedBands(Bands& bands) const;
    // The changed rows are converted.
    void Converted();
    const u8* Pixels() const { return m_pixels.data(); }

  private:
    std::vector<u8> m_pixels;
    std::array<u8, kScreenHeight> m_changed{};
    bool m_have = false;
    bool m_all = true;
};

// Converts frame rows band.first .. band.first + band.rows - 1 through the
// colours into a picture of bytesPerPixel 2 or 4 whose top left pixel is at
// picture (pitch bytes a row), each frame pixel scale x scale pixels.
void ConvertRows(const u8* frame, const u32* colours, u8* picture, int pitch, int bytesPerPixel,
                 int scale, RowBand band);

}  // namespace host
