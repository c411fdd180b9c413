/*
 * Keeps 8-bit pixel surfaces in memory and draws on them in software, then hands the back buffer
 * and the current palette to the host's video. Init has to succeed first, because most calls give
 * up without a video or a back buffer. Pictures go from a file into a slot, are recoloured on the
 * way if remapping is on, and reach the back buffer through the blits. The source palette holds
 * the loaded colours with brightness and contrast applied; fades and flashes are worked out from
 * it into the current palette. Setters for those effects just store a value and a pending bit,
 * which Present acts on later.
 */
#include "engine/platform/screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "engine/base/error_box.h"
#include "engine/base/wrap.h"
#include "engine/data/data_file.h"
#include "engine/data/picture_file.h"
#include "engine/platform/picture_paths.h"

namespace {

constexpr i32 kWidth = host::kScreenWidth;
constexpr i32 kHeight = host::kScreenHeight;
// Memory budget reported for off-screen surfaces.
constexpr u64 kSurfaceBudget = 256u * 1024u * 1024u;

i32 Clamp255(i32 v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Keeps the low 8 bits, so 256 becomes 0 and -1 becomes 255.
u8 Index(i32 i) { return static_cast<u8>(i & 0xff); }

bool IsSlot(i32 slot) { return slot >= 0 && slot < kSlotCount; }

RECT WholeOf(const CSurface& s) { return RECT{0, 0, s.width, s.height}; }

// Builds the value byte by byte, so p needs no alignment and the result does not depend on the
// machine's byte order.
u32 ReadLe32(const u8* p) {
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}
u32 ReadLe16(const u8* p) { return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8); }

// Copies one row of n pixels, leaving those equal to key. Sixteen pixels at a
// time through the compiler's vector types, then one by one.
typedef u8 Pixels16 __attribute__((vector_size(16)));

// Loads and stores go through memcpy because src and dst start at arbitrary columns and need not
// be aligned to 16. For n = 20 the vector loop does pixels 0 to 15 and the tail loop 16 to 19.
void KeyedRow(u8* dst, const u8* src, i32 n, u8 key) {
    i32 i = 0;
    const Pixels16 keys = {key, key, key, key, key, key, key, key, key, key, key, key, key, key, key, key};
    for (; i + 16 <= n; i += 16) {
        Pixels16 sv, dv;
        std::memcpy(&sv, src + i, 16);
        std::memcpy(&dv, dst + i, 16);
        // The comparison gives 0xff in each byte that differs from the key and 0 where it matches,
        // so the next line takes src under the mask and keeps dst elsewhere.
        const Pixels16 drawn = reinterpret_cast<Pixels16>(sv != keys);
        dv = (sv & drawn) | (dv & ~drawn);
        std::memcpy(dst + i, &dv, 16);
    }
    for (; i < n; ++i)
        if (src[i] != key) dst[i] = src[i];
}

}  // namespace

// Indexed by the old colour, giving the new one. Entry 0 is 0, so transparent pixels stay
// transparent after remapping. The table must be applied once per pixel: a second pass would carry
// colour 1 to 44 and then on to 87.
const u8 kRemapLayers[256] = {
    0, 44, 45, 46, 47, 47, 49, 50, 51, 52, 53, 53, 55, 56, 57, 58,
    59, 59, 61, 62, 63, 64, 65, 65, 67, 68, 69, 70, 71, 71, 67, 68,
    69, 70, 71, 71, 79, 80, 81, 82, 83, 83, 85, 86, 87, 88, 89, 89,
    91, 92, 93, 94, 95, 95, 97, 98, 99, 100, 101, 101, 103, 104, 105, 106,
    107, 107, 103, 104, 105, 106, 107, 107, 115, 116, 117, 118, 119, 119, 121, 122,
    123, 124, 125, 125, 127, 128, 129, 130, 131, 131, 133, 134, 135, 136, 137, 137,
    139, 140, 141, 142, 143, 143, 139, 140, 141, 142, 143, 143, 151, 152, 153, 154,
    155, 155, 157, 158, 159, 160, 161, 161, 163, 164, 165, 166, 167, 167, 169, 170,
    171, 172, 173, 173, 175, 176, 177, 178, 179, 179, 175, 176, 177, 178, 179, 179,
    188, 189, 190, 191, 192, 192, 194, 195, 196, 197, 198, 198, 200, 201, 202, 203,
    204, 204, 206, 207, 208, 209, 210, 210, 212, 213, 214, 215, 180, 180, 212, 213,
    214, 215, 180, 180, 180, 188, 189, 190, 191, 192, 192, 194, 195, 196, 197, 198,
    198, 200, 201, 202, 203, 204, 204, 206, 207, 208, 209, 210, 210, 212, 213, 214,
    215, 180, 180, 212, 213, 214, 215, 180, 180, 43, 43, 180, 180, 180, 219, 220,
    221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 71, 71, 71, 71, 71, 71,
    71, 71, 71, 71, 71, 71, 71, 71, 71, 71, 71, 71, 71, 71, 71, 71,
};

