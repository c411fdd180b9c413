#pragma once
// The screen device: a 640x480 picture in 256 palette colours, the two
// palettes with their fades and flashes, fourteen picture slots, blits, text,
// run-length frames, screenshots and presenting.
//
// Every surface is an 8-bit indexed pixel buffer in memory and everything is
// drawn in software; presenting hands the back buffer and the current palette
// to the host's video, which converts through the palette. A blit whose
// rectangles are not wholly inside their surfaces, or are empty, draws
// nothing. Colour index 0 is the transparent colour of every picture.
#include <memory>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/types.h"
#include "engine/host/host.h"

using PALETTEENTRY = host::PaletteEntry;

// One 8-bit indexed pixel surface.
struct CSurface {
    CSurface(i32 width, i32 height);
    u8* Row(i32 y) { return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch); }
    const u8* Row(i32 y) const {
        return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
    }
    // True when r is non-empty and wholly inside the surface.
    bool Holds(const RECT& r) const;

    i32 width = 0;
    i32 height = 0;
    i32 pitch = 0;
    u8 colorKey = 0;  // the transparent index of keyed blits from this surface
    std::vector<u8> pixels;
};

inline constexpr int kSlotCount = 14;
// Fixed colour indices.
inline constexpr u8 kColorTransparent = 0;
inline constexpr u8 kColorBlack = 180;
inline constexpr u8 kColorWhite = 217;
inline constexpr u8 kColorHighlight = 218;
// Picture id of a slot that was deliberately emptied.
inline constexpr u32 kPictureNothing = 5;
// Bits of CScreen::m_pendingPalette.
inline constexpr u32 kPendingFade = 1;
inline constexpr u32 kPendingFlash = 2;
inline constexpr u32 kPendingEntry218 = 4;

extern const u8 kRemapLayers[256];
extern const u8 kRemapBases[256];
// Which remap table, if any, a picture id goes through while remapping is on.
const u8* RemapTableFor(u32 pictureId);

// Counts the screenshots of this run (0 at start, never reset).
extern u32 theScreenshotCounter;

// Reads the colour table of an 8-bit BMP file into out (entries past the
// colours used keep their values). False when the file cannot be read or
// breaks a rule of the format.
bool ReadBmpPalette(const char* path, PALETTEENTRY out[256]);

// Channel helpers (kept for completeness; the palette work uses its own
// shifted form).
i32 AdjustChannelContrast(i32 c, i32 contrast);
i32 AdjustChannelBrightness(i32 c, i32 add);

class CScreen {
public:
    CScreen();
    virtual ~CScreen();
    CScreen(const CScreen&) = delete;
    CScreen& operator=(const CScreen&) = delete;

    // ---- device, palettes and presenting ----
    // Opens the host's video full screen or in a window and makes the back
    // buffer and the palette. window is the frame that owns the display (not
    // looked at: the host's video knows its window). On failure reports the
    // error, shuts down and returns false.
    bool Init(const void* window, bool fullscreen);
    bool InitWindowed(const void* window);
    // Opens the face DrawText uses, once for the process. Init does it, so
    // the font look-up (some milliseconds) does not fall into a frame.
    static void OpenTextFont();
    // Releases the slots, the back buffer, the palette and the video; safe to
    // call at any point, also twice.
    void Shutdown();
    // Loads palette file string paletteId with the player's brightness and
    // contrast and the starting fade level.
    bool SetPalette(u32 paletteId, i32 brightness, i32 contrast, i32 level);
    bool SetPaletteFile(const char* path, i32 brightness, i32 contrast, i32 level);
    // dst may be src. Entries 0..254 only; flags bytes are left alone.
    static void TransformPalette(PALETTEENTRY* dst, const PALETTEENTRY* src, i32 brightness, i32 contrast);
    static void BuildFlashPalette(PALETTEENTRY* dst, const PALETTEENTRY* src, i32 amount);
    static void ShiftEntry218(PALETTEENTRY* dst, const PALETTEENTRY* src, i32 amount);
    void SetFadeLevel(i32 level, i32 contrast);
    i32 FadeLevel() const { return m_fadeLevel; }
    void SetFlash(i32 amount);
    void SetEntry218Shift(i32 amount);
    void SetPageFlip(bool on);
    void SetRemap(bool on);
    // Puts the back buffer on screen, doing pending palette work on odd
    // presents. x, y: where the window's picture stands (not needed here).
    void Present(i32 x, i32 y);
    // Reloads every slot that holds a picture file (ids other than 0 and 5)
    // and asks for the palette to be set again.
    bool RestoreSurfaces();
    // 0xRRGGBB of source entry index, 0 for index 0.
    u32 PaletteColor(i32 index) const;
    // Free memory for off-screen surfaces (0 without a device).
    u32 FreeVideoMemory() const;

