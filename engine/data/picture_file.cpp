/*
 * Checks 8-bit picture files and copies their rows, flipped top row first, into memory the caller
 * owns. Open stores the path, records the sides and sets m_valid, but keeps no pixels. ReadPixels
 * and ReadPixelsRgb therefore need an Open that succeeded, and they read the whole file again
 * through ReadDataFileBytes on each call.
 */
#include "engine/data/picture_file.h"

#include <cstdint>
#include <cstring>

#include "engine/base/version.h"
#include "engine/data/data_file.h"

namespace {

constexpr i32 kHeaderSize = 12;

u32 ReadU32(const u8* p) {
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}
u32 ReadU16(const u8* p) { return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8); }

// Rounds up to a multiple of four: width 5 gives 8, width 8 stays 8. The sum is 64-bit, so adding
// 3 cannot overflow.
i64 StrideOf(i32 width) { return (static_cast<i64>(width) + 3) & ~static_cast<i64>(3); }

// Header checks shared by Open and ReadPixels.
bool CheckHeader(const std::vector<u8>& bytes, i32* width, i32* height) {
    if (bytes.size() < static_cast<std::size_t>(kHeaderSize)) return false;
    if (std::memcmp(bytes.data(), "KGPD", 4) != 0) return false;
    if (!IsKnownVersion(ReadU32(bytes.data() + 4))) return false;
    const i32 w = static_cast<i32>(ReadU16(bytes.data() + 8));
    const i32 h = static_cast<i32>(ReadU16(bytes.data() + 10));
    // The sides come from 16-bit fields and cannot be negative, so only the upper bound needs a
    // test. A side of 0 passes.
    if (w > kPictureMaxSide || h > kPictureMaxSide) return false;
    // A 5 x 2 picture must be exactly 12 + 2 * 8 = 28 bytes long. This match lets ReadPixels copy
    // rows without bounds checks of its own.
    const i64 expected = kHeaderSize + static_cast<i64>(h) * StrideOf(w);
    if (static_cast<i64>(bytes.size()) != expected) return false;
    *width = w;
    *height = h;
    return true;
}

}  // namespace

bool ReadDataFileBytes(const char* path, std::vector<u8>* out) {
    out->clear();
    if (path == nullptr || path[0] == 0) return false;
    CDataFile file;
    if (!file.Open(path, CDataFile::kRead)) return false;
    const u32 size = file.GetSize();
    // Read takes a signed count, so a larger size could not be passed on. An empty file skips the
    // read and succeeds with out empty.
    bool ok = size <= static_cast<u32>(INT32_MAX);
    if (ok && size > 0) {
        out->resize(size);
        ok = file.Seek(0, CDataFile::kFromStart) && file.Read(out->data(), static_cast<i32>(size));
    }
    file.Close();
    // A failed read may leave part of the data behind; callers get either the whole file or
    // nothing.
    if (!ok) out->clear();
    return ok;
}

bool CPictureFile::Open(const char* path) {
    m_valid = 0;
    m_path[0] = 0;
    if (path != nullptr) {
        // strncpy writes no terminator when the path fills the space, so the last byte is set by
        // hand. Paths are cut to 63 characters.
        std::strncpy(m_path, path, sizeof m_path - 1);
        m_path[sizeof m_path - 1] = 0;
    }
    std::vector<u8> bytes;
    if (!ReadDataFileBytes(m_path, &bytes)) return false;
    // The sides are recorded before the full check, so Width and Height can be non-zero while
    // m_valid is 0.
    if (bytes.size() >= static_cast<std::size_t>(kHeaderSize)) {
        m_width = static_cast<i32>(ReadU16(bytes.data() + 8));
        m_height = static_cast<i32>(ReadU16(bytes.data() + 10));
    }
    i32 w = 0, h = 0;
    m_valid = CheckHeader(bytes, &w, &h) ? 1 : 0;
    return m_valid != 0;
}

bool CPictureFile::ReadPixels(u8* dst, i32 pitch) {
    if (!m_valid || dst == nullptr) return false;
    std::vector<u8> bytes;
    if (!ReadDataFileBytes(m_path, &bytes)) return false;
    i32 w = 0, h = 0;
    // The file may have changed since Open: take only what still fits.
    if (!CheckHeader(bytes, &w, &h) || w != m_width || h != m_height) return false;
    if (pitch < w) return false;
    const i64 stride = StrideOf(w);
    for (i32 row = 0; row < h; ++row) {
        const u8* from = bytes.data() + kHeaderSize + row * stride;
        // File row 0 is the bottom one: with h = 3 it lands at dst + 2 * pitch. Only w bytes are
        // copied, so the padding stays behind.
        u8* to = dst + static_cast<i64>(h - 1 - row) * pitch;
        std::memcpy(to, from, static_cast<std::size_t>(w));
    }
    return true;
}

bool CPictureFile::ReadPixelsRgb(u8* dst, i32 pitch, i32 bitsPerPixel, u32 rMask, u32 gMask, u32 bMask) {
    if (!m_valid || dst == nullptr) return false;
    const i32 bytesPerPixel = bitsPerPixel / 8;
    if (bytesPerPixel < 1 || bytesPerPixel > 4 || pitch < m_width * bytesPerPixel) return false;
    std::vector<u8> bytes;
    if (!ReadDataFileBytes(m_path, &bytes)) return false;
    const i64 stride = (static_cast<i64>(m_width) * 3 + 3) & ~static_cast<i64>(3);
    if (static_cast<i64>(bytes.size()) < kHeaderSize + stride * m_height) return false;
    // Fits an 8-bit value into the run of set bits in mask. For 0xFF and mask 0xF800, shift is 11
    // and bits is 5, so 0xFF >> 3 = 0x1F moves up to 0xF800. A zero mask must leave first, because
    // the search for its lowest set bit would never end.
    auto pack = [](u32 value8, u32 mask) -> u32 {
        if (mask == 0) return 0;
        int shift = 0;
        while (((mask >> shift) & 1) == 0) ++shift;
        int bits = 0;
        while (shift + bits < 32 && ((mask >> (shift + bits)) & 1) != 0) ++bits;
        // Narrow fields drop the low bits of the value; fields wider than 8 bits leave their own
        // low bits zero.
        const u32 v = bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
        return (v << shift) & mask;
    };
    for (i32 row = 0; row < m_height; ++row) {
        const u8* from = bytes.data() + kHeaderSize + row * stride;
        u8* to = dst + static_cast<i64>(m_height - 1 - row) * pitch;
        for (i32 x = 0; x < m_width; ++x) {
            const u32 v = pack(from[x * 3 + 2], rMask) | pack(from[x * 3 + 1], gMask) | pack(from[x * 3], bMask);
            std::memcpy(to + x * bytesPerPixel, &v, static_cast<std::size_t>(bytesPerPixel));
        }
    }
    return true;
}