// Entry 0 is 0 here as well, which keeps the transparent colour out of the recolouring.
const u8 kRemapBases[256] = {
    0, 1, 2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 12, 12, 14, 9,
    10, 11, 18, 18, 19, 21, 16, 17, 24, 24, 25, 26, 28, 23, 30, 30,
    31, 32, 33, 35, 36, 37, 2, 3, 4, 5, 42, 217, 2, 3, 4, 5,
    12, 12, 14, 9, 10, 11, 18, 18, 19, 21, 16, 17, 24, 24, 25, 26,
    28, 23, 30, 30, 31, 32, 33, 35, 72, 72, 74, 39, 40, 41, 72, 72,
    74, 39, 40, 41, 84, 84, 217, 3, 4, 5, 54, 54, 18, 21, 16, 17,
    60, 60, 24, 26, 28, 23, 66, 66, 30, 32, 33, 35, 108, 108, 109, 111,
    76, 77, 108, 108, 109, 111, 76, 77, 114, 114, 108, 111, 76, 77, 126, 126,
    126, 43, 46, 47, 96, 96, 96, 61, 64, 59, 102, 102, 102, 67, 69, 71,
    144, 144, 145, 146, 148, 113, 144, 144, 145, 146, 148, 113, 150, 150, 144, 146,
    148, 113, 156, 156, 156, 151, 154, 119, 168, 168, 168, 169, 86, 89, 138, 138,
    138, 139, 104, 107, 129, 181, 181, 182, 183, 184, 186, 181, 181, 182, 183, 184,
    186, 187, 187, 181, 183, 184, 186, 193, 193, 193, 188, 190, 192, 199, 199, 199,
    200, 195, 198, 211, 211, 211, 212, 213, 129, 217, 217, 225, 226, 86, 228, 229,
    43, 231, 232, 233, 217, 217, 217, 217, 217, 217, 34, 34, 34, 34, 34, 34,
    34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34,
};


// The number the next screenshot tries first. It also moves past names that are already taken, so
// it can run ahead of the number of pictures saved.
u32 theScreenshotCounter = 0;

// Ids 17 to 26 give the layer table, id 16 the base table and id 27 null, which callers take as
// "leave the pixels alone".
const u8* RemapTableFor(u32 id) {
    // Layer pictures: ten after each stage base; base pictures: the bases.
    static constexpr u32 kLayerStarts[] = {17, 33, 49, 65, 81, 97, 113, 129};
    // This list does not follow from kLayerStarts by taking one off: 112 is absent and so gets no
    // table, while 140 has no run of layers behind it.
    static constexpr u32 kBases[] = {16, 32, 48, 64, 80, 96, 128, 140};
    for (u32 start : kLayerStarts)
        if (id >= start && id < start + 10) return kRemapLayers;
    for (u32 base : kBases)
        if (id == base) return kRemapBases;
    return nullptr;
}

// Divides, which rounds toward zero: c = 127 with contrast 1 stays 127, whereas the shift in
// TransformPalette rounds down and gives 126. The two are therefore not interchangeable.
i32 AdjustChannelContrast(i32 c, i32 contrast) { return Clamp255(WrapAdd(c, WrapMul(c - 128, contrast) / 64)); }
i32 AdjustChannelBrightness(i32 c, i32 add) { return Clamp255(WrapAdd(c, add)); }

// Pixels start as 0, the transparent index. Both sides are widened before multiplying, so w and h
// must not be negative; CreateSlot checks that before it gets here.
CSurface::CSurface(i32 w, i32 h)
    : width(w), height(h), pitch(w), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0) {}

// Right and bottom are exclusive, so {0, 0, 640, 480} fits a 640x480 surface exactly. The blits
// rely on this check for both their memory bounds and their non-zero sizes.
bool CSurface::Holds(const RECT& r) const {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= width &&
           r.bottom <= height;
}

// ---------------------------------------------------------------- palettes

