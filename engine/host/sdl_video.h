#pragma once
// Presenting through SDL. The 640x480 8-bit frame is shown at a whole-number
// scale in the middle of the window (full screen: a window the size of the
// desktop), one of two ways, chosen when the video is first opened:
// - through an accelerated renderer: converted through the palette into a
//   streaming texture that the renderer draws;
// - straight into the window's surface, when the only renderer there is
//   draws in software (SDL's own, or OpenGL on a software rasteriser): the
//   frame is converted once, into the surface, and the window updated.
// Either way the palette's colours are worked out only when the palette
// changes, a frame the same as the one on screen is not shown again, and of
// a frame that is shown only the rows that changed are converted (the
// window's surface updated only in their bands); a new palette converts all.
#include <SDL.h>

#include "engine/host/frame_bands.h"
#include "engine/host/host.h"

namespace host {

// True when an OpenGL renderer string names a software rasteriser.
bool NamesSoftwareRasteriser(const char* glRenderer);

class SdlVideo : public Video {
  public:
    enum class Path { kAuto, kRenderer, kSurface };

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
    // The way frames reach the window: kAuto until the first Open chose one.
    Path PresentPath() const { return m_path; }
    // Takes a way instead of choosing one (before the first Open).
    void ForcePath(Path path) { m_path = path; }
    // Frames converted and shown (a frame shown again after an exposure
    // counts too).
    u64 ShownCount() const { return m_shown; }

  private:
    bool MakeRenderer(Uint32 flags);
    void DestroyRenderer();
    // The renderer, when the first Open tries one: accelerated and not
    // drawing in software, or none and the window's surface instead.
    void ChoosePath();
    // Converts the kept frame's changed rows through the kept palette and
    // shows the frame.
    void Show();
    void ShowThroughRenderer();
    void ShowThroughSurface();
    // The palette's colours in the pixel format (rebuilt when either
    // changed, which converts the whole frame again).
    void MakeColours(const SDL_PixelFormat* format);

    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    Path m_path = Path::kAuto;
    bool m_open = false;
    bool m_fullScreen = false;
    bool m_vsync = false;
    // The window's surface needs its borders filled before the next show.
    bool m_clearSurface = true;
    // The window's surface last shown into: another one (after a size
    // change) holds none of the picture.
    SDL_Surface* m_surface = nullptr;
    int m_surfaceW = 0, m_surfaceH = 0;
    KeptFrame m_kept;
    PaletteEntry m_palette[256] = {};
    Uint32 m_colours[256] = {};
    Uint32 m_coloursFormat = SDL_PIXELFORMAT_UNKNOWN;  // of m_colours; unknown: stale
    u64 m_shown = 0;
};

}  // namespace host
