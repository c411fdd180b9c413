// Converting only the changed rows of each frame gives the same picture as
// converting every frame whole.
#include "engine/host/frame_bands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using host::KeptFrame;
using host::RowBand;
constexpr int kW = host::kScreenWidth;
constexpr int kH = host::kScreenHeight;
constexpr u8 kUntouched = 0xA5;

// A picture buffer with a margin on every side that conversion must not
// touch, the picture one pixel in from its left edge (so rows do not start
// on a 16-byte boundary) and a few spare bytes at the end of each row.
struct Picture {
    Picture(int bytes, int scale)
        : bytes(bytes),
          scale(scale),
          pitch((kW * scale + 2) * bytes + 8),
          memory(static_cast<std::size_t>(pitch) * (kH * scale + 2), kUntouched) {}
    u8* TopLeft() { return memory.data() + pitch + bytes; }
    // Bytes of pixels and margin not as the frame through the colours gives
    // them.
    long Mismatches(const std::vector<u8>& frame, const std::vector<u32>& colours) const {
        long bad = 0;
        std::vector<u8> want(static_cast<std::size_t>(pitch));
        int made = -2;  // the frame row want holds; -1: the margin
        for (int y = 0; y < kH * scale + 2; ++y) {
            const int fy = y - 1;
            const int source = fy >= 0 && fy < kH * scale ? fy / scale : -1;
            if (source != made) std::fill(want.begin(), want.end(), kUntouched);
            if (source != made && source >= 0)
                for (int x = 0; x < kW * scale; ++x) {
                    const u32 c = colours[frame[static_cast<std::size_t>(fy / scale) * kW +
                                                static_cast<std::size_t>(x / scale)]];
                    for (int b = 0; b < bytes; ++b)  // little-endian pixels
                        want[static_cast<std::size_t>((x + 1) * bytes + b)] =
                            static_cast<u8>(c >> (8 * b));
                }
            made = source;
            const u8* row = memory.data() + static_cast<std::size_t>(y) * pitch;
            if (std::memcmp(row, want.data(), want.size()) == 0) continue;
            for (std::size_t i = 0; i < want.size(); ++i) bad += row[i] != want[i];
        }
        return bad;
    }
    int bytes, scale, pitch;
    std::vector<u8> memory;
};

std::vector<u32> RandomColours(std::mt19937& random, int bytes) {
    std::vector<u32> colours(256);
    for (u32& c : colours) c = bytes == 4 ? random() : random() & 0xFFFF;
    return colours;
}

// The next frame of a sequence: nothing changed, one pixel, a few bands of
// rows, scattered single rows or the whole frame.
void ChangeFrame(std::mt19937& random, std::vector<u8>& frame, int step) {
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<u32>(n)); };
    switch (step % 5) {
        case 0:
            break;
        case 1:
            frame[static_cast<std::size_t>(pick(kW * kH))] ^= static_cast<u8>(1 + pick(255));
            break;
        case 2:
            for (int n = pick(4) + 1; n > 0; --n) {
                const int first = pick(kH), rows = 1 + pick(kH - first);
                for (int y = first; y < first + std::min(rows, 40); ++y)
                    for (int x = pick(kW); x < kW; x += 1 + pick(60))
                        frame[static_cast<std::size_t>(y) * kW + x] = static_cast<u8>(random());
            }
            break;
        case 3:
            // More runs than bands: they must be merged.
            for (int n = 0; n < 30; ++n)
                frame[static_cast<std::size_t>(pick(kH)) * kW + pick(kW)] += 1;
            break;
        default:
            for (u8& p : frame) p = static_cast<u8>(random());
            break;
    }
}