bool ReadBmpPalette(const char* path, PALETTEENTRY out[256]) {
    std::vector<u8> bytes;
    if (!ReadDataFileBytes(path, &bytes)) return false;
    const u64 size = bytes.size();
    constexpr u64 kFileHeader = 14;
    constexpr u64 kInfoRead = 40;
    // The fixed fields read below end at byte 49, so this one test covers them all. Nothing is
    // written to out until every check has passed, so a refused file leaves it as it was.
    if (size < kFileHeader + kInfoRead) return false;
    const u8* p = bytes.data();
    if (ReadLe16(p) != 0x4D42) return false;
    const u64 headerSize = ReadLe32(p + 14);
    // The known info headers: Windows 3 (40), the two extended forms (52, 56),
    // version 4 (108) and version 5 (124).
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
        return false;
    if (ReadLe16(p + 28) != 8) return false;
    if (ReadLe32(p + 30) != 0) return false;
    u64 colours = ReadLe32(p + 46);
    // In the BMP format a count of 0 means the full 256 colours for 8 bits per pixel.
    if (colours == 0) colours = 256;
    if (colours > 256) return false;
    const u64 table = kFileHeader + headerSize;
    // With a 40-byte header the table starts at 54, and 256 colours need a file of at least 1078
    // bytes. The 64-bit sum cannot wrap.
    if (table + colours * 4 > size) return false;
    for (u64 i = 0; i < colours; ++i) {
        // Entries are stored as blue, green, red and a spare byte, hence the reversed indices.
        const u8* e = p + table + i * 4;
        out[i].red = e[2];
        out[i].green = e[1];
        out[i].blue = e[0];
        out[i].flags = 0;
    }
    return true;
}

// Contrast scales the distance from 128 in steps of 1/64, then brightness is added. The clamp
// between the two matters: c = 200 with contrast 64 gives 272, cut to 255, and brightness -20 then
// gives 235 rather than 252.
void CScreen::TransformPalette(PALETTEENTRY* dst, const PALETTEENTRY* src, i32 brightness, i32 contrast) {
    auto channel = [&](u8 c) -> u8 {
        i32 t = WrapAdd(c, Sar(WrapMul(c - 128, contrast), 6));
        t = Clamp255(t);
        return static_cast<u8>(Clamp255(WrapAdd(t, brightness)));
    };
    // Stops before entry 255, so dst keeps whatever it already had there.
    for (int i = 0; i < 255; ++i) {
        const PALETTEENTRY s = src[i];
        dst[i].red = channel(s.red);
        dst[i].green = channel(s.green);
        dst[i].blue = channel(s.blue);
    }
}

// Blacks out entries 0 to 217, makes 218 white and shifts 219 to 234 by amount. Entries from 235
// up are not written and keep their values in dst. The flags come from src for 0 to 218 and stay
// as they are in dst for the rest.
void CScreen::BuildFlashPalette(PALETTEENTRY* dst, const PALETTEENTRY* src, i32 amount) {
    for (int i = 0; i <= 217; ++i) dst[i] = PALETTEENTRY{0, 0, 0, src[i].flags};
    dst[218] = PALETTEENTRY{255, 255, 255, src[218].flags};
    for (int i = 219; i <= 234; ++i) {
        const PALETTEENTRY s = src[i];
        dst[i].red = static_cast<u8>(Clamp255(WrapAdd(s.red, amount)));
        dst[i].green = static_cast<u8>(Clamp255(WrapAdd(s.green, amount)));
        dst[i].blue = static_cast<u8>(Clamp255(WrapAdd(s.blue, amount)));
    }
}

// Writes nothing but entry 218, so when this is the sole pending effect the rest of the current
// palette stays as the last fade or flash left it.
void CScreen::ShiftEntry218(PALETTEENTRY* dst, const PALETTEENTRY* src, i32 amount) {
    const PALETTEENTRY s = src[218];
    dst[218].red = static_cast<u8>(Clamp255(WrapAdd(s.red, amount)));
    dst[218].green = static_cast<u8>(Clamp255(WrapAdd(s.green, amount)));
    dst[218].blue = static_cast<u8>(Clamp255(WrapAdd(s.blue, amount)));
}

// ---------------------------------------------------------------- device

CScreen::CScreen() = default;

// Frees the surfaces through their owners but does not call Shutdown, so closing the video is left
// to whoever owns the screen.
CScreen::~CScreen() = default;

bool CScreen::Init(const void* window, bool fullscreen) {
    OpenTextFont();
    m_fullscreen = fullscreen ? 1 : 0;
    host::Video& video = host::GetHost().GetVideo();
    m_video = &video;
    if (!fullscreen) return InitWindowed(window);
    if (!video.Open(true)) {
        ReportError("Could not set display mode!");
        Shutdown();
        return false;
    }
    // Set only once Open has succeeded, because Shutdown closes the video when this flag is on. A
    // failed Open is thus not followed by Close, while a failed back buffer is.
    m_primary = true;
    m_backBuffer.reset(new (std::nothrow) CSurface(kWidth, kHeight));
    if (!m_backBuffer) {
        ReportError("Could not create the offscreen surface!");
        Shutdown();
        return false;
    }
    m_hasPalette = true;
    video.SetVsync(m_pageFlip != 0);
    return true;
}

