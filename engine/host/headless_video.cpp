/*
 * Keeps the last frame as packed palette indexes and turns them into colours only when ShownRgb
 * asks. A SetPalette after Present therefore recolours the kept frame.
 */
#include "engine/host/headless_video.h"

#include <cstring>

namespace host {

bool HeadlessVideo::Open(bool fullScreen) {
    m_open = true;
    m_fullScreen = fullScreen;
    return true;
}

void HeadlessVideo::Close() { m_open = false; }

void HeadlessVideo::Present(const u8* pixels, int pitch, const PaletteEntry* palette) {
    m_frame.resize(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    // Rows are copied one at a time because pitch may exceed the width: with a pitch of 1024, row
    // 2 is read at 2048 and stored at 1280.
    for (int y = 0; y < kScreenHeight; ++y)
        std::memcpy(&m_frame[static_cast<std::size_t>(y) * kScreenWidth],
                    pixels + static_cast<std::ptrdiff_t>(y) * pitch, kScreenWidth);
    SetPalette(palette);
    ++m_presentCount;
}

void HeadlessVideo::SetPalette(const PaletteEntry* palette) { m_palette.assign(palette, palette + 256); }

void HeadlessVideo::ShownRgb(std::vector<u32>* out) const {
    out->clear();
    // SetPalette may come before the first Present, so a palette alone does not make a picture.
    if (m_frame.empty() || m_palette.size() < 256) return;
    u32 colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = (static_cast<u32>(m_palette[i].red) << 16) | (static_cast<u32>(m_palette[i].green) << 8) |
                     m_palette[i].blue;
    out->resize(m_frame.size());
    for (std::size_t i = 0; i < m_frame.size(); ++i) (*out)[i] = colours[m_frame[i]];
}

std::vector<u32> HeadlessVideo::ShownRgb() const {
    std::vector<u32> out;
    ShownRgb(&out);
    return out;
}

}  // namespace host
