// Picture files: the bytes as a ".kgd" file, opened and read as the screen
// reads them (8-bit rows, then the 24-bit form packed into 16 and 32 bits).
#include <algorithm>
#include <vector>

#include "engine/data/picture_file.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/kgd_writer.h"

namespace {

std::vector<u8> Ramp(int width, int height) {
    std::vector<u8> pixels(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<u8>(i * 7);
    return pixels;
}

}  // namespace

std::vector<FuzzSeed> FuzzSeeds() {
    return {{"4x3", MakeKgd(4, 3, Ramp(4, 3))},
            {"5x2-padded", MakeKgd(5, 2, Ramp(5, 2))},
            {"1x1", MakeKgd(1, 1, {9})},
            {"empty", MakeKgd(0, 0, {})},
            {"17x9", MakeKgd(17, 9, Ramp(17, 9))}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteFuzzFile("bmcm/pic.kgd", data, size);
    CPictureFile file;
    if (!file.Open("BMCM\\PIC.KGD")) {
        std::vector<u8> pixels(16);
        FUZZ_CHECK(!file.ReadPixels(pixels.data(), 4));
        return 0;
    }
    const i32 w = file.Width();
    const i32 h = file.Height();
    FUZZ_CHECK(w >= 0 && h >= 0 && w <= kPictureMaxSide && h <= kPictureMaxSide);
    // Exactly the rows the picture has (a byte for none); the sanitizer
    // catches a byte more.
    std::vector<u8> pixels(std::max<std::size_t>(1, static_cast<std::size_t>(w) * h));
    FUZZ_CHECK(file.ReadPixels(pixels.data(), w));
    std::vector<u8> wide(std::max<std::size_t>(1, static_cast<std::size_t>(w) * h * 4));
    file.ReadPixelsRgb(wide.data(), w * 4, 32, 0xFF0000, 0xFF00, 0xFF);
    file.ReadPixelsRgb(wide.data(), w * 2, 16, 0xF800, 0x7E0, 0x1F);
    return 0;
}