bool CScreen::InitWindowed(const void* window) {
    (void)window;
    // Already set when Init leads here; a direct call has to fetch the video itself.
    if (m_video == nullptr) m_video = &host::GetHost().GetVideo();
    if (!m_video->Open(false)) {
        ReportError("Could not create the primary surface!");
        Shutdown();
        return false;
    }
    m_primary = true;
    m_backBuffer.reset(new (std::nothrow) CSurface(kWidth, kHeight));
    if (!m_backBuffer) {
        ReportError("Could not create the surface!");
        Shutdown();
        return false;
    }
    m_hasPalette = true;
    // A window runs without vsync whatever m_pageFlip says; SetPageFlip follows the same rule.
    m_video->SetVsync(false);
    return true;
}

// m_video is cleared last because Close still needs it. The palettes, fade values and remap switch
// are left as they were, so a later Init finds them again.
void CScreen::Shutdown() {
    ReleaseAllSlots();
    m_backBuffer.reset();
    m_hasPalette = false;
    if (m_video != nullptr && m_primary) m_video->Close();
    m_primary = false;
    m_video = nullptr;
}

void CScreen::HandPaletteToVideo() {
    if (m_video != nullptr && m_primary) m_video->SetPalette(m_currentPalette);
}

// The result of the look-up is not tested: for an unknown id the path is empty, and accepting or
// refusing it is left to the reader in SetPaletteFile. Paths are cut at 63 characters.
bool CScreen::SetPalette(u32 paletteId, i32 brightness, i32 contrast, i32 level) {
    char path[64];
    LoadResourceString(paletteId, path, sizeof path);
    return SetPaletteFile(path, brightness, contrast, level);
}

bool CScreen::SetPaletteFile(const char* path, i32 brightness, i32 contrast, i32 level) {
    if (!m_hasPalette) return false;
    PALETTEENTRY loaded[256];
    // Starts from the present colours, so a file with fewer than 256 entries replaces just the
    // first ones. Working in a copy also means a failed read changes nothing.
    std::memcpy(loaded, m_sourcePalette, sizeof loaded);
    if (!ReadBmpPalette(path, loaded)) {
        ReportError("Could not copy the bmpfile palette!");
        return false;
    }
    std::memcpy(m_sourcePalette, loaded, sizeof loaded);
    // Brightness and contrast become part of the source palette, while the fade below goes into
    // the current one alone. Later fades can therefore start again from unfaded colours.
    TransformPalette(m_sourcePalette, m_sourcePalette, brightness, contrast);
    m_fadeLevel = level;
    TransformPalette(m_currentPalette, m_sourcePalette, level, m_fadeContrast);
    HandPaletteToVideo();
    // The palette is already up to date, so effects still waiting for a present, a flash included,
    // are dropped.
    m_pendingPalette = 0;
    return true;
}

// Changes no colours by itself. Calls made before the next palette update overwrite one another,
// and the last level and contrast win.
void CScreen::SetFadeLevel(i32 level, i32 contrast) {
    m_fadeLevel = level;
    m_fadeContrast = contrast;
    m_pendingPalette |= kPendingFade;
}

void CScreen::SetFlash(i32 amount) {
    m_flashAmount = amount;
    m_pendingPalette |= kPendingFlash;
}

void CScreen::SetEntry218Shift(i32 amount) {
    m_entry218Shift = amount;
    m_pendingPalette |= kPendingEntry218;
}

// May be called before Init: the choice is stored, and Init passes it on when it opens full
// screen.
void CScreen::SetPageFlip(bool on) {
    m_pageFlip = on ? 1 : 0;
    if (m_video != nullptr && m_primary) m_video->SetVsync(m_fullscreen && m_pageFlip);
}

// Affects pictures loaded and rectangles filled from now on. Slots already loaded keep their
// pixels, and LoadSlot with the same id returns early, so they change only when reloaded, for
// example by RestoreSurfaces.
void CScreen::SetRemap(bool on) { m_remap = on ? 1 : 0; }

