#include "engine/host/frame_bands.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace host {

namespace {

constexpr std::size_t kFrameBytes = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;

// One frame row into 32-bit pixels, one each.
void ConvertRow32(const u8* from, const u32* colours, u32* out) {
    int x = 0;
#if defined(__SSE2__)
    // Eight frame pixels read at once, and streaming stores: the picture
    // goes on to the window system or the renderer and is not read again
    // here, so it need not pass through the cache (writing it was most of
    // presenting's time).
    while (x < kScreenWidth && (reinterpret_cast<std::uintptr_t>(out + x) & 15) != 0) {
        out[x] = colours[from[x]];
        ++x;
    }
    auto four = [colours](u32 bytes) {
        return _mm_setr_epi32(static_cast<int>(colours[bytes & 0xFF]),
                              static_cast<int>(colours[(bytes >> 8) & 0xFF]),
                              static_cast<int>(colours[(bytes >> 16) & 0xFF]),
                              static_cast<int>(colours[bytes >> 24]));
    };
    for (; x + 8 <= kScreenWidth; x += 8) {
        u64 eight;
        std::memcpy(&eight, from + x, sizeof eight);
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + x), four(static_cast<u32>(eight)));
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + x + 4),
                         four(static_cast<u32>(eight >> 32)));
    }
#endif
    for (; x < kScreenWidth; ++x) out[x] = colours[from[x]];
}

// One frame row into scale rows of Pixel, each frame pixel scale x scale.
template <typename Pixel>
void ConvertRowScaled(const u8* from, const u32* colours, u8* row, int pitch, int scale) {
    Pixel* out = reinterpret_cast<Pixel*>(row);
    if (scale == 1) {
        for (int x = 0; x < kScreenWidth; ++x) out[x] = static_cast<Pixel>(colours[from[x]]);
        return;
    }
    for (int x = 0; x < kScreenWidth; ++x) {
        const Pixel c = static_cast<Pixel>(colours[from[x]]);
        for (int k = 0; k < scale; ++k) out[x * scale + k] = c;
    }
    const std::size_t bytes = sizeof(Pixel) * static_cast<std::size_t>(kScreenWidth) * scale;
    for (int k = 1; k < scale; ++k)
        std::memcpy(row + static_cast<std::ptrdiff_t>(k) * pitch, row, bytes);
}

}  // namespace

KeptFrame::KeptFrame() : m_pixels(kFrameBytes, 0) {}

void KeptFrame::Reset() {
    m_have = false;
    MarkAll();
}

bool KeptFrame::Take(const u8* pixels, int pitch) {
    bool changed = !m_have;
    for (int y = 0; y < kScreenHeight; ++y) {
        u8* kept = &m_pixels[static_cast<std::size_t>(y) * kScreenWidth];
        const u8* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
        if (m_have && std::memcmp(kept, row, kScreenWidth) == 0) continue;
        std::memcpy(kept, row, kScreenWidth);
        m_changed[static_cast<std::size_t>(y)] = 1;
        changed = true;
    }
    if (!m_have) m_all = true;
    m_have = true;
    return changed;
}

void KeptFrame::MarkAll() { m_all = true; }

int KeptFrame::ChangedBands(Bands& bands) const {
    if (m_all) {
        bands[0] = RowBand{0, kScreenHeight};
        return 1;
    }
    // The runs of changed rows; then the two runs with the fewest unchanged
    // rows between them are merged until few enough are left.
    std::array<RowBand, kScreenHeight / 2 + 1> runs;
    int count = 0;
    for (int y = 0; y < kScreenHeight;) {
        if (m_changed[static_cast<std::size_t>(y)] == 0) {
            ++y;
            continue;
        }
        const int first = y;
        while (y < kScreenHeight && m_changed[static_cast<std::size_t>(y)] != 0) ++y;
        runs[static_cast<std::size_t>(count++)] = RowBand{first, y - first};
    }
    while (count > kMaxBands) {
        int best = 0, bestGap = kScreenHeight;
        for (int i = 0; i + 1 < count; ++i) {
            const RowBand& a = runs[static_cast<std::size_t>(i)];
            const int gap = runs[static_cast<std::size_t>(i + 1)].first - (a.first + a.rows);
            if (gap < bestGap) {
                bestGap = gap;
                best = i;
            }
        }
        RowBand& a = runs[static_cast<std::size_t>(best)];
        const RowBand& b = runs[static_cast<std::size_t>(best + 1)];
        a.rows = b.first + b.rows - a.first;
        std::copy(runs.begin() + best + 2, runs.begin() + count, runs.begin() + best + 1);
        --count;
    }
    std::copy(runs.begin(), runs.begin() + count, bands.begin());
    return count;
}

void KeptFrame::Converted() {
    m_changed.fill(0);
    m_all = false;
}

void ConvertRows(const u8* frame, const u32* colours, u8* picture, int pitch, int bytesPerPixel,
                 int scale, RowBand band) {
    for (int y = band.first; y < band.first + band.rows; ++y) {
        const u8* from = frame + static_cast<std::ptrdiff_t>(y) * kScreenWidth;
        u8* row = picture + static_cast<std::ptrdiff_t>(y) * scale * pitch;
        if (bytesPerPixel == 4 && scale == 1)
            ConvertRow32(from, colours, reinterpret_cast<u32*>(row));
        else if (bytesPerPixel == 4)
            ConvertRowScaled<u32>(from, colours, row, pitch, scale);
        else
            ConvertRowScaled<u16>(from, colours, row, pitch, scale);
    }
#if defined(__SSE2__)
    // The streamed pixels are in memory before anyone else reads them.
    _mm_sfence();
#endif
}

}  // namespace host
