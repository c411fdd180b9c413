/*
 * Keeps a copy of the last frame and its palette and brings them to the window by the renderer or
 * the window's surface. Present and SetPalette update the copy and call Show when something
 * differs; HandleEvent marks the copy wholly changed and shows it again when the window lost its
 * contents. Open settles the route, which then outlasts Close. Setting m_coloursFormat to unknown
 * is the shared signal that the colour table is stale: MakeColours then rebuilds it and marks
 * every row, so it has to run before the changed bands are asked for.
 */
#include "engine/host/sdl_video.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace host {

namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // glGetString's name for the renderer string

// The picture's place in an area of w x h pixels: the largest whole-number
// scale that fits, centred.
SDL_Rect CentredPicture(int w, int h) {
    // 1920x1080 gives min(3, 2) = 2, a 1280x960 picture at (320, 60). An area of 500x400 would
    // give scale 0, is held at 1, and gets the negative offset (-70, -40).
    const int scale = std::max(1, std::min(w / kScreenWidth, h / kScreenHeight));
    const int pw = kScreenWidth * scale, ph = kScreenHeight * scale;
    return SDL_Rect{(w - pw) / 2, (h - ph) / 2, pw, ph};
}

// The OpenGL renderer string of the renderer's context (current once the
// renderer is made); empty when it cannot be read.
std::string GlRendererString() {
    using GetString = const unsigned char* (*)(unsigned);
    // Asking SDL for the address spares this file an OpenGL header.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) return {};
    const unsigned char* text = getString(kGlRenderer);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

}  // namespace

// Null and empty strings give false, so a renderer whose string could not be read counts as
// hardware.
bool NamesSoftwareRasteriser(const char* glRenderer) {
    if (glRenderer == nullptr) return false;
    std::string name(glRenderer);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 can be.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* word : {"llvmpipe", "softpipe", "swrast", "software"})
        if (name.find(word) != std::string::npos) return true;
    return false;
}

// Leaves both renderer and texture in place or neither, so a caller can try again with other
// flags. It overwrites m_renderer, so an old one must be destroyed first.
bool SdlVideo::MakeRenderer(Uint32 flags) {
    m_renderer = SDL_CreateRenderer(m_window, -1, flags);
    if (m_renderer == nullptr) return false;
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  kScreenWidth, kScreenHeight);
    if (m_texture == nullptr) {
        std::fprintf(stderr, "SDL could not make the frame texture: %s\n", SDL_GetError());
        DestroyRenderer();
        return false;
    }
    // Whole-number scales with sharp pixels.
    SDL_SetTextureScaleMode(m_texture, SDL_ScaleModeNearest);
    // A new texture holds no picture yet; the stale mark makes the next show convert every row
    // into it.
    m_coloursFormat = SDL_PIXELFORMAT_UNKNOWN;
    return true;
}

void SdlVideo::DestroyRenderer() {
    // The texture goes first, because destroying the renderer frees its textures too and would
    // leave this pointer dangling.
    if (m_texture != nullptr) SDL_DestroyTexture(m_texture);
    if (m_renderer != nullptr) SDL_DestroyRenderer(m_renderer);
    m_texture = nullptr;
    m_renderer = nullptr;
}