void CScreen::Present(i32 x, i32 y) {
    (void)x;
    (void)y;
    if (m_video == nullptr || !m_primary || !m_backBuffer) return;
    ++m_presentCount;
    // The first present counts as 1 and does pending work. A request made after it waits through
    // present 2 and shows at present 3.
    if ((m_presentCount & 1) != 0 && m_pendingPalette != 0) {
        // p follows the latest stage: flash, then fade, then entry 218, each reading what the one
        // before produced. A fade thus also dims a flash. Starting from the source palette keeps
        // repeated fades from adding up.
        const PALETTEENTRY* p = m_sourcePalette;
        if (m_pendingPalette & kPendingFlash) {
            BuildFlashPalette(m_currentPalette, p, m_flashAmount);
            p = m_currentPalette;
        }
        if (m_pendingPalette & kPendingFade) {
            TransformPalette(m_currentPalette, p, m_fadeLevel, m_fadeContrast);
            p = m_currentPalette;
        }
        if (m_pendingPalette & kPendingEntry218) {
            ShiftEntry218(m_currentPalette, p, m_entry218Shift);
            p = m_currentPalette;
        }
        // A bare source palette (no bit led through the current one) is
        // handed over as it stands.
        if (p != m_currentPalette) std::memcpy(m_currentPalette, p, sizeof m_currentPalette);
        m_pendingPalette = 0;
    }
    m_video->Present(m_backBuffer->pixels.data(), m_backBuffer->pitch, m_currentPalette);
}

// Slots filled by other means, such as CreateSlot, have id 0 and are passed over, so their
// contents are not redrawn here. A picture that fails to load reports its error but does not
// change the result.
bool CScreen::RestoreSurfaces() {
    if (m_video == nullptr || !m_primary) return false;
    for (i32 slot = 0; slot < kSlotCount; ++slot) {
        const u32 id = m_slotPictureIds[slot];
        if (id != 0 && id != kPictureNothing && m_slots[slot]) LoadPictureIntoSlot(slot, id);
    }
    m_pendingPalette |= kPendingFade;
    return true;
}

// Reads the source palette, so fades and flashes do not alter the answer. Red 255, green 128, blue
// 0 gives 0xFF8000.
u32 CScreen::PaletteColor(i32 index) const {
    if (index <= 0 || index > 255) return 0;
    const PALETTEENTRY& e = m_sourcePalette[index];
    return (static_cast<u32>(e.red) << 16) | (static_cast<u32>(e.green) << 8) | e.blue;
}

u32 CScreen::FreeVideoMemory() const {
    if (m_video == nullptr) return 0;
    u64 used = m_backBuffer ? m_backBuffer->pixels.size() : 0;
    for (const auto& s : m_slots)
        if (s) used += s->pixels.size();
    // Stops at 0, since the unsigned subtraction would otherwise wrap to a huge number. With just
    // the 640x480 back buffer, 268435456 - 307200 = 268128256 bytes are reported.
    return used >= kSurfaceBudget ? 0 : static_cast<u32>(kSurfaceBudget - used);
}

// ---------------------------------------------------------------- slots

CSurface* CScreen::Slot(i32 slot) { return IsSlot(slot) ? m_slots[slot].get() : nullptr; }

CSurface* CScreen::Target(i32 slot, bool slotZeroIsBack) {
    if (slotZeroIsBack && slot == 0) return m_backBuffer.get();
    return Slot(slot);
}

bool CScreen::LoadSlot(i32 slot, u32 pictureId) {
    if (m_video == nullptr || !IsSlot(slot)) return false;
    // Asking again for the picture already there costs no file access, so callers may repeat the
    // request freely.
    if (m_slotPictureIds[slot] == pictureId) return true;
    if (pictureId == 0 || pictureId == kPictureNothing) {
        ReleaseSlot(slot);
        // Stored after the release, which sets the id to 0, so that SlotPictureId can tell a
        // deliberately emptied slot from an unused one.
        m_slotPictureIds[slot] = pictureId;
        return true;
    }
    char path[256];
    const bool named = LoadResourceString(pictureId, path, sizeof path);
    // The old picture goes before the new file is opened. On failure the id is therefore 0, and a
    // repeated request tries again instead of returning early.
    ReleaseSlot(slot);
    CPictureFile file;
    if (!named || !file.Open(path)) {
        ReportError("Could not open the BMPfile!");
        return false;
    }
    if (!CreateSlot(slot, file.Width(), file.Height())) return false;
    if (!LoadPictureIntoSlot(slot, pictureId)) return false;
    // Recorded last: CreateSlot resets the id, and a picture that failed to load must not count as
    // present.
    m_slotPictureIds[slot] = pictureId;
    return true;
}

