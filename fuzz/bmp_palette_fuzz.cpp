// Palettes: the bytes as a BMP file whose colour table is read as a palette.
#include <vector>

#include "engine/platform/screen.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/bmp_writer.h"

namespace {

// Feeds arbitrary bytes to the palette reader as a file on disk, with seeds that vary the header
// size and the number of colours. The result isn't compared with anything.
std::vector<BmpColor> Colours(int n) {
    std::vector<BmpColor> colours;
    for (int i = 0; i < n; ++i)
        colours.push_back({static_cast<u8>(i), static_cast<u8>(255 - i), static_cast<u8>(i * 3)});
    return colours;
}

}  // namespace

std::vector<FuzzSeed> FuzzSeeds() {
    BmpOptions v4;
    v4.headerSize = 108;
    BmpOptions v5;
    v5.headerSize = 124;
    BmpOptions few;
    few.coloursUsed = 16;
    return {{"256", MakeBmpPalette(Colours(256))},
            {"v4", MakeBmpPalette(Colours(256), v4)},
            {"v5", MakeBmpPalette(Colours(256), v5)},
            {"16", MakeBmpPalette(Colours(16), few)}};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteFuzzFile("pal/pal.bmp", data, size);
    PALETTEENTRY palette[256] = {};
    // Spelled with different case and separator from the file just written, so the path lookup
    // must match the two.
    ReadBmpPalette("PAL\\pal.BMP", palette);
    return 0;
}