    // ---- picture slots ----
    bool LoadSlot(i32 slot, u32 pictureId);
    bool CreateSlot(i32 slot, i32 width, i32 height);
    bool LoadPictureIntoSlot(i32 slot, u32 pictureId);
    void ReleaseSlot(i32 slot);
    void ReleaseAllSlots();
    bool SetColorKey(i32 slot, i32 index);
    u32 SlotPictureId(i32 slot) const;
    // Decodes a run-length frame of frameLength bytes into a slot of at least
    // 640x480 or into the back buffer. Both give false when there is no such
    // target or the frame is short or damaged; such a frame may have drawn
    // part of the picture.
    bool DecodeFrameIntoSlot(i32 slot, const u8* frame, i32 frameLength);
    bool DecodeFrameIntoBackBuffer(const u8* frame, i32 frameLength);

    // ---- drawing ----
    void DrawKeyed(const POINT* dst, i32 slot, const RECT* src);
    void DrawStretchedKeyed(const RECT* dst, i32 slot, const RECT* src);
    void CopySlotToSlot(i32 dstSlot, const POINT* dst, i32 srcSlot, const RECT* src);
    void CopyBackToSlot(i32 slot, const RECT* dst, const RECT* src);
    void SaveScreenToSlot(i32 slot);
    void Clear(i32 index);
    // Slot 0 stands for the back buffer here and in DrawText.
    void FillRect(i32 slot, const RECT* rect, i32 index);
    // text is UTF-8; size is the cell height in pixels (low 8 bits), single-
    // byte characters take half of it.
    void DrawText(i32 slot, i32 x, i32 y, const char* text, i32 size, i32 fgIndex, i32 bgIndex);
    bool DrawRotated(i32 slot, const RECT* src, const POINT* srcOffset, const POINT* pivot, i32 angle);
    // Writes the back buffer as "pscr%04d.bmp" in the current folder.
    void SaveScreenshot();

    // Direct access for the host tests and the movie player.
    CSurface* BackBuffer() { return m_backBuffer.get(); }
    CSurface* Slot(i32 slot);

    // The device (the host's video while open), the palette and the surfaces.
    host::Video* m_video = nullptr;
    bool m_hasPalette = false;
    bool m_primary = false;
    std::unique_ptr<CSurface> m_backBuffer;
    std::unique_ptr<CSurface> m_slots[kSlotCount];
    u32 m_slotPictureIds[kSlotCount] = {};

    u8 m_fullscreen = 0;
    u8 m_pageFlip = 0;
    u8 m_remap = 0;
    PALETTEENTRY m_sourcePalette[256] = {};
    PALETTEENTRY m_currentPalette[256] = {};
    u32 m_pendingPalette = 0;
    u32 m_presentCount = 0;
    i32 m_fadeLevel = 0;
    i32 m_fadeContrast = 0;
    i32 m_flashAmount = 0;
    i32 m_entry218Shift = 0;

private:
    // The surface drawn on: slot 0 is the back buffer when slotZeroIsBack.
    CSurface* Target(i32 slot, bool slotZeroIsBack);
    void HandPaletteToVideo();
};