bool CScreen::CreateSlot(i32 slot, i32 width, i32 height) {
    if (m_video == nullptr || !IsSlot(slot)) return false;
    // Happens even when the size is then refused, so a failed call leaves the slot empty.
    ReleaseSlot(slot);
    if (width <= 0 || height <= 0 || width > kPictureMaxSide || height > kPictureMaxSide) {
        ReportError("Could not create the surface!");
        return false;
    }
    try {
        m_slots[slot] = std::make_unique<CSurface>(width, height);
    } catch (const std::bad_alloc&) {
        ReportError("Could not create the surface!");
        return false;
    }
    return true;
}

// Needs a surface made beforehand and keeps its size and colour key. It does not record the id;
// LoadSlot does that.
bool CScreen::LoadPictureIntoSlot(i32 slot, u32 pictureId) {
    if (m_video == nullptr || !IsSlot(slot)) return false;
    CSurface* surface = m_slots[slot].get();
    if (surface == nullptr) {
        ReportError("Could not get SurfaceDesc!");
        return false;
    }
    char path[256];
    CPictureFile file;
    if (!LoadResourceString(pictureId, path, sizeof path) || !file.Open(path)) {
        ReportError("Could not open the BMPfile!");
        return false;
    }
    // A picture smaller than its slot fills the slot's top-left corner and
    // leaves the rest as it was; one wider or taller would write outside the
    // slot and is refused.
    if (file.Width() > surface->width || file.Height() > surface->height ||
        !file.ReadPixels(surface->pixels.data(), surface->pitch)) {
        ReportError("Could not copy bmpfile data!");
        return false;
    }
    if (m_remap) {
        if (const u8* table = RemapTableFor(pictureId)) {
            // Covers just the area read from the file. Pixels beyond it are older and may have
            // been remapped already.
            for (i32 y = 0; y < file.Height(); ++y) {
                u8* row = surface->Row(y);
                for (i32 x = 0; x < file.Width(); ++x) row[x] = table[row[x]];
            }
        }
    }
    return true;
}

void CScreen::ReleaseSlot(i32 slot) {
    if (!IsSlot(slot)) return;
    m_slots[slot].reset();
    m_slotPictureIds[slot] = 0;
}

void CScreen::ReleaseAllSlots() {
    for (i32 slot = 0; slot < kSlotCount; ++slot) ReleaseSlot(slot);
}

bool CScreen::SetColorKey(i32 slot, i32 index) {
    CSurface* s = Slot(slot);
    if (m_video == nullptr || s == nullptr) return false;
    // The key belongs to the surface, and a newly created slot starts with key 0, so set it after
    // LoadSlot or CreateSlot has replaced the surface.
    s->colorKey = Index(index);
    return true;
}

u32 CScreen::SlotPictureId(i32 slot) const { return IsSlot(slot) ? m_slotPictureIds[slot] : 0; }

// ---------------------------------------------------------------- blits

void CScreen::DrawKeyed(const POINT* dst, i32 slot, const RECT* src) {
    CSurface* from = Slot(slot);
    CSurface* to = m_backBuffer.get();
    if (from == nullptr || to == nullptr) return;
    const RECT s = src != nullptr ? *src : WholeOf(*from);
    const POINT d = dst != nullptr ? *dst : POINT{};
    if (!from->Holds(s)) return;
    // Widened to 64 bits so that the sums with d.x and d.y below cannot overflow for far-off
    // positions.
    const i64 w = static_cast<i64>(s.right) - s.left;
    const i64 h = static_cast<i64>(s.bottom) - s.top;
    if (d.x < 0 || d.y < 0 || d.x + w > to->width || d.y + h > to->height) return;
    for (i64 row = 0; row < h; ++row)
        KeyedRow(to->Row(static_cast<i32>(d.y + row)) + d.x, from->Row(static_cast<i32>(s.top + row)) + s.left,
                 static_cast<i32>(w), from->colorKey);
}

