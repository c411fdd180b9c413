#include "engine/host/sdl_video.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace host {

namespace {
constexpr std::size_t kFrameBytes = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;
}  // namespace

bool SdlVideo::MakeRenderer() {
    const Uint32 vsync = m_vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (m_renderer == nullptr) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (m_renderer == nullptr) {
        std::fprintf(stderr, "SDL could not make a renderer: %s\n", SDL_GetError());
        return false;
    }
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth,
                                  kScreenHeight);
    if (m_texture == nullptr) {
        std::fprintf(stderr, "SDL could not make the frame texture: %s\n", SDL_GetError());
        DestroyRenderer();
        return false;
    }
    // Whole-number scales with sharp pixels.
    SDL_SetTextureScaleMode(m_texture, SDL_ScaleModeNearest);
    return true;
}

void SdlVideo::DestroyRenderer() {
    if (m_texture != nullptr) SDL_DestroyTexture(m_texture);
    if (m_renderer != nullptr) SDL_DestroyRenderer(m_renderer);
    m_texture = nullptr;
    m_renderer = nullptr;
}

bool SdlVideo::Open(bool fullScreen) {
    Close();
    if (m_window == nullptr) return false;
    m_fullScreen = fullScreen;
    if (fullScreen) {
        if (SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
    } else {
        SDL_SetWindowFullscreen(m_window, 0);
        SDL_SetWindowSize(m_window, kScreenWidth, kScreenHeight);
    }
    SDL_ShowWindow(m_window);
    if (!MakeRenderer()) return false;
    m_frame.assign(kFrameBytes, 0);
    m_haveFrame = false;
    m_open = true;
    return true;
}

void SdlVideo::Close() {
    DestroyRenderer();
    if (m_open && m_fullScreen && m_window != nullptr) SDL_SetWindowFullscreen(m_window, 0);
    m_open = false;
    m_haveFrame = false;
}

void SdlVideo::SetVsync(bool on) {
    m_vsync = on;
    if (m_renderer != nullptr) SDL_RenderSetVSync(m_renderer, on ? 1 : 0);
}

void SdlVideo::Present(const u8* pixels, int pitch, const PaletteEntry* palette) {
    if (!m_open || pixels == nullptr) return;
    for (int y = 0; y < kScreenHeight; ++y)
        std::memcpy(&m_frame[static_cast<std::size_t>(y) * kScreenWidth],
                    pixels + static_cast<std::ptrdiff_t>(y) * pitch, kScreenWidth);
    if (palette != nullptr) std::memcpy(m_palette, palette, sizeof m_palette);
    m_haveFrame = true;
    Show();
}

void SdlVideo::SetPalette(const PaletteEntry* palette) {
    if (palette == nullptr) return;
    std::memcpy(m_palette, palette, sizeof m_palette);
    if (m_open && m_haveFrame) Show();
}

void SdlVideo::HandleEvent(const SDL_Event& event) {
    if (!m_open) return;
    if (event.type == SDL_RENDER_DEVICE_RESET) {
        DestroyRenderer();
        if (!MakeRenderer()) return;
    } else if (event.type == SDL_RENDER_TARGETS_RESET) {
        // Nothing to rebuild: the frame is uploaded whole on every show.
    } else if (event.type == SDL_WINDOWEVENT) {
        const Uint8 e = event.window.event;
        if (e != SDL_WINDOWEVENT_EXPOSED && e != SDL_WINDOWEVENT_SIZE_CHANGED && e != SDL_WINDOWEVENT_RESTORED)
            return;
    } else {
        return;
    }
    if (m_haveFrame) Show();
}

SDL_Rect SdlVideo::PictureRect() const {
    int w = kScreenWidth, h = kScreenHeight;
    if (m_renderer != nullptr) SDL_GetRendererOutputSize(m_renderer, &w, &h);
    const int scale = std::max(1, std::min(w / kScreenWidth, h / kScreenHeight));
    const int pw = kScreenWidth * scale, ph = kScreenHeight * scale;
    return SDL_Rect{(w - pw) / 2, (h - ph) / 2, pw, ph};
}

void SdlVideo::Show() {
    if (m_renderer == nullptr || m_texture == nullptr) return;
    Uint32 colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = 0xFF000000u | (static_cast<Uint32>(m_palette[i].red) << 16) |
                     (static_cast<Uint32>(m_palette[i].green) << 8) | m_palette[i].blue;
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(m_texture, nullptr, &texels, &pitch) != 0) return;
    for (int y = 0; y < kScreenHeight; ++y) {
        const u8* from = &m_frame[static_cast<std::size_t>(y) * kScreenWidth];
        Uint32* to = reinterpret_cast<Uint32*>(static_cast<u8*>(texels) + static_cast<std::ptrdiff_t>(y) * pitch);
        for (int x = 0; x < kScreenWidth; ++x) to[x] = colours[from[x]];
    }
    SDL_UnlockTexture(m_texture);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    const SDL_Rect dst = PictureRect();
    SDL_RenderCopy(m_renderer, m_texture, nullptr, &dst);
    SDL_RenderPresent(m_renderer);
}

}  // namespace host