TEST(FrameBands, ChangedRowsGiveTheSamePictureAsWholeFrames) {
    struct Case {
        int bytes, scale;
    };
    for (const Case c : {Case{4, 1}, Case{4, 2}, Case{4, 3}, Case{2, 1}, Case{2, 2}}) {
        SCOPED_TRACE(::testing::Message() << c.bytes << " bytes, scale " << c.scale);
        std::mt19937 random(static_cast<u32>(c.bytes * 10 + c.scale));
        Picture picture(c.bytes, c.scale);
        KeptFrame kept;
        std::vector<u8> frame(static_cast<std::size_t>(kW) * kH);
        for (u8& p : frame) p = static_cast<u8>(random());
        std::vector<u32> colours = RandomColours(random, c.bytes);
        for (int step = 0; step < 40; ++step) {
            ChangeFrame(random, frame, step);
            bool show = kept.Take(frame.data(), kW);
            if (step % 11 == 10) {  // a new palette converts everything
                colours = RandomColours(random, c.bytes);
                kept.MarkAll();
                show = true;
            }
            if (!show) continue;
            KeptFrame::Bands bands;
            const int count = kept.ChangedBands(bands);
            ASSERT_GE(count, 1);
            ASSERT_LE(count, KeptFrame::kMaxBands);
            for (int i = 0; i < count; ++i) {
                const RowBand& b = bands[static_cast<std::size_t>(i)];
                ASSERT_GE(b.rows, 1);
                ASSERT_LE(b.first + b.rows, kH);
                if (i > 0) {
                    ASSERT_GT(b.first, bands[i - 1].first + bands[i - 1].rows) << "bands overlap";
                }
                host::ConvertRows(kept.Pixels(), colours.data(), picture.TopLeft(), picture.pitch,
                                  c.bytes, c.scale, b);
            }
            kept.Converted();
            ASSERT_EQ(picture.Mismatches(frame, colours), 0) << "step " << step;
        }
    }
}

TEST(FrameBands, OnlyRowsThatDifferAreChanged) {
    std::vector<u8> frame(static_cast<std::size_t>(kW) * kH, 7);
    KeptFrame kept;
    KeptFrame::Bands bands;
    EXPECT_FALSE(kept.HasFrame());
    ASSERT_TRUE(kept.Take(frame.data(), kW));
    ASSERT_EQ(kept.ChangedBands(bands), 1);  // the first frame: all of it
    EXPECT_EQ(bands[0].first, 0);
    EXPECT_EQ(bands[0].rows, kH);
    kept.Converted();

    EXPECT_FALSE(kept.Take(frame.data(), kW));
    EXPECT_EQ(kept.ChangedBands(bands), 0);

    // Rows 3, 10 to 12 and the last one; taken from a frame with a wider
    // pitch, whose extra bytes are not part of it.
    std::vector<u8> wide(static_cast<std::size_t>(kW + 16) * kH, 7);
    for (int y = 0; y < kH; ++y) wide[static_cast<std::size_t>(y) * (kW + 16) + kW + 3] = 9;
    for (int y : {3, 10, 11, 12, kH - 1}) wide[static_cast<std::size_t>(y) * (kW + 16) + 600] = 1;
    ASSERT_TRUE(kept.Take(wide.data(), kW + 16));
    ASSERT_EQ(kept.ChangedBands(bands), 3);
    EXPECT_EQ(bands[0].first, 3);
    EXPECT_EQ(bands[0].rows, 1);
    EXPECT_EQ(bands[1].first, 10);
    EXPECT_EQ(bands[1].rows, 3);
    EXPECT_EQ(bands[2].first, kH - 1);
    EXPECT_EQ(bands[2].rows, 1);
    // Not converted yet: a later frame adds its rows to these.
    wide[static_cast<std::size_t>(100) * (kW + 16)] = 2;
    ASSERT_TRUE(kept.Take(wide.data(), kW + 16));
    EXPECT_EQ(kept.ChangedBands(bands), 4);
    kept.Converted();

    kept.MarkAll();
    ASSERT_EQ(kept.ChangedBands(bands), 1);
    EXPECT_EQ(bands[0].rows, kH);
    kept.Converted();
    kept.Reset();
    EXPECT_TRUE(kept.Take(wide.data(), kW + 16));
    ASSERT_EQ(kept.ChangedBands(bands), 1);
    EXPECT_EQ(bands[0].rows, kH);
}

}  // namespace