namespace {

// Nearest-neighbour stretch of src in from onto dst in to; keyed when key >= 0.
// Destination column x reads source column s.left + x * sw / dw and row y
// source row s.top + y * sh / dh. Each source row is scaled once: later rows
// that read the same source row copy it (no key) or merge it again (keyed).
void StretchBlit(CSurface& to, const RECT& d, const CSurface& from, const RECT& s, i32 key) {
    // Both rectangles must have passed Holds: the sizes are used as divisors and the rows are not
    // checked again.
    const i64 dw = static_cast<i64>(d.right) - d.left, dh = static_cast<i64>(d.bottom) - d.top;
    const i64 sw = static_cast<i64>(s.right) - s.left, sh = static_cast<i64>(s.bottom) - s.top;
    const std::size_t n = static_cast<std::size_t>(dw);
    // Reading from the surface being written: work from a copy of the source.
    std::vector<u8> copy;
    const u8* base = from.pixels.data();
    const std::size_t pitch = static_cast<std::size_t>(from.pitch);
    if (&to == &from) {
        copy = from.pixels;
        base = copy.data();
    }
    // Same width: every column reads its own, and rows copy straight across.
    const bool sameWidth = dw == sw;
    std::vector<i32> columns;
    std::vector<u8> scaled;
    if (!sameWidth) {
        columns.resize(n);
        // Stretching 3 columns to 6 reads 0, 0, 1, 1, 2, 2. The list is worked out once and serves
        // all rows.
        for (i64 x = 0; x < dw; ++x)
            columns[static_cast<std::size_t>(x)] = static_cast<i32>(s.left + x * sw / dw);
        if (key >= 0) scaled.resize(n);
    }
    const i32* cols = columns.data();
    const auto scale = [cols, n](u8* __restrict out, const u8* __restrict srow) {
        for (std::size_t x = 0; x < n; ++x) out[x] = srow[cols[x]];
    };
    // No source row is negative, so the first row never looks like a repeat. Source rows never go
    // backwards, which is why remembering the last one is enough: 2 rows drawn as 4 read 0, 0, 1,
    // 1.
    i64 lastRow = -1;
    const u8* lastDrawn = nullptr;
    for (i64 y = 0; y < dh; ++y) {
        const i64 sy = s.top + y * sh / dh;
        const u8* srow = base + static_cast<std::size_t>(sy) * pitch;
        u8* drow = to.Row(static_cast<i32>(d.top + y)) + d.left;
        if (key < 0) {
            if (sy == lastRow)
                std::memcpy(drow, lastDrawn, n);
            else if (sameWidth)
                std::memcpy(drow, srow + s.left, n);
            else
                scale(drow, srow);
            // The row just written already holds the scaled pixels, so the next one can copy it
            // whole.
            lastDrawn = drow;
        } else if (sameWidth) {
            KeyedRow(drow, srow + s.left, static_cast<i32>(n), static_cast<u8>(key));
        } else {
            // A keyed row cannot be copied from the destination, where the background shows
            // through the gaps, so the scaled source row is kept and merged again.
            if (sy != lastRow) scale(scaled.data(), srow);
            KeyedRow(drow, scaled.data(), static_cast<i32>(n), static_cast<u8>(key));
        }
        lastRow = sy;
    }
}

}  // namespace

void CScreen::DrawStretchedKeyed(const RECT* dst, i32 slot, const RECT* src) {
    CSurface* from = Slot(slot);
    CSurface* to = m_backBuffer.get();
    if (from == nullptr || to == nullptr) return;
    const RECT s = src != nullptr ? *src : WholeOf(*from);
    const RECT d = dst != nullptr ? *dst : WholeOf(*to);
    if (!from->Holds(s) || !to->Holds(d)) return;
    StretchBlit(*to, d, *from, s, from->colorKey);
}

void CScreen::CopySlotToSlot(i32 dstSlot, const POINT* dst, i32 srcSlot, const RECT* src) {
    CSurface* from = Slot(srcSlot);
    CSurface* to = Slot(dstSlot);
    if (from == nullptr || to == nullptr) return;
    const RECT s = src != nullptr ? *src : WholeOf(*from);
    const POINT p = dst != nullptr ? *dst : POINT{};
    if (!from->Holds(s)) return;
    // The far edges are capped before narrowing, so a huge position stays huge and is refused by
    // Holds instead of wrapping to a negative number.
    const RECT d{p.x, p.y, static_cast<i32>(std::min<i64>(static_cast<i64>(p.x) + s.right - s.left, INT32_MAX)),
                 static_cast<i32>(std::min<i64>(static_cast<i64>(p.y) + s.bottom - s.top, INT32_MAX))};
    if (!to->Holds(d)) return;
    const i32 w = s.right - s.left, h = s.bottom - s.top;
    // Rows are taken in the order that never overwrites an unread row.
    const bool upward = from == to && d.top > s.top;
    for (i32 i = 0; i < h; ++i) {
        const i32 row = upward ? h - 1 - i : i;
        std::memmove(to->Row(d.top + row) + d.left, from->Row(s.top + row) + s.left, static_cast<std::size_t>(w));
    }
}

void CScreen::CopyBackToSlot(i32 slot, const RECT* dst, const RECT* src) {
    CSurface* to = Slot(slot);
    CSurface* from = m_backBuffer.get();
    if (from == nullptr || to == nullptr) return;
    const RECT s = src != nullptr ? *src : WholeOf(*from);
    const RECT d = dst != nullptr ? *dst : WholeOf(*to);
    if (!from->Holds(s) || !to->Holds(d)) return;
    // Key -1 turns keying off, so index 0 is copied too and replaces what the slot held.
    StretchBlit(*to, d, *from, s, -1);
}

