#pragma once
// Presenting through SDL: the 640x480 8-bit frame is converted through the
// palette into a streaming texture.
#include <SDL.h>

#include "engine/host/host.h"

namespace host {

class SdlVideo : public Video {
public:
    explicit SdlVideo(SDL_Window* window) : m_window(window) {}
    ~SdlVideo() override { Close(); }
    bool Open(bool fullScreen) override;
    void Close() override;
    bool IsOpen() const override { return m_open; }
    void SetVsync(bool on) override { m_vsync = on; }
    void Present(const u8* pixels, int pitch, const PaletteEntry* palette) override;
    void SetPalette(const PaletteEntry* palette) override;
    // Window events the host passes on (exposure, size changes).
    void HandleEvent(const SDL_Event& event);

private:
    SDL_Window* m_window = nullptr;
    bool m_open = false;
    bool m_vsync = false;
};

}  // namespace host
