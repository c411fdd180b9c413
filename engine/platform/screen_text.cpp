// Text on 8-bit surfaces: a fixed-pitch Mincho face rendered in monochrome,
// glyph pixels in the foreground index over an opaque box in the background
// index.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/platform/screen.h"

namespace {

constexpr const char* kFontFamily = "IPAMincho";
constexpr const char* kFontFallback = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";

bool FileExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// The font file: fontconfig's match for the family when it really is that
// family, else the usual installed path.
std::string FindFontFile() {
    std::string found;
    // A configuration of our own, destroyed after the one look-up.
    if (FcConfig* config = FcInitLoadConfigAndFonts()) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFontFamily));
        if (pattern != nullptr) {
            FcConfigSubstitute(config, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            FcPattern* match = FcFontMatch(config, pattern, &result);
            if (match != nullptr) {
                bool sameFamily = false;
                FcChar8* family = nullptr;
                for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i)
                    if (std::string(reinterpret_cast<const char*>(family)) == kFontFamily) sameFamily = true;
                FcChar8* file = nullptr;
                if (sameFamily && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
                    found = reinterpret_cast<const char*>(file);
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pattern);
        }
        FcConfigDestroy(config);
        FcFini();
    }
    if (!FileExists(found)) found = kFontFallback;
    return found;
}

// The face, opened once on first use (null when no font can be opened).
class TextFont {
public:
    ~TextFont() {
        if (m_face != nullptr) FT_Done_Face(m_face);
        if (m_library != nullptr) FT_Done_FreeType(m_library);
    }
    FT_Face Face() {
        if (!m_tried) {
            m_tried = true;
            if (FT_Init_FreeType(&m_library) != 0) {
                m_library = nullptr;
                return nullptr;
            }
            const std::string path = FindFontFile();
            if (FT_New_Face(m_library, path.c_str(), 0, &m_face) != 0) m_face = nullptr;
        }
        return m_face;
    }

private:
    bool m_tried = false;
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

TextFont theTextFont;

// Next code point of UTF-8 text; a broken sequence gives '?' for one byte.
u32 NextCodePoint(const unsigned char*& p) {
    const u32 c = *p;
    int extra = 0;
    u32 cp = 0;
    if (c < 0x80) {
        ++p;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++p;
        return '?';
    }
    for (int i = 1; i <= extra; ++i)
        if ((p[i] & 0xC0) != 0x80) {
            ++p;
            return '?';
        }
    for (int i = 1; i <= extra; ++i) cp = (cp << 6) | (p[i] & 0x3F);
    p += extra + 1;
    return cp;
}

// Characters that take one single-byte cell: ASCII and half-width kana.
bool IsHalfWidth(u32 cp) { return cp < 0x80 || (cp >= 0xFF61 && cp <= 0xFF9F); }

}  // namespace

void CScreen::OpenTextFont() { theTextFont.Face(); }

void CScreen::DrawText(i32 slot, i32 x, i32 y, const char* text, i32 size, i32 fgIndex, i32 bgIndex) {
    // In full screen, text is held back while the palette is about to change.
    if (m_fullscreen && m_pendingPalette != 0) return;
    CSurface* s = Target(slot, true);
    if (m_video == nullptr || s == nullptr || text == nullptr) return;
    const i32 height = size & 0xff;
    const i32 half = height / 2;
    if (height == 0) return;
    const u8 fg = static_cast<u8>(fgIndex & 0xff);
    const u8 bg = static_cast<u8>(bgIndex & 0xff);

    // The box: every character's cell, left to right.
    i64 width = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0;)
        width += IsHalfWidth(NextCodePoint(p)) ? half : 2 * half;
    if (width == 0) return;
    const i64 boxLeft = std::max<i64>(x, 0), boxTop = std::max<i64>(y, 0);
    const i64 boxRight = std::min<i64>(static_cast<i64>(x) + width, s->width);
    const i64 boxBottom = std::min<i64>(static_cast<i64>(y) + height, s->height);
    if (boxLeft >= boxRight || boxTop >= boxBottom) return;
    for (i64 row = boxTop; row < boxBottom; ++row)
        for (i64 col = boxLeft; col < boxRight; ++col) s->Row(static_cast<i32>(row))[col] = bg;

    FT_Face face = theTextFont.Face();
    if (face == nullptr || half == 0) return;
    if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(2 * half), static_cast<FT_UInt>(height)) != 0) return;
    // The cell's height is split between ascent and descent as the face's
    // own proportions say.
    const i64 span = static_cast<i64>(face->ascender) - face->descender;
    const i64 ascent = span > 0 ? (static_cast<i64>(height) * face->ascender + span / 2) / span : height;
    const i64 baseline = static_cast<i64>(y) + ascent;

    i64 penX = x;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0;) {
        const u32 cp = NextCodePoint(p);
        const i64 advance = IsHalfWidth(cp) ? half : 2 * half;
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) == 0) {
            const FT_Bitmap& bm = face->glyph->bitmap;
            const i64 left = penX + face->glyph->bitmap_left;
            const i64 top = baseline - face->glyph->bitmap_top;
            for (unsigned int r = 0; r < bm.rows; ++r) {
                const i64 py = top + r;
                if (py < boxTop || py >= boxBottom) continue;
                const unsigned char* bits = bm.buffer + static_cast<i64>(r) * bm.pitch;
                for (unsigned int c = 0; c < bm.width; ++c) {
                    const bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((bits[c >> 3] >> (7 - (c & 7))) & 1) != 0
                                                                        : bits[c] >= 128;
                    if (!on) continue;
                    const i64 px = left + c;
                    if (px < boxLeft || px >= boxRight) continue;
                    s->Row(static_cast<i32>(py))[px] = fg;
                }
            }
        }
        penX += advance;
    }
}