void CScreen::SaveScreenToSlot(i32 slot) {
    CSurface* to = Slot(slot);
    CSurface* from = m_backBuffer.get();
    if (from == nullptr || to == nullptr) return;
    // A larger slot is accepted and receives the screen in its top-left corner.
    if (to->width < kWidth || to->height < kHeight) return;
    for (i32 y = 0; y < kHeight; ++y) std::memcpy(to->Row(y), from->Row(y), kWidth);
}

void CScreen::Clear(i32 index) {
    if (m_video == nullptr || !m_backBuffer) return;
    // Uses the index as given; unlike FillRect, it ignores remapping.
    std::fill(m_backBuffer->pixels.begin(), m_backBuffer->pixels.end(), Index(index));
}

void CScreen::FillRect(i32 slot, const RECT* rect, i32 index) {
    CSurface* s = Target(slot, true);
    if (m_video == nullptr || s == nullptr) return;
    const RECT r = rect != nullptr ? *rect : WholeOf(*s);
    if (!s->Holds(r)) return;
    u8 value = Index(index);
    // Fills go through the layer table whichever picture is in the slot: index 1 is drawn as 44,
    // and 0 stays 0.
    if (m_remap) value = kRemapLayers[value];
    for (i32 y = r.top; y < r.bottom; ++y)
        std::memset(s->Row(y) + r.left, value, static_cast<std::size_t>(r.right - r.left));
}

// ---------------------------------------------------------------- screenshot

namespace {

void PutLe16(std::vector<u8>& b, std::size_t at, u32 v) {
    b[at] = static_cast<u8>(v);
    b[at + 1] = static_cast<u8>(v >> 8);
}
void PutLe32(std::vector<u8>& b, std::size_t at, u32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<u8>(v >> (8 * i));
}

bool Exists(const char* name) {
    CDataFile probe;
    return probe.Open(name, CDataFile::kRead, 1);
}

}  // namespace

void CScreen::SaveScreenshot() {
    if (m_video == nullptr || !m_backBuffer) return;
    // Pixels start after the two headers and 256 four-byte colours, at 1078; with 640x480 pixels
    // the file has 308278 bytes.
    constexpr u32 kPixelsAt = 14 + 40 + 1024;
    constexpr u32 kFileSize = kPixelsAt + kWidth * kHeight;
    // Names of earlier runs are kept: the counter moves past them.
    char name[32];
    for (int tries = 0;; ++tries) {
        std::snprintf(name, sizeof name, "pscr%04u.bmp", theScreenshotCounter);
        if (!Exists(name)) break;
        // Bounds the search, so a folder full of taken names ends in no screenshot rather than an
        // endless loop.
        if (tries >= 100000) return;
        ++theScreenshotCounter;
    }
    std::vector<u8> file(kFileSize, 0);
    file[0] = 'B';
    file[1] = 'M';
    PutLe32(file, 2, kFileSize);
    PutLe32(file, 10, kPixelsAt);
    PutLe32(file, 14, 40);
    PutLe32(file, 18, kWidth);
    PutLe32(file, 22, kHeight);
    PutLe16(file, 26, 1);
    PutLe16(file, 28, 8);
    PutLe32(file, 46, 256);
    for (int i = 0; i < 256; ++i) {
        // Takes the current palette, so the picture is saved with the fade or flash then in force.
        file[54 + i * 4] = m_currentPalette[i].blue;
        file[54 + i * 4 + 1] = m_currentPalette[i].green;
        file[54 + i * 4 + 2] = m_currentPalette[i].red;
    }
    // A BMP with a positive height stores its bottom row first, so screen row 0 is written last.
    // Rows of 640 bytes are already a multiple of four and need no padding.
    for (i32 y = 0; y < kHeight; ++y)
        std::memcpy(&file[kPixelsAt + static_cast<std::size_t>(kHeight - 1 - y) * kWidth], m_backBuffer->Row(y), kWidth);
    // The file is written whole under a temporary name and only then put in
    // place, so a failed screenshot leaves nothing behind.
    CDataFile out;
    if (!out.Open(name, CDataFile::kWrite)) return;
    if (!out.Write(file.data(), static_cast<i32>(file.size()))) {
        out.Discard();
        return;
    }
    if (!out.Close()) return;
    // Reached only after a successful Close, so a failed attempt leaves its number for the next
    // one.
    ++theScreenshotCounter;
}
