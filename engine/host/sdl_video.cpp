#include "engine/host/sdl_video.h"

namespace host {

bool SdlVideo::Open(bool fullScreen) {
    (void)fullScreen;
    m_open = m_window != nullptr;
    return m_open;
}

void SdlVideo::Close() { m_open = false; }

void SdlVideo::Present(const u8* pixels, int pitch, const PaletteEntry* palette) {
    (void)pixels;
    (void)pitch;
    (void)palette;
}

void SdlVideo::SetPalette(const PaletteEntry* palette) { (void)palette; }

void SdlVideo::HandleEvent(const SDL_Event& event) { (void)event; }

}  // namespace host
