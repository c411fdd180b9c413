#include "engine/data/screen_rle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/screen_rle_encoder.h"

namespace {

constexpr int kW = 640;
constexpr int kH = 480;

std::vector<u8> Table() {
    std::vector<u8> t(24);
    for (int i = 0; i < 24; ++i) t[i] = static_cast<u8>(100 + i);
    return t;
}

struct Decoded {
    i32 used;
    std::vector<u8> pixels;  // pitch 700, filled with 0xEE outside what was written
};

Decoded Decode(const std::vector<u8>& src, int pitch = 700) {
    std::vector<u8> dst(static_cast<std::size_t>(pitch) * kH, 0xEE);
    const i32 used = DecodeScreenRle(src.data(), static_cast<i32>(src.size()), dst.data(), pitch);
    return {used, dst};
}

std::vector<u8> Skip4(u32 value) {
    const u32 w = 31u | ((value & 7) << 5) | ((value >> 3) << 10);
    return {static_cast<u8>(w), static_cast<u8>(w >> 8), static_cast<u8>(w >> 16), static_cast<u8>(w >> 24)};
}

}  // namespace

TEST(ScreenRle, WholeFrameSkip) {
    std::vector<u8> src = Table();
    const auto code = Skip4(kW * kH - 1);
    src.insert(src.end(), code.begin(), code.end());
    const Decoded d = Decode(src);
    EXPECT_EQ(d.used, 28);
    for (u8 p : d.pixels) ASSERT_EQ(p, 0xEE);
}

TEST(ScreenRle, CodeTable) {
    struct Case {
        const char* what;
        std::vector<u8> code;
        int firstPixel;  // x of the first written pixel on row 0 (-1: none)
        int count;
        u8 colour;
    };
    const std::vector<Case> cases = {
        {"1-byte skip of 32 then 1-byte run", {0x07 | (3 << 5), 0x08 | (3 << 5)}, 32, 4, 100},
        {"2-byte skip 8192 wraps rows", {0x80 | 0x07 | (3 << 5), 0xFF, 0x0A}, 8192 % kW, 1, 102},
        {"2-byte run of 1024", {0x80 | 0x0B | (3 << 5), 0xFF}, 0, 1024, 103},
        {"4-byte run of table 23", {0xFF, 0x03, 0x00, 0x00}, 0, 1, 123},
        {"run of table colour 0 writes nothing", {0x08 | 0x80, 0x10}, -1, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<u8> src = Table();
        if (std::string(c.what).find("colour 0") != std::string::npos) src[0] = 0;
        src.insert(src.end(), c.code.begin(), c.code.end());
        const auto rest = Skip4(kW * kH - 1);
        src.insert(src.end(), rest.begin(), rest.end());
        const Decoded d = Decode(src);
        EXPECT_EQ(d.used, static_cast<i32>(src.size())) << c.what;
        int written = 0;
        int first = -1;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const u8 p = d.pixels[static_cast<std::size_t>(y) * 700 + x];
                if (p != 0xEE) {
                    if (first < 0) first = y * kW + x;
                    EXPECT_EQ(p, c.colour) << c.what;
                    ++written;
                }
            }
        EXPECT_EQ(written, c.count) << c.what;
        if (c.firstPixel >= 0) {
            EXPECT_EQ(first % kW, c.firstPixel) << c.what;
        }
        for (int y = 0; y < kH; ++y)
            for (int x = kW; x < 700; ++x) ASSERT_EQ(d.pixels[static_cast<std::size_t>(y) * 700 + x], 0xEE);
    }
}

TEST(ScreenRle, ShortOrDamagedSourcesGiveZero) {
    std::vector<u8> tableOnly = Table();
    EXPECT_EQ(Decode(tableOnly).used, 0);
    std::vector<u8> src = Table();
    src.push_back(0x80);  // a 2-byte code cut after its first byte
    EXPECT_EQ(Decode(src).used, 0);
    std::vector<u8> partial = Table();
    partial.push_back(0x1F);  // a 4-byte code cut short
    partial.push_back(0x00);
    EXPECT_EQ(Decode(partial).used, 0);
    EXPECT_EQ(DecodeScreenRle(src.data(), 10, nullptr, 640), 0);
    std::vector<u8> dst(640 * 480);
    EXPECT_EQ(DecodeScreenRle(src.data(), static_cast<i32>(src.size()), dst.data(), 639), 0) << "pitch below 640";
}

TEST(ScreenRle, EncoderRoundTripStaysInsideTheArea) {
    std::vector<u8> frame(kW * kH, 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if ((x / 7 + y / 5) % 3 != 0) frame[static_cast<std::size_t>(y) * kW + x] = static_cast<u8>(1 + (x / 30 + y) % 24);
    const std::vector<u8> src = EncodeScreenRle(frame.data());
    ASSERT_FALSE(src.empty());
    // Decode at pitch 640 into an exact-size block: ASan sees any write outside it.
    std::vector<u8> dst(kW * kH, 0);
    EXPECT_EQ(DecodeScreenRle(src.data(), static_cast<i32>(src.size()), dst.data(), kW), static_cast<i32>(src.size()));
    EXPECT_EQ(dst, frame);
    // A delta against the frame itself is one skip.
    EXPECT_EQ(EncodeScreenRle(frame.data(), frame.data()).size(), 28u);
}

// The encoder gives an empty frame for a picture the format cannot hold: more
// table colours than 24, or codes that reach 640x480 bytes (the decoder takes
// a frame that long at pitch 640 for a short one).
TEST(ScreenRle, EncoderRefusesPicturesTheFormatCannotHold) {
    const auto stripes = [](int colours) {
        std::vector<u8> frame(kW * kH);
        for (int i = 0; i < kW * kH; ++i) frame[i] = static_cast<u8>(1 + (i / 3) % colours);
        return frame;
    };
    // Alternating single pixels (one byte each) with zeros over the last `tail`.
    const auto busy = [](int tail) {
        std::vector<u8> frame(kW * kH, 0);
        for (int i = 0; i < kW * kH - tail; ++i) frame[i] = static_cast<u8>(1 + i % 2);
        return frame;
    };
    const struct {
        const char* what;
        std::vector<u8> frame;
        std::size_t size;  // 0: refused
    } cases[] = {
        // 102400 runs of one byte; the 4266 of the 24th colour take four.
        {"24 colours", stripes(24), 24 + 102400 + 3 * 4266},
        {"25 colours", stripes(25), 0},
        {"200 colours", stripes(200), 0},
        {"one byte below 640x480", busy(26), kW * kH - 1},
        {"640x480 bytes", busy(25), 0},
        {"every pixel its own run", busy(0), 0},
    };
    for (const auto& c : cases) {
        const std::vector<u8> src = EncodeScreenRle(c.frame.data());
        ASSERT_EQ(src.size(), c.size) << c.what;
        if (src.empty()) continue;
        std::vector<u8> dst(kW * kH, 0);
        EXPECT_EQ(DecodeScreenRle(src.data(), static_cast<i32>(src.size()), dst.data(), kW),
                  static_cast<i32>(src.size()))
            << c.what;
        EXPECT_EQ(dst, c.frame) << c.what;
    }
}
