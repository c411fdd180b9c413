#pragma once
// Presenting without a display: the last presented frame and palette are kept
// for inspection.
#include <vector>

#include "engine/host/host.h"

namespace host {

class HeadlessVideo : public Video {
public:
    bool Open(bool fullScreen) override;
    void Close() override;
    bool IsOpen() const override { return m_open; }
    void SetVsync(bool on) override { m_vsync = on; }
    void Present(const u8* pixels, int pitch, const PaletteEntry* palette) override;
    void SetPalette(const PaletteEntry* palette) override;
    // The picture as it would be shown: the kept frame converted through the
    // kept palette into 0xRRGGBB pixels (empty before the first present).
    std::vector<u32> ShownRgb() const;
    void ShownRgb(std::vector<u32>* out) const;

    bool m_open = false;
    bool m_fullScreen = false;
    bool m_vsync = false;
    int m_presentCount = 0;
    std::vector<u8> m_frame;              // 640x480, empty before the first present
    std::vector<PaletteEntry> m_palette;  // 256 entries, empty before the first present
};

}  // namespace host
