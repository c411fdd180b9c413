#pragma once
// Makes 8-bit BMP files whose colour table serves as a palette.
#include <vector>

#include "engine/base/types.h"

struct BmpColor {
    u8 red = 0;
    u8 green = 0;
    u8 blue = 0;
};

struct BmpOptions {
    u32 headerSize = 40;  // 40, 108 or 124 (others for damaged files)
    u32 coloursUsed = 0;  // 0 means 256
    u16 bitsPerPixel = 8;
    u32 compression = 0;
    const char* type = "BM";
};

// 256 greys, colour i at i / divisor in each component.
std::vector<BmpColor> GreyRamp(int divisor);

// A 1x1 picture with the colour table of colours (as many entries as the
// colours used say; missing ones are black).
std::vector<u8> MakeBmpPalette(const std::vector<BmpColor>& colours,
                               const BmpOptions& options = {});
