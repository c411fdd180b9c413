/*
 * Tests how palettes are computed, read from bitmap files and handed to the host. The table
 * functions run on local 256-entry arrays pre-filled with marker values, so that a field the
 * function should leave alone can be told from one it wrote. The fixture tests go through a whole
 * CScreen on the headless host: a palette is loaded from a scratch folder, fades and flashes are
 * queued, and a present applies them. They compare the screen's source and current tables with the
 * palette the host received.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/host/headless_host.h"
#include "engine/platform/screen.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/screen_fixture.h"

namespace {

// Flags are compared too, because several of the palette functions differ only in whether they
// write that field.
bool Same(const PALETTEENTRY& a, const PALETTEENTRY& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.flags == b.flags;
}

// Entry i of a ramp: distinct channels, flags marking the entry.
PALETTEENTRY Ramp(int i) {
    // Ramp(218), for example, is {218, 37, 246, 10}: 218 * 7 is 1526, whose low byte is 246.
    return PALETTEENTRY{static_cast<u8>(i), static_cast<u8>(255 - i),
                        static_cast<u8>((i * 7) & 0xff), static_cast<u8>(i & 0x0f)};
}

TEST(TransformPalette, ChannelArithmetic) {
    struct Case {
        u8 in;
        i32 brightness, contrast;
        u8 out;
    };
    // Contrast adds ((in - 128) * contrast) >> 6 to the channel. At contrast 64 an input of 100
    // loses 28 and gives 72, 128 stays put, and 200 would reach 272 and is clamped to 255.
    const Case cases[] = {
        {200, 0, 0, 200},
        {200, 0, 64, 255},
        {100, 0, 64, 72},
        {0, 0, 64, 0},
        {128, 0, 64, 128},
        {100, 10, 0, 110},
        {250, 10, 0, 255},
        {10, -20, 0, 0},
        // The shift floors: (127 - 128) * 1 >> 6 is -1.
        {127, 0, 1, 126},
        // Contrast first, clamped, then brightness: 255 + 32 clamps to 255, minus 55.
        {240, -55, 64, 200},
        {255, -256, 64, 0},
        {0, -256, -200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.in) << " b" << c.brightness << " c" << c.contrast);
        PALETTEENTRY src[256] = {};
        PALETTEENTRY dst[256] = {};
        // A grey entry sends the same input through all three channels, so one expected value
        // serves for each.
        src[7] = PALETTEENTRY{c.in, c.in, c.in, 0};
        CScreen::TransformPalette(dst, src, c.brightness, c.contrast);
        EXPECT_EQ(dst[7].red, c.out);
        EXPECT_EQ(dst[7].green, c.out);
        EXPECT_EQ(dst[7].blue, c.out);
    }
}

TEST(TransformPalette, EntriesAndFlags) {
    PALETTEENTRY src[256], dst[256];
    for (int i = 0; i < 256; ++i) src[i] = Ramp(i);
    // The marker differs from the ramp's flags, which stay below 16, so a copied flags byte would
    // show up as a change from 0x77.
    for (int i = 0; i < 256; ++i) dst[i] = PALETTEENTRY{1, 2, 3, 0x77};
    CScreen::TransformPalette(dst, src, 0, 0);
    for (int i = 0; i < 255; ++i) {
        EXPECT_EQ(dst[i].red, src[i].red);
        EXPECT_EQ(dst[i].green, src[i].green);
        EXPECT_EQ(dst[i].blue, src[i].blue);
        EXPECT_EQ(dst[i].flags, 0x77) << "flags are not written";
    }
    EXPECT_TRUE(Same(dst[255], (PALETTEENTRY{1, 2, 3, 0x77}))) << "entry 255 is left alone";

    // Brightness -256 turns every entry 0..254 black whatever the contrast; in place.
    CScreen::TransformPalette(src, src, -256, 50);
    for (int i = 0; i < 255; ++i) EXPECT_EQ(src[i].red | src[i].green | src[i].blue, 0) << i;
    EXPECT_TRUE(Same(src[255], Ramp(255)));
}

TEST(FlashPalette, RangesAndEntry218) {
    PALETTEENTRY src[256], dst[256];
    for (int i = 0; i < 256; ++i) src[i] = Ramp(i);
    // The three amounts cover no shift, a shift that clamps some channels at 255, and one so low
    // that every channel ends at 0.
    for (int amount : {0, 100, -300}) {
        SCOPED_TRACE(amount);
        for (int i = 0; i < 256; ++i) dst[i] = PALETTEENTRY{9, 9, 9, 0x55};
        CScreen::BuildFlashPalette(dst, src, amount);
        // Entries 0..218 take their flags from the source, while 219..234 keep the flags the
        // destination already had.
        for (int i = 0; i <= 217; ++i)
            EXPECT_TRUE(Same(dst[i], (PALETTEENTRY{0, 0, 0, src[i].flags}))) << i;
        EXPECT_TRUE(Same(dst[218], (PALETTEENTRY{255, 255, 255, src[218].flags})));
        auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
        for (int i = 219; i <= 234; ++i) {
            EXPECT_EQ(dst[i].red, clamp(src[i].red + amount)) << i;
            EXPECT_EQ(dst[i].green, clamp(src[i].green + amount)) << i;
            EXPECT_EQ(dst[i].blue, clamp(src[i].blue + amount)) << i;
            EXPECT_EQ(dst[i].flags, 0x55);
        }
        // Entries from 235 up are not written at all, so their contents are up to the caller.
        for (int i = 235; i < 256; ++i)
            EXPECT_TRUE(Same(dst[i], (PALETTEENTRY{9, 9, 9, 0x55}))) << i;
    }

    for (int i = 0; i < 256; ++i) dst[i] = PALETTEENTRY{9, 9, 9, 0x55};
    src[218] = PALETTEENTRY{100, 200, 250, 3};
    CScreen::ShiftEntry218(dst, src, 30);
    // 100 + 30 and 200 + 30 fit, 250 + 30 is clamped to 255, and the destination's own flags stay.
    EXPECT_TRUE(Same(dst[218], (PALETTEENTRY{130, 230, 255, 0x55})));
    EXPECT_TRUE(Same(dst[217], (PALETTEENTRY{9, 9, 9, 0x55})));
    EXPECT_TRUE(Same(dst[219], (PALETTEENTRY{9, 9, 9, 0x55})));
    CScreen::ShiftEntry218(dst, src, -120);
    // The second shift starts from src again and not from the 130, 230, 255 of the first: 100 -
    // 120 clamps to 0, 200 - 120 is 80 and 250 - 120 is 130. Shifts therefore do not add up.
    EXPECT_TRUE(Same(dst[218], (PALETTEENTRY{0, 80, 130, 0x55})));
}

// Amounts far outside -255..255 (scripts may pass any word) are summed as
// 32-bit machine words: they wrap instead of overflowing.
TEST(TransformPalette, ExtremeAmountsWrapAsWords) {
    struct Case {
        u8 in;
        i32 brightness, contrast;
        u8 out;
    };
    // 0 + INT32_MAX still fits in a word and clamps to 255, while 10 + INT32_MAX does not. In the
    // last row -128 * INT32_MIN is 2^38, whose low 32 bits are 0, so the contrast adds nothing.
    const Case cases[] = {
        {0, INT32_MAX, 0, 255},
        {10, INT32_MAX, 0, 0},  // 10 + INT32_MAX wraps negative
        {10, INT32_MIN, 0, 0},
        // 127 x 2^25 wraps to -2^25; shifted by 6 that is -524288.
        {255, 0, 1 << 25, 0},
        {0, 0, INT32_MIN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.in) << " b" << c.brightness << " c" << c.contrast);
        PALETTEENTRY src[256] = {};
        PALETTEENTRY dst[256] = {};
        src[3] = PALETTEENTRY{c.in, c.in, c.in, 0};
        CScreen::TransformPalette(dst, src, c.brightness, c.contrast);
        EXPECT_EQ(dst[3].red, c.out);
    }
    PALETTEENTRY src[256] = {}, dst[256] = {};
    src[218] = PALETTEENTRY{10, 0, 10, 0};
    src[220] = PALETTEENTRY{10, 0, 10, 0};
    CScreen::BuildFlashPalette(dst, src, INT32_MAX);
    EXPECT_TRUE(Same(dst[220], (PALETTEENTRY{0, 255, 0, 0})));
    // The flash has just made entry 218 white in dst, but the shift reads src: its 0 channel rises
    // to 255 and its two 10s wrap to 0.
    CScreen::ShiftEntry218(dst, src, INT32_MAX);
    EXPECT_TRUE(Same(dst[218], (PALETTEENTRY{0, 255, 0, 0})));
    EXPECT_EQ(AdjustChannelContrast(255, 1 << 25), 0);
    EXPECT_EQ(AdjustChannelBrightness(10, INT32_MAX), 0);
}

TEST(ChannelHelpers, TruncateAndClamp) {
    // This helper divides and rounds toward zero, whereas TransformPalette shifts and rounds down.
    // Input 127 at contrast 1 gives 127 here and 126 there, so one cannot stand in for the other.
    EXPECT_EQ(AdjustChannelContrast(127, 1), 127);  // -1 / 64 truncates to 0
    EXPECT_EQ(AdjustChannelContrast(200, 64), 255);
    EXPECT_EQ(AdjustChannelContrast(100, 64), 72);
    EXPECT_EQ(AdjustChannelBrightness(250, 10), 255);
    EXPECT_EQ(AdjustChannelBrightness(5, -10), 0);
}

std::vector<BmpColor> RampColours() {
    std::vector<BmpColor> c(256);
    for (int i = 0; i < 256; ++i)
        c[i] = BmpColor{static_cast<u8>(i), static_cast<u8>(255 - i), static_cast<u8>(i / 2)};
    return c;
}

TEST(BmpPalette, Validation) {
    ScratchFolder data{ScratchFolder::kOnlySearchFolder};
    struct Case {
        const char* what;
        BmpOptions options;
        int truncateBy;
        bool ok;
        int changed;  // entries taken from the file
    };
    // A colour count of 0 in an 8-bit bitmap means the full 256. A smaller count replaces just
    // that many entries: with 16, entries 16..255 of the output keep what they held.
    const Case cases[] = {
        {"header 40, 256 colours", {40, 0, 8, 0, "BM"}, 0, true, 256},
        {"header 108", {108, 256, 8, 0, "BM"}, 0, true, 256},
        {"header 124, 16 colours", {124, 16, 8, 0, "BM"}, 0, true, 16},
        {"16 colours", {40, 16, 8, 0, "BM"}, 0, true, 16},
        {"257 colours", {40, 257, 8, 0, "BM"}, 0, false, 0},
        {"4 bits", {40, 16, 4, 0, "BM"}, 0, false, 0},
        {"compressed", {40, 0, 8, 1, "BM"}, 0, false, 0},
        {"not BM", {40, 0, 8, 0, "BA"}, 0, false, 0},
        {"core header", {12, 0, 8, 0, "BM"}, 0, false, 0},
        {"odd header size", {64, 0, 8, 0, "BM"}, 0, false, 0},
        {"huge header size", {0xFFFFFFF0u, 0, 8, 0, "BM"}, 0, false, 0},
        {"table cut short", {40, 0, 8, 0, "BM"}, 10, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BmpOptions o = c.options;
        std::vector<u8> bytes;
        if (o.headerSize > 1000) {
            // A header size no file could hold: write a normal file, then patch it.
            BmpOptions normal = o;
            normal.headerSize = 40;
            bytes = MakeBmpPalette(RampColours(), normal);
            // The info header's size is stored at offset 14, right after the 14-byte file header,
            // low byte first.
            bytes[14] = 0xF0, bytes[15] = bytes[16] = bytes[17] = 0xFF;
        } else {
            bytes = MakeBmpPalette(RampColours(), o);
        }
        // Cut off the pixels and then the last bytes of the table.
        if (c.truncateBy > 0) bytes.resize(14 + o.headerSize + 256 * 4 - c.truncateBy);
        ASSERT_TRUE(data.Write("pal.bmp", bytes));
        PALETTEENTRY out[256];
        // The marker's flags are 9 while entries read from a file get flags 0, so a refused file
        // that had written even one entry would be noticed.
        for (auto& e : out) e = PALETTEENTRY{1, 1, 1, 9};
        EXPECT_EQ(ReadBmpPalette("pal.bmp", out), c.ok);
        for (int i = 0; i < 256; ++i) {
            if (i < c.changed) {
                EXPECT_TRUE(Same(out[i], (PALETTEENTRY{static_cast<u8>(i), static_cast<u8>(255 - i),
                                                       static_cast<u8>(i / 2), 0})))
                    << i;
            } else {
                EXPECT_TRUE(Same(out[i], (PALETTEENTRY{1, 1, 1, 9}))) << i;
            }
        }
    }
    PALETTEENTRY out[256];
    EXPECT_FALSE(ReadBmpPalette("missing.bmp", out));
    // The signature is right, but the file ends inside its own 14-byte file header.
    ASSERT_TRUE(data.Write("short.bmp", std::vector<u8>{'B', 'M', 0, 0}));
    EXPECT_FALSE(ReadBmpPalette("short.bmp", out));
}

// Gives each test an open full-screen CScreen and a palette file under the path of resource id 1,
// in which entry 10 has red 10. The folder is declared before the screen, so it is made first and
// destroyed last.
class ScreenPalette : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(data.Write("bmcm\\bm_pal.bmp", MakeBmpPalette(RampColours())));
        ASSERT_TRUE(screen.Init(nullptr, true));
    }
    void TearDown() override { screen.Shutdown(); }
    // The cast is unchecked, so these tests need the headless host to be the one installed.
    host::HeadlessVideo& Video() {
        return static_cast<host::HeadlessHost&>(host::GetHost()).m_video;
    }
    // Red channel of entry 10 as the host shows it.
    int ShownRed10() { return Video().m_palette.empty() ? -1 : Video().m_palette[10].red; }

    ScratchFolder data{ScratchFolder::kOnlySearchFolder};
    CScreen screen;
};

TEST_F(ScreenPalette, LoadingAppliesBrightnessContrastAndLevelAtOnce) {
    // Brightness goes into the source palette, 10 + 20 = 30, and the fade level is applied on top
    // of that for the current palette, 30 - 5 = 25.
    ASSERT_TRUE(screen.SetPalette(1, 20, 0, -5));
    EXPECT_EQ(screen.m_sourcePalette[10].red, 30);
    EXPECT_EQ(screen.m_currentPalette[10].red, 25);
    EXPECT_EQ(screen.m_fadeLevel, -5);
    EXPECT_EQ(screen.m_pendingPalette, 0u);
    // The host shows the new palette without a present.
    EXPECT_EQ(ShownRed10(), 25);
    EXPECT_EQ(Video().m_presentCount, 0);

    ErrorCapture errors;
    EXPECT_FALSE(screen.SetPalette(2, 0, 0, 0));  // no such file
    ASSERT_EQ(errors.m_texts.size(), 1u);
    EXPECT_EQ(errors.m_texts[0], "Could not copy the bmpfile palette!");
    EXPECT_EQ(screen.m_sourcePalette[10].red, 30) << "a failed load keeps the palette";
}

TEST_F(ScreenPalette, PendingWorkWaitsForAnOddPresent) {
    ASSERT_TRUE(screen.SetPalette(1, 0, 0, 0));
    // Set before present 1 (odd): shows at once.
    screen.SetFadeLevel(-10, 0);
    screen.Present(0, 0);
    EXPECT_EQ(ShownRed10(), 0);
    screen.SetFadeLevel(5, 0);
    screen.Present(0, 0);  // 2: even, waits
    EXPECT_EQ(ShownRed10(), 0);
    EXPECT_EQ(screen.m_pendingPalette, kPendingFade);
    screen.Present(0, 0);  // 3
    // The fade is worked out from the source value again, 10 + 5, and not from the 0 on show, so
    // going to black loses nothing.
    EXPECT_EQ(ShownRed10(), 15);
    EXPECT_EQ(screen.m_pendingPalette, 0u);
    EXPECT_EQ(Video().m_presentCount, 3);
}

TEST_F(ScreenPalette, FlashThenFadeThenEntry218) {
    ASSERT_TRUE(screen.SetPalette(1, 0, 0, 0));
    // The order of the three calls does not matter to the expected result below: the flash table
    // comes first, the fade is added to it, and entry 218 is shifted last.
    screen.SetFlash(10);
    screen.SetFadeLevel(-20, 0);
    screen.SetEntry218Shift(7);
    screen.Present(0, 0);
    // This points into the screen's live table, so the checks after the later presents read the
    // new values through it.
    const PALETTEENTRY* p = screen.m_currentPalette;
    EXPECT_TRUE(Same(p[10], (PALETTEENTRY{0, 0, 0, 0})));  // flash black, then fade clamps at 0
    EXPECT_TRUE(Same(p[218], (PALETTEENTRY{242, 242, 242, 0})));  // white - 20 + 7
    // Entry 220 lies in the range the flash brightens, so it gets + 10 from the flash and - 20
    // from the fade.
    EXPECT_EQ(p[220].red, 220 + 10 - 20);
    EXPECT_EQ(p[220].green, 255 - 220 + 10 - 20);
    // 235.. keep the source values, faded.
    EXPECT_EQ(p[240].red, 240 - 20);
    EXPECT_EQ(Video().m_palette[218].red, 242);

    // Only the entry-218 shift: straight from the source.
    screen.Present(0, 0);
    // The plain present just before was the second, so the next one is odd and applies the shift
    // without waiting.
    screen.SetEntry218Shift(-18);
    screen.Present(0, 0);
    EXPECT_EQ(p[218].red, 218 - 18);
    EXPECT_EQ(p[10].red, 0) << "the rest stays as the last present left it (flashed black)";
}

TEST(ScreenDevice, InitShutdownAndRestore) {
    auto& video = static_cast<host::HeadlessHost&>(host::GetHost()).m_video;
    CScreen screen;
    EXPECT_FALSE(screen.RestoreSurfaces());
    screen.Present(0, 0);  // nothing before Init
    EXPECT_FALSE(screen.SetPaletteFile("x.bmp", 0, 0, 0));
    // Page flip may be chosen before there is a device: the setting is kept and Init opens the
    // video with it.
    screen.SetPageFlip(true);
    ASSERT_TRUE(screen.Init(nullptr, true));
    EXPECT_TRUE(video.m_open);
    EXPECT_TRUE(video.m_fullScreen);
    EXPECT_TRUE(video.m_vsync) << "page flip presents in step with the display";
    screen.SetPageFlip(false);
    EXPECT_FALSE(video.m_vsync);
    EXPECT_TRUE(screen.RestoreSurfaces());
    // Restoring marks the fade as pending, so a later present works out the palette again.
    EXPECT_EQ(screen.m_pendingPalette, kPendingFade);
    EXPECT_GT(screen.FreeVideoMemory(), 0u);
    screen.Shutdown();
    EXPECT_FALSE(video.m_open);
    EXPECT_EQ(screen.FreeVideoMemory(), 0u);
    screen.Shutdown();  // twice is harmless

    ASSERT_TRUE(screen.Init(nullptr, false));
    EXPECT_FALSE(video.m_fullScreen);
    screen.Shutdown();
}

TEST(ScreenDevice, PaletteColor) {
    CScreen screen;
    screen.m_sourcePalette[0] = PALETTEENTRY{1, 2, 3, 0};
    screen.m_sourcePalette[9] = PALETTEENTRY{0x12, 0x34, 0x56, 0};
    // Index 0 gives 0 whatever its entry holds, here {1, 2, 3}. Other indices give the source
    // entry as 0xRRGGBB.
    EXPECT_EQ(screen.PaletteColor(0), 0u);
    EXPECT_EQ(screen.PaletteColor(9), 0x123456u);
}

}  // namespace
