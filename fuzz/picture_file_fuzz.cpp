// Picture files: the bytes as a ".kgd" file of a picture id the screen
// remaps, opened and read (8-bit rows, then the 24-bit form packed into 16
// and 32 bits), then loaded by the screen into a slot of its own size and
// into a 16x16 slot (a larger picture is refused, a smaller one fills the
// corner).
#include <algorithm>
#include <string>
#include <vector>

#include "engine/data/picture_file.h"
#include "engine/platform/picture_paths.h"
#include "engine/platform/screen.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/kgd_writer.h"

namespace {

std::vector<u8> Ramp(int width, int height) {
    std::vector<u8> pixels(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<u8>(i * 7);
    return pixels;
}

constexpr u32 kPictureId = 17;

CScreen& TheScreen() {
    static CScreen* screen = [] {
        auto* s = new CScreen;
        if (!s->InitWindowed(nullptr)) FuzzFail("the headless screen does not open");
        s->SetRemap(true);
        return s;
    }();
    return *screen;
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
    static const std::string path = ResourceString(kPictureId);
    static const std::string name = [] {
        std::string n = path;
        for (char& c : n)
            if (c == '\\') c = '/';
        return n;
    }();
    WriteFuzzFile(name, data, size);
    CPictureFile file;
    CScreen& screen = TheScreen();
    if (!file.Open(path.c_str())) {
        std::vector<u8> pixels(16);
        FUZZ_CHECK(!file.ReadPixels(pixels.data(), 4));
        FUZZ_CHECK(!screen.LoadSlot(1, kPictureId));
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

    const bool loaded = screen.LoadSlot(1, kPictureId);
    FUZZ_CHECK(loaded == (w > 0 && h > 0));
    FUZZ_CHECK(screen.CreateSlot(2, 16, 16));
    FUZZ_CHECK(screen.LoadPictureIntoSlot(2, kPictureId) == (w <= 16 && h <= 16));
    screen.ReleaseAllSlots();
    return 0;
}