void SdlVideo::ChoosePath() {
    if (MakeRenderer(SDL_RENDERER_ACCELERATED | (m_vsync ? SDL_RENDERER_PRESENTVSYNC : 0))) {
        SDL_RendererInfo info{};
        // When SDL cannot describe the renderer it is treated as software, which leads to the
        // surface.
        bool software = SDL_GetRendererInfo(m_renderer, &info) != 0 ||
                        (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        // The flags do not tell whether OpenGL itself runs in software, so the context is asked.
        // Six characters match "opengl" as well as "opengles2".
        if (!software && info.name != nullptr && std::strncmp(info.name, "opengl", 6) == 0)
            software = NamesSoftwareRasteriser(GlRendererString().c_str());
        if (!software) {
            m_path = Path::kRenderer;
            return;
        }
        // SDL does not allow a window's surface to be used alongside a renderer on the same
        // window.
        DestroyRenderer();
    }
    m_path = Path::kSurface;
}

bool SdlVideo::Open(bool fullScreen) {
    // Has to come before m_fullScreen is overwritten, since Close uses the old value to decide
    // whether to leave full screen.
    Close();
    if (m_window == nullptr) return false;
    // The window's surface lives in plain memory that goes to the window
    // system as it is, not through a renderer of SDL's own.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    m_fullScreen = fullScreen;
    if (fullScreen) {
        if (SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
    } else {
        SDL_SetWindowFullscreen(m_window, 0);
        SDL_SetWindowSize(m_window, kScreenWidth, kScreenHeight);
    }
    SDL_ShowWindow(m_window);
    // ChoosePath always replaces kAuto, so a reopened window or a forced path skips it.
    if (m_path == Path::kAuto) ChoosePath();
    // The renderer is missing here after a reopen or with a forced path. The path is already
    // fixed, so a software renderer is accepted as the last resort.
    if (m_path == Path::kRenderer && m_renderer == nullptr &&
        !MakeRenderer(SDL_RENDERER_ACCELERATED | (m_vsync ? SDL_RENDERER_PRESENTVSYNC : 0)) &&
        !MakeRenderer(SDL_RENDERER_SOFTWARE)) {
        std::fprintf(stderr, "SDL could not make a renderer: %s\n", SDL_GetError());
        return false;
    }
    if (m_path == Path::kSurface && SDL_GetWindowSurface(m_window) == nullptr) {
        std::fprintf(stderr, "SDL could not give the window's surface: %s\n", SDL_GetError());
        return false;
    }
    m_kept.Reset();
    m_clearSurface = true;
    // Forgotten because a new surface could happen to have the old one's address.
    m_surface = nullptr;
    m_open = true;
    return true;
}

// Can run repeatedly: Open and the destructor both call it. The window itself, the chosen path and
// the palette are kept.
void SdlVideo::Close() {
    DestroyRenderer();
    if (m_open && m_fullScreen && m_window != nullptr) SDL_SetWindowFullscreen(m_window, 0);
    m_open = false;
    m_kept.Reset();
}

void SdlVideo::SetVsync(bool on) {
    // Remembered even without a renderer, so that the next one made gets the flag.
    m_vsync = on;
    if (m_renderer != nullptr) SDL_RenderSetVSync(m_renderer, on ? 1 : 0);
}

void SdlVideo::Present(const u8* pixels, int pitch, const PaletteEntry* palette) {
    if (!m_open || pixels == nullptr) return;
    bool changed = m_kept.Take(pixels, pitch);
    // Compares and copies all 256 entries, so the caller's palette must be that long; null keeps
    // the current one.
    if (palette != nullptr && std::memcmp(m_palette, palette, sizeof m_palette) != 0) {
        std::memcpy(m_palette, palette, sizeof m_palette);
        m_coloursFormat = SDL_PIXELFORMAT_UNKNOWN;
        changed = true;
    }
    if (changed) Show();
}

void SdlVideo::SetPalette(const PaletteEntry* palette) {
    if (palette == nullptr || std::memcmp(m_palette, palette, sizeof m_palette) == 0) return;
    // Stored even while closed or before a first frame, so a later show uses it.
    std::memcpy(m_palette, palette, sizeof m_palette);
    m_coloursFormat = SDL_PIXELFORMAT_UNKNOWN;
    if (m_open && m_kept.HasFrame()) Show();
}

void SdlVideo::HandleEvent(const SDL_Event& event) {
    if (!m_open) return;
    if (event.type == SDL_RENDER_DEVICE_RESET) {
        if (m_path != Path::kRenderer) return;
        // The device's textures are lost with it, so both are made anew; the kept frame lives in
        // ordinary memory and fills them again.
        DestroyRenderer();
        if (!MakeRenderer(SDL_RENDERER_ACCELERATED | (m_vsync ? SDL_RENDERER_PRESENTVSYNC : 0)) &&
            !MakeRenderer(SDL_RENDERER_SOFTWARE))
            return;
    } else if (event.type == SDL_RENDER_TARGETS_RESET) {
        // Nothing to rebuild; the frame is uploaded whole again below.
    } else if (event.type == SDL_WINDOWEVENT) {
        const Uint8 e = event.window.event;
        // Noted even when no frame is kept yet, so the first show after a resize still fills the
        // borders.
        if (e == SDL_WINDOWEVENT_SIZE_CHANGED) m_clearSurface = true;
        if (e != SDL_WINDOWEVENT_EXPOSED && e != SDL_WINDOWEVENT_SIZE_CHANGED &&
            e != SDL_WINDOWEVENT_RESTORED)
            return;
    } else {
        return;
    }
    if (!m_kept.HasFrame()) return;
    // The frame itself has not changed, so without this no rows would count as changed and nothing
    // would be converted again.
    m_kept.MarkAll();
    Show();
}

SDL_Rect SdlVideo::PictureRect() const {
    // Without a renderer or window these defaults give the unscaled picture at (0, 0).
    int w = kScreenWidth, h = kScreenHeight;
    if (m_renderer != nullptr)
        SDL_GetRendererOutputSize(m_renderer, &w, &h);
    else if (m_window != nullptr)
        SDL_GetWindowSizeInPixels(m_window, &w, &h);
    return CentredPicture(w, h);
}

void SdlVideo::MakeColours(const SDL_PixelFormat* format) {
    if (format->format == m_coloursFormat) return;
    // Rows already shown were converted with the old colours, so all of them must be done again.
    m_kept.MarkAll();
    // Working out each index once makes conversion a table lookup: pure red becomes 0xFFFF0000 in
    // ARGB8888 and 0xF800 in RGB565.
    for (int i = 0; i < 256; ++i)
        m_colours[i] = SDL_MapRGB(format, m_palette[i].red, m_palette[i].green, m_palette[i].blue);
    m_coloursFormat = format->format;
}

void SdlVideo::Show() {
    if (m_path == Path::kSurface)
        ShowThroughSurface();
    else
        ShowThroughRenderer();
}

void SdlVideo::ShowThroughRenderer() {
    if (m_renderer == nullptr || m_texture == nullptr) return;
    if (m_coloursFormat != SDL_PIXELFORMAT_ARGB8888) {
        SDL_PixelFormat* format = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
        if (format == nullptr) return;
        MakeColours(format);
        SDL_FreeFormat(format);
    }
    // The texture keeps the rows that did not change; each band is locked,
    // written whole and uploaded on its own.
    KeptFrame::Bands bands;
    const int count = m_kept.ChangedBands(bands);
    for (int i = 0; i < count; ++i) {
        const RowBand band = bands[static_cast<std::size_t>(i)];
        const SDL_Rect rows{0, band.first, kScreenWidth, band.rows};
        void* texels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(m_texture, &rows, &texels, &pitch) != 0) return;
        // The locked texels begin at the band's own first row, so the source is moved forward and
        // the band restarts at 0: a band from row 100 reads from pixel 64000.
        ConvertRows(m_kept.Pixels() + static_cast<std::ptrdiff_t>(band.first) * kScreenWidth,
                    m_colours, static_cast<u8*>(texels), pitch, 4, 1, RowBand{0, band.rows});
        SDL_UnlockTexture(m_texture);
    }
    m_kept.Converted();
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    // The back buffer's contents are not dependable after a present, so the borders and the whole
    // texture are drawn each time, however few rows changed.
    SDL_RenderClear(m_renderer);
    const SDL_Rect dst = PictureRect();
    SDL_RenderCopy(m_renderer, m_texture, nullptr, &dst);
    SDL_RenderPresent(m_renderer);
    ++m_shown;
}

void SdlVideo::ShowThroughSurface() {
    // Fetched for every show because SDL may replace it after a resize; SDL owns it, so it is not
    // freed here.
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    if (surface == nullptr) return;
    const SDL_Rect rect = CentredPicture(surface->w, surface->h);
    const int scale = rect.w / kScreenWidth;
    if (rect.x < 0 || rect.y < 0) return;  // a window smaller than the picture
    if (surface != m_surface || surface->w != m_surfaceW || surface->h != m_surfaceH) {
        m_surface = surface;
        m_surfaceW = surface->w;
        m_surfaceH = surface->h;
        m_clearSurface = true;
    }
    // The fill wipes the picture too, hence every row is marked. The flag stays set until the end,
    // so a return before then makes the next show fill again.
    if (m_clearSurface) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        m_kept.MarkAll();
    }
    const int bytes = surface->format->BytesPerPixel;
    KeptFrame::Bands bands;
    int count = 1;
    if (bytes == 4 || bytes == 2) {
        MakeColours(surface->format);
        count = m_kept.ChangedBands(bands);
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        // The picture's top left pixel: at (320, 60) with 4 bytes a pixel, 60 pitches plus 1280
        // bytes in.
        u8* to = static_cast<u8*>(surface->pixels) +
                 static_cast<std::ptrdiff_t>(rect.y) * surface->pitch +
                 static_cast<std::ptrdiff_t>(rect.x) * bytes;
        for (int i = 0; i < count; ++i)
            ConvertRows(m_kept.Pixels(), m_colours, to, surface->pitch, bytes, scale,
                        bands[static_cast<std::size_t>(i)]);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    } else {
        // Other pixel sizes: the whole frame through a 32-bit picture that
        // SDL converts.
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32,
                                                              SDL_PIXELFORMAT_ARGB8888);
        if (picture == nullptr) return;
        MakeColours(picture->format);
        ConvertRows(m_kept.Pixels(), m_colours, static_cast<u8*>(picture->pixels), picture->pitch,
                    4, 1, RowBand{0, kScreenHeight});
        // A copy, because SDL_BlitScaled writes the clipped rectangle back and rect is still
        // needed below.
        SDL_Rect to = rect;
        SDL_BlitScaled(picture, nullptr, surface, &to);
        SDL_FreeSurface(picture);
        // Describes the whole frame as one band, matching the count of 1 set above, so the update
        // below serves both branches.
        bands[0] = RowBand{0, kScreenHeight};
    }
    m_kept.Converted();
    // After a fill the borders changed as well, so the bands alone would not cover everything.
    if (m_clearSurface) {
        SDL_UpdateWindowSurface(m_window);
    } else {
        SDL_Rect rects[KeptFrame::kMaxBands];
        for (int i = 0; i < count; ++i) {
            const RowBand band = bands[static_cast<std::size_t>(i)];
            // With the picture at (320, 60) and scale 2, a band of 20 rows from row 100 becomes y
            // = 260, height 40.
            rects[i] = SDL_Rect{rect.x, rect.y + band.first * scale, rect.w, band.rows * scale};
        }
        if (count > 0) SDL_UpdateWindowSurfaceRects(m_window, rects, count);
    }
    m_clearSurface = false;
    ++m_shown;
}

}  // namespace host
