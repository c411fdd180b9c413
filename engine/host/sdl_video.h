#pragma once
// Presenting through SDL: the 640x480 8-bit frame is converted through the
// palette into a streaming texture, drawn at a whole-number scale in the
// middle of the window (full screen: a window the size of the desktop).
#include <SDL.h>

#include <vector>

#include "engine/host/host.h"

namespace host {

class SdlVideo : public Video {
public:
    explicit SdlVideo(SDL_Window* window) : m_window(window) {}
    ~SdlVideo() override { Close(); }
    bool Open(bool fullScreen) override;
    void Close() override;
    bool IsOpen() const override { return m_open; }
    void SetVsync(bool on) override;
    void Present(const u8* pixels, int pitch, const PaletteEntry* palette) override;
    void SetPalette(const PaletteEntry* palette) override;
    // Window events the host passes on (exposure, size changes, lost
    // render devices): the last frame is shown again.
    void HandleEvent(const SDL_Event& event);

    // Where the picture stands in the window's drawable area, and its scale.
    SDL_Rect PictureRect() const;

private:
    bool MakeRenderer();
    void DestroyRenderer();
    // Converts the kept frame through the kept palette and shows it.
    void Show();

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    bool m_open = false;
    bool m_fullScreen = false;
    bool m_vsync = false;
    bool m_haveFrame = false;
    std::vector<u8> m_frame;
    PaletteEntry m_palette[256] = {};
};

}  // namespace host
