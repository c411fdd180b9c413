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
    for (int y = 0; y < kScreenHeight; ++y)
        std::memcpy(&m_frame[static_cast<std::size_t>(y) * kScreenWidth],
                    pixels + static_cast<std::ptrdiff_t>(y) * pitch, kScreenWidth);
    SetPalette(palette);
    ++m_presentCount;
}

void HeadlessVideo::SetPalette(const PaletteEntry* palette) { m_palette.assign(palette, palette + 256); }

}  // namespace host
